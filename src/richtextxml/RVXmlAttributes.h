/*
 * Turns the attribute strings of a rich-text tag into typed values and back. The Read functions
 * find their attribute through Attr and leave the output alone when it is absent, so a caller can
 * set the default first. Enumerations go both ways through a table of names that the caller passes
 * in.
 */
#pragma once
// Reading and writing the value kinds of rich-text XML attributes (flags,
// whole numbers, colours, enumerations), shared by the reader and writer.

#include "platform/richtext/RVColor.h"
#include "platform/richtext/XMLTree.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace rvxml {

// The last attribute of that name, so that a repeated attribute reads as
// its last value.
inline const QString *Attr(const TXMLTag &Tag, const QString &Name)
{
    // The result points into the tag, so it holds only while the tag's attributes are unchanged.
    for (auto it = Tag.Attributes.crbegin(); it != Tag.Attributes.crend(); ++it)
        if (it->first.compare(Name, Qt::CaseInsensitive) == 0)
            return &it->second;
    return nullptr;
}

inline bool ReadInt(const TXMLTag &Tag, const QString &Name, int &Value)
{
    const QString *v = Attr(Tag, Name);
    // False both for an absent attribute and for a text RVStrToInt refuses; the caller cannot tell
    // the two apart.
    return v && RVStrToInt(*v, Value);
}

// "1" sets, "0" clears, anything else leaves the value.
inline void ApplyFlag(const QString &V, bool &Value)
{
    if (V == QLatin1String("1"))
        Value = true;
    else if (V == QLatin1String("0"))
        Value = false;
}

inline void ReadFlag(const TXMLTag &Tag, const QString &Name, bool &Value)
{
    if (const QString *v = Attr(Tag, Name))
        ApplyFlag(*v, Value);
}

inline void ReadBit(const TXMLTag &Tag, const QString &Name, unsigned &Bits, unsigned Bit, bool Inverted = false)
{
    const QString *v = Attr(Tag, Name);
    if (!v)
        return;
    // Inverted serves an attribute that says the opposite of its bit. With Bits 6, Bit 4 and the
    // text "1", set goes from true to false, becomes true through ApplyFlag and is turned back to
    // false, leaving Bits 2. Turning it both before and after lets a text other than "0" or "1"
    // leave the bit as it was.
    bool set = (Bits & Bit) != 0;
    if (Inverted)
        set = !set;
    ApplyFlag(*v, set);
    if (Inverted)
        set = !set;
    Bits = set ? (Bits | Bit) : (Bits & ~Bit);
}

inline void ReadColor(const TXMLTag &Tag, const QString &Name, TColor &Value)
{
    if (const QString *v = Attr(Tag, Name))
        StringToColor(*v, Value);
}

inline void ReadText(const TXMLTag &Tag, const QString &Name, QString &Value)
{
    if (const QString *v = Attr(Tag, Name))
        Value = *v;
}

// The list does not own its entries: one written in a call lasts only until that call ends, so it
// must not be stored.
template <class E> using Names = std::initializer_list<std::pair<const char *, E>>;

template <class E> bool EnumFromText(const QString &V, Names<E> Table, E &Value, bool Exact = false)
{
    for (const auto &[name, e] : Table)
        if (V.compare(QLatin1String(name), Exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
            Value = e;
            return true;
        }
    return false;
}

template <class E> void ReadEnum(const TXMLTag &Tag, const QString &Name, Names<E> Table, E &Value, bool Exact = false)
{
    if (const QString *v = Attr(Tag, Name))
        EnumFromText(*v, Table, Value, Exact);
}

template <class E> QString EnumText(Names<E> Table, E Value)
{
    // When several names share a value the first is written, so the spelling wanted in the output
    // must stand first. A value outside the table gives an empty string.
    for (const auto &[name, e] : Table)
        if (e == Value)
            return QString::fromLatin1(name);
    return {};
}

inline void Add(TXMLTag &Tag, const char *Name, const QString &Value)
{
    Tag.AddAttribute(QString::fromLatin1(Name), Value);
}
inline void AddInt(TXMLTag &Tag, const char *Name, int Value) { Add(Tag, Name, QString::number(Value)); }
inline void AddColor(TXMLTag &Tag, const char *Name, TColor Value) { Add(Tag, Name, ColorToString(Value)); }
inline void AddFlag(TXMLTag &Tag, const char *Name, bool Value)
{
    Add(Tag, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace rvxml
