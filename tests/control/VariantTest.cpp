// The conversions of the boundary's values: what a page's text becomes as a
// Boolean, an integer or a double, and what does not convert.
#include "platform/com/ComVariant.h"

#include <gtest/gtest.h>

// Runs each table row through ChangeType and checks the result code first, then either the
// untouched target or the converted type and value.
TEST(ComVariant, ConvertsTextAsAPageWritesIt)
{
    struct TCase
    {
        const char *Text;
        std::uint16_t Kind;
        HRESULT Expected;
        double Value; // Booleans: -1 or 0
    };
    // Halves round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4. Blanks around a
    // number are accepted, but trailing letters and a decimal comma are not. 40000 exceeds the
    // 16-bit maximum of 32767, and 3000000000 the 32-bit one of 2147483647.
    const TCase cases[] = {
        {"true", VT_BOOL, S_OK, -1},      {"FALSE", VT_BOOL, S_OK, 0},      {"-1", VT_BOOL, S_OK, -1},
        {"0", VT_BOOL, S_OK, 0},          {" 2 ", VT_BOOL, S_OK, -1},       {"yes", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {"", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {" 42 ", VT_I4, S_OK, 42},        {"-7", VT_I4, S_OK, -7},          {"2.5", VT_I4, S_OK, 2},
        {"3.5", VT_I4, S_OK, 4},          {"true", VT_I4, S_OK, -1},        {"1e3", VT_I4, S_OK, 1000},
        {"12a", VT_I4, DISP_E_TYPEMISMATCH, 0}, {"3000000000", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"40000", VT_I2, DISP_E_TYPEMISMATCH, 0}, {"nan", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"0.125", VT_R8, S_OK, 0.125},    {"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Text + "\" to " + std::to_string(c.Kind));
        const TComVariant text = TComVariant::Text(QString::fromLatin1(c.Text));
        // No row expects 99, so a target that was not written, or was overwritten on failure,
        // shows up.
        TComVariant out = TComVariant::Long(99);
        EXPECT_EQ(text.ChangeType(c.Kind, out), c.Expected);
        if (c.Expected != S_OK) {
            EXPECT_EQ(out.AsLong(), 99) << "a failed conversion leaves the target alone";
            continue;
        }
        EXPECT_EQ(out.Type(), c.Kind);
        if (c.Kind == VT_BOOL)
            EXPECT_EQ(out.AsVariantBool(), VARIANT_BOOL(c.Value));
        else if (c.Kind == VT_R8)
            EXPECT_EQ(out.AsDouble(), c.Value);
        else
            EXPECT_EQ(c.Kind == VT_I2 ? std::int32_t(out.AsShort()) : out.AsLong(), std::int32_t(c.Value));
    }
}

TEST(ComVariant, ValuesBecomeTextAndByReferenceStaysShared)
{
    TComVariant text;
    ASSERT_EQ(TComVariant::Bool(true).ChangeType(VT_BSTR, text), S_OK);
    EXPECT_EQ(text.AsText(), QStringLiteral("True"));
    ASSERT_EQ(TComVariant::Long(-12).ChangeType(VT_BSTR, text), S_OK);
    EXPECT_EQ(text.AsText(), QStringLiteral("-12"));
    // 0.1 has no exact binary form; the text must be the short decimal, not the stored digits.
    ASSERT_EQ(TComVariant::Double(0.1).ChangeType(VT_BSTR, text), S_OK);
    EXPECT_EQ(text.AsText(), QStringLiteral("0.1"));
    TComVariant number;
    ASSERT_EQ(TComVariant::Bool(true).ChangeType(VT_I4, number), S_OK);
    // True is stored as -1, and the integer conversion keeps that sign.
    EXPECT_EQ(number.AsLong(), -1);

    std::int16_t key = 97;
    // The variant holds the address of key, so key must outlive it.
    const TComVariant ref = TComVariant::ShortRef(&key);
    EXPECT_EQ(ref.Type(), std::uint16_t(VT_I2 | VT_BYREF));
    *ref.ShortPointer() = 98;
    EXPECT_EQ(key, 98);
    EXPECT_EQ(ref.AsShort(), 98);
    // The conversion reads through the reference: number goes from -1 to key's current 98, not the
    // initial 97.
    ASSERT_EQ(ref.ChangeType(VT_I4, number), S_OK);
    EXPECT_EQ(number.AsLong(), 98);
}
