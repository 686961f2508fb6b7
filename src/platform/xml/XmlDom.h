#pragma once
// A small DOM over libxml2: parse bytes into a document, walk and edit its
// nodes, write nodes and documents back as XML text.
//
// Documents come from servers and authors, so parsing treats them as
// untrusted: no network access, no external entity is ever opened (the one
// exception is the external DTD subset, and only through the caller's
// ResolveDtd hook, which answers with the DTD's bytes), and libxml2's limits
// on entity expansion and nesting stay on. A document that names files of the
// local system therefore cannot make the parser read them. Internal entities
// (declared with their text in the document's own subset or in the DTD the
// hook gives) are replaced by their text, in attribute values and in
// content; a reference to an external entity reads as nothing and the parser
// reports it to OnError; one that cannot be resolved at all stays a
// reference, read as "&name;".
//
// Ownership: TXmlDocument owns the libxml2 document and every node made for
// it. TXmlNode is a non-owning handle, valid while its document lives and the
// node stays in it. Nodes created but never attached are freed with the
// document.
//
// Text is UTF-8 inside libxml2 and QString outside.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

// A parse that cannot go on: the input is not well-formed XML, an entity
// bomb was stopped, or the error handler asked to stop. The message is the
// parser's own, with the position.
class EXmlParseError : public std::runtime_error
{
public:
    explicit EXmlParseError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), Message(AMessage)
    {
    }
    QString Message;
};

enum class TXmlNodeType { Element, Text, CData, Comment, ProcessingInstruction, EntityReference, Other };

class TXmlDocument;

class TXmlNode
{
public:
    TXmlNode() = default;
    explicit TXmlNode(_xmlNode *Node) : m_Node(Node) {}

    bool IsNull() const { return m_Node == nullptr; }
    explicit operator bool() const { return m_Node != nullptr; }
    bool operator==(const TXmlNode &Other) const { return m_Node == Other.m_Node; }
    _xmlNode *Handle() const { return m_Node; }

    TXmlNodeType Type() const;
    bool IsElement() const { return m_Node && Type() == TXmlNodeType::Element; }
    // Tag of an element, target of a processing instruction, entity name of
    // an entity reference; empty for other nodes.
    QString Name() const;
    // Content of a text, CDATA, comment or processing-instruction node.
    QString Value() const;

    TXmlNode Parent() const;
    TXmlNode FirstChild() const;
    TXmlNode NextSibling() const;
    // Every child node, in document order.
    QList<TXmlNode> Children() const;
    // The child nodes of one type, in document order.
    QList<TXmlNode> Children(TXmlNodeType Type) const;

    // Attributes of an element. An absent attribute reads as empty text; an
    // entity reference left in a value reads as "&name;".
    QString Attribute(const QString &Name) const;
    bool HasAttribute(const QString &Name) const;
    void SetAttribute(const QString &Name, const QString &Value);
    void RemoveAttribute(const QString &Name);
    // Attribute names in document order.
    QStringList AttributeNames() const;

    // The text of every descendant text and CDATA node, concatenated in
    // document order. An entity reference the parser left in place (see
    // above) contributes "&name;".
    QString TextContent() const;

    // Appends Child (a node of the same document that has no parent yet)
    // as the last child; returns Child.
    TXmlNode AppendChild(TXmlNode Child);
    // Creates an element named Name and appends it; returns it.
    TXmlNode AppendElement(const QString &Name);
    // Appends a text node.
    void AppendText(const QString &Text);

    // The document the node belongs to (it can make new nodes).
    TXmlDocument *OwnerDocument() const;

    // The node as XML text: start tag with attributes, content, end tag.
    // Characters outside ASCII stay literal (never numeric references); no
    // XML declaration, no added indentation.
    QString ToXml() const;
    // Each attribute as the writer of ToXml writes it (name="value",
    // escaped), in document order.
    QStringList AttributesXml() const;

private:
    _xmlNode *m_Node = nullptr;
};

// One message of the parser: Message is its text, Detail where it happened
// ("line 3, column 7"), Fatal whether the parse ends with it.
struct TXmlParseMessage
{
    QString Message;
    QString Detail;
    int Line = 0;
    int Column = 0;
    bool Warning = false;
    bool Fatal = false;
};

