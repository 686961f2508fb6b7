#include "platform/xml/XmlDom.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

QString FromXml(const xmlChar *Text)
{
    return Text ? QString::fromUtf8(reinterpret_cast<const char *>(Text)) : QString();
}

const xmlChar *X(const QByteArray &Utf8)
{
    return reinterpret_cast<const xmlChar *>(Utf8.constData());
}

// The parse running on this thread, for the callbacks.
thread_local TXmlParser *t_Current = nullptr;
thread_local xmlParserCtxtPtr t_Context = nullptr;

void MarkUtf8(xmlDocPtr Doc)
{
    // With no encoding recorded, libxml2 writes non-ASCII characters of
    // attribute values as numeric references; the text is UTF-8 inside in
    // any case.
    if (Doc && !Doc->encoding)
        Doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("UTF-8"));
}

// A reference the parser left in place: one to an entity nobody declared
// (a document whose external subset was not read) or one put into a tree by
// hand. It is kept as the author wrote it, "&name;", rather than dropped;
// nothing is expanded here, outside the parser's limits.
QString EntityReferenceText(const xmlNode *Reference)
{
    return QLatin1Char('&') + FromXml(Reference->name) + QLatin1Char(';');
}

void CollectText(const xmlNode *Node, QString &Out)
{
    for (const xmlNode *c = Node; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            Out += FromXml(c->content);
            break;
        case XML_ELEMENT_NODE:
            CollectText(c->children, Out);
            break;
        case XML_ENTITY_REF_NODE:
            Out += EntityReferenceText(c);
            break;
        default: // comments, processing instructions
            break;
        }
    }
}

xmlAttrPtr FindAttribute(xmlNodePtr Node, const QByteArray &Name)
{
    if (!Node || Node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = Node->properties; a; a = a->next)
        if (a->type == XML_ATTRIBUTE_NODE && xmlStrEqual(a->name, X(Name)))
            return a;
    return nullptr;
}

