#pragma once
// The XY cursor answer ("xycursor"): the student answers by plotting one
// point on an xygraph of the problem. While the step is open the answer puts
// a point cursor on the xygraph's control; the arrow keys move it by the
// axes' tick spacings, the mouse drags it, Enter on a plotted cursor asks
// for the check. The answer is right when the point equals one of the
// listed correct points. Its own control in the text is a small read-only
// field that shows the point as (x,y) (0 x 0, unseen, unless "show" is on).
// Once locked, the cursor gives way to a marker: black at the student's
// point when right, red at the correct point when wrong, whose hover shows
// what the student answered.
//
// Ownership: the answer owns its points and start expressions; the cursors
// and markers belong to the graph controls they stand on and are only
// watched here (a graph rebuilt or freed takes them along, and the answer
// forgets them). The xygraph is looked up by name when needed, never kept,
// so an answer outliving its graph is safe.
//
// Units: QVKXYCursor.cpp (reading, writing, grading, the problem's services)
// sees the problem's headers; QVKXYCursorControls.cpp (the field and the
// hint) the equation widgets'; QVKXYCursorGraph.cpp (the cursor, markers
// and keys) the graph kit's. The graph kit shares no unit with the other
// two, as their colour and alignment names clash, so the field meets the
// graph only as a QObject through the answer's graph operations.

#include "answers/QVKInputObject.h"
#include "graphs/QVKPointList.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>

class QWidget;
class TKVCustomGraph;
class TFrmXYGrapher;
class TKVGraphLabel;
class TQVKXYEdit;
class TQVKXYGraph;
class TQVKXYGraphControl;
class TQVKXYPointCursor;
struct TKVEqFont;

class TQVKXYCursor : public TQVKInputObject
{
public:
    explicit TQVKXYCursor(TQVKObjectHolder *AOwner);
    ~TQVKXYCursor() override;

    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::XYCursor; }

    QString Graph;  // the xygraph's name
    QString Format; // number template of the coordinates; empty means "#"
    TQVKExpression StartX, StartY;
    // The field is seen in the text. True for an answer made in code, false
    // when its element does not say.
    bool Show = true;
    TQVKPointList Points;
    double ValueX = 0, ValueY = 0;
    bool ClearGraph = false;
    bool CustomCorrectAnswer = false;
    QString CustomAnswerX, CustomAnswerY;

    // Parts of the display and the print controls (owned by those graphs).
    QPointer<TKVGraphLabel> AnswerMarker, PrintMarker;
    QPointer<TQVKXYPointCursor> Cursor, PrintCursor;
    // The hover popup over a red marker; at most one.
    QPointer<QWidget> Hint;

    // ---- the protocol --------------------------------------------------------
    void GetValueText(QString &Text) override { Text = QStringLiteral("(?,?)"); }
    void SetProblem(TQVKProblem *AProblem) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void Evaluate() override;
    void Clear() override;
    void ClearResponse() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override;
    void CaptureResponse(TQVKControlInfo *Info) override;
    void ShowCorrectAnswer(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    void LoadResponse(TXmlNode Element) override;
    void GetResponseValue(TQVKValue &Value) override;
    void GetCorrectValue(TQVKValue &Value) override;
    void GetSolutionsText(QString &Text) override;
    void GetSolutionValuesText(QString &Text) override;
    void GetInstructionText(TQVKControlInfo *Info, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                            QString &Text) override;

    // ---- own operations --------------------------------------------------------
    // The xygraph named by Graph, or null.
    TQVKXYGraph *GetXYGraph() const;
    // The printing or the display one, by the problem's Printing flag.
    TQVKXYPointCursor *GetCurrentCursor() const;
    TKVGraphLabel *GetCurrentMarker() const;
    // The graph widget of Cursor (where the focus goes), or null.
    QWidget *GetFocusControl() const;
    // Cursor takes the graph's focus, and its graph the keyboard's.
    void FocusCursor();
    // True when (ValueX, ValueY) equals a listed point, x then y, each by
    // FloatsEqual's default tolerance. An evaluation error raises.
    bool IsPointListed();
    // The first listed point evaluated; (0, 0) without points.
    void FirstPoint(double &X, double &Y);
    QString FormatCoordinate(double Value) const;
    // "(" x "," y ")" of the custom texts, references expanded.
    QString CustomText() const;
    QString PointText(double X, double Y) const;
    // The field shows the correct answer: the custom texts or the first point.
    void ShowCorrectText(TQVKXYEdit *Field);
    // Places (once made) the marker on Field's graph: at the student's
    // point when right, else at the first correct point.
    void ShowAnswerMarker(TQVKXYEdit *Field);
    // The hover of the marker: the student's answer beside a red marker.
    void MarkerEnter(TKVGraphLabel *Label);
    void MarkerLeave();
    // The hint showing the student's answer at a point of Host.
    void ShowResponseHint(QWidget *Host, const QPoint &At);

    // ---- the graph, for the units that cannot see the graph kit -----------------
    // The xygraph's control on screen, or null.
    QObject *CurrentGraphControl() const;
    // The widget that shows a graph control, or null.
    static QWidget *GraphWidget(QObject *GraphControl);
    // Steps of the open answer on GraphControl: the graph enabled and
    // claimed, the cursor made once, plotted at the answer's point and
    // reporting its moves to Field.
    void AttachCursor(QObject *GraphControl, QObject *Field);
    // The marker made once on GraphControl and placed.
    void PlaceAnswerMarker(QObject *GraphControl);
    // The cursor freed and the graph given back.
    void DetachCursor();
    // On the answer's end: its cursors freed and its markers' handlers
    // taken off, so that nothing left on a graph calls a freed answer.
    void ReleaseGraphParts();
    // The enlarge window in point mode, filled from the cursor before it
    // shows, and the point plotted there taken back after OK.
    void EnlargeShow(TFrmXYGrapher *Window);
    void EnlargeAccepted(TFrmXYGrapher *Window);
    // The cursor's moves reach the field this way.
    void FieldCursorMoved(QObject *Field, double X, double Y);
    // The graph's key handler while the cursor is on it: Enter plots or asks
    // for the check, Enter and Delete are consumed.
    void GraphKeyDown(TKVCustomGraph *Sender, int &Key);
    // A focus change of the cursor refreshes the instruction line.
    void CursorFocusChanged(QObject *Sender);
    // A field that changed its size keeps it and has the text laid out anew.
    void ControlResized(TQVKXYEdit *Field);

    // ---- the problem's state, for the unit that cannot see the problem ---------
    bool ProblemPrinting() const;
    bool ProblemAnswersEditable() const;
    bool ProblemTestMode() const;
    void ProblemRequestCheck(QObject *Sender);
    void ProblemNotifyChange();
    void ProblemAddPoints();
    void ProblemShowError(const QString &Message);
    void ProblemRelayout();
    void ProblemMarkWrongAnswersShown();
    std::uint32_t ProblemAnsweredColor() const;
    TKVEqFont ProblemTextFont() const;
    double EvaluateTickSpacing(bool YAxis);

    // The expression's value in this problem; raises as it does.
    double EvaluateNumber(TQVKExpression &Expr);
};
