#pragma once
// The style vocabulary of figure elements: the enumerations and their
// names in figure documents, the colour, fill, line-style and arc-angle
// words of the figure text format, its coordinate conversions, and the
// field readers its instructions share.
//
// The text format's colour words keep the values figure texts were drawn
// with, which are not what the words say: "YELLOW" is dark yellow
// RGB(128, 128, 0), "GRAY" is white, "WHITE" is silver RGB(192, 192, 192),
// "LIGHTCYAN" RGB(148, 173, 214); any other word is white.

#include "figures/FigureColorAttr.h"
#include "figures/FigureElement.h"
#include "graphkit/GraphUtils.h"

#include <QString>
#include <QStringList>

enum TLineArrowStyle { arNone, arTail, arHead, arBoth };
enum TLineStyle { lnSolid, lnDashed, lnDotted };

extern const QStringList FillStyleNames;      // "fUnfilled", "fSolid"
extern const QStringList ArrowStyleNames;     // "arNone", "arTail", "arHead", "arBoth"
extern const QStringList ElementLineStyleNames; // "Solid", "Dashed", "Dotted"

inline TKVGRLineStyle LineStyleToGRLineStyle(TLineStyle S) { return TKVGRLineStyle(int(S)); }

// Colour words compare without regard to case.
TColor ColorFromTDL(const QString &Word);
// "FUNFILLED" and "FSOLID"; any other word is told to the user through the
// message presenter (once per call) and gives fSolid.
TElementFillStyle FillStyleFromTDL(const QString &Word);
// "NOLINE" and "SOLID" give lnSolid, "DASHED" and "DOTTED" the others;
// anything else raises "Unexpected line style in Figure TDL <%s>".
TLineStyle LineStyleFromTDL(const QString &Word);
// "0" and "360" give 0; "90", "180", "270" themselves; anything else raises
// "Unexpected arc angle in Figure TDL <%s>".
int ArcAngleFromTDL(const QString &Word);

// Text-format pixels (y down) to figure pixels: x as is, y scaled by
// 0.78125; the pixel forms round half to even and raise EConvertError when
// the result does not fit an int.
int TDLToPixelX(int X);
int TDLToPixelY(int Y);
double TDLToWorldX(double X);
double TDLToWorldY(double Y);

// The fields of one text-format line: split at commas, a run of commas
// being one separator; each field is read without its surrounding blanks.
// Reading a field past the end, or one that is not a whole number (or, for
// Number, a finite number), raises EConvertError; nothing is read beyond
// the line.
class TTDLFields
{
public:
    explicit TTDLFields(const QString &Line);
    int Count() const { return int(m_Fields.size()); }
    QString Word(int Index) const;
    int Integer(int Index) const;
    double Number(int Index) const;

private:
    QStringList m_Fields;
};