// A character reference at Bytes[At] ("&#N;" or "&#xN;"): its value (held
// at a ceiling past the last character) and the position after its ";", or
// -1 when there is none there.
qsizetype ReadCharReference(const QByteArray &Bytes, qsizetype At, uint32_t &Value)
{
    const qsizetype n = Bytes.size();
    if (At + 2 >= n || Bytes[At] != '&' || Bytes[At + 1] != '#')
        return -1;
    qsizetype i = At + 2;
    const bool hex = Bytes[i] == 'x';
    if (hex)
        ++i;
    const qsizetype digits = i;
    Value = 0;
    for (; i < n; ++i) {
        const char c = Bytes[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        Value = Value > 0x10FFFFu ? Value : Value * (hex ? 16 : 10) + uint32_t(d);
    }
    if (i == digits || i >= n || Bytes[i] != ';')
        return -1;
    return i + 1;
}

// Rewrites references to UTF-16 halves into what libxml2 reads: a high half
// followed at once by a low half becomes one reference to their character,
// any other half a reference to U+FFFD, told in Lone. Comments, CDATA
// sections and processing instructions hold no references and are copied
// as they are. A document in UTF-16 (its own bytes, not references) is left
// to libxml2 untouched. Returns Bytes itself when nothing needed rewriting.
// A hostile document may hold millions of halves: the first MaxToldHalves
// are told one by one, the rest in one message at the end.
// Shifts, when given, gets one entry for each rewrite that changed the
// length of its line, in document order, so that a column libxml2 gives in
// the rewritten text can be told as the document has it.
constexpr int MaxToldHalves = 20;

QByteArray JoinHalfReferences(const QByteArray &Bytes, std::vector<TXmlParseMessage> &Lone,
                              std::vector<TXmlColumnShift> *Shifts = nullptr)
{
    if (!Bytes.contains("&#") || Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF")
        || Bytes.left(4).contains('\0'))
        return Bytes;
    const auto isHalf = [](uint32_t V) { return V >= 0xD800u && V <= 0xDFFFu; };
    const struct
    {
        const char *Open, *Close;
    } literal[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    QByteArray out;
    qsizetype copied = 0; // Bytes up to here are in out (or need no change)
    int line = 1;
    qsizetype lineCounted = 0;
    int lone = 0;
    // Where the rewritten text stands, as libxml2 counts: the line, and the
    // characters of it (UTF-8 lead bytes) up to outCounted.
    int outLine = 1;
    qsizetype outColumn = 0, outCounted = 0;
    const auto noteShift = [&](qsizetype Written, qsizetype Read) {
        if (!Shifts)
            return;
        for (; outCounted < out.size(); ++outCounted) {
            const char b = out[outCounted];
            if (b == '\n') {
                ++outLine;
                outColumn = 0;
            } else if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) {
                ++outColumn;
            }
        }
        if (Read != Written)
            Shifts->push_back({outLine, outColumn, Read - Written});
    };
    const qsizetype n = Bytes.size();
    for (qsizetype i = 0; i < n;) {
        const char c = Bytes[i];
        if (c == '<') {
            const QByteArrayView rest = QByteArrayView(Bytes).sliced(i);
            qsizetype skipTo = -1;
            for (const auto &l : literal)
                if (rest.startsWith(l.Open)) {
                    const qsizetype close = Bytes.indexOf(l.Close, i + qsizetype(qstrlen(l.Open)));
                    skipTo = close < 0 ? n : close + qsizetype(qstrlen(l.Close));
                    break;
                }
            i = skipTo > 0 ? skipTo : i + 1;
            continue;
        }
        uint32_t value = 0;
        const qsizetype end = c == '&' ? ReadCharReference(Bytes, i, value) : -1;
        if (end < 0 || !isHalf(value)) {
            i = end < 0 ? i + 1 : end;
            continue;
        }
        const qsizetype start = i;
        uint32_t low = 0;
        const qsizetype pairEnd = value < 0xDC00u ? ReadCharReference(Bytes, end, low) : -1;
        out += Bytes.mid(copied, i - copied);
        if (pairEnd > 0 && low >= 0xDC00u && low <= 0xDFFFu) {
            const QByteArray joined =
                "&#" + QByteArray::number(0x10000u + ((value - 0xD800u) << 10) + (low - 0xDC00u)) + ';';
            out += joined;
            noteShift(joined.size(), pairEnd - start);
            copied = i = pairEnd;
            continue;
        }
        static const QByteArray Replacement("&#65533;");
        out += Replacement;
        noteShift(Replacement.size(), end - start);
        copied = i = end;
        if (++lone > MaxToldHalves)
            continue;
        line += int(std::count(Bytes.constData() + lineCounted, Bytes.constData() + i, '\n'));
        lineCounted = i;
        TXmlParseMessage m;
        m.Message = QStringLiteral("A reference to half of a UTF-16 pair without its other half, %1, is read as "
                                   "U+FFFD")
                        .arg(QString::fromLatin1(Bytes.mid(start, end - start)));
        m.Line = line;
        m.Detail = QStringLiteral("line %1").arg(line);
        m.Warning = true;
        Lone.push_back(m);
    }
    if (lone > MaxToldHalves) {
        TXmlParseMessage m;
        m.Message = QStringLiteral("%1 more references to half of a UTF-16 pair without its other half are read as "
                                   "U+FFFD")
                        .arg(lone - MaxToldHalves);
        m.Line = line;
        m.Detail = QStringLiteral("after line %1").arg(line);
        m.Warning = true;
        Lone.push_back(m);
    }
    if (copied == 0)
        return Bytes;
    out += Bytes.mid(copied);
    return out;
}

} // namespace

// The parser's libxml2 callbacks, with access to its private state.
struct TXmlParserAccess
{
    static void ExternalSubset(void *Ctx, const xmlChar *Name, const xmlChar *ExternalId, const xmlChar *SystemId)
    {
        if (t_Current)
            t_Current->m_InExternalSubset = true;
        xmlSAX2ExternalSubset(Ctx, Name, ExternalId, SystemId);
        if (t_Current)
            t_Current->m_InExternalSubset = false;
    }

