/*
 * Builds number lines for tests and turns them back into values and pixels a test can compare.
 * StateOf copies the axis, then the plots, then the labels into one NumberLineState. PixelAtValue
 * repaints before it looks, while WriteNumberLinePicture saves whatever the buffer holds, so a
 * paint has to come before it.
 */
#include "NumberLineState.h"

#include "../support/BitmapProbe.h"

#include "graphkit/KVGraphWidget.h"
#include "graphs/KVNumberLine.h"

std::shared_ptr<TKVNumberLine> NewNumberLine() { return std::make_shared<TKVNumberLine>(); }

void AddForeignPart(TKVNumberLine *Line)
{
    auto *p = new TKVNumberLinePlot(Line);
    p->SetTag(-1);
    p->SetMinimum(123);
}

NumberLineState StateOf(TKVNumberLine *Line)
{
    NumberLineState s;
    s.Width = Line->Width();
    s.Height = Line->Height();
    TKVGraphAxis *a = Line->AxisX();
    s.Minimum = a->Minimum();
    s.Maximum = a->Maximum();
    s.TickSpacing = a->TickSpacing();
    s.LabelSpacing = a->LabelSpacing();
    s.TickLabelMargin = a->TickLabelMargin;
    s.AxisColor = a->Color();
    s.LabelFontName = a->LabelFont().Name;
    for (int i = 0; i < Line->GetPlotCount(); ++i) {
        // Plots of another class are passed over, so Parts can be shorter than GetPlotCount and
        // its indexes need not be plot indexes.
        auto *p = qobject_cast<TKVNumberLinePlot *>(Line->GetPlot(i));
        if (!p)
            continue;
        s.Parts.push_back({p->Minimum(), p->Maximum(), int(p->MinPointStyle()), int(p->MaxPointStyle()),
                           p->MinShowLabel(), p->MaxShowLabel(), p->ShowLine(), p->IntervalNotation(), p->Color(),
                           p->Tag()});
    }
    for (int i = 0; i < Line->GetLabelCount(); ++i) {
        TKVGraphLabel *l = Line->GetLabel(i);
        s.Labels.push_back({l->LocationX(), l->LocationY(), l->Text(), int(l->LocationUnits()), int(l->Symbol()),
                            unsigned(l->SymbolColor())});
    }
    return s;
}

unsigned PixelAtValue(TKVNumberLine *Line, double X, double Y, int Dx, int Dy)
{
    // Painting comes before the mapping and the read, so the pixel belongs to the line's present
    // settings.
    Line->PaintBuffer();
    const int px = Line->AxisX()->ValueToPixel(X) + Dx;
    const int py = Line->AxisY()->ValueToPixel(Y) + Dy;
    return unsigned(Line->Buffer().pixelChecked(px, py));
}

TKVNumberLine *NumberLineOfControl(QObject *Control)
{
    // qobject_cast passes null through, so a null control, another widget or another kind of graph
    // gives null.
    auto *w = qobject_cast<TKVGraphWidget *>(Control);
    return w ? qobject_cast<TKVNumberLine *>(w->Graph()) : nullptr;
}

void WriteNumberLinePicture(TKVNumberLine *Line, const char *Family)
{
    writeEnlargedPng(Line->Buffer(), "numberline", Family);
}
