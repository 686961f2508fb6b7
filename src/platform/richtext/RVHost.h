#pragma once
// What the rich-text view asks of the things it hosts but does not know: a
// control placed in the text, and the equation an inline symbol draws. Both
// are interfaces owned here so that the layers above (the problem's answer
// controls, the equation model) plug in without the view including them.

#include "platform/paint/Paint.h"

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QRect;

// A hosted control that knows where its own text sits. A control object of a
// control item may implement this interface besides being a QWidget; the
// view finds it by a cross cast, and a control without it is placed with
// its bottom edge on the line's baseline.
class IRVHostedControl
{
public:
    virtual ~IRVHostedControl() = default;
    // How many pixels of the control lie below its own text baseline; false
    // when the control does not say (it then adds nothing to the descent).
    virtual bool GetBaselineDescent(int &Descent) const = 0;
    // True when the control prints itself (PrintTo is then called in place
    // of drawing a picture of it).
    virtual bool CanPrint() const { return false; }
    // Draws the control into Rect on a printed page; called only when CanPrint.
    virtual void PrintTo(QPainter &, const QRect &) {}
    // The width a control item with a percentage width gives the control at
    // a format; the control lays itself out for it at once, so that the
    // height it then has is the one the line takes. A control without this
    // interface is simply resized to that width.
    virtual void SetShareWidth(int Width) { (void)Width; }
    // The text the control shows within the line, for line breaking: a
    // number it shows is not split from the digits and separators written
    // against it ("$", the control, ",000"). Empty: the control is a box
    // the line may break before or after.
    virtual QString LineText() const { return QString(); }
};

// The drawing of one inline symbol: an equation built from a text in the
// equation text format, laid out in a font, drawn at a point. Made by the
// factory that the host installs; owned by its symbol item.
class TRVSymbolEquation
{
public:
    virtual ~TRVSymbolEquation() = default;
    // Lays the equation out again in Font (name, size in points, style,
    // colour and the pixels per inch it is measured at).
    virtual void SetFont(const TKVEqFont &Font) = 0;
    virtual const TKVEqFont &Font() const = 0;
    // The colour only: no new layout.
    virtual void SetColor(const QColor &Color) = 0;
    virtual int Width() const = 0;
    // Ascent plus descent.
    virtual int Height() const = 0;
    virtual int Descent() const = 0;
    // Draws with the top-left corner of the equation at (X, Y).
    virtual void Draw(QPainter &Painter, int X, int Y) = 0;
};

// Makes the equation of Text. May throw when Text is not equation text; the
// symbol item then asks for "!!ERROR" instead. Null when no factory is
// installed: symbols then have no size and draw nothing.
using TRVSymbolEquationFactory = std::function<std::unique_ptr<TRVSymbolEquation>(const QString &Text)>;
// The factory every symbol item uses (one per process, installed by the host
// that links the equation model; a host hook like the default measurer).
void SetRVSymbolEquationFactory(TRVSymbolEquationFactory Factory);
const TRVSymbolEquationFactory &RVSymbolEquationFactory();

// The sign a character code of the Symbol face stands for ("a" is alpha);
// a code without one gives its own character. Text of a style in that face
// is drawn through it (TRVLayout::SymbolSigns). One per process, installed
// with the symbol factory by the host that links the equation model's
// symbol table. None: such text is drawn as stored.
using TRVSymbolCharMap = QChar (*)(int Code);
void SetRVSymbolCharMap(TRVSymbolCharMap Map);
TRVSymbolCharMap RVSymbolCharMap();
