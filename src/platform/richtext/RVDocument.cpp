/*
 * Flattens a document's items to plain text; a non-text item that starts a paragraph still adds
 * its line feed.
 */
#include "platform/richtext/RVDocument.h"

QString TRVDocument::ItemsText() const
{
    QString text;
    for (int i = 0; i < Items.Count(); ++i) {
        const TRVItem &item = Items.Item(i);
        if (i > 0 && !item.SameAsPrev)
            text += QLatin1Char('\n');
        if (item.IsText())
            text += item.ItemText;
    }
    return text;
}
