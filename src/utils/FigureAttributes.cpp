#include "utils/FigureAttributes.h"

#include "utils/IntText.h"

namespace {

// Leading and trailing blanks and control characters removed.
QString TrimControls(const QString &Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && Text[b].unicode() <= 32)
        ++b;
    while (e > b && Text[e - 1].unicode() <= 32)
        --e;
    return Text.mid(b, e - b);
}

} // namespace

bool ParseFigureBool(const QString &Text, bool Default)
{
    const QString t = TrimControls(Text);
    if (t.isEmpty())
        return Default;
    for (const char *word : {"yes", "true", "on", "1"})
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int ParseFigureInt(const QString &Text, int Default)
{
    if (TrimControls(Text).isEmpty())
        return Default;
    std::int32_t v = 0;
    return TryStrToInt32(Text, v) ? v : Default;
}
