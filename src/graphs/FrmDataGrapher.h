#pragma once
// The "Data Grapher" window: the student picks which arrays of an xygraph's
// data graph to plot, and how (several series over the X series, one or two
// series each on its own Y axis, or one series against another). Plot writes
// the choice into the data graph and rebuilds the graph's control; Reset
// clears what the graph shows and keeps the window's choices.
//
// A stay-on-top tool window the problem makes once (through the "Data
// Grapher" graph tool) and rebinds to a graph with SetGraph each time it is
// shown for one. Close and Escape only hide it. The choice rows are made
// again for each mode; the choices behind them live in the window, so a mode
// shows its earlier choices when the student comes back to it.
//
// Ownership: the window owns its widgets only. The graph belongs to the
// problem, which frees this window before it leaves the step the graph is
// on; the control belongs to the graph's widget and is watched, so that a
// control freed while the window is hidden is never used.

#include "graphs/GraphTools.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TQVKDataGraph;
class TQVKXYGraph;
class TQVKXYGraphControl;

class TfrmDataGrapher : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDataGrapher(QWidget *Parent = nullptr);
    ~TfrmDataGrapher() override;

    // The three modes; the two-plot mode is checked at start.
    QRadioButton *radTimeSeries2 = nullptr;
    QRadioButton *radTimeSeries = nullptr;
    QRadioButton *radScatter = nullptr;
    QWidget *pnlTop = nullptr;
    // The choice rows of the current mode (made again at each BuildChoices).
    QWidget *pnlMain = nullptr;
    QWidget *pnlBottom = nullptr;
    // Shown in the scatter mode only: join the scatter's points.
    QCheckBox *chbPlotLines = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnCancel = nullptr;
    // The default button; enabled by the choice counts (UpdatePlotButton).
    QPushButton *btnPlot = nullptr;

    // Binds the window to Graph and the control that was clicked: the
    // scatter choices go back to "None", the series choices are kept up to
    // the new graph's row count (new ones "None"), the arrays offered are
    // the graph's Y series whose array exists, then the rows are made and
    // the window is placed below the control. Null Graph leaves no rows.
    void SetGraph(TQVKXYGraph *AGraph, TQVKXYGraphControl *AControl);
    // Makes the rows of the checked mode from the stored choices.
    void BuildChoices();
    // Puts the window just below the control's bottom-left corner, moved
    // fully onto the control's screen.
    void PositionBelowControl();
    // Plot needs exactly two choices in the scatter mode, one in the others.
    void UpdatePlotButton();
    // The graph shows the checked mode with the rows' choices.
    void PlotClick();
    // The graph shows no data; the window's choices stay.
    void ResetClick();

    // What the student sees and has chosen, for the tests and the player.
    // The offered arrays' texts, in the Y series' order ("None" not counted).
    QStringList OfferedTexts() const;
    // The Y series index behind offered entry Index (0-based, "None" not
    // counted).
    int OfferedSeries(int Index) const { return m_offered.at(size_t(Index)).Series; }
    // Series choices: list positions, 0 "None", k the k-th offered array.
    const std::vector<int> &SeriesChoices() const { return m_seriesChoices; }
    int ScatterXChoice() const { return m_scatterX; }
    int ScatterYChoice() const { return m_scatterY; }
    // The rows' boxes and labels, top to bottom.
    const std::vector<QComboBox *> &ChoiceBoxes() const { return m_boxes; }
    const std::vector<QLabel *> &ChoiceLabels() const { return m_labels; }
    TQVKXYGraph *Graph() const { return m_graph; }
    // The clicked control, or when it has gone the graph's screen control.
    TQVKXYGraphControl *Control() const;

private:
    struct TOffered
    {
        QString Text;
        int Series = 0; // index into the data graph's Y series
    };
    enum TMode { dgTwoPlots, dgMultiple, dgScatter };

    TMode Mode() const;
    TQVKDataGraph *DataGraph() const;
    int YSeriesCount() const;
    // The series rows' count in the checked mode (0 without a graph).
    int SeriesRowCount() const;
    void BuildSeriesRows(int Count, const QString &Label);
    void BuildScatterRows();
    void ClearRows();
    // A labelled drop-down row at Top: "None" and the offered arrays, Choice
    // selected. Answers the box's bottom.
    int AddRow(int Top, const QString &Label, int Tag, int Choice);
    void ChoiceChanged(QComboBox *Box);
    void FitHeight(int LastBottom);
    void SetTabOrder();
    void Reconfigure();

    TQVKXYGraph *m_graph = nullptr;
    QPointer<TQVKXYGraphControl> m_control;
    std::vector<TOffered> m_offered;
    std::vector<int> m_seriesChoices;
    int m_scatterX = 0;
    int m_scatterY = 0;
    std::vector<QComboBox *> m_boxes;
    std::vector<QLabel *> m_labels;
    bool m_building = false;
};

// The "Data Grapher" row of the graph tools: makes the window and binds it.
TGraphToolKind DataGrapherTool();
