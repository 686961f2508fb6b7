/*
 * Builds a problem in memory around one chart element, evaluates it and hands out the chart, its
 * log lines and its written XML. Each load replaces the problem held here, so pointers from an
 * earlier load must not be used afterwards.
 */
#include "ChartTestProblem.h"

#include "graphs/GraphKinds.h"
#include "platform/xml/XmlDom.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

ChartTestProblem::ChartTestProblem()
{
    RegisterProblemObjectKinds();
    RegisterGraphObjectKinds();
}

ChartTestProblem::~ChartTestProblem() = default;

TQVKNamedObject *ChartTestProblem::Load(const QString &Chart, const QString &Objects)
{
    m_problem = std::make_unique<TQVKProblem>();
    m_problem->LoadFromStream(
        (QStringLiteral("<qvk><objects>") + Objects + Chart + QStringLiteral("</objects></qvk>")).toUtf8());
    m_problem->ObjectManager->EvaluateAll();
    // The chart's XML must carry the name "c" to be found.
    return m_problem->FindObject(QStringLiteral("c"));
}

TQVKProblem *ChartTestProblem::Problem() const { return m_problem.get(); }

QStringList ChartTestProblem::LogLines() const
{
    QStringList lines;
    // Drops what precedes the first tab; without a tab indexOf gives -1, so mid(0) keeps the whole
    // line.
    if (m_problem)
        for (const QString &l : m_problem->Log)
            lines << l.mid(l.indexOf(QLatin1Char('\t')) + 1);
    return lines;
}

QString ChartTestProblem::Written(TQVKNamedObject *Object)
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(Object->ElementName);
    doc.SetDocumentElement(root);
    Object->WriteToXML(root);
    return root.ToXml();
}

QString ChartTestProblem::RoundTrip(TQVKNamedObject *Object)
{
    QString xml = Written(Object);
    // The manager reads the name; the object itself does not write it.
    int at = int(xml.indexOf(QLatin1Char('>')));
    // A childless element ends in "/>", so the name goes before the slash.
    if (at > 0 && xml.at(at - 1) == QLatin1Char('/'))
        --at;
    xml.insert(at, QStringLiteral(" name=\"c\""));
    TQVKNamedObject *again = Load(xml);
    return again ? Written(again) : QStringLiteral("(not loaded)");
}
