#include "platform/richtext/XMLTree.h"

#include "platform/text/CodePage1252.h"

namespace {

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsBlank(const QString &s)
{
    for (QChar c : s)
        if (!IsSpace(c))
            return false;
    return true;
}

// Decimal references "&#N;" into one character: the code-page byte of the
// low eight bits of N, or in Unicode text the character N (a character
// beyond the basic plane becomes its two UTF-16 code units; any other N
// larger than a code unit keeps its low sixteen bits; a reference to a lone
// UTF-16 half is U+FFFD).
QString DecodeNumericReferences(const QString &s, bool Unicode)
{
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == u'&' && i + 1 < s.size() && s[i + 1] == u'#') {
            qsizetype j = i + 2;
            uint32_t n = 0;
            uint32_t full = 0; // the whole number, held at a ceiling past the last character
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
                const uint32_t digit = uint32_t(s[j].unicode() - '0');
                n = (n * 10 + digit) & 0xFFFFu;
                full = full > 0x10FFFFu ? full : full * 10 + digit;
                ++j;
            }
            if (j > i + 2 && j < s.size() && s[j] == u';') {
                if (Unicode && full > 0xFFFFu && full <= 0x10FFFFu) {
                    const char32_t c = char32_t(full);
                    out += QChar(QChar::highSurrogate(c));
                    out += QChar(QChar::lowSurrogate(c));
                } else {
                    out += Unicode ? QChar(char16_t(n)) : Cp1252ToChar(int(n & 0xFFu));
                }
                i = j + 1;
                continue;
            }
        }
        out += s[i];
        ++i;
    }
    // References to the two halves of a pair, as writers counting UTF-16
    // units give a character beyond the basic plane, have become the pair;
    // a half without its partner stands for no character.
    if (Unicode)
        for (qsizetype k = 0; k < out.size(); ++k) {
            if (out[k].isHighSurrogate() && k + 1 < out.size() && out[k + 1].isLowSurrogate())
                ++k;
            else if (out[k].isSurrogate())
                out[k] = QChar(QChar::ReplacementCharacter);
        }
    return out;
}

void AppendNumber(QByteArray &out, unsigned n)
{
    out += "&#";
    out += QByteArray::number(n);
    out += ';';
}

struct OpenTag
{
    TXMLTag *Tag = nullptr;
    bool Unicode = false;
    bool HasChildren = false;
    bool HasRun = false;
    QString LastRun;        // the last run, decoded
    QString LastContentRun; // the last run that is not only spaces and line ends
};

void AddRun(OpenTag &open, const QString &decoded, bool blank)
{
    open.HasRun = true;
    open.LastRun = decoded;
    if (!blank)
        open.LastContentRun = decoded;
}

void Finish(OpenTag &open)
{
    if (open.HasRun)
        open.Tag->Text = open.HasChildren ? open.LastContentRun : open.LastRun;
}

// Attributes of the inside of a tag, from position p on.
void ParseAttributes(const QString &inner, qsizetype p, QList<std::pair<QString, QString>> &attrs)
{
    const qsizetype n = inner.size();
    while (p < n) {
        while (p < n && IsSpace(inner[p]))
            ++p;
        if (p >= n)
            break;
        const qsizetype start = p;
        while (p < n && !IsSpace(inner[p]) && inner[p] != u'=')
            ++p;
        const QString name = inner.mid(start, p - start);
        while (p < n && IsSpace(inner[p]))
            ++p;
        if (p >= n || inner[p] != u'=') {
            if (p == start)
                ++p;
            continue; // a name without a value is not read
        }
        ++p;
        while (p < n && IsSpace(inner[p]))
            ++p;
        if (p >= n)
            break;
        if (inner[p] == u'"') {
            const qsizetype close = inner.indexOf(u'"', p + 1);
            if (close < 0)
                break; // an unterminated value is not read
            attrs.append({name, XMLDecodeText(inner.mid(p + 1, close - p - 1), false, true)});
            p = close + 1;
        } else if (inner[p] == u'\'') {
            const qsizetype close = inner.indexOf(u'\'', p + 1);
            p = close < 0 ? n : close + 1; // single quotes are not accepted
        } else {
            while (p < n && !IsSpace(inner[p]))
                ++p;
        }
    }
}

} // namespace

