#pragma once
// The lax tag tree in which rich text is stored. It is not a conforming XML
// parser: texts written by older tools must read the way they always did.
//   - Bytes are single-byte Windows-1252 text; the encoding named in the
//     declaration is recorded but not used for decoding. Text that is
//     characters already (what the problem document's XML layer decoded) is
//     read as it stands: decoding it again would turn every character
//     outside ASCII into two or three wrong ones.
//   - Names compare without regard to case; attribute values stand in double
//     quotes (a value in single quotes or without quotes is not read).
//   - A start tag ends at the first ">"; a tag whose inside ends with "/" is
//     empty; a closing tag closes the innermost open element, whatever its
//     name; a document type declaration opens an element that never closes.
//   - An element's text is its last run of characters between tags (runs of
//     spaces and line ends between child elements do not count), not trimmed.
//     Line ends and tabs read as spaces; "&lt;", "&gt;", "&apos;", "&#N;"
//     and last "&amp;" are decoded ("&quot;" too in attribute values). A
//     numeric reference means one byte of the code page (the low eight bits
//     of N), except in the text of elements named as Unicode ("utext"),
//     where it is the UTF-16 code unit N.
//   - A CDATA section is taken as the element's text without decoding.
//   - Elements nest at most MaxDepth deep; deeper start tags read as empty
//     elements (stored rich text nests a few levels per table).
// Written text is plain ASCII: every character below 32 or above 127 is a
// numeric reference to its code-page byte (to its UTF-16 code unit in a
// Unicode element).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TXMLTag
{
public:
    explicit TXMLTag(const QString &Name = {}) : Name(Name) {}
    TXMLTag(const TXMLTag &) = delete;
    TXMLTag &operator=(const TXMLTag &) = delete;

    QString Name;
    QString Text;
    QList<std::pair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TXMLTag>> Children;

    int ChildCount() const { return int(Children.size()); }
    TXMLTag &Child(int Index) const { return *Children.at(size_t(Index)); }
    // The first child named Name (any case), or null.
    TXMLTag *FindChild(const QString &Name) const;
    // The first attribute named Name (any case), or null.
    const QString *FindAttribute(const QString &Name) const;
    bool NameIs(const QString &Other) const { return Name.compare(Other, Qt::CaseInsensitive) == 0; }

    TXMLTag &AddChild(const QString &Name);
    TXMLTag &AddChild(std::unique_ptr<TXMLTag> Tag);
    void AddAttribute(const QString &Name, const QString &Value) { Attributes.append({Name, Value}); }
    std::unique_ptr<TXMLTag> Copy() const;
};

class TXMLTree
{
public:
    explicit TXMLTree(const QString &Encoding = QStringLiteral("UTF-8")) : Encoding(Encoding) {}

    // Elements open at most this deep; a start tag below reads as empty.
    static constexpr int MaxDepth = 256;

    // Reads Text; the elements found at the top level become Items.
    void Parse(const QByteArray &Text);
    // The same on characters that need no decoding.
    void ParseText(const QString &Text);
    // The declaration naming Encoding, then the lines of every top-level
    // element, each line ending in CR LF; with WantTabs, one tab per level
    // below the top.
    QByteArray Write(bool WantTabs = false) const;
    // The lines of one element at the given level.
    void WriteTag(const TXMLTag &Tag, int Level, bool WantTabs, QByteArray &Out) const;

    TXMLTag *FindRoot(const QString &Name) const;
    TXMLTag &AddRoot(const QString &Name);

    QString Encoding;
    // The encoding named by the declaration of the last text read.
    QString DeclaredEncoding;
    QString BaseFilePath;
    // Names of the elements whose text is Unicode.
    QStringList UnicodeTags;
    std::vector<std::unique_ptr<TXMLTag>> Items;

    bool IsUnicodeTag(const QString &Name) const { return UnicodeTags.contains(Name, Qt::CaseInsensitive); }
};

// Decoding and escaping as the tree does them, for callers that build text.
QString XMLDecodeText(const QString &Raw, bool Unicode, bool Attribute);
QByteArray XMLEncodeText(const QString &Text, bool Unicode, bool Attribute);
