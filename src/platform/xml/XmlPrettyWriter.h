#pragma once
// An XML writer that lays a document out by per-tag rules instead of the
// DOM's own serialisation: each rule says how many line breaks go before and
// after an element's start and end tags and whether its child elements are
// indented. The saved answer state is written with it, and servers compare
// that text byte for byte, so the output is exact: UTF-8, every line feed
// written as CR LF, indentation always with spaces.
//
// Breaks asked for by the end of one element and the start of the next are
// not added together: the larger count wins. An element without a rule is
// written where it stands, and its children lose all indentation.

#include "platform/xml/XmlDom.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <stdexcept>
#include <vector>

// A stream that did not take the whole text. Message says why.
class EXmlWriteError : public std::runtime_error
{
public:
    explicit EXmlWriteError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()), Message(AMessage) {}
    QString Message;
};

class TXMLFormatRule
{
public:
    QString TagName; // matched without regard to case
    bool IndentContents = false;
    int LineBreakBeforeStart = 0;
    int LineBreakAfterStart = 0;
    int LineBreakBeforeEnd = 0;
    int LineBreakAfterEnd = 0;

    // The tag name, or the class's name for a rule without one.
    QString DisplayName() const;
};

enum TXMLFormatIndent { xfSpace, xfTab };

class TXMLFormat
{
public:
    int Indent = 0; // spaces per level
    // Stored for whoever configures the writer; the output always indents
    // with spaces and never wraps.
    TXMLFormatIndent IndentType = xfSpace;
    int RightMargin = 0;

    // The rules; changing them forgets the lookup cache.
    const std::vector<TXMLFormatRule> &Rules() const { return m_Rules; }
    void SetRules(const std::vector<TXMLFormatRule> &ARules);
    TXMLFormatRule &AddRule();

    // Writes Document to Stream; raises EXmlWriteError when the stream refuses
    // the bytes.
    void WriteDocument(QIODevice &Stream, const TXmlDocument &Document);
    QByteArray WriteDocument(const TXmlDocument &Document);

    // The rule for TagName: the cached one, else the first whose TagName
    // matches without regard to case (then cached under the name asked
    // for); null when none matches.
    const TXMLFormatRule *FindRule(const QString &TagName);

    // The writer the shell gives its problems for saved answer states:
    // indent 2, "kvxreviewdata" indents its contents with a break after its
    // start tag and before its end tag, "data" stands on lines of its own.
    static TXMLFormat ReviewFormat();

private:
    void WriteNode(TXmlNode Node, int Depth);
    void WriteElement(TXmlNode Element, int Depth);
    void WriteBreaks(int Count, bool WithIndent, int Depth);

    std::vector<TXMLFormatRule> m_Rules;
    QHash<QString, int> m_Cache; // tag name as asked -> index in m_Rules, -1 for none
    QString m_Out;
    int m_PendingBreaks = 0;
};