    static xmlParserInputPtr ResolveEntity(void *Ctx, const xmlChar *, const xmlChar *SystemId)
    {
        TXmlParser *parser = t_Current;
        // Only the external subset, and only once per document: every other
        // external entity is refused.
        if (!parser || !parser->m_InExternalSubset || !parser->ResolveDtd || !SystemId)
            return nullptr;
        parser->m_InExternalSubset = false;
        QByteArray dtd;
        if (!parser->ResolveDtd(FromXml(SystemId), dtd) || dtd.size() > INT_MAX)
            return nullptr;
        auto *ctxt = static_cast<xmlParserCtxtPtr>(Ctx);
        xmlParserInputBufferPtr buffer =
            xmlParserInputBufferCreateMem(dtd.constData(), int(dtd.size()), XML_CHAR_ENCODING_NONE);
        if (!buffer)
            return nullptr;
        xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
        if (!input)
            xmlFreeParserInputBuffer(buffer);
        return input;
    }

    // The child cap (MaxChildElements): an element past its parent's cap is
    // not handed to the tree builder, nor is anything inside it.
    static bool Skipping()
    {
        return t_Current && t_Current->m_SkipDepth > 0;
    }

    static void StartElement(void *Ctx, const xmlChar *Name, const xmlChar *Prefix, const xmlChar *Uri,
                             int NbNamespaces, const xmlChar **Namespaces, int NbAttributes, int NbDefaulted,
                             const xmlChar **Attributes)
    {
        TXmlParser *p = t_Current;
        if (p) {
            if (p->m_SkipDepth > 0) {
                ++p->m_SkipDepth;
                return;
            }
            if (!p->m_ChildCounts.empty() && ++p->m_ChildCounts.back() > p->MaxChildElements) {
                p->m_SkipDepth = 1;
                ++p->m_Skipped;
                return;
            }
            p->m_ChildCounts.push_back(0);
        }
        xmlSAX2StartElementNs(Ctx, Name, Prefix, Uri, NbNamespaces, Namespaces, NbAttributes, NbDefaulted,
                              Attributes);
    }

    static void EndElement(void *Ctx, const xmlChar *Name, const xmlChar *Prefix, const xmlChar *Uri)
    {
        TXmlParser *p = t_Current;
        if (p) {
            if (p->m_SkipDepth > 0) {
                --p->m_SkipDepth;
                return;
            }
            if (!p->m_ChildCounts.empty())
                p->m_ChildCounts.pop_back();
        }
        xmlSAX2EndElementNs(Ctx, Name, Prefix, Uri);
    }

    static void Characters(void *Ctx, const xmlChar *Text, int Length)
    {
        if (!Skipping())
            xmlSAX2Characters(Ctx, Text, Length);
    }

    static void CData(void *Ctx, const xmlChar *Text, int Length)
    {
        if (!Skipping())
            xmlSAX2CDataBlock(Ctx, Text, Length);
    }

    static void Comment(void *Ctx, const xmlChar *Text)
    {
        if (!Skipping())
            xmlSAX2Comment(Ctx, Text);
    }

    static void Instruction(void *Ctx, const xmlChar *Target, const xmlChar *Data)
    {
        if (!Skipping())
            xmlSAX2ProcessingInstruction(Ctx, Target, Data);
    }

    static void Reference(void *Ctx, const xmlChar *Name)
    {
        if (!Skipping())
            xmlSAX2Reference(Ctx, Name);
    }

    static void Error(void *, xmlErrorPtr Error)
    {
        if (!t_Current || !Error)
            return;
        TXmlParseMessage m;
        m.Message = FromXml(reinterpret_cast<const xmlChar *>(Error->message)).trimmed();
        m.Line = Error->line;
        m.Column = WrittenColumn(Error->line, Error->int2);
        m.Warning = Error->level == XML_ERR_WARNING;
        m.Fatal = Error->level == XML_ERR_FATAL;
        Deliver(m);
    }

