#include "platform/text/CodePage1252.h"

namespace {

// The bytes 128-159; 0 marks the unassigned ones. The other bytes encode the
// Latin-1 character of the same number.
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

} // namespace

QChar Cp1252ToChar(int B)
{
    if (B >= 128 && B < 160 && kCp1252High[B - 128])
        return QChar(kCp1252High[B - 128]);
    return QChar(char16_t(B & 0xFF));
}

int CharToCp1252(QChar C)
{
    const char16_t u = C.unicode();
    if (u < 128 || (u >= 160 && u < 256))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return 128 + i;
    if (u >= 128 && u < 160 && !kCp1252High[u - 128])
        return u;
    return -1;
}
