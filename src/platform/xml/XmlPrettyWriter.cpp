/*
 * Serialises a DOM tree by walking it recursively: WriteNode hands elements to WriteElement, which
 * looks up the tag's rule, recurses into the children and appends to m_Out, while other nodes go
 * in as their own XML. m_PendingBreaks carries the line feeds just written from one tag to the
 * next, so WriteBreaks adds only those still lacking. Text, break count and rule cache are
 * members, so one object can write only one document at a time. Line ends and encoding are
 * converted once, after the walk.
 */
#include "platform/xml/XmlPrettyWriter.h"


#include <algorithm>

QString TXMLFormatRule::DisplayName() const
{
    return TagName.isEmpty() ? QStringLiteral("TXMLFormatRule") : TagName;
}

void TXMLFormat::SetRules(const std::vector<TXMLFormatRule> &ARules)
{
    m_Rules = ARules;
    m_Cache.clear();
}

TXMLFormatRule &TXMLFormat::AddRule()
{
    m_Cache.clear();
    // The reference holds only until the next rule is added, since the vector may move its
    // elements; ReviewFormat therefore fills each rule before adding another.
    return m_Rules.emplace_back();
}

TXMLFormat TXMLFormat::ReviewFormat()
{
    TXMLFormat format;
    format.Indent = 2;
    format.IndentType = xfSpace;
    format.RightMargin = 0;
    TXMLFormatRule &root = format.AddRule();
    root.TagName = QStringLiteral("kvxreviewdata");
    root.IndentContents = true;
    root.LineBreakAfterStart = 1;
    root.LineBreakBeforeEnd = 1;
    TXMLFormatRule &data = format.AddRule();
    data.TagName = QStringLiteral("data");
    data.IndentContents = true;
    data.LineBreakBeforeStart = 1;
    data.LineBreakAfterStart = 1;
    data.LineBreakBeforeEnd = 1;
    data.LineBreakAfterEnd = 1;
    return format;
}

const TXMLFormatRule *TXMLFormat::FindRule(const QString &TagName)
{
    const auto cached = m_Cache.constFind(TagName);
    if (cached != m_Cache.constEnd())
        return *cached >= 0 ? &m_Rules[std::size_t(*cached)] : nullptr;
    for (std::size_t i = 0; i < m_Rules.size(); ++i)
        if (m_Rules[i].TagName.compare(TagName, Qt::CaseInsensitive) == 0) {
            m_Cache.insert(TagName, int(i));
            return &m_Rules[i];
        }
    m_Cache.insert(TagName, -1);
    return nullptr;
}

QByteArray TXMLFormat::WriteDocument(const TXmlDocument &Document)
{
    // A rule may have been renamed through AddRule's reference since the last lookup, so each
    // write starts with an empty cache.
    m_Cache.clear();
    m_Out.clear();
    // The text is always UTF-8, whatever the document declared.
    QString version = Document.XmlVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    m_Out += QStringLiteral("<?xml version=\"%1\" encoding=\"UTF-8\"").arg(version);
    if (Document.Standalone() >= 0)
        m_Out += QStringLiteral(" standalone=\"%1\"").arg(Document.Standalone() ? QStringLiteral("yes") : QStringLiteral("no"));
    m_Out += QStringLiteral("?>\n");
    // The declaration's line feed does not count as a pending break.
    m_PendingBreaks = 0;
    for (TXmlNode node = Document.FirstNode(); node; node = node.NextSibling())
        WriteNode(node, 0);

    QString text;
    text.swap(m_Out);
    // Every line feed, also those inside text, goes out as CR LF.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

void TXMLFormat::WriteDocument(QIODevice &Stream, const TXmlDocument &Document)
{
    const QByteArray bytes = WriteDocument(Document);
    // The text is complete before the first byte goes out; a short write counts as a failure just
    // as -1 does.
    if (Stream.write(bytes) != bytes.size())
        throw EXmlWriteError(QStringLiteral("Error writing XML: %1").arg(Stream.errorString()));
}

void TXMLFormat::WriteBreaks(int Count, bool WithIndent, int Depth)
{
    for (int i = Count - m_PendingBreaks; i > 0; --i)
        m_Out += QLatin1Char('\n');
    // Indents even when the breaks were already there: Count 1 with 1 pending adds no line feed,
    // yet at depth 3 with Indent 2 it adds 6 spaces.
    if (WithIndent && Count > 0 && Depth > 0)
        m_Out += QString(std::min(Depth * Indent, 255), QLatin1Char(' '));
}

void TXMLFormat::WriteNode(TXmlNode Node, int Depth)
{
    if (Node.Type() == TXmlNodeType::Element) {
        WriteElement(Node, Depth);
        return;
    }
    m_PendingBreaks = 0;
    m_Out += Node.ToXml();
}

void TXMLFormat::WriteElement(TXmlNode Element, int Depth)
{
    const QString name = Element.Name();
    // Stays valid through the recursion below, which adds to m_Cache but not to m_Rules.
    const TXMLFormatRule *rule = FindRule(name);
    if (rule)
        WriteBreaks(rule->LineBreakBeforeStart, true, Depth);
    m_Out += QLatin1Char('<') + name;
    // Only attributes the document holds are written: the parser never adds
    // the defaults a DTD declares.
    for (const QString &attribute : Element.AttributesXml())
        m_Out += QLatin1Char(' ') + attribute;
    const TXmlNode first = Element.FirstChild();
    if (!first)
        m_Out += QLatin1Char('/');
    m_Out += QLatin1Char('>');
    m_PendingBreaks = 0;
    if (rule) {
        WriteBreaks(rule->LineBreakAfterStart, false, Depth);
        m_PendingBreaks = rule->LineBreakAfterStart;
    }
    if (first) {
        // Depth 0 turns indentation off for the children only; one whose own rule indents its
        // contents starts again at depth 1.
        const int childDepth = rule && rule->IndentContents ? Depth + 1 : 0;
        for (TXmlNode child = first; child; child = child.NextSibling())
            WriteNode(child, childDepth);
        if (rule)
            WriteBreaks(rule->LineBreakBeforeEnd, true, Depth);
        m_Out += QStringLiteral("</") + name + QLatin1Char('>');
        m_PendingBreaks = 0;
    }
    if (rule) {
        WriteBreaks(rule->LineBreakAfterEnd, false, Depth);
        m_PendingBreaks = rule->LineBreakAfterEnd;
    } else {
        m_PendingBreaks = 0;
    }
}