// ---- TXMLTag ----

TXMLTag *TXMLTag::FindChild(const QString &ChildName) const
{
    for (const auto &c : Children)
        if (c->NameIs(ChildName))
            return c.get();
    return nullptr;
}

const QString *TXMLTag::FindAttribute(const QString &AttrName) const
{
    for (const auto &a : Attributes)
        if (a.first.compare(AttrName, Qt::CaseInsensitive) == 0)
            return &a.second;
    return nullptr;
}

TXMLTag &TXMLTag::AddChild(const QString &ChildName) { return AddChild(std::make_unique<TXMLTag>(ChildName)); }

TXMLTag &TXMLTag::AddChild(std::unique_ptr<TXMLTag> Tag)
{
    Children.push_back(std::move(Tag));
    return *Children.back();
}

std::unique_ptr<TXMLTag> TXMLTag::Copy() const
{
    auto copy = std::make_unique<TXMLTag>(Name);
    copy->Text = Text;
    copy->Attributes = Attributes;
    for (const auto &c : Children)
        copy->Children.push_back(c->Copy());
    return copy;
}

// ---- decoding and escaping ----

QString XMLDecodeText(const QString &Raw, bool Unicode, bool Attribute)
{
    QString s = Raw;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\n', u' ');
    s.replace(u'\t', u' ');
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    if (Attribute)
        s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s = DecodeNumericReferences(s, Unicode);
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

QByteArray XMLEncodeText(const QString &Text, bool Unicode, bool Attribute)
{
    QByteArray out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const char16_t u = c.unicode();
        if (Unicode && c.isSurrogate()) {
            // A character beyond the basic plane is one reference to the
            // character, never two to its halves (no XML reader takes a
            // reference to a surrogate); a half without its partner has no
            // character to stand for and becomes the replacement character.
            if (c.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
                AppendNumber(out, QChar::surrogateToUcs4(c, Text[i + 1]));
                ++i;
            } else {
                AppendNumber(out, 0xFFFDu);
            }
        } else if (u == '&')
            out += "&amp;";
        else if (u == '<')
            out += "&lt;";
        else if (u == '>')
            out += "&gt;";
        else if (u == '"' && Attribute)
            out += "&quot;";
        else if (u < 32)
            AppendNumber(out, u);
        else if (u <= 127)
            out += char(u);
        else if (Unicode)
            AppendNumber(out, u);
        else {
            // A character the code page cannot hold has no stored form in
            // single-byte text; it is written the way a code-page conversion
            // writes it.
            const int b = CharToCp1252(c);
            if (b >= 0)
                AppendNumber(out, unsigned(b));
            else
                out += '?';
        }
    }
    return out;
}

// ---- TXMLTree ----

