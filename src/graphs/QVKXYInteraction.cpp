// A plot's interaction: reading, writing, parameters and links.

#include "graphs/QVKXYInteraction.h"

#include "graphs/QVKXYGraph.h"

#include "problem/IQVKProblemHost.h"
#include "problem/QVKCommaText.h"
#include "problem/QVKVariable.h"
#include "utils/AttrReaders.h"

namespace {

QString Attr(TXmlNode E, const char *Name) { return E.Attribute(QLatin1String(Name)); }

// Without a graph the expression is made with a null problem, so a parameter can be built before
// it has one.
TQVKExpression ProblemExpr(TQVKXYGraph *Graph)
{
    return TQVKExpression::CreateWithVariables(Graph ? Graph->ExprProblem() : nullptr);
}

} // namespace

TQVKXYParam::TQVKXYParam(TQVKXYGraph *AGraph)
    : Graph(AGraph), Min(ProblemExpr(AGraph)), Max(ProblemExpr(AGraph)), Inc(ProblemExpr(AGraph))
{
}

TQVKVariable *TQVKXYParam::Variable() const
{
    IQVKProblemHost *p = Graph ? Graph->ProblemHost() : nullptr;
    // A blank name stops here, before any lookup. A name that belongs to some other kind of object
    // also gives null, through the dynamic_cast below.
    if (!p || VarName.trimmed().isEmpty())
        return nullptr;
    return dynamic_cast<TQVKVariable *>(p->FindObject(VarName.trimmed()));
}

TQVKXYInteraction::TQVKXYInteraction(TQVKXYGraph *AGraph) : Graph(AGraph) {}

TQVKXYInteraction::~TQVKXYInteraction() = default;

bool TQVKXYInteraction::IsEmpty() const { return !XAxis && !YAxis && Params.empty(); }

TQVKXYParam *TQVKXYInteraction::AddParam(int Index)
{
    auto p = std::make_unique<TQVKXYParam>(Graph);
    // Taken before the move empties p. The pointer stays good when later insertions shift the
    // vector, since only the owning pointers move. With three parameters, Index 1 inserts before
    // the second, while -1 or 3 appends.
    TQVKXYParam *raw = p.get();
    if (Index < 0 || Index >= int(Params.size()))
        Params.push_back(std::move(p));
    else
        Params.insert(Params.begin() + Index, std::move(p));
    return raw;
}

bool TQVKXYInteraction::GetLink(int Index, TQVKPlotLinkInfo &Info) const
{
    Info = TQVKPlotLinkInfo();
    bool found = false;
    if (Graph && Index >= 0 && Index < PlotLinks.size())
        found = Graph->ParsePlotReference(PlotLinks.at(Index), Info);
    // Set after parsing, on failure too, so the caller always gets back the index it asked for.
    Info.Index = Index;
    return found;
}

void TQVKXYInteraction::DropDeadLinks()
{
    // Runs from the end so that a removal shifts only links already checked.
    for (int i = PlotLinks.size() - 1; i >= 0; --i) {
        TQVKPlotLinkInfo info;
        GetLink(i, info);
        if (!info.Plot)
            PlotLinks.removeAt(i);
    }
}

// Flags and links are replaced, but parameters are added after those already held, in document
// order.
void TQVKXYInteraction::ReadFromXML(TXmlNode E)
{
    XAxis = AttrToBool(Attr(E, "xaxis"), false);
    YAxis = AttrToBool(Attr(E, "yaxis"), false);
    PlotLinks = ParseCommaText(Attr(E, "plotlinks"));
    for (TXmlNode c : E.Children(TXmlNodeType::Element)) {
        if (c.Name().compare(QLatin1String("param"), Qt::CaseInsensitive) != 0)
            continue;
        TQVKXYParam *p = AddParam(-1);
        p->VarName = Attr(c, "varname");
        p->Min.SetText(Attr(c, "min"));
        p->Max.SetText(Attr(c, "max"));
        p->Inc.SetText(Attr(c, "inc"));
    }
}

// Saving can change the interaction itself: dead links leave PlotLinks for good, so the plots they
// name must exist by then. With a null Graph no link resolves and all are dropped. An axis flag
// that is off is left out, which reads back as false.
void TQVKXYInteraction::WriteToXML(TXmlNode E)
{
    if (XAxis)
        E.SetAttribute(QStringLiteral("xaxis"), QStringLiteral("1"));
    if (YAxis)
        E.SetAttribute(QStringLiteral("yaxis"), QStringLiteral("1"));
    if (!PlotLinks.isEmpty()) {
        DropDeadLinks();
        // Checked again because dropping may have emptied the list.
        if (!PlotLinks.isEmpty())
            E.SetAttribute(QStringLiteral("plotlinks"), CommaTextOf(PlotLinks));
    }
    for (const auto &p : Params) {
        TXmlNode c = E.AppendElement(QStringLiteral("Param"));
        c.SetAttribute(QStringLiteral("varname"), p->VarName);
        c.SetAttribute(QStringLiteral("min"), p->Min.Text());
        c.SetAttribute(QStringLiteral("max"), p->Max.Text());
        c.SetAttribute(QStringLiteral("inc"), p->Inc.Text());
    }
}
