#include "graphs/FrmDataGrapher.h"

#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKDataGraph.h"
#include "graphs/QVKXYGraph.h"
#include "platform/ui/FixedSurface.h"
#include "platform/ui/ScreenFit.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKArray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

constexpr int ClientWidth = 446;
constexpr int ClientHeight = 256;
constexpr int PanelHeight = 40;
constexpr int LabelLeft = 10;
constexpr int BoxLeft = 60;
constexpr int RowGap = 10;
// A data graph may ask for any number of series rows; beyond this many the
// window would outgrow a screen and every row's list holds every array, so
// the rest are not offered.
constexpr int MaxSeriesRows = 20;

} // namespace

TfrmDataGrapher::TfrmDataGrapher(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Data Grapher"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(false);
    FillFixedSurface(this, QColor(0xDF, 0xE1, 0xFF));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    setFont(f);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setGeometry(0, 0, ClientWidth, PanelHeight);
    const auto radio = [this](const QString &Caption, const char *Name, int Left) {
        auto *r = new QRadioButton(Caption, pnlTop);
        r->setObjectName(QLatin1String(Name));
        r->setAccessibleName(Caption);
        r->adjustSize();
        r->move(Left, 12 - (r->height() - 17) / 2);
        return r;
    };
    radTimeSeries2 = radio(QStringLiteral("Time Series (1 or 2 plots)"), "radTimeSeries2", 8);
    radTimeSeries = radio(QStringLiteral("Multiple Time Series"), "radTimeSeries", 176);
    radScatter = radio(QStringLiteral("Scatter Diagram"), "radScatter", 325);
    // The two-plot mode is the default.
    radTimeSeries2->setChecked(true);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    chbPlotLines = new QCheckBox(QStringLiteral("Plot Lines"), pnlBottom);
    chbPlotLines->setObjectName(QStringLiteral("chbPlotLines"));
    chbPlotLines->setAccessibleName(QStringLiteral("Plot Lines"));
    chbPlotLines->adjustSize();
    chbPlotLines->move(8, 14 - (chbPlotLines->height() - 17) / 2);
    chbPlotLines->hide();
    const auto button = [this](const QString &Caption, const char *Name, int Left) {
        auto *b = new QPushButton(Caption, pnlBottom);
        b->setObjectName(QLatin1String(Name));
        b->setAccessibleName(Caption);
        b->setGeometry(Left, 8, 75, 25);
        return b;
    };
    btnReset = button(QStringLiteral("Reset"), "btnReset", 190);
    btnCancel = button(QStringLiteral("Close"), "btnCancel", 273);
    btnPlot = button(QStringLiteral("Plot"), "btnPlot", 356);
    btnPlot->setDefault(true);
    btnPlot->setEnabled(false);

    connect(btnReset, &QPushButton::clicked, this, &TfrmDataGrapher::ResetClick);
    // Close only hides: the problem keeps the window for its next click.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPlot, &QPushButton::clicked, this, &TfrmDataGrapher::PlotClick);
    for (QRadioButton *r : {radTimeSeries2, radTimeSeries, radScatter})
        connect(r, &QRadioButton::toggled, this, [this](bool Checked) {
            if (!Checked)
                return;
            BuildChoices();
            UpdatePlotButton();
        });

    FitHeight(ClientHeight - 2 * PanelHeight - RowGap);
    SetTabOrder();
}

TfrmDataGrapher::~TfrmDataGrapher() = default;

TfrmDataGrapher::TMode TfrmDataGrapher::Mode() const
{
    if (radScatter->isChecked())
        return dgScatter;
    if (radTimeSeries->isChecked())
        return dgMultiple;
    return dgTwoPlots;
}

TQVKDataGraph *TfrmDataGrapher::DataGraph() const { return m_graph ? m_graph->GetDataGraph() : nullptr; }

int TfrmDataGrapher::YSeriesCount() const
{
    TQVKDataGraph *dg = DataGraph();
    return dg ? dg->DataSetCount() : 0;
}

int TfrmDataGrapher::SeriesRowCount() const
{
    TQVKDataGraph *dg = DataGraph();
    if (!dg)
        return 0;
    const int count = Mode() == dgMultiple ? std::clamp(dg->NumberSets, 0, MaxSeriesRows) : 2;
    return std::min(count, dg->DataSetCount());
}

TQVKXYGraphControl *TfrmDataGrapher::Control() const
{
    if (m_control)
        return m_control;
    // The page may have made the graph's control again since the click.
    return m_graph ? m_graph->DisplayControl() : nullptr;
}

