// The data graph's reading and writing and its access to the problem's
// arrays (the parts it builds are in QVKDataGraphBuild.cpp).

#include "graphs/QVKDataGraph.h"

#include "graphs/QVKXYGraph.h"

#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKArray.h"
#include "utils/AttrReaders.h"
#include "utils/FloatText.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsTag(TXmlNode E, const char *Tag) { return E.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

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

bool TQVKDataGraph::IsEmpty() const { return YSeries.empty() && XSeries.ArrayName.trimmed().isEmpty(); }

TQVKDataGraphSet *TQVKDataGraph::AddDataSet(int Index)
{
    auto s = std::make_unique<TQVKDataGraphSet>();
    TQVKDataGraphSet *raw = s.get();
    if (Index < 0 || Index >= int(YSeries.size()))
        YSeries.push_back(std::move(s));
    else
        YSeries.insert(YSeries.begin() + Index, std::move(s));
    return raw;
}

void TQVKDataGraph::ClearChoice()
{
    for (const auto &s : YSeries) {
        s->Chosen = false;
        s->Axis = 0;
    }
}

void TQVKDataGraph::ChooseDataSet(int Index, int Axis)
{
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
    return dynamic_cast<TQVKArray *>(p->FindObject(Name.trimmed()));
}

int TQVKDataGraph::ArrayLength(TQVKNamedObject *Array)
{
    auto *a = dynamic_cast<TQVKArray *>(Array);
    if (!a)
        return 0;
    try {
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
    return std::isfinite(Value);
}
