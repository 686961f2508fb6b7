/*
 * Draws the inline symbols of rich text through an equation document. The document is built and
 * measured when the equation is created and again when its font or colour changes, so the size
 * getters return stored numbers and Draw only paints. The installer gives the rich-text side a
 * factory for these equations and the character map for the Symbol face.
 */
#include "problem/RVSymbolRenderer.h"

#include "equation/EqDocument.h"
#include "equation/KVEqUtils.h"
#include "platform/paint/QtPaint.h"

#include <QPainter>

namespace {

class TQVKRVSymbolEquation : public TRVSymbolEquation
{
public:
    TQVKRVSymbolEquation(const QString &Text, TKVEqMeasurer *Measurer) : FText(Text), FMeasurer(Measurer)
    {
        FFont = TKVEqFont();
        Build();
    }

    void SetFont(const TKVEqFont &Font) override
    {
        FFont = Font;
        Build();
    }
    const TKVEqFont &Font() const override { return FFont; }
    void SetColor(const QColor &Color) override
    {
        if (Color == FFont.Color)
            return;
        // Every leaf keeps the font it was measured in: the equation is
        // built again in the new colour (the size does not change).
        FFont.Color = Color;
        Build();
    }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    int Descent() const override { return FDescent; }
    void Draw(QPainter &Painter, int X, int Y) override
    {
        TKVEqQtCanvas canvas(&Painter);
        canvas.Font = FFont;
        canvas.MoveOrigin(X, Y);
        FDoc->Draw(canvas);
    }

private:
    void Build()
    {
        FDoc = std::make_unique<TKVEqDocument>();
        // Measurer and font go in before the text, because the leaves keep the font they were
        // measured in.
        FDoc->Measurer = FMeasurer ? FMeasurer : QtEqMeasurer();
        FDoc->SetFont(FFont);
        FDoc->SetInterpretFunctions(true);
        try {
            FDoc->SetText(FText);
        } catch (...) {
            // Whatever the equation model refuses shows the marker instead.
            FDoc->Clear();
            // The marker passes through the same SetText, so it has its own catch: a second
            // refusal leaves an empty document, which is still laid out and measured below.
            try {
                FDoc->SetText(QStringLiteral("!!ERROR"));
            } catch (...) {
                FDoc->Clear();
            }
        }
        FDoc->EnsureLayout();
        FWidth = FDoc->GetWidth();
        FHeight = FDoc->GetHeight();
        FDescent = FDoc->GetDescent();
    }

    QString FText;
    // Not owned. Null is settled anew in each Build, which then asks for the Qt measurer.
    TKVEqMeasurer *FMeasurer;
    TKVEqFont FFont;
    std::unique_ptr<TKVEqDocument> FDoc;
    int FWidth = 0, FHeight = 0, FDescent = 0;
};

} // namespace

std::unique_ptr<TRVSymbolEquation> CreateRVSymbolEquation(const QString &Text, TKVEqMeasurer *Measurer)
{
    return std::make_unique<TQVKRVSymbolEquation>(Text, Measurer);
}

void InstallRVSymbolRenderer(TKVEqMeasurer *Measurer)
{
    SetRVSymbolEquationFactory([Measurer](const QString &Text) { return CreateRVSymbolEquation(Text, Measurer); });
    SetRVSymbolCharMap(&KVEqUtils::SymbolCharToUnicode);
}
