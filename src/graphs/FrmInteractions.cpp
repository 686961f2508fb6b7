/*
 * Lets the student move a plot's parameters with sliders, or pick an axis value to mark, and shows
 * the effect on the graph and those linked to it. SetGraph lists the plots that offer interaction,
 * and BuildControls makes the rows for the selected one. Moving a bar sets a parameter's
 * TargetValue but no variable; the release compares it with StartValue, and ApplyParameters has
 * Animate step the variables between the two. ResetGraph restores the variables and builds the
 * rows again. m_building silences signals while controls are made; m_applying keeps out a second
 * change or a reset.
 */
#include "graphs/FrmInteractions.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/GraphTools.h"
#include "graphs/QVKXYGraph.h"
#include "platform/ui/FixedSurface.h"
#include "platform/ui/ScreenFit.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kMargin = 10;         // L: left margin and gap below a row
constexpr int kCaptionWidth = 120;  // W: the least caption column width
constexpr int kBarWidth = 187;
constexpr int kBarHeight = 20;
constexpr int kPickerWidth = 175;
constexpr int kBottomHeight = 40;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr TColor kRed = 255;        // 0x00BBGGRR
constexpr TColor kGray = 0x808080;
const QColor kValueBlue(40, 40, 240);

// The least time one animation step takes, shared by all windows of this class as the clock below
// is. Animate makes eleven steps, so at 200 a change lasts at least 2.2 seconds.
int g_stepDelayMs = 200;
TfrmInteractions::TClock g_clock;

// The animation reads time only here, so a clock given to SetClock decides when a step is over.
std::chrono::steady_clock::time_point Now() { return g_clock ? g_clock() : std::chrono::steady_clock::now(); }

// A track bar: the slider tells the window when the student lets it go,
// after the mouse button comes up or a key that moved it (not one of a
// held key's repeats) is released, so that a change typed with the keys is
// applied as one dragged with the mouse.
class TTrackBar : public QSlider
{
public:
    explicit TTrackBar(QWidget *Parent) : QSlider(Qt::Horizontal, Parent) {}
    std::function<void()> OnRelease;
    bool Inert = false; // its range failed: the bar changes nothing
    double Min = 0, Max = 1, Inc = 1;

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // The slider handles the release first, so that OnRelease finds it in its final state.
        QSlider::mouseReleaseEvent(Event);
        if (!Inert && OnRelease)
            OnRelease();
    }
    void keyReleaseEvent(QKeyEvent *Event) override
    {
        QSlider::keyReleaseEvent(Event);
        if (Event->isAutoRepeat() || Inert || !OnRelease)
            return;
        // Only keys that move a slider count. A Tab released on a bar that has just received the
        // focus, for one, applies nothing.
        switch (Event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            OnRelease();
            break;
        default:
            break;
        }
    }
};

// The two values as single-precision numbers, equal within 1e-4 of the
// smaller magnitude (how a change is told from no change).
bool SameSingle(double A, double B)
{
    // Equal values, two zeros among them, are settled here. Otherwise the tolerance follows the
    // smaller magnitude: 100 and 100.005 are the same (tolerance 0.01), while 0 and any other
    // single differ, since the tolerance is then 0.
    const float a = float(A), b = float(B);
    if (a == b)
        return true;
    const float tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 0.0f);
    return std::fabs(a - b) <= tol;
}

// A value that has no real form counts as 0 instead of throwing, so comparing and stepping values
// go on.
double ValueToReal(const TQVKValue &V)
{
    try {
        return V.ToReal();
    } catch (const std::exception &) {
        return 0;
    }
}

// A value picker's text as a number: the axis formats may add thousands
// separators, a currency sign or a percent sign, which are read past.
bool TextToNumber(const QString &Text, double &Value)
{
    // Keeps digits, points, signs and the exponent letter: "$1,250.50" is read as 1250.50. A text
    // that keeps no digit fails the conversion, and the answer is false.
    QString t;
    for (QChar c : Text)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
            c == QLatin1Char('e') || c == QLatin1Char('E'))
            t += c;
    bool ok = false;
    Value = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// Ascending by value; a text that is no number sorts before the numbers.
bool LessValueText(const QString &A, const QString &B)
{
    // Two texts that are no numbers compare as equal, which keeps the ordering consistent for the
    // sort; a stable sort then leaves them in the order they came.
    double a = 0, b = 0;
    const bool na = TextToNumber(A, a), nb = TextToNumber(B, b);
    if (na != nb)
        return !na;
    if (!na)
        return false;
    return a < b;
}

} // namespace

// A negative delay counts as zero, with which WaitUntilStepEnds returns at once and runs no
// events.
void TfrmInteractions::SetStepDelayMs(int Ms) { g_stepDelayMs = std::max(0, Ms); }
int TfrmInteractions::StepDelayMs() { return g_stepDelayMs; }
void TfrmInteractions::SetClock(TClock Clock) { g_clock = std::move(Clock); }

TfrmInteractions::TfrmInteractions(QWidget *Parent) : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Graph Interactions"));
    setAccessibleName(QStringLiteral("Graph Interactions"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    FillFixedSurface(this, QColor(0xDF, 0xE0, 0xFF));

    m_pnlTop = new QWidget(this);
    m_lblSelect = new QLabel(QStringLiteral("Select a curve"), m_pnlTop);
    m_lblSelect->move(6, 9);
    m_lbxPlots = new QListWidget(m_pnlTop);
    m_lbxPlots->setAccessibleName(QStringLiteral("Select a curve"));
    m_lbxPlots->setGeometry(96, 8, 289, 49);
    // Filling the list in SetGraph changes the current row as well. The flag holds those changes
    // back, so the rows are not built for a list that is still being filled.
    connect(m_lbxPlots, &QListWidget::currentRowChanged, this, [this](int) {
        if (!m_building)
            PlotsChanged();
    });

    m_pnlMain = new QWidget(this);

    m_pnlBottom = new QWidget(this);
    m_btnResetGraph = new QPushButton(QStringLiteral("Reset Graph"), m_pnlBottom);
    m_btnResetGraph->setAccessibleName(QStringLiteral("Reset Graph"));
    m_btnResetGraph->setAutoDefault(false);
    connect(m_btnResetGraph, &QPushButton::clicked, this, &TfrmInteractions::ResetGraph);
    m_btnClose = new QPushButton(QStringLiteral("Close"), m_pnlBottom);
    m_btnClose->setAccessibleName(QStringLiteral("Close"));
    m_btnClose->setAutoDefault(false);
    // Hiding runs through setVisible, so Close hands the keyboard back just as Escape does.
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::hide);

    resize(397, 200);
    // A window not yet shown gets its resize event only when it is shown, so the panels are laid
    // out here directly.
    LayoutPanels();
}