QStringList TfrmDataGrapher::OfferedTexts() const
{
    QStringList texts;
    for (const TOffered &o : m_offered)
        texts << o.Text;
    return texts;
}

void TfrmDataGrapher::SetGraph(TQVKXYGraph *AGraph, TQVKXYGraphControl *AControl)
{
    m_scatterX = 0;
    m_scatterY = 0;
    m_graph = AGraph;
    m_control = AControl;
    m_offered.clear();
    TQVKDataGraph *dg = DataGraph();
    const int ySeries = YSeriesCount();
    // Both time-series modes read these choices: the two-plot mode's two
    // rows need two of them even when the graph offers fewer rows for
    // several series, or its second row would have nowhere to keep its
    // choice.
    const int stored = std::max(std::min(dg ? std::clamp(dg->NumberSets, 0, MaxSeriesRows) : 0, ySeries),
                                std::min(2, ySeries));
    m_seriesChoices.resize(size_t(stored), 0);

    IQVKProblemHost *problem = m_graph ? m_graph->Problem() : nullptr;
    for (int i = 0; problem && i < ySeries; ++i) {
        const QString name = dg->GetDataSet(i)->ArrayName;
        auto *array = dynamic_cast<TQVKArray *>(problem->FindObject(name));
        if (!array)
            continue;
        // A list entry with no text could not be told from its neighbours.
        const QString text = array->Comments.trimmed().isEmpty() ? array->Name() : array->Comments;
        m_offered.push_back({text, i});
    }
    // Choices kept from another graph may point past this one's list.
    for (int &choice : m_seriesChoices)
        if (choice > int(m_offered.size()))
            choice = 0;

    BuildChoices();
    PositionBelowControl();
}

void TfrmDataGrapher::ClearRows()
{
    // A row about to go may hold the focus (a new graph bound while the
    // window is shown): the keyboard stays in the window, on the mode.
    if (QWidget *focus = focusWidget(); focus && pnlMain->isAncestorOf(focus))
        (Mode() == dgScatter ? radScatter : Mode() == dgMultiple ? radTimeSeries : radTimeSeries2)->setFocus();
    for (QComboBox *b : m_boxes)
        delete b;
    for (QLabel *l : m_labels)
        delete l;
    m_boxes.clear();
    m_labels.clear();
}

void TfrmDataGrapher::BuildChoices()
{
    switch (Mode()) {
    case dgMultiple:
        BuildSeriesRows(SeriesRowCount(), QStringLiteral("Y"));
        break;
    case dgTwoPlots:
        BuildSeriesRows(SeriesRowCount(), QStringLiteral("Y Axis"));
        break;
    case dgScatter:
        BuildScatterRows();
        break;
    }
    // A new graph brings new rows: the button follows them at once.
    UpdatePlotButton();
}

int TfrmDataGrapher::AddRow(int Top, const QString &Label, int Tag, int Choice)
{
    auto *label = new QLabel(Label, pnlMain);
    label->adjustSize();
    label->move(LabelLeft, Top);
    auto *box = new QComboBox(pnlMain);
    box->setAccessibleName(Label);
    box->setProperty("Tag", Tag);
    box->setMaxVisibleItems(15);
    box->addItem(QStringLiteral("None"));
    for (const TOffered &o : m_offered)
        box->addItem(o.Text);
    box->setCurrentIndex(std::clamp(Choice, 0, box->count() - 1));
    box->setGeometry(BoxLeft, Top - 4, ClientWidth - BoxLeft - RowGap, box->sizeHint().height());
    label->setBuddy(box);
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { ChoiceChanged(box); });
    label->show();
    box->show();
    m_labels.push_back(label);
    m_boxes.push_back(box);
    return box->geometry().bottom() + 1;
}

void TfrmDataGrapher::BuildSeriesRows(int Count, const QString &Label)
{
    m_building = true;
    ClearRows();
    chbPlotLines->hide();
    if (m_graph) {
        int y = RowGap;
        int bottom = 0;
        for (int i = 0; i < Count; ++i) {
            bottom = AddRow(y, Label + QString::number(i + 1), i, m_seriesChoices.at(size_t(i)));
            y = bottom + RowGap;
        }
        FitHeight(bottom);
    }
    m_building = false;
    SetTabOrder();
}