    // An external entity the loader refused: said as an error the parse
    // goes on after, since whatever the entity held is missing from the
    // document.
    static void Refused(const char *Url, xmlParserCtxtPtr Ctxt)
    {
        if (!t_Current)
            return;
        TXmlParseMessage m;
        m.Message = QStringLiteral("failed to load external entity \"%1\"")
                        .arg(Url ? QString::fromUtf8(Url) : QStringLiteral("(no identifier)"));
        // The position is the reference's in the document being parsed; a
        // context made for the entity itself has no input yet.
        const xmlParserCtxtPtr at = t_Context ? t_Context : Ctxt;
        if (at && at->input) {
            m.Line = at->input->line;
            m.Column = WrittenColumn(at->input->line, at->input->col);
        }
        Deliver(m);
    }

    // A place in the document itself, as the document is written; one in
    // the DTD it reads (another input on the parser's stack) is the DTD's.
    static int WrittenColumn(int Line, int Column)
    {
        const bool inDocument = !t_Context || t_Context->inputNr <= 1;
        return inDocument ? t_Current->DocumentColumn(Line, Column) : Column;
    }

    static void Deliver(TXmlParseMessage &m)
    {
        TXmlParser *parser = t_Current;
        m.Detail = QStringLiteral("line %1, column %2").arg(m.Line).arg(m.Column);
        if (m.Fatal && parser->m_FirstFatal.isEmpty())
            parser->m_FirstFatal = m.Message + QStringLiteral(" (") + m.Detail + QLatin1Char(')');
        bool goOn = true;
        if (parser->OnError)
            parser->OnError(m, goOn);
        if (!goOn && !parser->m_Stop) {
            parser->m_Stop = true;
            if (parser->m_FirstFatal.isEmpty())
                parser->m_FirstFatal = m.Message + QStringLiteral(" (") + m.Detail + QLatin1Char(')');
            if (t_Context)
                xmlStopParser(t_Context);
        }
    }
};

namespace {

// libxml2 loads external entities through one process-wide loader. Ours
// refuses every request, so no path of the library (external general or
// parameter entities, a DTD that names further files) can open a file or a
// URL; the external DTD subset is served by the parse's own resolveEntity
// hook instead. The refusal is reported to the parse that asked, because the
// library itself drops a general entity that fails to load without a word.
xmlParserInputPtr RefuseExternalEntity(const char *Url, const char *, xmlParserCtxtPtr Ctxt)
{
    TXmlParserAccess::Refused(Url, Ctxt);
    return nullptr;
}

void InitLibrary()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

} // namespace

// ---------------------------------------------------------------------------
// TXmlNode

TXmlNodeType TXmlNode::Type() const
{
    if (!m_Node)
        return TXmlNodeType::Other;
    switch (m_Node->type) {
    case XML_ELEMENT_NODE:
        return TXmlNodeType::Element;
    case XML_TEXT_NODE:
        return TXmlNodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return TXmlNodeType::CData;
    case XML_COMMENT_NODE:
        return TXmlNodeType::Comment;
    case XML_PI_NODE:
        return TXmlNodeType::ProcessingInstruction;
    case XML_ENTITY_REF_NODE:
        return TXmlNodeType::EntityReference;
    default:
        return TXmlNodeType::Other;
    }
}

QString TXmlNode::Name() const
{
    if (!m_Node)
        return QString();
    switch (m_Node->type) {
    case XML_ELEMENT_NODE:
        if (m_Node->ns && m_Node->ns->prefix)
            return FromXml(m_Node->ns->prefix) + QLatin1Char(':') + FromXml(m_Node->name);
        return FromXml(m_Node->name);
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return FromXml(m_Node->name);
    default:
        return QString();
    }
}

QString TXmlNode::Value() const
{
    if (!m_Node)
        return QString();
    switch (m_Node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return FromXml(m_Node->content);
    default:
        return QString();
    }
}

TXmlNode TXmlNode::Parent() const
{
    if (!m_Node || !m_Node->parent || m_Node->parent->type == XML_DOCUMENT_NODE)
        return TXmlNode();
    return TXmlNode(m_Node->parent);
}

