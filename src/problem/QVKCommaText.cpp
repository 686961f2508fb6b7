/*
 * Turns a comma text into its list of items and back. Parsing walks the text once with a single
 * index, one item per round of the main loop; writing quotes whatever parsing would otherwise
 * split or lose, so a written list reads back the same.
 */
#include "problem/QVKCommaText.h"

namespace {

bool IsBlank(QChar C) { return C.unicode() >= 1 && C.unicode() <= 32; }

} // namespace

QStringList ParseCommaText(const QString &Text)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(Text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (Text[i] == QLatin1Char('"')) {
            ++i;
            // A doubled quote adds one quote and a lone one ends the item; without a closing quote
            // the item runs to the end of the text.
            while (i < n) {
                if (Text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && Text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(Text[i]) && Text[i] != QLatin1Char(',') && Text[i].unicode() != 0)
                ++i;
            item = Text.mid(start, i - start);
        }
        items << item;
        while (i < n && IsBlank(Text[i]))
            ++i;
        if (i < n && Text[i] == QLatin1Char(',')) {
            // A comma at the very end still announces an item: "a," gives "a" and an empty one.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (i < n && IsBlank(Text[i]));
        }
    }
    return items;
}

QString CommaTextOf(const QStringList &Items)
{
    QStringList parts;
    for (const QString &item : Items) {
        // Without quotes, a list of one empty item would be written as an empty text, which parses
        // to no items.
        bool quote = item.isEmpty();
        for (const QChar c : item)
            quote |= c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"');
        if (quote) {
            QString q = item;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}