void TfrmDataGrapher::BuildScatterRows()
{
    m_building = true;
    ClearRows();
    chbPlotLines->show();
    if (m_graph) {
        const int xBottom = AddRow(RowGap, QStringLiteral("X Axis"), 0, m_scatterX);
        FitHeight(AddRow(xBottom + RowGap, QStringLiteral("Y Axis"), 1, m_scatterY));
    }
    m_building = false;
    SetTabOrder();
}

void TfrmDataGrapher::FitHeight(int LastBottom)
{
    const int mainHeight = LastBottom + RowGap;
    pnlMain->setGeometry(0, PanelHeight, ClientWidth, mainHeight);
    pnlBottom->setGeometry(0, PanelHeight + mainHeight, ClientWidth, PanelHeight);
    setFixedSize(ClientWidth, 2 * PanelHeight + mainHeight);
}

void TfrmDataGrapher::SetTabOrder()
{
    // Rows are made after the bottom panel: put them back between the
    // modes and the buttons.
    std::vector<QWidget *> chain{radTimeSeries2, radTimeSeries, radScatter};
    chain.insert(chain.end(), m_boxes.begin(), m_boxes.end());
    chain.insert(chain.end(), {chbPlotLines, btnReset, btnCancel, btnPlot});
    for (size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TfrmDataGrapher::ChoiceChanged(QComboBox *Box)
{
    if (m_building)
        return;
    const int tag = Box->property("Tag").toInt();
    const int choice = Box->currentIndex();
    if (Mode() == dgScatter)
        (tag == 0 ? m_scatterX : m_scatterY) = choice;
    else if (tag >= 0 && tag < int(m_seriesChoices.size()))
        m_seriesChoices[size_t(tag)] = choice;
    UpdatePlotButton();
}

void TfrmDataGrapher::UpdatePlotButton()
{
    const auto chosen = std::count_if(m_boxes.begin(), m_boxes.end(), [](QComboBox *b) { return b->currentIndex() > 0; });
    btnPlot->setEnabled(Mode() == dgScatter ? chosen == 2 : chosen >= 1);
}

void TfrmDataGrapher::PositionBelowControl()
{
    TQVKXYGraphControl *c = Control();
    auto *host = c ? dynamic_cast<QWidget *>(c->Host()) : nullptr;
    if (!host)
        return;
    QPoint at = host->mapToGlobal(QPoint(0, host->height()));
    at.ry() += 20;
    move(at);
    // Onto the screen with its title bar, which a window not yet shown
    // does not have.
    FitOnScreen(this);
}

void TfrmDataGrapher::Reconfigure()
{
    if (TQVKXYGraphControl *c = Control())
        m_graph->ConfigureControl(c, true);
}

void TfrmDataGrapher::PlotClick()
{
    TQVKDataGraph *dg = DataGraph();
    if (!dg)
        return;
    dg->ClearChoice();
    const auto series = [this](int Choice) { return Choice > 0 ? m_offered.at(size_t(Choice - 1)).Series : -1; };
    switch (Mode()) {
    case dgMultiple:
        // Only the rows shown: the two-plot mode may have stored more.
        for (int i = 0; i < SeriesRowCount(); ++i)
            if (m_seriesChoices[size_t(i)] > 0)
                dg->ChooseDataSet(series(m_seriesChoices[size_t(i)]), 0);
        dg->PlotMode = 1;
        break;
    case dgTwoPlots:
        // The row is the axis: the first on the Y axis, the second on the
        // alternate one at the right.
        for (int i = 0; i < SeriesRowCount(); ++i)
            if (m_seriesChoices[size_t(i)] > 0)
                dg->ChooseDataSet(series(m_seriesChoices[size_t(i)]), i);
        dg->PlotMode = 2;
        break;
    case dgScatter:
        dg->ScatterLines = chbPlotLines->isChecked();
        dg->XIndex = series(m_scatterX);
        dg->YIndex = series(m_scatterY);
        dg->PlotMode = 3;
        break;
    }
    Reconfigure();
}

void TfrmDataGrapher::ResetClick()
{
    TQVKDataGraph *dg = DataGraph();
    if (!dg)
        return;
    dg->ClearChoice();
    dg->XIndex = 0;
    dg->YIndex = 0;
    dg->PlotMode = 0;
    Reconfigure();
}

TGraphToolKind DataGrapherTool()
{
    TGraphToolKind tool;
    tool.Create = [] { return new TfrmDataGrapher(); };
    tool.SetGraph = [](QWidget *Window, TQVKXYGraph *Graph, TQVKXYGraphControl *Control) {
        if (auto *w = qobject_cast<TfrmDataGrapher *>(Window))
            w->SetGraph(Graph, Control);
    };
    return tool;
}