TXmlNode TXmlNode::FirstChild() const
{
    // An entity reference's children are the entity's own declaration
    // content, shared with the DTD: never walked.
    if (!m_Node || m_Node->type == XML_ENTITY_REF_NODE)
        return TXmlNode();
    return TXmlNode(m_Node->children);
}

TXmlNode TXmlNode::NextSibling() const { return m_Node ? TXmlNode(m_Node->next) : TXmlNode(); }

QList<TXmlNode> TXmlNode::Children() const
{
    QList<TXmlNode> list;
    for (TXmlNode c = FirstChild(); c; c = c.NextSibling())
        list.append(c);
    return list;
}

QList<TXmlNode> TXmlNode::Children(TXmlNodeType AType) const
{
    QList<TXmlNode> list;
    for (TXmlNode c = FirstChild(); c; c = c.NextSibling())
        if (c.Type() == AType)
            list.append(c);
    return list;
}

QString TXmlNode::Attribute(const QString &AName) const
{
    xmlAttrPtr a = FindAttribute(m_Node, AName.toUtf8());
    if (!a)
        return QString();
    QString value;
    for (const xmlNode *c = a->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            value += FromXml(c->content);
        else if (c->type == XML_ENTITY_REF_NODE)
            value += EntityReferenceText(c);
    }
    return value;
}

bool TXmlNode::HasAttribute(const QString &AName) const { return FindAttribute(m_Node, AName.toUtf8()) != nullptr; }

void TXmlNode::SetAttribute(const QString &AName, const QString &AValue)
{
    if (!m_Node || m_Node->type != XML_ELEMENT_NODE)
        return;
    const QByteArray name = AName.toUtf8();
    const QByteArray value = AValue.toUtf8();
    // xmlSetProp stores the value as one text node: no entity parsing.
    xmlSetProp(m_Node, X(name), X(value));
}

void TXmlNode::RemoveAttribute(const QString &AName)
{
    if (xmlAttrPtr a = FindAttribute(m_Node, AName.toUtf8()))
        xmlRemoveProp(a);
}

QStringList TXmlNode::AttributeNames() const
{
    QStringList names;
    if (m_Node && m_Node->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = m_Node->properties; a; a = a->next)
            names << FromXml(a->name);
    return names;
}

QString TXmlNode::TextContent() const
{
    if (!m_Node)
        return QString();
    QString out;
    if (m_Node->type == XML_ELEMENT_NODE)
        CollectText(m_Node->children, out);
    else if (m_Node->type == XML_TEXT_NODE || m_Node->type == XML_CDATA_SECTION_NODE)
        out = FromXml(m_Node->content);
    return out;
}

TXmlNode TXmlNode::AppendChild(TXmlNode Child)
{
    if (!m_Node || !Child.m_Node || Child.m_Node->parent || Child.m_Node->doc != m_Node->doc)
        return TXmlNode();
    return TXmlNode(xmlAddChild(m_Node, Child.m_Node));
}

TXmlNode TXmlNode::AppendElement(const QString &AName)
{
    if (!m_Node)
        return TXmlNode();
    const QByteArray name = AName.toUtf8();
    return TXmlNode(xmlNewChild(m_Node, nullptr, X(name), nullptr));
}

void TXmlNode::AppendText(const QString &Text)
{
    if (!m_Node)
        return;
    const QByteArray text = Text.toUtf8();
    xmlNodePtr t = xmlNewDocTextLen(m_Node->doc, X(text), int(text.size()));
    if (t && !xmlAddChild(m_Node, t))
        xmlFreeNode(t);
}

TXmlDocument *TXmlNode::OwnerDocument() const
{
    return m_Node && m_Node->doc ? static_cast<TXmlDocument *>(m_Node->doc->_private) : nullptr;
}

QString TXmlNode::ToXml() const
{
    if (!m_Node)
        return QString();
    MarkUtf8(m_Node->doc);
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return QString();
    // An output encoding keeps non-ASCII characters literal; without one
    // libxml2 would write them as numeric references.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    QString text;
    if (save) {
        xmlSaveTree(save, m_Node);
        xmlSaveClose(save);
        text = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    }
    xmlBufferFree(buffer);
    return text;
}

