/*
 * Gives document elements their shared default behaviour and converts colours to and from
 * attribute text. An element finds its document by climbing the owner chain, and renames and parse
 * errors are then handed to that document. The rest of the protocol is empty here, so a derived
 * element overrides just the notices that concern it. The colour half uses one table in both
 * directions: the reader looks up a name, the writer looks up a value.
 */
#include "problem/QVKElement.h"

#include "problem/QVKProblem.h"
#include "utils/IntText.h"

#include <QLocale>

#include <cmath>

TQVKElement::TQVKElement(TQVKElement *AOwner) : Owner(AOwner) {}

TQVKElement::~TQVKElement() = default;

TQVKProblem *TQVKElement::GetProblem()
{
    // Only a found document is cached. While the answer is null, each call climbs the owners
    // again.
    if (m_Problem)
        return m_Problem;
    // A document answers itself, which ends the climb. Each owner passed on the way keeps the
    // result too.
    if (TQVKProblem *self = AsProblem())
        m_Problem = self;
    else if (Owner)
        m_Problem = Owner->GetProblem();
    return m_Problem;
}

void TQVKElement::SetName(const QString &NewName)
{
    if (NameFixed || NewName.compare(Name, Qt::CaseInsensitive) == 0)
        return;
    // Name still holds the old name when RenameElement is called, and it is not set here
    // afterwards.
    if (TQVKProblem *problem = GetProblem())
        problem->RenameElement(this, NewName);
    else
        Name = NewName;
}

void TQVKElement::ElementRenamed(const QString &, const QString &) {}

void TQVKElement::DoParseError(const TXmlParseMessage &Error, bool &)
{
    TQVKProblem *problem = GetProblem();
    // The element's own list is the fallback when there is no document or the document has no list
    // yet; with neither, the error is dropped.
    QStringList *list = problem && problem->LoadMessages ? problem->LoadMessages.get() : LoadMessages.get();
    if (!list)
        return;
    // Each error adds exactly two entries, even when the detail is empty.
    list->append(QStringLiteral("[Validate Error] ") + Error.Message);
    list->append(Error.Detail);
}

void TQVKElement::Clear() {}
void TQVKElement::ImportFromExercise(TQVKProblem *) {}
void TQVKElement::ObjectRenamed(const QString &, const QString &) {}
void TQVKElement::ElementDeleted(const QString &) {}
void TQVKElement::ClearUndo() {}

// ---------------------------------------------------------------------------
// Colour attributes (the other readers are in utils/AttrReaders)

namespace {

struct TColorName
{
    const char *Name;
    TColor Value;
};

// Sets the top bit and keeps the index in the low bits: SystemColor(15) is 0x8000000F.
constexpr TColor SystemColor(int Index) { return TColor(0x80000000u | std::uint32_t(Index)); }

// The 52 colour names documents use, in the order the writer looks them up.
const TColorName ColorNames[] = {
    {"clBlack", RGBColor(0, 0, 0)},
    {"clMaroon", RGBColor(128, 0, 0)},
    {"clGreen", RGBColor(0, 128, 0)},
    {"clOlive", RGBColor(128, 128, 0)},
    {"clNavy", RGBColor(0, 0, 128)},
    {"clPurple", RGBColor(128, 0, 128)},
    {"clTeal", RGBColor(0, 128, 128)},
    {"clGray", RGBColor(128, 128, 128)},
    {"clSilver", RGBColor(192, 192, 192)},
    {"clRed", RGBColor(255, 0, 0)},
    {"clLime", RGBColor(0, 255, 0)},
    {"clYellow", RGBColor(255, 255, 0)},
    {"clBlue", RGBColor(0, 0, 255)},
    {"clFuchsia", RGBColor(255, 0, 255)},
    {"clAqua", RGBColor(0, 255, 255)},
    {"clWhite", RGBColor(255, 255, 255)},
    {"clMoneyGreen", RGBColor(192, 220, 192)},
    {"clSkyBlue", RGBColor(166, 202, 240)},
    {"clCream", RGBColor(255, 251, 240)},
    {"clMedGray", RGBColor(160, 160, 164)},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", SystemColor(0)},
    {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)},
    {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)},
    {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)},
    {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)},
    {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)},
    {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)},
    {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)},
    {"clHotLight", SystemColor(26)},
    {"clGradientActiveCaption", SystemColor(27)},
    {"clGradientInactiveCaption", SystemColor(28)},
    {"clMenuHighlight", SystemColor(29)},
    {"clMenuBar", SystemColor(30)},
};
static_assert(std::size(ColorNames) == 52);

} // namespace

TColor AttrToColor(const QString &Text, TColor Default)
{
    if (Text.isEmpty())
        return Default;
    // Names go first and must match the whole text, untrimmed; anything else falls through to the
    // integer reader.
    for (const TColorName &c : ColorNames)
        if (Text.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return c.Value;
    std::int32_t v = 0;
    // The integer is signed, so a system colour may come as a negative number: -2147483643 has the
    // bits of 0x80000005, clWindow.
    return TryStrToInt32(Text, v) ? TColor(v) : Default;
}

QString ColorToAttr(TColor Color)
{
    // The first entry with the value wins, so a colour read as a number is written by name when it
    // has one.
    for (const TColorName &c : ColorNames)
        if (c.Value == Color)
            return QLatin1String(c.Name);
    // The unsigned cast keeps a set top bit from printing as a minus sign. System index 25 has no
    // name in the table, so it is written as $80000019.
    return QStringLiteral("$%1").arg(std::uint32_t(Color), 8, 16, QLatin1Char('0')).toUpper();
}