TfrmInteractions::~TfrmInteractions() = default;

TQVKXYGraphControl *TfrmInteractions::Control() const { return m_control.data(); }

// List rows and m_plots share their indexes, because SetGraph adds a title and its plot together.
// No current row (-1) gives null, which the callers take as nothing to do.
TQVKXYPlot *TfrmInteractions::SelectedPlot() const
{
    const int row = m_lbxPlots->currentRow();
    return row >= 0 && size_t(row) < m_plots.size() ? m_plots[size_t(row)] : nullptr;
}

// Binds the window to another graph: drops the old connections, lists the plots, selects the
// clicked one, builds its rows and then places the window. Graph and Control may be null; the list
// is then empty and no rows are made.
void TfrmInteractions::SetGraph(TQVKXYGraph *Graph, TQVKXYGraphControl *Control)
{
    // Without this, the end of an earlier graph's control would still reach ControlGone and hide
    // the window while it serves another graph.
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    if (m_controlWidget)
        disconnect(m_controlWidget, nullptr, this, nullptr);
    m_graph = Graph;
    m_control = Control;
    m_controlWidget = Control ? dynamic_cast<QWidget *>(Control->Host()) : nullptr;
    if (m_control)
        connect(m_control, &QObject::destroyed, this, &TfrmInteractions::ControlGone);
    // The control and its widget are both watched: whichever is destroyed first closes the window.
    if (m_controlWidget)
        connect(m_controlWidget, &QObject::destroyed, this, &TfrmInteractions::ControlGone);

    m_building = true;
    m_plots.clear();
    m_lbxPlots->clear();
    QStringList titles;
    if (m_graph)
        for (int i = 0; i < m_graph->PlotCount(); ++i) {
            TQVKXYPlot *plot = m_graph->GetPlot(i);
            // Plots without an interaction, or with an empty one, are not offered, so a list row
            // is not the plot's index in the graph.
            if (plot->Interaction && !plot->Interaction->IsEmpty()) {
                m_plots.push_back(plot);
                titles << m_graph->Expand(plot->Title);
            }
        }
    m_lbxPlots->addItems(titles);
    m_lbxPlots->setCurrentRow(titles.isEmpty() ? -1 : 0);
    // The list is as high as its titles at 15 pixels each plus the frame: three titles and a frame
    // of 1 make 47. The top panel then ends 5 pixels below it.
    m_lbxPlots->resize(m_lbxPlots->width(), 15 * int(titles.size()) + 2 * m_lbxPlots->frameWidth());
    m_pnlTop->resize(m_pnlTop->width(), m_lbxPlots->y() + m_lbxPlots->height() + 5);

    // With a single plot there is nothing to choose: its title replaces the prompt and the list is
    // hidden, though its row stays selected for SelectedPlot.
    if (titles.size() == 1) {
        m_lbxPlots->hide();
        m_lblSelect->setText(titles.first());
    } else {
        if (m_control && m_control->ClickedPlot) {
            // The clicked curve is found by its text: the first line of its hint is compared with
            // the titles, both trimmed. Of equal titles the first wins. With no match found stays
            // -1, which deselects the list, and BuildControls then makes no rows.
            const QString first = m_control->ClickedPlot->Hint().split(QLatin1Char('\n')).value(0).trimmed();
            int found = -1;
            for (int i = 0; i < titles.size() && found < 0; ++i)
                if (titles[i].trimmed() == first)
                    found = i;
            m_lbxPlots->setCurrentRow(found);
        }
        m_lblSelect->setText(QStringLiteral("Select a curve"));
        m_lbxPlots->show();
    }
    m_lblSelect->adjustSize();
    m_building = false;

    // The rows are built once, for the final selection, and before the window is placed, because
    // they decide its size.
    BuildControls();
    PlaceBelowControl();
    // Open already (another click on a curve): the keys come back to it.
    if (isVisible())
        TakeKeys();
}

void TfrmInteractions::PlotsChanged() { BuildControls(); }