QStringList TXmlNode::AttributesXml() const
{
    QStringList list;
    if (!m_Node || m_Node->type != XML_ELEMENT_NODE)
        return list;
    MarkUtf8(m_Node->doc);
    for (xmlAttrPtr a = m_Node->properties; a; a = a->next) {
        xmlBufferPtr buffer = xmlBufferCreate();
        if (!buffer)
            break;
        xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
        if (save) {
            // An attribute node is written with the blank that separates it
            // from what comes before it.
            xmlSaveTree(save, reinterpret_cast<xmlNodePtr>(a));
            xmlSaveClose(save);
            QString text =
                QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
            if (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
            list << text;
        }
        xmlBufferFree(buffer);
    }
    return list;
}

// ---------------------------------------------------------------------------
// TXmlDocument

TXmlDocument::TXmlDocument()
{
    InitLibrary();
    m_Doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    MarkUtf8(m_Doc);
    m_Doc->_private = this;
}

TXmlDocument::TXmlDocument(xmlDocPtr Doc) : m_Doc(Doc)
{
    MarkUtf8(m_Doc);
    m_Doc->_private = this;
}

TXmlDocument::~TXmlDocument()
{
    // Free the tops of the trees that never got attached; nodes below them
    // go with them, attached nodes go with the document.
    std::vector<xmlNodePtr> loose;
    for (xmlNodePtr n : m_Created)
        if (!n->parent && std::find(loose.begin(), loose.end(), n) == loose.end())
            loose.push_back(n);
    for (xmlNodePtr n : loose)
        xmlFreeNode(n);
    xmlFreeDoc(m_Doc);
}

TXmlNode TXmlDocument::Adopt(xmlNodePtr Node)
{
    if (Node)
        m_Created.push_back(Node);
    return TXmlNode(Node);
}

TXmlNode TXmlDocument::FirstNode() const { return TXmlNode(m_Doc->children); }

QString TXmlDocument::XmlVersion() const { return FromXml(m_Doc->version); }

int TXmlDocument::Standalone() const { return m_Doc->standalone < 0 ? -1 : (m_Doc->standalone ? 1 : 0); }

TXmlNode TXmlDocument::DocumentElement() const { return TXmlNode(xmlDocGetRootElement(m_Doc)); }

void TXmlDocument::SetDocumentElement(TXmlNode Element)
{
    xmlNodePtr node = Element.Handle();
    if (!node || node->parent || node->doc != m_Doc || node->type != XML_ELEMENT_NODE)
        return;
    // The old document element is kept unattached and freed with the
    // document, so handles to its nodes never dangle while it lives.
    if (xmlNodePtr old = xmlDocSetRootElement(m_Doc, node))
        m_Created.push_back(old);
}

TXmlNode TXmlDocument::CreateElement(const QString &Name)
{
    const QByteArray name = Name.toUtf8();
    return Adopt(xmlNewDocNode(m_Doc, nullptr, X(name), nullptr));
}

TXmlNode TXmlDocument::ImportXml(const QString &Text)
{
    TXmlParser parser;
    std::unique_ptr<TXmlDocument> part = parser.Parse(Text.toUtf8());
    xmlNodePtr root = xmlDocGetRootElement(part->m_Doc);
    if (!root)
        throw EXmlParseError(QStringLiteral("No element to import"));
    return Adopt(xmlDocCopyNode(root, m_Doc, 1));
}

QByteArray TXmlDocument::Save(bool Indent) const
{
    xmlChar *memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_Doc, &memory, &size, "UTF-8", Indent ? 1 : 0);
    QByteArray bytes(reinterpret_cast<const char *>(memory), size);
    xmlFree(memory);
    return bytes;
}

// ---------------------------------------------------------------------------
// TXmlParser

