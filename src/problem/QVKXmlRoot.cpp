/*
 * Parses bytes into a document and its expected root, turning a parse error into the general
 * exception and leaving a wrong root null for the caller to judge.
 */
#include "problem/QVKXmlRoot.h"

#include "utils/Exceptions.h"

TQVKXmlRoot ParseXmlRoot(TXmlParser &Parser, const QByteArray &Bytes, const QString &Tag)
{
    TQVKXmlRoot parsed;
    try {
        parsed.Document = Parser.Parse(Bytes);
    } catch (const EXmlParseError &e) {
        // The one exception the player's loaders catch.
        throw Exception(e.Message);
    }
    const TXmlNode root = parsed.Document->DocumentElement();
    if (root && root.Name().compare(Tag, Qt::CaseInsensitive) == 0)
        parsed.Root = root;
    return parsed;
}