void TXMLTree::Parse(const QByteArray &Bytes)
{
    QString s(Bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        s[i] = Cp1252ToChar(uint8_t(Bytes[i]));
    ParseText(s);
}

void TXMLTree::ParseText(const QString &s)
{
    Items.clear();
    DeclaredEncoding.clear();
    std::vector<OpenTag> open;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0)
            lt = n;
        if (lt > i && !open.empty()) {
            const QString raw = s.mid(i, lt - i);
            AddRun(open.back(), XMLDecodeText(raw, open.back().Unicode, false), IsBlank(raw));
        }
        if (lt >= n)
            break;
        const QStringView rest = QStringView(s).mid(lt);
        if (rest.startsWith(u"<?")) {
            const qsizetype close = s.indexOf(QLatin1String("?>"), lt + 2);
            const QString inner = s.mid(lt + 2, (close < 0 ? n : close) - lt - 2);
            if (inner.startsWith(QLatin1String("xml"), Qt::CaseInsensitive)) {
                QList<std::pair<QString, QString>> attrs;
                ParseAttributes(inner, 3, attrs);
                for (const auto &a : attrs)
                    if (a.first.compare(QLatin1String("encoding"), Qt::CaseInsensitive) == 0)
                        DeclaredEncoding = a.second;
            }
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = s.indexOf(QLatin1String("-->"), lt + 4);
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            const qsizetype close = s.indexOf(QLatin1String("]]>"), lt + 9);
            const qsizetype end = close < 0 ? n : close;
            if (!open.empty())
                AddRun(open.back(), s.mid(lt + 9, end - lt - 9), false);
            i = close < 0 ? n : close + 3;
            continue;
        }
        const qsizetype gt = s.indexOf(u'>', lt + 1);
        if (gt < 0)
            break; // a tag that never ends is not read
        QString inner = s.mid(lt + 1, gt - lt - 1);
        i = gt + 1;
        if (inner.startsWith(u'/')) {
            if (!open.empty()) {
                Finish(open.back());
                open.pop_back();
            }
            continue;
        }
        const bool empty = inner.endsWith(u'/');
        if (empty)
            inner.chop(1);
        qsizetype p = 0;
        while (p < inner.size() && !IsSpace(inner[p]))
            ++p;
        auto tag = std::make_unique<TXMLTag>(inner.left(p));
        ParseAttributes(inner, p, tag->Attributes);
        TXMLTag *raw = tag.get();
        if (open.empty()) {
            Items.push_back(std::move(tag));
        } else {
            open.back().HasChildren = true;
            open.back().Tag->AddChild(std::move(tag));
        }
        // Past the deepest nesting the tree keeps, start tags read as empty
        // elements, so that hostile text cannot exhaust the stack of the
        // routines that walk the tree.
        if (!empty && open.size() < size_t(MaxDepth)) {
            OpenTag entry;
            entry.Tag = raw;
            entry.Unicode = IsUnicodeTag(raw->Name);
            open.push_back(entry);
        }
    }
    while (!open.empty()) {
        Finish(open.back());
        open.pop_back();
    }
}

TXMLTag *TXMLTree::FindRoot(const QString &Name) const
{
    for (const auto &t : Items)
        if (t->NameIs(Name))
            return t.get();
    return nullptr;
}

TXMLTag &TXMLTree::AddRoot(const QString &Name)
{
    Items.push_back(std::make_unique<TXMLTag>(Name));
    return *Items.back();
}

void TXMLTree::WriteTag(const TXMLTag &Tag, int Level, bool WantTabs, QByteArray &Out) const
{
    const QByteArray indent = WantTabs ? QByteArray(Level, '\t') : QByteArray();
    const QByteArray name = XMLEncodeText(Tag.Name, false, true);
    Out += indent;
    Out += '<';
    Out += name;
    for (const auto &a : Tag.Attributes) {
        Out += ' ';
        Out += XMLEncodeText(a.first, false, true);
        Out += "=\"";
        Out += XMLEncodeText(a.second, false, true);
        Out += '"';
    }
    const QByteArray text = XMLEncodeText(Tag.Text, IsUnicodeTag(Tag.Name), false);
    if (Tag.Children.empty()) {
        if (text.isEmpty())
            Out += " />\r\n";
        else
            Out += '>' + text + "</" + name + ">\r\n";
        return;
    }
    Out += '>' + text + "\r\n";
    for (const auto &c : Tag.Children)
        WriteTag(*c, Level + 1, WantTabs, Out);
    Out += indent + "</" + name + ">\r\n";
}

QByteArray TXMLTree::Write(bool WantTabs) const
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"" + XMLEncodeText(Encoding, false, true) + "\"?>\r\n";
    for (const auto &t : Items)
        WriteTag(*t, 0, WantTabs, out);
    return out;
}