void TfrmInteractions::ClearMain()
{
    // These point into the widgets deleted below, so they are emptied first and nothing can reach
    // a freed control through them.
    m_xPicker = m_yPicker = nullptr;
    m_trackBars.clear();
    m_valueLabels.clear();
    // Direct children only: deleting a widget deletes its own children too, and a list that held
    // both would free those twice.
    for (QWidget *w : m_pnlMain->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
}

QString TfrmInteractions::ParamCaption(TQVKXYParam *Param) const
{
    TQVKVariable *v = Param->Variable();
    return v ? m_graph->Expand(v->Comments) : QString();
}

QString TfrmInteractions::FormatVariable(TQVKXYParam *Param, double Value) const
{
    TQVKVariable *v = Param->Variable();
    return m_graph->FormatNumber(v ? v->GetFormat() : QString(), Value).trimmed();
}

// Evaluates min, max and increment in that order and stops at the first that throws. Results
// already written stay in Range, so a caller must not use it after false. The three text outputs
// are optional: BuildControls shows them, while the handlers of a moved bar pass none and keep the
// old target.
bool TfrmInteractions::EvaluateRange(TQVKXYParam *Param, TTrackRange &Range, QString *Which, QString *Expr,
                                     QString *Error) const
{
    struct
    {
        TQVKExpression *E;
        double *Out;
        const char *Name;
    } items[] = {{&Param->Min, &Range.Min, "min"}, {&Param->Max, &Range.Max, "max"}, {&Param->Inc, &Range.Inc, "increment"}};
    for (auto &it : items) {
        try {
            *it.Out = m_graph->EvaluateDouble(*it.E);
        } catch (const std::exception &e) {
            if (Which)
                *Which = QLatin1String(it.Name);
            if (Expr)
                *Expr = it.E->Text();
            if (Error)
                *Error = QString::fromUtf8(e.what());
            return false;
        }
    }
    return true;
}

// The positions divide the range evenly: position 5 of 20 on 0 to 10 is 2.5. The last one is
// therefore Max even when the increment does not divide the range: 0 to 10 by 3 gets three steps
// of about 3.33. A bar with a single position stands for Min, which also avoids dividing by zero.
double TfrmInteractions::PositionValue(QSlider *Bar, const TTrackRange &Range) const
{
    const int maxValue = Bar->maximum();
    if (maxValue <= 0)
        return Range.Min;
    return Range.Min + (Range.Max - Range.Min) * Bar->value() / maxValue;
}

// Tag is the parameter's index in the interaction, not the bar's place in m_trackBars: parameters
// without a variable get no bar, so the two may differ. Null when no plot is selected or the index
// is out of range.
TQVKXYParam *TfrmInteractions::ParamOf(QSlider *Bar) const
{
    TQVKXYPlot *plot = SelectedPlot();
    if (!plot || !plot->Interaction)
        return nullptr;
    const int tag = Bar->property("Tag").toInt();
    return tag >= 0 && tag < plot->Interaction->ParamCount() ? plot->Interaction->GetParam(tag) : nullptr;
}

// Makes the rows of the selected plot from nothing: axis pickers first, then a bar with its labels
// for each parameter that has a variable. It then sizes the window to them and resets the
// parameters' start and target values.
void TfrmInteractions::BuildControls()
{
    // Lowers the flag on each way out, the early return and an exception included. A flag left up
    // would make the bars and pickers deaf for good.
    struct TBuilding
    {
        bool &Flag;
        explicit TBuilding(bool &F) : Flag(F) { Flag = true; }
        ~TBuilding() { Flag = false; }
    } building(m_building);
    ClearMain();

    TQVKXYPlot *plot = SelectedPlot();
    TQVKXYInteraction *inter = plot ? plot->Interaction.get() : nullptr;
    if (!inter) {
        LayoutPanels();
        return;
    }
    const QFontMetrics fm(font());
    const int L = kMargin;
    int Y = kMargin;
    int R = 0;
    int W = kCaptionWidth;

    const QString xCaption = inter->XAxis ? m_graph->Expand(m_graph->XAxis.Title) : QString();
    const QString yCaption = inter->YAxis ? m_graph->Expand(m_graph->YAxis.Title) : QString();
    // The captions are measured before any row is placed, since all rows share one column as wide
    // as the longest of them and 120 pixels at least.
    if (inter->XAxis)
        W = std::max(W, fm.horizontalAdvance(xCaption));
    if (inter->YAxis)
        W = std::max(W, fm.horizontalAdvance(yCaption));
    std::vector<TQVKXYParam *> params;
    for (int i = 0; i < inter->ParamCount(); ++i) {
        TQVKXYParam *p = inter->GetParam(i);
        if (!p->VarName.trimmed().isEmpty() && p->Variable())
            W = std::max(W, fm.horizontalAdvance(ParamCaption(p)));
    }

    // A child added to a window already on screen stays hidden until it is shown, hence the show
    // here and for the boxes and bars.
    const auto addLabel = [&](const QString &Text, int X, int Top) {
        auto *l = new QLabel(Text, m_pnlMain);
        l->adjustSize();
        l->move(X, Top);
        l->show();
        return l;
    };
    // Adds a row at Y and moves Y below it. R collects the furthest right edge, from which the
    // window's width is taken.
    const auto addPicker = [&](const QString &Caption, int Axis) {
        QLabel *caption = addLabel(Caption, L, Y);
        auto *box = new QComboBox(m_pnlMain);
        box->setAccessibleName(Caption);
        caption->setBuddy(box);
        box->addItems(ValueListItems(plot, Axis));
        box->setMaxVisibleItems(std::min(int(box->count()), 15));
        // With the least column width this is 2 * 10 + 120 + 4, so the box starts at 144 and ends
        // at 319.
        box->setGeometry(2 * L + W + 4, Y, kPickerWidth, box->sizeHint().height());
        box->setCurrentIndex(0);
        // Connected after the list is filled and its first entry selected, so that neither looks
        // like a choice by the student.
        connect(box, &QComboBox::currentIndexChanged, this, [this, Axis](int) { ValuePicked(Axis); });
        box->show();
        Y = box->geometry().bottom() + 1 + L;
        R = std::max(R, box->geometry().right() + 1);
        return box;
    };
    if (inter->XAxis)
        m_xPicker = addPicker(xCaption, 0);
    if (inter->YAxis)
        m_yPicker = addPicker(yCaption, 1);

    for (int i = 0; i < inter->ParamCount(); ++i) {
        TQVKXYParam *param = inter->GetParam(i);
        // The same condition as in the measuring pass above: a parameter with no name or no
        // variable takes up no row.
        TQVKVariable *var = param->VarName.trimmed().isEmpty() ? nullptr : param->Variable();
        if (!var)
            continue;
        const QString caption = ParamCaption(param);
        QLabel *captionLabel = addLabel(caption, L, Y);

        auto *bar = new TTrackBar(m_pnlMain);
        bar->setGeometry(2 * L + W, Y, kBarWidth, kBarHeight);
        bar->setAccessibleName(caption);
        captionLabel->setBuddy(bar);
        bar->setProperty("Tag", i);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setPageStep(1);
        bar->setSingleStep(1);
        bar->setStyleSheet(QStringLiteral(
            "QSlider::groove:horizontal { height: 8px; border: none;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,248,217), stop:1 white); }"
            "QSlider::handle:horizontal { background: rgb(40,40,240); width: 9px; margin: -6px 0; border-radius: 2px; }"
            "QSlider { background: transparent; }"));

        TTrackRange range;
        QString which, expr, error;
        if (!EvaluateRange(param, range, &which, &expr, &error)) {
            // The bar is still shown, but its moves and releases are ignored. The range may be
            // filled in part, so it goes back to its defaults as a whole.
            bar->Inert = true;
            range = TTrackRange{};
            if (IMessagePresenter *p = MessagePresenter())
                p->ShowMessageBox(QStringLiteral("Error getting %1 value for variable %2").arg(which, param->VarName)
                                      + QChar(30) + QStringLiteral("Expression: ") + expr + QStringLiteral("\r\n")
                                      + QStringLiteral("Error: ") + error,
                                  TMessageKind::Error);
        }
        bar->Min = range.Min;
        bar->Max = range.Max;
        bar->Inc = range.Inc;
        long maxValue;
        // A zero increment cannot be divided by. After the message the bar goes by whole units
        // instead: ten steps for 0 to 10.
        if (std::fabs(range.Inc) <= 1e-12) {
            if (IMessagePresenter *p = MessagePresenter())
                p->ShowMessageBox(QStringLiteral("Increment for parameter %1 is set to zero.  This is not correct.  It "
                                                 "must be set to a number greater than zero.")
                                      .arg(param->VarName),
                                  TMessageKind::Error);
            maxValue = std::lround(range.Max - range.Min);
        } else {
            // From 0 to 10 by 0.5 gives 20 steps, that is 21 positions counting 0.
            maxValue = std::lround((range.Max - range.Min) / range.Inc);
        }
        // A range that runs backwards or is not a number leaves one position.
        maxValue = std::clamp(maxValue, 0L, 1000000L);
        bar->setRange(0, int(maxValue));

        TQVKValue current;
        // Stands when the variable cannot be read as a number: the bar then starts at its left
        // end.
        double value = range.Min;
        try {
            var->GetValue(current);
            value = current.ToReal();
        } catch (const std::exception &) {
        }
        // The reverse of PositionValue: with 20 steps on 0 to 10, a value of 2.5 lands on position
        // 5. An empty range would divide by zero and gives 0 instead; a value outside the range is
        // clamped to the nearer end below.
        double pos = range.Max != range.Min ? maxValue * (value - range.Min) / (range.Max - range.Min) : 0;
        if (!std::isfinite(pos))
            pos = 0;
        bar->setValue(int(std::clamp(std::lround(pos), 0L, maxValue)));

        const int captionBottom = captionLabel->geometry().bottom() + 1;
        QLabel *current1 = addLabel(QStringLiteral("Current Value:  "), L, captionBottom + 2);
        QPalette blue = current1->palette();
        blue.setColor(QPalette::WindowText, kValueBlue);
        current1->setPalette(blue);
        // Shows the value of the bar's position, which is rounded to a step, and not the
        // variable's own value.
        auto *valueLabel = addLabel(FormatVariable(param, PositionValue(bar, range)),
                                    L + current1->width(), captionBottom + 2);
        QFont bold = valueLabel->font();
        bold.setBold(true);
        valueLabel->setFont(bold);
        valueLabel->setPalette(blue);
        valueLabel->adjustSize();
        m_valueLabels.push_back(valueLabel);

        const int barBottom = bar->geometry().bottom() + 1;
        QLabel *minLabel = addLabel(FormatVariable(param, range.Min), 0, barBottom);
        // The range labels are centred on points 6 pixels inside the bar's ends: for a bar at 140,
        // a label 20 wide starts at 136.
        minLabel->move(bar->x() + 6 - minLabel->width() / 2, barBottom);
        QLabel *maxLabel = addLabel(FormatVariable(param, range.Max), 0, barBottom);
        maxLabel->move(bar->geometry().right() + 1 - 6 - maxLabel->width() / 2, barBottom);
        R = std::max(R, maxLabel->geometry().right() + 1);
        R = std::max(R, bar->geometry().right() + 1);
        // The next row starts below the lower of the two label lines, which sit at different
        // heights when a caption is taller or shorter than the bar.
        Y = std::max(minLabel->geometry().bottom() + 1, valueLabel->geometry().bottom() + 1) + 2;

        if (!bar->Inert) {
            // Connected only after setValue, so placing the bar at its start is no change.
            connect(bar, &QSlider::valueChanged, this, [this, bar](int) { TrackBarChange(bar); });
            bar->OnRelease = [this] { TrackBarReleased(); };
        }
        bar->show();
        // An inert bar is kept here too: m_trackBars and m_valueLabels must stay in step, since
        // TrackBarChange finds a bar's label by its index.
        m_trackBars.push_back(bar);
    }

    // Tab runs down the window: the list, the pickers, the track bars, then
    // the buttons.
    QWidget *prev = m_lbxPlots;
    for (QWidget *w : {static_cast<QWidget *>(m_xPicker), static_cast<QWidget *>(m_yPicker)})
        if (w) {
            setTabOrder(prev, w);
            prev = w;
        }
    for (QSlider *b : m_trackBars) {
        setTabOrder(prev, b);
        prev = b;
    }
    setTabOrder(prev, m_btnResetGraph);
    setTabOrder(m_btnResetGraph, m_btnClose);

    // The buttons need their room even when the plot offers little.
    const int width = std::max(R + L, 2 * kButtonWidth + 27 + L);
    resize(width, m_pnlTop->height() + Y + kBottomHeight);
    // Needed beside the resize event, which does not come when the size stays the same and is put
    // off while the window is hidden.
    LayoutPanels();
    RememberStartValues();
}

void TfrmInteractions::RememberStartValues()
{
    // Every parameter starts from its variable's value, so that the first
    // move to any other value is applied and a release without a move
    // applies nothing.
    TQVKXYPlot *plot = SelectedPlot();
    if (!plot || !plot->Interaction)
        return;
    for (int i = 0; i < plot->Interaction->ParamCount(); ++i) {
        TQVKXYParam *param = plot->Interaction->GetParam(i);
        if (TQVKVariable *var = param->Variable()) {
            TQVKValue v;
            try {
                var->GetValue(v);
            } catch (const std::exception &) {
                // A variable that cannot be read leaves its parameter's two values as they were.
                continue;
            }
            param->StartValue = v;
            param->TargetValue = v;
        }
    }
}

// The entries of a picker: a prompt at index 0, then the different values of one axis in ascending
// order. A plot without data points gives no entries, not even the prompt.
QStringList TfrmInteractions::ValueListItems(TQVKXYPlot *Plot, int Axis) const
{
    QStringList items;
    auto *data = dynamic_cast<TQVKXYPlotData *>(Plot);
    if (!data)
        return items;
    TKVGraphPtArray points;
    if (data->StartPointCount() > 0)
        for (int i = 0; i < data->StartPointCount(); ++i)
            points.push_back(data->GetStartPoint(i));
    else
        points = data->Values();
    QStringList texts;
    for (const TKVGraphPt &p : points) {
        const double v = Axis == 0 ? p.X : p.Y;
        // A missing coordinate is no value to choose.
        if (std::isnan(v))
            continue;
        QString text;
        if (m_control)
            text = (Axis == 0 ? m_control->AxisX() : m_control->AxisY())->FormatValue(v).trimmed();
        else
            text = QString::number(v);
        // Duplicates are judged by the text shown: 1.001 and 1.002 in a format with two decimals
        // make one entry, "1.00".
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    std::stable_sort(texts.begin(), texts.end(), LessValueText);
    items << QStringLiteral("Select a value to plot") << texts;
    return items;
}

// Index 0 is the prompt and -1 an empty list; neither marks anything. The number is read back from
// the entry's text, so the mark goes where the list says, with the axis format's rounding.
void TfrmInteractions::ValuePicked(int Kind)
{
    QComboBox *box = Kind == 0 ? m_xPicker : m_yPicker;
    if (m_building || !box || !SelectedPlot() || box->currentIndex() <= 0)
        return;
    double value = 0;
    if (!TextToNumber(box->currentText(), value))
        return;
    MarkValue(Kind, value);
}

// Marks Value on the selected plot and on the plots its interaction links to, then redraws. Kind
// is the picker's axis, 0 for X and 1 for Y. No variable changes.
void TfrmInteractions::MarkValue(int Kind, double Value)
{
    TQVKXYPlot *plot = SelectedPlot();
    if (!plot || !m_graph)
        return;
    // The earlier markers stay, in grey, on every graph the marks reach.
    for (TQVKXYGraph *g : LinkedGraphs())
        for (int i = 0; i < g->PlotCount(); ++i)
            for (int m = 0; m < g->GetPlot(i)->MarkerCount(); ++m)
                g->GetPlot(i)->GetMarker(m)->Color = kGray;
    // Added after the greying above, which would otherwise take the new marker too: red is the
    // latest choice, grey the earlier ones.
    plot->AddMarker(std::uint8_t(Kind), nullptr, 0, Value)->Color = kRed;
    if (TQVKXYInteraction *inter = plot->Interaction.get())
        for (int i = 0; i < inter->LinkCount(); ++i) {
            TQVKPlotLinkInfo info;
            inter->GetLink(i, info);
            // A link may lead to no plot and is then passed over.
            if (!info.Plot)
                continue;
            if (info.Plot == plot)
                plot->AddMarker(std::uint8_t(Kind), nullptr, 0, Value)->Color = kRed;
            else
                info.Plot->AddMarker(std::uint8_t(Kind), plot, info.LinkMode, Value)->Color = kRed;
        }
    if (m_control) {
        m_graph->ConfigureControl(m_control, !m_control->Enlarged);
        m_control->GraphChanged();
        if (m_control->Host())
            m_control->Host()->GraphUpdate();
    }
    RefreshLinkedGraphs();
}

// The window's own graph comes first, then the graphs linked to it, each once. RefreshLinkedGraphs
// relies on that order, and the duplicate check keeps a graph linked twice, or linked to itself,
// from being handled twice in a step.
std::vector<TQVKXYGraph *> TfrmInteractions::LinkedGraphs() const
{
    std::vector<TQVKXYGraph *> graphs;
    if (!m_graph)
        return graphs;
    graphs.push_back(m_graph);
    for (int i = 0; i < m_graph->GraphLinkCount(); ++i)
        if (TQVKXYGraph *g = m_graph->GetLinkedGraph(i))
            if (std::find(graphs.begin(), graphs.end(), g) == graphs.end())
                graphs.push_back(g);
    return graphs;
}

// Configures and repaints each control the graph has, the enlarged ones with the opposite flag.
// Empty places in the control list are skipped, and so is the repaint of a control without a host.
void TfrmInteractions::ConfigureAll(TQVKXYGraph *G)
{
    for (int i = 0; i < G->ControlCount(); ++i) {
        TQVKXYGraphControl *c = G->GetControlItem(i);
        if (!c)
            continue;
        G->ConfigureControl(c, !c->Enlarged);
        c->GraphChanged();
        if (c->Host())
            c->Host()->GraphUpdate();
    }
}

void TfrmInteractions::RefreshLinkedGraphs()
{
    const std::vector<TQVKXYGraph *> graphs = LinkedGraphs();
    // Starts at 1 because entry 0 is the window's own graph, whose clicked control the callers
    // refresh themselves.
    for (size_t i = 1; i < graphs.size(); ++i)
        ConfigureAll(graphs[i]);
}

// Follows the bar while it moves: stores the target and updates the value label, but leaves the
// variable and the graph alone. They change on release, so a drag across many positions costs one
// animation.
void TfrmInteractions::TrackBarChange(QSlider *Bar)
{
    if (m_building)
        return;
    try {
        TQVKXYParam *param = ParamOf(Bar);
        if (!param || !param->Variable())
            return;
        // The range is evaluated anew rather than read from the bar, as ApplyParameters does too,
        // so the label and the applied value agree.
        TTrackRange range;
        if (!EvaluateRange(param, range))
            return;
        const double value = PositionValue(Bar, range);
        param->TargetValue = TQVKValue::FromReal(value);
        const auto at = std::find(m_trackBars.begin(), m_trackBars.end(), Bar);
        if (at != m_trackBars.end()) {
            QLabel *label = m_valueLabels[size_t(at - m_trackBars.begin())];
            label->setText(FormatVariable(param, value));
            label->adjustSize();
        }
    } catch (const std::exception &) {
        // A value that cannot be shown changes nothing yet.
    }
}

// True when a parameter with a variable has a target that differs from its start beyond the
// tolerance of SameSingle. A bar moved away and back to the same value before its release
// therefore changes nothing.
bool TfrmInteractions::ValuesChanged() const
{
    TQVKXYPlot *plot = SelectedPlot();
    if (!plot || !plot->Interaction)
        return false;
    for (int i = 0; i < plot->Interaction->ParamCount(); ++i) {
        TQVKXYParam *param = plot->Interaction->GetParam(i);
        if (param->Variable() && !SameSingle(ValueToReal(param->TargetValue), ValueToReal(param->StartValue)))
            return true;
    }
    return false;
}

void TfrmInteractions::TrackBarReleased()
{
    // One change at a time: m_applying stays set for the whole animation, which runs events
    // between its steps.
    if (m_applying || !ValuesChanged())
        return;
    // The release comes from an event handler, which an exception must not
    // cross: a change that fails ends where it failed and is logged.
    try {
        ApplyParameters();
    } catch (const std::exception &e) {
        if (m_graph)
            m_graph->Log(QString::fromUtf8(e.what()));
    }
}

// Carries out a released change: puts the graphs into interaction, notes each variable's present
// value, takes the targets from the bars, and animates from one to the other. An exception leaves
// the rest undone and reaches TrackBarReleased.
void TfrmInteractions::ApplyParameters()
{
    TQVKXYPlot *plot = SelectedPlot();
    if (!plot || !plot->Interaction || !m_graph)
        return;
    // Ties the busy flag and the wait cursor to the scope. Override cursors stack, so each one set
    // must be restored once, also when a step throws.
    struct TBusy
    {
        bool &Flag;
        explicit TBusy(bool &F) : Flag(F)
        {
            Flag = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~TBusy()
        {
            QApplication::restoreOverrideCursor();
            Flag = false;
        }
    } busy(m_applying);
    // Lets waiting paints through before the work begins. User input stays queued, so no click can
    // change the selected plot in the middle of the change.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const std::vector<TQVKXYGraph *> graphs = LinkedGraphs();
    for (TQVKXYGraph *g : graphs)
        if (!g->Interacting) {
            // Done once for each graph, at the first change; later changes find Interacting set.
            // Its controls are configured again at once, before any variable moves.
            g->BeginInteraction();
            if (g == m_graph) {
                if (m_control)
                    m_graph->ConfigureControl(m_control, !m_control->Enlarged);
            } else {
                ConfigureAll(g);
            }
        }

    TQVKXYInteraction *inter = plot->Interaction.get();
    for (QSlider *bar : m_trackBars) {
        // The plain cast holds because BuildControls puts nothing but TTrackBar objects into
        // m_trackBars.
        auto *tb = static_cast<TTrackBar *>(bar);
        if (tb->Inert)
            continue;
        TQVKXYParam *param = ParamOf(bar);
        if (!param)
            continue;
        if (TQVKVariable *var = param->Variable()) {
            // Must come before Animate writes the variable: RestoreVarValues in ResetGraph has to
            // bring back the value from before the change.
            m_graph->RememberVarValue(param->VarName);
            var->GetValue(param->StartValue);
        }
        TTrackRange range;
        // If the range can no longer be evaluated, the target from the last move stays in force.
        if (EvaluateRange(param, range))
            param->TargetValue = TQVKValue::FromReal(PositionValue(bar, range));
    }

    Animate();

    // The end of this change is the start of the next, so a release without a further move finds
    // no difference and applies nothing.
    for (int i = 0; i < inter->ParamCount(); ++i)
        inter->GetParam(i)->StartValue = inter->GetParam(i)->TargetValue;
}

// Runs the change in eleven steps, redrawing the graph and its linked graphs at each. Needs a
// graph and a selected plot with an interaction, which ApplyParameters has checked.
void TfrmInteractions::Animate()
{
    QPointer<TfrmInteractions> self(this);
    TQVKXYInteraction *inter = SelectedPlot()->Interaction.get();
    IQVKProblemHost *problem = m_graph->Problem();
    const std::vector<TQVKXYGraph *> graphs = LinkedGraphs();
    for (int k = 0; k <= 10; ++k) {
        const auto start = Now();
        if (problem)
            problem->ResetArrays();
        for (TQVKXYGraph *g : graphs)
            g->ResetValue();
        for (int i = 0; i < inter->ParamCount(); ++i) {
            TQVKXYParam *param = inter->GetParam(i);
            if (TQVKVariable *var = param->Variable()) {
                const double s = ValueToReal(param->StartValue);
                const double t = ValueToReal(param->TargetValue);
                // Moves a tenth of the way at each step: from 2 to 4, step 3 gives 2.6. Step 0
                // draws the start, and step 10 takes the target itself, so no rounding is left in
                // the final value.
                var->SetValue(TQVKValue::FromReal(k == 10 ? t : s + k * (t - s) / 10));
            }
        }
        // Only at the last step do the variables hold the values the change ends with.
        if (k == 10)
            for (TQVKXYGraph *g : graphs)
                g->BuildChangeTexts();
        if (m_control) {
            // Checked at each step, because the control may be destroyed while the wait below runs
            // events; ControlGone then empties m_control and the variables still reach their
            // targets.
            m_graph->ConfigureControl(m_control, !m_control->Enlarged);
            m_control->GraphChanged();
            if (m_control->Host())
                m_control->Host()->GraphUpdate();
        }
        RefreshLinkedGraphs();
        if (OnStep)
            OnStep(k);
        WaitUntilStepEnds(start);
        if (!self)
            return;
    }
}

// Waits out the rest of a step, counted from its start: after 60 ms of drawing, a delay of 200
// leaves 140. Paints are handled meanwhile.
void TfrmInteractions::WaitUntilStepEnds(std::chrono::steady_clock::time_point Start)
{
    const auto deadline = Start + std::chrono::milliseconds(g_stepDelayMs);
    // The timer only wakes the loop; the clock decides when the step is
    // over, so an early or late tick neither cuts nor stretches it, and a
    // step that took longer than the delay does not wait at all.
    for (;;) {
        // A clock set through SetClock has to move on, or with a delay above zero this loop does
        // not end.
        const auto now = Now();
        if (now >= deadline)
            break;
        // Rounded up to whole milliseconds: 0.4 ms left becomes a timer of 1, where rounding down
        // would give 0 and spin the loop.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(std::max<long long>(1, left)));
        // Paints go on; the student's clicks and keys wait for the change.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Undoes the changes and marks on the graph and those linked to it, then redraws them. It does
// nothing while a change is being animated, as the next step would overwrite the restored
// variables.
void TfrmInteractions::ResetGraph()
{
    if (m_applying || !m_graph)
        return;
    const std::vector<TQVKXYGraph *> graphs = LinkedGraphs();
    for (TQVKXYGraph *g : graphs) {
        g->EndInteraction();
        for (int i = 0; i < g->PlotCount(); ++i)
            if (TQVKXYInteraction *inter = g->GetPlot(i)->Interaction.get()) {
                inter->NewValuesText.clear();
                inter->OldValuesText.clear();
            }
    }
    for (TQVKXYGraph *g : graphs)
        for (int i = 0; i < g->PlotCount(); ++i)
            g->GetPlot(i)->ClearMarkers();
    // The variables go back before any control is configured below, so that the graphs are drawn
    // from the restored values.
    for (TQVKXYGraph *g : graphs) {
        g->RestoreVarValues();
        g->ResetValue();
    }
    if (m_control) {
        m_graph->ConfigureControl(m_control, !m_control->Enlarged);
        m_control->GraphChanged();
        if (m_control->Host())
            m_control->Host()->GraphUpdate();
    }
    RefreshLinkedGraphs();
    // The bars are made again because they still stand where the student left them; new ones take
    // their places, and the start and target values, from the restored variables.
    BuildControls();
}

// Puts the window 20 pixels below the graph, or, where that would cover the strip under the page,
// at the first of several other places that does not. It needs the window's final size, so
// SetGraph calls it after BuildControls.
void TfrmInteractions::PlaceBelowControl()
{
    if (!m_controlWidget)
        return;
    // Everything counted on the screen under the graph's foot: on a page
    // across the seam of two monitors at a display scale, Qt counts the
    // graph on one monitor and the page's window on the other.
    QScreen *screen = ScreenOfPoint(m_controlWidget, QPoint(0, m_controlWidget->height() - 1));
    if (!screen)
        screen = m_controlWidget->screen();
    const QRect graph = RectCountedOn(m_controlWidget, screen);
    // QRect's bottom() is the last row inside, so 1 is added to reach the edge before the gap of
    // 20.
    QPoint at(graph.left(), graph.bottom() + 1 + 20);
    if (!screen) {
        move(at);
        return;
    }
    // The frame, not only the client area, must lie on the monitor, and
    // cover nothing: before the window is first shown its frame is the one
    // the window system gives the others (a title bar it did not count made
    // it reach over the status line's "?").
    const QRect avail = screen->availableGeometry();
    const QSize frame = size().grownBy(ExpectedFrameMargins(this));
    // Shifts a corner so that the whole frame is on the screen: with 1920 pixels available from 0
    // and a frame 400 wide, x = 1700 becomes 1520. A frame larger than the screen is held at the
    // left and top, which keeps its title bar in view.
    const auto onScreen = [&](QPoint At) {
        return QPoint(std::max(avail.left(), std::min(At.x(), avail.right() + 1 - frame.width())),
                      std::max(avail.top(), std::min(At.y(), avail.bottom() + 1 - frame.height())));
    };
    at = onScreen(at);
    // Nor may it cover what lies under the page in the page's window (the
    // status line and the buttons that move on): the student reads the one
    // and reaches the other while the window is open. Where the place below
    // the graph would, the window goes beside the page's window, else above
    // the graph, else up to end at the page's bottom edge, beside the graph
    // when the screen has room.
    QRect window, below;
    std::vector<QRect> buttons;
    // PageWindow answers false when the graph is not in the page's own window; there is then no
    // strip to keep clear.
    if (!PageWindow(screen, window, below, buttons) || !QRect(at, frame).intersects(below)) {
        MoveFrameCountedOn(this, at, screen);
        return;
    }
    // In order of preference. The first three are added only if the frame fits there, the last
    // always, so the list is never empty.
    std::vector<QPoint> places;
    if (window.right() + 1 + frame.width() <= avail.right() + 1)
        places.push_back(onScreen(QPoint(window.right() + 1, graph.top())));
    if (window.left() - frame.width() >= avail.left())
        places.push_back(onScreen(QPoint(window.left() - frame.width(), graph.top())));
    if (graph.top() - 20 - frame.height() >= avail.top())
        places.push_back(onScreen(QPoint(at.x(), graph.top() - 20 - frame.height())));
    {
        // Ends the frame exactly at the page's bottom: with the strip at 700 and a frame 300 high,
        // the window starts at 400.
        QPoint foot(at.x(), below.top() - frame.height());
        if (graph.right() + 1 + 20 + frame.width() <= avail.right() + 1)
            foot.setX(graph.right() + 1 + 20);
        places.push_back(onScreen(foot));
    }
    // True when a frame at that corner meets none of the given rectangles; with an empty list any
    // corner will do.
    const auto clear = [&](QPoint At, const std::vector<QRect> &Covered) {
        const QRect r(At, frame);
        return std::none_of(Covered.begin(), Covered.end(), [&](const QRect &C) { return r.intersects(C); });
    };
    const std::vector<QRect> strip{below};
    for (const QPoint &place : places)
        if (clear(place, strip)) {
            MoveFrameCountedOn(this, place, screen);
            return;
        }
    // No place of those four: the nearest place on the screen that covers
    // none of it, else the nearest that covers none of its buttons (the
    // status line's "?" and the row's), the status line's text perhaps.
    for (const std::vector<QRect> *covered : {&strip, static_cast<const std::vector<QRect> *>(&buttons)}) {
        QPoint best;
        // Below zero means that no place has been found yet. Distances are squared and taken from
        // the place first wanted; of two equal ones the first found stays, the upper and then the
        // left one.
        qint64 bestDistance = -1;
        // The search tries corners on a grid of 4 pixels, which cuts the number of tests to a
        // sixteenth of trying each pixel.
        constexpr int step = 4;
        for (int y = avail.top(); y + frame.height() <= avail.bottom() + 1; y += step)
            for (int x = avail.left(); x + frame.width() <= avail.right() + 1; x += step) {
                const QPoint p(x, y);
                const qint64 d = qint64(x - at.x()) * (x - at.x()) + qint64(y - at.y()) * (y - at.y());
                if ((bestDistance < 0 || d < bestDistance) && clear(p, *covered)) {
                    best = p;
                    bestDistance = d;
                }
            }
        if (bestDistance >= 0) {
            MoveFrameCountedOn(this, best, screen);
            return;
        }
    }
    // Reached when no spot clears even the buttons, or when the frame is larger than the screen
    // and the search has nothing to try. The window then goes to the foot of the page.
    MoveFrameCountedOn(this, places.back(), screen);
}

// Gives the page window's frame, the strip of it below the page, and the visible buttons in that
// strip, all counted on Screen like the rest of the placing. The outputs are set only when it
// answers true.
bool TfrmInteractions::PageWindow(const QScreen *Screen, QRect &Window, QRect &BelowPage,
                                  std::vector<QRect> &Buttons) const
{
    IQVKProblemHost *problem = m_graph ? m_graph->Problem() : nullptr;
    auto *page = qobject_cast<QWidget *>(problem ? problem->PanelObject() : nullptr);
    // The strip matters only if the graph lies in the same top-level window as the problem's page;
    // a graph in a window of its own gives false.
    if (!page || !m_controlWidget || page->window() != m_controlWidget->window())
        return false;
    const QWidget *outer = page->window();
    Window = FrameCountedOn(outer, Screen);
    const int pageBottom = RectCountedOn(page, Screen).bottom() + 1;
    const QRect client = RectCountedOn(outer, Screen);
    BelowPage = QRect(QPoint(client.left(), pageBottom), client.bottomRight());
    Buttons.clear();
    // Searches the whole window at any depth, since the buttons may sit inside other panels;
    // hidden ones and those above the strip are left out.
    for (const QAbstractButton *b : outer->findChildren<QAbstractButton *>()) {
        const QRect r = RectCountedOn(b, Screen);
        if (b->isVisible() && BelowPage.intersects(r))
            Buttons.push_back(r);
    }
    return true;
}

// Stacks the panels: the top one keeps its height, the bottom one takes 40 pixels at the foot, and
// the main one gets what lies between. It only places things, so it can be called at any time and
// as often as needed.
void TfrmInteractions::LayoutPanels()
{
    const int w = width();
    m_pnlTop->setGeometry(0, 0, w, m_pnlTop->height());
    m_lbxPlots->setGeometry(96, 8, std::max(40, w - 96 - 12), m_lbxPlots->height());
    m_pnlBottom->setGeometry(0, height() - kBottomHeight, w, kBottomHeight);
    // Counted from the right edge: Reset Graph ends 116 pixels before it and Close starts 98
    // before it, a gap of 18.
    m_btnResetGraph->setGeometry(w - 205, 8, kButtonWidth, kButtonHeight);
    m_btnClose->setGeometry(w - 98, 8, kButtonWidth, kButtonHeight);
    // A window lower than its two outer panels would give a negative height, hence the floor of 0.
    m_pnlMain->setGeometry(0, m_pnlTop->height(), w, std::max(0, height() - m_pnlTop->height() - kBottomHeight));
}

void TfrmInteractions::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    LayoutPanels();
}

void TfrmInteractions::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TfrmInteractions::setVisible(bool Visible)
{
    // Asked before hiding, since a hidden window is no longer the active one. If another window
    // has the keyboard, hiding this one must not take it away.
    const bool hadKeys = !Visible && isVisible() && QApplication::activeWindow() == this;
    QWidget::setVisible(Visible);
    if (Visible)
        TakeKeys();
    else if (hadKeys)
        GiveKeysBack();
}

void TfrmInteractions::TakeKeys()
{
    // Opened by a click on the page, the window takes the keyboard at once:
    // Escape closes it and the keys reach its controls without a click.
    raise();
    activateWindow();
    // A control that already has the focus keeps it. After the rows were rebuilt the old one may
    // be gone, and the first usable control is chosen below.
    QWidget *focus = focusWidget();
    if (focus && focus->isVisible() && focus->isEnabled())
        return;
    std::vector<QWidget *> order{m_lbxPlots, m_xPicker, m_yPicker};
    order.insert(order.end(), m_trackBars.begin(), m_trackBars.end());
    order.push_back(m_btnResetGraph);
    order.push_back(m_btnClose);
    // The pickers are null when the plot has none, and the list is hidden when there is only one
    // plot. Close comes last and is always there to take the focus.
    for (QWidget *w : order)
        if (w && !w->isHidden() && w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
}

// Called only when the window was active as it was hidden. It does nothing once the graph's widget
// is gone or its window is no longer visible.
void TfrmInteractions::GiveKeysBack()
{
    // The keyboard goes back to the page the window was opened from, to the
    // answer that waits (not the graph that was clicked), as after a popup.
    if (!m_controlWidget)
        return;
    QWidget *page = m_controlWidget->window();
    if (!page->isVisible())
        return;
    page->activateWindow();
    if (auto *problem = dynamic_cast<TQVKProblem *>(m_graph ? m_graph->Problem() : nullptr))
        problem->FocusFirstAnswer();
}

// Either object's end leaves the window with nothing to act on, so it hides but is not deleted;
// SetGraph can bind it again.
void TfrmInteractions::ControlGone()
{
    // Emptied before hide, which may call GiveKeysBack: that must not ask a widget being destroyed
    // for its window.
    m_control = nullptr;
    m_controlWidget = nullptr;
    hide();
}

// Offers the window under the name "Graph Interactions". It is made without a parent and then
// bound to a graph through SetGraph; a window of another class is ignored.
void RegisterGraphInteractionsTool()
{
    TGraphToolKind tool;
    tool.Create = [] { return new TfrmInteractions(); };
    tool.SetGraph = [](QWidget *Window, TQVKXYGraph *Graph, TQVKXYGraphControl *Control) {
        if (auto *w = qobject_cast<TfrmInteractions *>(Window))
            w->SetGraph(Graph, Control);
    };
    RegisterGraphTool(QStringLiteral("Graph Interactions"), std::move(tool));
}
