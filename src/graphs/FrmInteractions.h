#pragma once
// The "Graph Interactions" window: a stay-on-top tool window in which the
// student explores the interactive plots of an xygraph. Picking an x or y
// value marks that point on the plot and on the plots it links to; moving a
// track bar changes a problem variable, and on release the graph and its
// linked graphs re-plot in ten animated steps while the starting curve
// stays beside the moved one. "Reset Graph" puts every changed variable
// back.
//
// Ownership: the problem keeps one graph tool window and owns it; the
// window only points at the graph and the control it was opened from. The
// control may go first (the page is rebuilt): the window then hides and
// forgets it. The graph must outlive the window's use of it (the problem
// frees its tool window before its objects).

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScreen;
class QSlider;
class TQVKXYGraph;
class TQVKXYGraphControl;
class TQVKXYParam;
class TQVKXYPlot;

class TfrmInteractions : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmInteractions(QWidget *Parent = nullptr);
    ~TfrmInteractions() override;

    // Binds the window to Graph and the control that was clicked, lists the
    // interactive plots, builds the controls of the selected one and places
    // the window below the control. May be called again for another graph.
    void SetGraph(TQVKXYGraph *Graph, TQVKXYGraphControl *Control);

    TQVKXYGraph *Graph() const { return m_graph; }
    TQVKXYGraphControl *Control() const;
    // The plot whose controls are shown, or null.
    TQVKXYPlot *SelectedPlot() const;
    // The plots offered, in graph order.
    const std::vector<TQVKXYPlot *> &Plots() const { return m_plots; }

    // Picks x (Kind 0) or y (Kind 1) value Value on the selected plot: the
    // old markers turn grey and red ones mark the value on the plot and on
    // its linked plots.
    void MarkValue(int Kind, double Value);
    // Applies the track bars' values when some differ from the values the
    // variables started from (what a release of a track bar does).
    void TrackBarReleased();
    // "Reset Graph".
    void ResetGraph();

    // The time between two re-plots of a change (200 ms). Tests set 0 so
    // that a change runs without waiting.
    static void SetStepDelayMs(int Ms);
    static int StepDelayMs();
    // The clock the steps are paced by (the steady clock); tests put in one
    // they move themselves. Empty restores the steady clock.
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static void SetClock(TClock Clock);
    // Called after each of a change's re-plots with its number (0 to 10);
    // for tests and for whoever records the animation.
    std::function<void(int Step)> OnStep;

    // The built controls, for the keyboard and for tests.
    QListWidget *PlotList() const { return m_lbxPlots; }
    QLabel *SelectLabel() const { return m_lblSelect; }
    QComboBox *XValuePicker() const { return m_xPicker; }
    QComboBox *YValuePicker() const { return m_yPicker; }
    const std::vector<QSlider *> &TrackBars() const { return m_trackBars; }
    const std::vector<QLabel *> &ValueLabels() const { return m_valueLabels; }
    QPushButton *ResetButton() const { return m_btnResetGraph; }
    QPushButton *CloseButton() const { return m_btnClose; }

    // The items of a value picker for Plot: "Select a value to plot", then
    // the distinct formatted x (Axis 0) or y (Axis 1) values of its points
    // (the starting curve's while there is one) in numeric order, texts that
    // are no number first. Empty for a plot that is no data plot.
    QStringList ValueListItems(TQVKXYPlot *Plot, int Axis) const;

    // Showing the window gives it the keyboard (its first control); hiding
    // it while it has the keyboard gives the keyboard back to the page's
    // first answer.
    void setVisible(bool Visible) override;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    struct TTrackRange
    {
        double Min = 0, Max = 1, Inc = 1;
    };

    void BuildControls();
    void ClearMain();
    void RememberStartValues();
    void PlotsChanged();
    void ValuePicked(int Kind);
    void TrackBarChange(QSlider *Bar);
    bool ValuesChanged() const;
    void ApplyParameters();
    void Animate();
    void WaitUntilStepEnds(std::chrono::steady_clock::time_point Start);
    void RefreshLinkedGraphs();
    // The graph and the xygraphs it links to (graph links), each once.
    std::vector<TQVKXYGraph *> LinkedGraphs() const;
    void ConfigureAll(TQVKXYGraph *G);
    void PlaceBelowControl();
    // The page's window (its frame), what it shows under the page and the
    // buttons there (the status line's "?" and the row's), counted on
    // Screen's coordinates; false when the graph is not on the problem's
    // page.
    bool PageWindow(const QScreen *Screen, QRect &Window, QRect &BelowPage, std::vector<QRect> &Buttons) const;
    void TakeKeys();
    void GiveKeysBack();
    void LayoutPanels();
    void ControlGone();
    // The parameter a track bar stands for, or null.
    TQVKXYParam *ParamOf(QSlider *Bar) const;
    // Evaluates a parameter's range; false with Which naming the setting
    // that failed ("min", "max" or "increment") and its error.
    bool EvaluateRange(TQVKXYParam *Param, TTrackRange &Range, QString *Which = nullptr, QString *Expr = nullptr,
                       QString *Error = nullptr) const;
    double PositionValue(QSlider *Bar, const TTrackRange &Range) const;
    QString FormatVariable(TQVKXYParam *Param, double Value) const;
    QString ParamCaption(TQVKXYParam *Param) const;

    TQVKXYGraph *m_graph = nullptr;
    QPointer<TQVKXYGraphControl> m_control;
    QPointer<QWidget> m_controlWidget;
    std::vector<TQVKXYPlot *> m_plots;
    bool m_building = false;
    bool m_applying = false;

    QWidget *m_pnlTop = nullptr;
    QLabel *m_lblSelect = nullptr;
    QListWidget *m_lbxPlots = nullptr;
    QWidget *m_pnlMain = nullptr;
    QWidget *m_pnlBottom = nullptr;
    QPushButton *m_btnResetGraph = nullptr;
    QPushButton *m_btnClose = nullptr;
    QComboBox *m_xPicker = nullptr;
    QComboBox *m_yPicker = nullptr;
    std::vector<QSlider *> m_trackBars;
    std::vector<QLabel *> m_valueLabels;
};

// Registers the window as the graph tool "Graph Interactions".
void RegisterGraphInteractionsTool();
