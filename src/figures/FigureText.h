#pragma once
// The text element of a figure: a label drawn as plain text in its font,
// as an equation laid out by the equation engine (with the problem's
// values where the text names variables), or as a GIF of mathematics
// fetched from the math server. Whatever the figure's scale and rotation,
// a text keeps its natural pixel size and stays upright: its box in world
// units is the size measured at the last paint, anchored where the figure
// puts its insertion point. Only a text whose rotation was set to exactly
// "0" turns with the figure; the readers never set it.
//
// An equation's layout is kept from paint to paint and made again only when
// what it depends on changes (the expanded text, the font and colour, the
// function and decimal-comma settings), since a figure repaints at every
// change of the page. A math-image text asks the math server again at
// every paint (one blocking request on the user-interface thread).
//
// A text that measures zero on either axis (an empty value) draws nothing
// and gets a flat box, never a matrix of infinities or NaN.

#include "figures/FigureElement.h"
#include "platform/paint/Paint.h"

#include <memory>
#include <optional>

class TKVEqDocument;

// The math server's options of a math-image text.
struct TMathImageOptions
{
    bool Evaluate = false;
    bool IsPlot = false;
    int PlotWidth = 0;
    int PlotHeight = 0;
    void Assign(const TMathImageOptions &Source) { *this = Source; }
    bool operator==(const TMathImageOptions &) const = default;
};

class TTextElement : public TAbstractElement
{
public:
    explicit TTextElement(TAbstractElement *AParent);
    ~TTextElement() override;

    // Plain-text and equation font; its colour is not used (ForeColor is).
    TKVEqFont Font;
    bool InterpretFunctions = false;
    // The size in world units measured at the last paint (1 x 1 before).
    double MeasuredWidth = 1.0;
    double MeasuredHeight = 1.0;
    // The composite angle the last local matrix turned the box back by; 0
    // unless the text turns with the figure.
    double TextAngle = 0;

    QString GetText() const { return m_Text; }
    void SetText(const QString &Text) { m_Text = Text; }
    bool Formula() const { return m_Formula; }
    bool MathImage() const { return m_MathImage; }
    // Setting one of the two clears the other.
    void SetFormula(bool Value);
    void SetMathImage(bool Value);
    const TMathImageOptions &MathImageOptions() const { return m_MathImageOptions; }
    void SetMathImageOptions(const TMathImageOptions &Options) { m_MathImageOptions.Assign(Options); }
    void SetFont(const TKVEqFont &AFont) { Font = AFont; }
    QString GetFontName() const { return Font.Name; }
    void SetFontName(const QString &Name) { Font.Name = Name; }
    int GetFontSize() const { return Font.Size; }
    void SetFontSize(int Size) { Font.Size = Size; }
    bool TurnsWithFigure() const { return m_TurnsWithFigure; }

    // The text to draw: expanded with the problem's values when there is a
    // problem (symbolic variables as their equations for a formula,
    // parenthesised values for a math image).
    QString DisplayText();

    QString GetKindName() const override { return QStringLiteral("Text"); }
    // As for every element; the text "0" also makes it turn with the figure.
    void SetRotation(const QString &Text) override;
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    // Local matrix, then the box turned back upright about the insertion
    // point's image and sized to MeasuredWidth x MeasuredHeight world units.
    void ApplyLocalMatrix(TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    // "TEXT, x, y, "text"": the text field loses its first and last
    // character (its quotes); a field shorter than two raises ERangeError.
    void ImportText(const QString &Line) override;

private:
    // What an equation's layout is made from.
    struct TEqLayoutKey
    {
        QString Text;
        TKVEqFont Font;
        bool InterpretFunctions = false;
        bool SIComma = false;
        QChar SICommaChar;
        bool SICommaDecimal = false;
        TKVEqMeasurer *Measurer = nullptr;
        bool operator==(const TEqLayoutKey &) const = default;
    };
    // The layout for Key, made when the kept one is for another key; null
    // when the text is no equation.
    TKVEqDocument *EqLayout(const TEqLayoutKey &Key);

    QString m_Text;
    std::optional<TEqLayoutKey> m_EqKey;
    std::unique_ptr<TKVEqDocument> m_EqLayout;
    bool m_Formula = false;
    bool m_MathImage = false;
    bool m_TurnsWithFigure = false;
    TMathImageOptions m_MathImageOptions;
};
