/*
 * Builds a problem from an XML fragment or a file and hands out its graph by name. The constructor
 * registers the object kinds, so they are known before anything is loaded. Each load replaces the
 * whole problem, so a graph pointer from an earlier load must not be used afterwards. Lookup, help
 * handler and log all work on the problem loaded last.
 */
#include "XYGraphProblem.h"

#include "graphs/GraphKinds.h"
#include "graphs/QVKXYGraph.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

struct XYGraphProblem::Impl
{
    std::unique_ptr<TQVKProblem> Problem;
};

XYGraphProblem::XYGraphProblem() : m_impl(std::make_unique<Impl>())
{
    RegisterProblemObjectKinds();
    RegisterGraphObjectKinds();
}

XYGraphProblem::~XYGraphProblem() = default;

TQVKXYGraph *XYGraphProblem::Load(const QString &Body, const QString &Attrs, const QString &Objects)
{
    m_impl->Problem = std::make_unique<TQVKProblem>();
    TQVKProblem &p = *m_impl->Problem;
    p.LoadFromStream((QStringLiteral("<qvk><objects>") + Objects + QStringLiteral("<xygraph name=\"g\" ") + Attrs +
                      QStringLiteral(">") + Body + QStringLiteral("</xygraph></objects></qvk>"))
                         .toUtf8());
    p.ObjectManager->EvaluateAll();
    return dynamic_cast<TQVKXYGraph *>(p.FindObject(QStringLiteral("g")));
}

TQVKXYGraph *XYGraphProblem::LoadFile(const QString &FileName, const QString &Name)
{
    m_impl->Problem = std::make_unique<TQVKProblem>();
    m_impl->Problem->LoadFromFile(FileName);
    m_impl->Problem->RegenerateValues();
    return dynamic_cast<TQVKXYGraph *>(m_impl->Problem->FindObject(Name));
}

TQVKNamedObject *XYGraphProblem::Find(const QString &Name) const
{
    return m_impl->Problem ? m_impl->Problem->FindObject(Name) : nullptr;
}

TQVKProblem *XYGraphProblem::Problem() const { return m_impl->Problem.get(); }

void XYGraphProblem::SetOnGraphHelp(std::function<void()> Handler)
{
    // The handler is stored in the current problem, so it has to be set again after each load;
    // before the first load the call does nothing.
    if (m_impl->Problem)
        m_impl->Problem->OnGraphHelp = [Handler](TQVKProblem *) { Handler(); };
}

QStringList XYGraphProblem::LogLines() const
{
    QStringList lines;
    // For a line without a tab indexOf gives -1, so mid(0) keeps the line whole.
    if (m_impl->Problem)
        for (const QString &l : m_impl->Problem->Log)
            lines << l.mid(l.indexOf(QLatin1Char('\t')) + 1);
    return lines;
}