int TXmlParser::DocumentColumn(int Line, int Column) const
{
    // The rewrites of Line that end before Column moved it left.
    const auto byPlace = [](const TXmlColumnShift &A, const TXmlColumnShift &B) {
        return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
    };
    const auto from = std::lower_bound(m_ColumnShifts.begin(), m_ColumnShifts.end(), TXmlColumnShift{Line, 0, 0}, byPlace);
    const auto to =
        std::lower_bound(from, m_ColumnShifts.end(), TXmlColumnShift{Line, qsizetype(Column), 0}, byPlace);
    qsizetype column = Column;
    for (auto it = from; it != to; ++it)
        column += it->Shift;
    return int(std::min<qsizetype>(column, INT_MAX));
}

std::unique_ptr<TXmlDocument> TXmlParser::Parse(const QByteArray &Bytes)
{
    InitLibrary();
    if (Bytes.size() > INT_MAX)
        throw EXmlParseError(QStringLiteral("Document is too large"));
    m_InExternalSubset = false;
    m_Stop = false;
    m_FirstFatal.clear();
    m_LoneHalves.clear();
    m_ColumnShifts.clear();
    const QByteArray joined = JoinHalfReferences(Bytes, m_LoneHalves, &m_ColumnShifts);

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlParseError(QStringLiteral("Out of memory"));
    ctxt->sax->serror = &TXmlParserAccess::Error;
    ctxt->sax->externalSubset = &TXmlParserAccess::ExternalSubset;
    ctxt->sax->resolveEntity = &TXmlParserAccess::ResolveEntity;
    m_ChildCounts.clear();
    m_SkipDepth = 0;
    m_Skipped = 0;
    if (MaxChildElements > 0) {
        xmlSAXHandlerPtr sax = ctxt->sax;
        sax->startElementNs = &TXmlParserAccess::StartElement;
        sax->endElementNs = &TXmlParserAccess::EndElement;
        sax->characters = &TXmlParserAccess::Characters;
        sax->ignorableWhitespace = &TXmlParserAccess::Characters;
        sax->cdataBlock = &TXmlParserAccess::CData;
        sax->comment = &TXmlParserAccess::Comment;
        sax->processingInstruction = &TXmlParserAccess::Instruction;
        sax->reference = &TXmlParserAccess::Reference;
    }

    // Errors raised without a parser context (loading, encoding) reach the
    // thread's structured handler: route those here too while we parse.
    TXmlParser *const previous = t_Current;
    xmlParserCtxtPtr const previousContext = t_Context;
    const xmlStructuredErrorFunc previousHandler = xmlStructuredError;
    void *const previousHandlerContext = xmlStructuredErrorContext;
    t_Current = this;
    t_Context = ctxt;
    xmlSetStructuredErrorFunc(nullptr, &TXmlParserAccess::Error);

    // NOENT gives every internal entity its replacement text, in attribute
    // values as in content, as XML means it (a reference the DOM kept would
    // read as nothing). External entities are not read all the same: the
    // process-wide loader and the resolveEntity hook refuse them, and the
    // parser reports the failure. No HUGE, so libxml2's limits on entity
    // amplification and nesting stay on; NONET; the external subset is read
    // only when there is a hook for it.
    const int options = XML_PARSE_NOENT | XML_PARSE_NONET | (ResolveDtd ? XML_PARSE_DTDLOAD : 0);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, joined.constData(), int(joined.size()), nullptr, nullptr, options);
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);

    xmlSetStructuredErrorFunc(previousHandlerContext, previousHandler);
    t_Current = previous;
    t_Context = previousContext;

    if (!doc || !wellFormed || m_Stop) {
        if (doc)
            xmlFreeDoc(doc);
        throw EXmlParseError(m_FirstFatal.isEmpty() ? QStringLiteral("The document is not well-formed XML")
                                                    : m_FirstFatal);
    }
    return std::unique_ptr<TXmlDocument>(new TXmlDocument(doc));
}

std::unique_ptr<TXmlDocument> TXmlParser::ParseHtml(const QByteArray &Bytes)
{
    InitLibrary();
    if (Bytes.isEmpty() || Bytes.size() > INT_MAX)
        return std::make_unique<TXmlDocument>();
    htmlDocPtr doc = htmlReadMemory(Bytes.constData(), int(Bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return std::make_unique<TXmlDocument>();
    return std::unique_ptr<TXmlDocument>(new TXmlDocument(doc));
}