class TXmlDocument
{
public:
    // An empty document (no document element yet).
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

    TXmlNode DocumentElement() const;
    // Makes Element (a node of this document without parent) the document
    // element; an earlier one is freed.
    void SetDocumentElement(TXmlNode Element);
    // A new element of this document, not yet attached.
    TXmlNode CreateElement(const QString &Name);
    // Parses Text as one XML element and imports it into this document,
    // not yet attached. Raises EXmlParseError when Text is not one
    // well-formed element.
    TXmlNode ImportXml(const QString &Text);

    // The whole document as UTF-8 bytes after an XML declaration naming
    // UTF-8; Indent lays elements out one per line.
    QByteArray Save(bool Indent = false) const;

    _xmlDoc *Handle() const { return m_Doc; }

    // The first node at the top of the document (a document type, comment,
    // processing instruction or the document element), for writers that
    // walk the whole document.
    TXmlNode FirstNode() const;
    // The XML declaration's version ("1.0" for a new document; empty when
    // a parsed document declared none) and its standalone value: -1 when
    // not declared, 0 for "no", 1 for "yes".
    QString XmlVersion() const;
    int Standalone() const;

private:
    friend class TXmlParser;
    explicit TXmlDocument(_xmlDoc *Doc);
    TXmlNode Adopt(_xmlNode *Node);

    _xmlDoc *m_Doc = nullptr;
    std::vector<_xmlNode *> m_Created; // nodes made here; freed when still unattached
};

// A rewrite of the document before libxml2 reads it that changed the
// length of its line: from the character after Column (in the rewritten
// line) on, the document's own columns are Shift further right.
struct TXmlColumnShift
{
    int Line = 0;
    qsizetype Column = 0;
    qsizetype Shift = 0;
};

class TXmlParser
{
public:
    // Called for every warning and error; GoOn starts true, and a handler
    // that clears it stops the parse (EXmlParseError). After a fatal error
    // the parse ends whatever the handler says.
    std::function<void(const TXmlParseMessage &Message, bool &GoOn)> OnError;
    // Asked for the external DTD subset by the system identifier the
    // document gives. Answers true with the DTD's bytes, or false when there
    // is none (the parse then goes on without it). Unset: no DTD is loaded.
    std::function<bool(const QString &SystemId, QByteArray &Dtd)> ResolveDtd;
    // When above 0, an element keeps at most this many child elements: the
    // later ones, and all they hold, are left out while parsing, before any
    // node is made for them, so that a document of millions of siblings
    // costs no more memory than one of this many. SkippedElements() counts
    // the elements left out (their own children not counted).
    int MaxChildElements = 0;
    int SkippedElements() const { return m_Skipped; }
    // Writers that count text in UTF-16 code units write a character beyond
    // the basic plane as two references, one to each half ("&#55357;&#56832;"),
    // which libxml2 refuses. Parse reads such a pair as the one character and
    // a half without its partner as U+FFFD; each lone half is told here, with
    // its line, for the caller's log (the first twenty, then one message
    // counting the rest).
    const std::vector<TXmlParseMessage> &LoneHalves() const { return m_LoneHalves; }

    // Parses Bytes into a document. Raises EXmlParseError when the input is
    // not well-formed or the handler stopped the parse.
    std::unique_ptr<TXmlDocument> Parse(const QByteArray &Bytes);

    // Parses Bytes as HTML, as forgiving as a browser: never raises and
    // reports nothing; what cannot be read is left out (no document
    // element when nothing is). Element and attribute names come
    // lower-cased; no network access.
    static std::unique_ptr<TXmlDocument> ParseHtml(const QByteArray &Bytes);

private:
    friend struct TXmlParserAccess;
    // Column of Line as libxml2 counts it in the rewritten text, told as
    // the document has it.
    int DocumentColumn(int Line, int Column) const;
    bool m_InExternalSubset = false;
    bool m_Stop = false;
    // The child cap: child elements seen so far by each open element kept,
    // how deep inside an element left out the parse is, and the count.
    std::vector<int> m_ChildCounts;
    int m_SkipDepth = 0;
    int m_Skipped = 0;
    std::vector<TXmlParseMessage> m_LoneHalves;
    std::vector<TXmlColumnShift> m_ColumnShifts;
    QString m_FirstFatal;
};
