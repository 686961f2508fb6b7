// The data graph: its reading and writing, its access to the problem's
// arrays, and the parts it builds on an xygraph control (one scatter part
// per shown series, the axes set from the series' ranges).

#include "graphs/QVKDataGraph.h"

#include "graphs/QVKXYGraph.h"

#include "expr/QVKValue.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphFunction.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKArray.h"
#include "utils/AttrReaders.h"
#include "utils/FloatText.h"

#include <algorithm>
#include <cmath>

namespace {

// Names match in any case, so "xseries" is accepted although "XSeries" is what gets written.
bool IsTag(TXmlNode E, const char *Tag) { return E.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

// The series colours in the order the parts are made (0x00BBGGRR): blue,
// red, green, fuchsia, teal.
constexpr TColor SeriesColors[] = {0xFF0000, 0x0000FF, 0x008000, 0xFF00FF, 0x808000};

// The magnitude is tested, so a negative spacing is not zero, while a tiny remainder such as 1e-13
// is.
bool IsZeroInc(double Inc) { return std::fabs(Inc) <= 1e-12; }

// Range, ticks, labels and number format of an axis from one series; only
// the ends are labelled when the series gives no tick spacing.
void SetAxisFromSet(TKVGraphAxis *Axis, const TQVKDataGraphSet &Set, const QString &Title)
{
    Axis->SetMinimum(Set.Min);
    Axis->SetMaximum(Set.Max);
    Axis->SetTickSpacing(Set.Inc);
    Axis->SetTitle(Title);
    Axis->SetValueFormat(Set.Format);
    // A spacing of 0 gives -1, and a spacing of 0.5 gives 1.
    Axis->SetLabelSpacing(IsZeroInc(Set.Inc) ? -1 : 1);
}

} // namespace

void TQVKDataGraphSet::ReadFromXML(TXmlNode E)
{
    ArrayName = E.Attribute(QStringLiteral("arrayname"));
    Min = AttrToFloat(E.Attribute(QStringLiteral("min")), 0);
    Max = AttrToFloat(E.Attribute(QStringLiteral("max")), 0);
    Inc = AttrToFloat(E.Attribute(QStringLiteral("inc")), 0);
    Format = E.Attribute(QStringLiteral("format"));
}

void TQVKDataGraphSet::WriteToXML(TXmlNode E) const
{
    // Chosen and Axis are not saved; they hold the current selection and are set through
    // ChooseDataSet.
    E.SetAttribute(QStringLiteral("arrayname"), ArrayName);
    E.SetAttribute(QStringLiteral("min"), FloatToStr(Min));
    E.SetAttribute(QStringLiteral("max"), FloatToStr(Max));
    E.SetAttribute(QStringLiteral("inc"), FloatToStr(Inc));
    if (!Format.isEmpty())
        E.SetAttribute(QStringLiteral("format"), Format);
}

TQVKDataGraph::TQVKDataGraph(TQVKXYGraph *AGraph) : Graph(AGraph) {}

TQVKDataGraph::~TQVKDataGraph() = default;

void TQVKDataGraph::ReadFromXML(TXmlNode E)
{
    // The fallback of 5 pairs with the test in WriteToXML. The count is only stored: every YSeries
    // child is added, however many there are.
    NumberSets = AttrToInt(E.Attribute(QStringLiteral("numbersets")), 5);
    for (TXmlNode c : E.Children(TXmlNodeType::Element)) {
        if (IsTag(c, "XSeries"))
            XSeries.ReadFromXML(c); // a later one overwrites
        else if (IsTag(c, "YSeries"))
            AddDataSet(-1)->ReadFromXML(c);
    }
}

void TQVKDataGraph::WriteToXML(TXmlNode E) const
{
    if (NumberSets != 5)
        E.SetAttribute(QStringLiteral("numbersets"), QString::number(NumberSets));
    XSeries.WriteToXML(E.AppendElement(QStringLiteral("XSeries")));
    for (const auto &s : YSeries)
        s->WriteToXML(E.AppendElement(QStringLiteral("YSeries")));
}

// A single Y series makes the graph non-empty even if it names no array, while an X name of blanks
// counts as none.
bool TQVKDataGraph::IsEmpty() const { return YSeries.empty() && XSeries.ArrayName.trimmed().isEmpty(); }

TQVKDataGraphSet *TQVKDataGraph::AddDataSet(int Index)
{
    auto s = std::make_unique<TQVKDataGraphSet>();
    TQVKDataGraphSet *raw = s.get();
    // An index outside the list appends: with three sets, 1 inserts before the second, and -1 or 3
    // adds at the end. The returned pointer stays good when the list grows, because the list holds
    // pointers, not the sets themselves.
    if (Index < 0 || Index >= int(YSeries.size()))
        YSeries.push_back(std::move(s));
    else
        YSeries.insert(YSeries.begin() + Index, std::move(s));
    return raw;
}

void TQVKDataGraph::ClearChoice()
{
    // Choices add up across calls to ChooseDataSet, so a new selection has to start from here.
    for (const auto &s : YSeries) {
        s->Chosen = false;
        s->Axis = 0;
    }
}

void TQVKDataGraph::ChooseDataSet(int Index, int Axis)
{
    // An index out of range is ignored. Axis 0 is the ordinary Y axis and 1 the alternate one,
    // which matters only in two-axes mode.
    if (Index < 0 || Index >= int(YSeries.size()))
        return;
    YSeries[size_t(Index)]->Chosen = true;
    YSeries[size_t(Index)]->Axis = Axis;
}

TQVKNamedObject *TQVKDataGraph::FindArray(const QString &Name) const
{
    IQVKProblemHost *p = Graph ? Graph->ProblemHost() : nullptr;
    if (!p || Name.trimmed().isEmpty())
        return nullptr;
    // Null stands for each way of failing: no graph or host, a blank name, no such object, or an
    // object that is not an array.
    return dynamic_cast<TQVKArray *>(p->FindObject(Name.trimmed()));
}

int TQVKDataGraph::ArrayLength(TQVKNamedObject *Array)
{
    auto *a = dynamic_cast<TQVKArray *>(Array);
    if (!a)
        return 0;
    try {
        // A negative length and a raised standard exception both become 0, so callers can treat
        // the result as a plain count.
        return std::max(0, a->GetLength());
    } catch (const std::exception &) {
        return 0;
    }
}

bool TQVKDataGraph::ArrayItem(TQVKNamedObject *Array, int Index, double &Value)
{
    auto *a = dynamic_cast<TQVKArray *>(Array);
    if (!a || Index < 0)
        return false;
    try {
        if (Index >= a->GetLength())
            return false;
        TQVKValue v;
        a->GetItem(Index, v);
        Value = v.ToReal();
    } catch (const std::exception &) {
        return false;
    }
    // Value may already hold an infinity or NaN when this returns false, so it is to be used only
    // after a true result.
    return std::isfinite(Value);
}

// ---------------------------------------------------- the control's parts

TQVKNamedObject *TQVKDataGraph::PartArray(TKVGraphScatter *Part) const
{
    // Parts are matched by address among those still alive; a part that was not made by newPart
    // gets null and so has no data.
    for (const PartLink &l : m_partArrays)
        if (l.Part && l.Part.data() == static_cast<QObject *>(Part))
            return l.Array;
    return nullptr;
}

void TQVKDataGraph::AddToControl(TKVCustomGraph *Control)
{
    if (!Control)
        return;
    // Parts freed with an earlier configuration no longer ask for data.
    m_partArrays.erase(std::remove_if(m_partArrays.begin(), m_partArrays.end(),
                                      [](const PartLink &L) { return L.Part.isNull(); }),
                       m_partArrays.end());

    TKVGraphAxis *ax = Control->AxisX();
    TKVGraphAxis *ay = Control->AxisY();
    TKVGraphAxis *alt = Control->AltAxisY();
    alt->SetLocation(aoMaximum);

    int made = 0;
    const auto newPart = [&](TQVKNamedObject *YArr) {
        auto *s = new TKVGraphScatter(Control);
        // The callbacks hold a plain pointer to this object, so it has to outlive every part that
        // may still ask for data. They look the arrays up when called, so the control reads
        // current values.
        s->OnGetDataValue = [this](TKVGraphScatter *P, int Index, TKVGraphPt &Pt) {
            return GetDataValue(P, Index, Pt);
        };
        s->OnGetDataRange = [this](TKVGraphScatter *P, int &Start, int &Count) { GetDataRange(P, Start, Count); };
        // The counter moves only when a part is made, so skipped series use up no colour. The
        // sixth part starts again at blue.
        s->SetColor(Graph->MapColor(SeriesColors[made % 5]));
        ++made;
        s->SetVisible(true);
        s->SetHint(YArr ? YArr->Comments : QString());
        // The guarded pointer turns null when the control deletes the part, which is how the
        // clean-up at the top recognises stale links.
        m_partArrays.push_back({QPointer<QObject>(s), YArr});
        return s;
    };

    switch (PlotMode) {
    case dpmMultiple:
    case dpmTwoAxes: {
        // Both Y axes start hidden, and each is shown again only when a chosen series lands on it.
        if (PlotMode == dpmTwoAxes) {
            ay->SetVisible(false);
            alt->SetVisible(false);
        }
        XArray = FindArray(XSeries.ArrayName);
        if (!XArray)
            return;
        bool first = true;
        double ymin = 0, ymax = 0, yinc = 0;
        int ylabels = 1;
        QString yformat;
        for (const auto &set : YSeries) {
            if (!set->Chosen)
                continue;
            TQVKNamedObject *arr = FindArray(set->ArrayName);
            if (!arr)
                continue;
            TKVGraphScatter *s = newPart(arr);
            s->SetSymbols(grNone);
            s->SetDrawLines(true);
            if (PlotMode == dpmMultiple) {
                // The first series found sets the shared axis; the later ones can only widen it.
                if (first) {
                    ymin = set->Min;
                    ymax = set->Max;
                    yinc = set->Inc;
                    yformat = set->Format;
                    ylabels = 1;
                    first = false;
                } else {
                    // Series of other ranges share the axis: it spans them
                    // all and labels only its ends.
                    if (set->Min < ymin || set->Max > ymax) {
                        // Ranges 0 to 10 and then 5 to 20 give an axis from 0 to 20 without tick
                        // spacing. A second range of 2 to 8 would lie inside the first and leave
                        // its spacing and labels as they were.
                        ymin = std::min(ymin, set->Min);
                        ymax = std::max(ymax, set->Max);
                        yinc = 0;
                        ylabels = -1;
                    }
                    // One differing format clears it for good, since no single format would suit
                    // all the series.
                    if (set->Format != yformat)
                        yformat.clear();
                }
                continue;
            }
            TKVGraphAxis *axis = nullptr;
            if (set->Axis == 0) {
                axis = ay;
            } else if (set->Axis == 1) {
                axis = alt;
                s->SetUseAltYAxis(true);
            }
            if (!axis)
                continue;
            // If several chosen series share an axis, the last one sets its title, range and
            // colour, though every one of them is drawn.
            axis->SetTitle(arr->Comments);
            axis->SetMinimum(set->Min);
            axis->SetMaximum(set->Max);
            axis->SetTickSpacing(set->Inc);
            axis->SetValueFormat(set->Format);
            axis->SetLabelSpacing(1);
            axis->SetVisible(true);
            axis->SetColor(s->Color());
        }
        // With no series placed, the ordinary axis is shown so the graph is not left without a Y
        // axis.
        if (PlotMode == dpmTwoAxes) {
            if (!ay->Visible() && !alt->Visible())
                ay->SetVisible(true);
        } else if (made == 0) {
            // No part was made, so the minimum and maximum gathered above are still their initial
            // zeros and must not reach the axis.
            return;
        } else {
            ay->SetMinimum(ymin);
            ay->SetMaximum(ymax);
            ay->SetTickSpacing(yinc);
            ay->SetValueFormat(yformat);
            ay->SetLabelSpacing(ylabels);
        }
        SetAxisFromSet(ax, XSeries, XArray->Comments);
        break;
    }
    case dpmScatter: {
        const auto arrayOf = [this](int Index) -> TQVKNamedObject * {
            // In scatter mode both indexes pick from the Y series list; XSeries is not used. An
            // index outside the list gives null and nothing is drawn.
            return Index >= 0 && Index < DataSetCount() ? FindArray(GetDataSet(Index)->ArrayName) : nullptr;
        };
        XArray = arrayOf(XIndex);
        YArray = arrayOf(YIndex);
        if (!XArray || !YArray)
            return;
        // Each axis takes its range and format from the set that supplies its array, and its title
        // from that array's comments.
        SetAxisFromSet(ax, *GetDataSet(XIndex), XArray->Comments);
        SetAxisFromSet(ay, *GetDataSet(YIndex), YArray->Comments);
        TKVGraphScatter *s = newPart(YArray);
        s->SetDrawLines(ScatterLines);
        s->SetSymbolColor(s->Color());
        s->SetSymbolBackground(s->Color());
        s->SetFillSymbols(true);
        s->SetSymbolSize(3);
        s->SetSymbols(grCircle);
        break;
    }
    default:
        break;
    }
}

bool TQVKDataGraph::GetDataValue(TKVGraphScatter *Part, int Index, TKVGraphPt &Pt)
{
    TQVKNamedObject *xs = XArray;
    TQVKNamedObject *ys = nullptr;
    // In the line modes the parts share one X array and differ in Y, so the Y array is looked up
    // by part. Scatter mode has a single part and uses YArray.
    if (PlotMode == dpmMultiple || PlotMode == dpmTwoAxes)
        ys = PartArray(Part);
    else if (PlotMode == dpmScatter)
        ys = YArray;
    if (!xs || !ys)
        return false;
    double x = 0, y = 0;
    // Both coordinates must be readable and finite; otherwise false is returned and Pt is left
    // untouched.
    if (!ArrayItem(xs, Index, x) || !ArrayItem(ys, Index, y))
        return false;
    Pt = MakeGraphPt(x, y);
    return true;
}

void TQVKDataGraph::GetDataRange(TKVGraphScatter *Part, int &Start, int &Count)
{
    // Zeroed first, so the early return below reports an empty range.
    Start = 0;
    Count = 0;
    TQVKNamedObject *ys = nullptr;
    if (PlotMode == dpmMultiple || PlotMode == dpmTwoAxes)
        ys = PartArray(Part);
    else if (PlotMode == dpmScatter)
        ys = YArray;
    if (!XArray || !ys)
        return;
    // Points need both coordinates, so the shorter array decides: lengths 12 and 10 give ten
    // points, indexes 0 to 9. An array whose length cannot be read counts as 0 and gives none.
    Count = std::min(ArrayLength(XArray), ArrayLength(ys));
}
