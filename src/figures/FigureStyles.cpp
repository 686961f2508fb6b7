/*
 * Turns the words and numbers of a comma-separated figure text line into the colours, styles,
 * angles and coordinates that shapes work with. TTDLFields splits the line once and hands out
 * fields by index, and the FromTDL functions translate a single word each. Unknown input is
 * treated unevenly: colours and fill styles fall back to a default, while line styles, arc angles
 * and malformed numbers throw.
 */
#include "figures/FigureStyles.h"

#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <cmath>

const QStringList FillStyleNames{QStringLiteral("fUnfilled"), QStringLiteral("fSolid")};
const QStringList ArrowStyleNames{QStringLiteral("arNone"), QStringLiteral("arTail"), QStringLiteral("arHead"),
                                  QStringLiteral("arBoth")};
const QStringList ElementLineStyleNames{QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted")};


namespace {

// Red sits in the lowest byte: Rgb(148, 173, 214) gives 0xD6AD94.
constexpr TColor Rgb(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }

struct TTDLColor
{
    const char *Word;
    TColor Color;
};

constexpr TTDLColor TDLColors[] = {
    {"BLACK", Rgb(0, 0, 0)},           {"BLUE", Rgb(0, 0, 128)},           {"GREEN", Rgb(0, 128, 0)},
    {"CYAN", Rgb(0, 128, 128)},        {"RED", Rgb(128, 0, 0)},            {"MAGENTA", Rgb(128, 0, 128)},
    {"BROWN", Rgb(128, 128, 0)},       {"GRAY", Rgb(255, 255, 255)},       {"DARKGRAY", Rgb(128, 128, 128)},
    {"LIGHTBLUE", Rgb(0, 0, 255)},     {"LIGHTGREEN", Rgb(0, 255, 0)},     {"LIGHTCYAN", Rgb(148, 173, 214)},
    {"LIGHTRED", Rgb(255, 0, 0)},      {"LIGHTMAGENTA", Rgb(255, 0, 255)}, {"YELLOW", Rgb(128, 128, 0)},
    {"WHITE", Rgb(192, 192, 192)},
};

// Both arguments go into one arg call, so a "%2" inside Text is left as it is.
[[noreturn]] void RaiseConvert(const QString &Text, const char *What)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(Text, QLatin1String(What)));
}

} // namespace

TColor ColorFromTDL(const QString &Word)
{
    for (const TTDLColor &c : TDLColors)
        if (Word.compare(QLatin1String(c.Word), Qt::CaseInsensitive) == 0)
            return c.Color;
    // An unknown or empty word yields this colour without any message.
    return Rgb(255, 255, 255);
}

TElementFillStyle FillStyleFromTDL(const QString &Word)
{
    if (Word.compare(QLatin1String("FUNFILLED"), Qt::CaseInsensitive) == 0)
        return fUnfilled;
    if (Word.compare(QLatin1String("FSOLID"), Qt::CaseInsensitive) == 0)
        return fSolid;
    // Without a presenter the fallback is silent; the result is solid either way, so an import
    // carries on.
    if (IMessagePresenter *presenter = MessagePresenter())
        presenter->ShowMessage(QStringLiteral("Unsupported fill pattern: [%1] found.  It will be set to solid.  "
                                              "Please set a fill color instead.")
                                   .arg(Word));
    return fSolid;
}

TLineStyle LineStyleFromTDL(const QString &Word)
{
    const QString w = Word.toUpper();
    if (w == QLatin1String("NOLINE") || w == QLatin1String("SOLID"))
        return lnSolid;
    if (w == QLatin1String("DASHED"))
        return lnDashed;
    if (w == QLatin1String("DOTTED"))
        return lnDotted;
    throw Exception(QStringLiteral("Unexpected line style in Figure TDL <%1>").arg(Word));
}

int ArcAngleFromTDL(const QString &Word)
{
    // The match is on exact text, so "090" or "90.0" throws; a full turn folds to 0.
    if (Word == QLatin1String("0") || Word == QLatin1String("360"))
        return 0;
    if (Word == QLatin1String("90") || Word == QLatin1String("180") || Word == QLatin1String("270"))
        return Word.toInt();
    throw Exception(QStringLiteral("Unexpected arc angle in Figure TDL <%1>").arg(Word));
}

int TDLToPixelX(int X) { return X; }

int TDLToPixelY(int Y)
{
    int r = 0;
    // 64 becomes exactly 50, but 16 gives 12.5, so how halves round is up to RoundToInt.
    if (!RoundToInt(Y * 0.78125, r))
        RaiseConvert(QString::number(Y), "integer");
    return r;
}

double TDLToWorldX(double X) { return X * 1.0; }
// Same factor as TDLToPixelY but unrounded, so 16 stays 12.5; change the two together.
double TDLToWorldY(double Y) { return Y * 0.78125; }

// Empty parts are dropped and later fields move up: "A,,B" has B at index 1. A blank between
// commas still counts, so "A, ,B" has B at index 2.
TTDLFields::TTDLFields(const QString &Line) : m_Fields(Line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {}

QString TTDLFields::Word(int Index) const
{
    // A missing field reads as an empty word, which Integer and Number then reject with
    // EConvertError.
    if (Index < 0 || Index >= m_Fields.size())
        return QString();
    return m_Fields[Index].trimmed();
}

int TTDLFields::Integer(int Index) const
{
    const QString w = Word(Index);
    bool ok = false;
    const int v = w.toInt(&ok);
    if (!ok)
        RaiseConvert(w, "integer");
    return v;
}

double TTDLFields::Number(int Index) const
{
    const QString w = Word(Index);
    bool ok = false;
    const double v = w.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        RaiseConvert(w, "floating point");
    return v;
}
