#pragma once
// The number line cursor answer ("nlcursor"): the student marks one value on
// a number line of the problem by moving a point cursor along it with the
// arrow keys (by the increment) or the mouse, and plots it with Enter or a
// click. The cursor may stand one step beyond either end of the axis, where
// it means minus or plus infinity. The answer is right when the value equals
// the x of one of the listed points within the tolerance.
//
// The answer owns no graph: while its step is open it takes over the number
// line's control (a point cursor of its own on it, Enter and Delete) and,
// when the author asks for it, shows the value in a small read-only field in
// the text (TQVKNumberLineEdit, QVKNumberLineCursorControls.h). Once locked,
// a marker on the line shows the student's value (black, right) or the
// correct one (red, wrong); hovering over a red marker shows what the student
// answered.
//
// Ownership: the answer owns its expressions and points. The cursor and the
// marker belong to the number line's control and go with it; the answer only
// watches them. The number line is looked up by name each time, so an answer
// outliving its line (a problem torn down in any order) is safe.
//
// Units: QVKNumberLineCursor.cpp (the document, the check, the cursor and
// marker on the line) sees the graph kit's headers;
// QVKNumberLineCursorControls.cpp (the field, the hint) sees the equation
// widgets'. The two kits name the same alignments and cannot share a unit,
// so this header includes neither.

#include "answers/QVKInputObject.h"

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>

class QWidget;
class TKVCustomGraph;
class TKVGraphLabel;
class TKVNumberLine;
class TQVKNumberLine;
class TQVKPointList;
class TQVKXYPointCursor;

// The instruction lines of the answer: moving, plotted without the focus,
// plotted and focused, the same in a test.
extern const char *const NumberLineCursorMovingText;
extern const char *const NumberLineCursorUnfocusedText;
extern const char *const NumberLineCursorFocusedText;
extern const char *const NumberLineCursorFocusedTestText;
// The error box of a second answer field on a line that already has a cursor.
extern const char *const NumberLineCursorTwiceText;

class TQVKNumberLineCursor : public TQVKInputObject
{
public:
    explicit TQVKNumberLineCursor(TQVKObjectHolder *AOwner);
    ~TQVKNumberLineCursor() override;

    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::NumberLineCursor; }

    QString Graph;
    QString Format;
    TQVKExpression Start;
    TQVKExpression Increment;
    TQVKExpression Tolerance;
    // The answer field shows in the text (an object made without an element
    // shows it).
    bool Show = true;
    bool ClearGraph = false;
    // The correct values: the x of each point.
    std::unique_ptr<TQVKPointList> Points;
    // The student's value; minus or plus infinity beyond the axis ends.
    double Value = 0;

    // Owned by the number line's controls; cleared when those free them.
    QPointer<TKVGraphLabel> AnswerMarker;
    QPointer<TKVGraphLabel> PrintMarker;
    QPointer<TQVKXYPointCursor> Cursor;
    QPointer<TQVKXYPointCursor> PrintCursor;
    // The hover popup of a red marker (a TfrmResponseHint), while it shows.
    QPointer<QWidget> Hint;

    // ---- the protocol --------------------------------------------------------
    void SetProblem(TQVKProblem *AProblem) override;
    void GetValueText(QString &Text) override { Text = QStringLiteral("?"); }
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Evaluate() override;
    void Clear() override;
    void ClearResponse() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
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

    // ---- the answer's own ------------------------------------------------------
    // The number line object of Graph, or null.
    TQVKNumberLine *GetNumberLine() const;
    // The number line's current control (print or display), or null.
    TKVNumberLine *GetLineControl() const;
    // The widget showing the current control, or null.
    QWidget *GetLineWidget() const;
    // The print cursor (marker) while the problem prints, else the display one.
    TQVKXYPointCursor *GetCurrentCursor() const;
    TKVGraphLabel *GetCurrentMarker() const;
    // Whether the display cursor is on a line.
    bool HasDisplayCursor() const;
    // The graph widget of the current cursor; null without a cursor.
    QObject *GetFocusControl() const;
    // The "tolerance" expression; else 10^-d for d decimals of the format;
    // else 0 (the default relative tolerance).
    double GetTolerance();
    // The "increment" expression; else the number line's tick spacing; 1
    // when neither evaluates.
    double GetIncrement();
    // "&inf;" or "-&inf;" for the infinities, else the number in Format
    // ("#" when empty).
    QString FormatValue(double X);
    // Whether Value equals one listed x within the tolerance.
    bool IsValueListed();
    // The first listed point's x evaluated; 0 without points.
    double CorrectX();
    // The marker at the student's value (right) or the correct one (wrong) on
    // the number line's current control.
    void ShowAnswerMarker();
    void MarkerEnter(TKVCustomGraph *Sender, TKVGraphLabel *Label);
    void MarkerLeave();
    // Enter plots (or asks for the check); Enter and Delete are consumed.
    void GraphKeyDown(TKVCustomGraph *Sender, int &Key);
    // Where the cursor stands, as the answer's value: beyond an end the
    // cursor's step becomes the way back to that end and the value the
    // infinity of that side; inside, the step is the increment.
    double SnapPastEnds(TQVKXYPointCursor *Sender, double X);

private:
    double EvaluateExpr(TQVKExpression &Expr, double Default = 0);
    // The answer side of the line: enabled, this answer's cursor on it (made
    // once), focused, and its keys.
    void SetupCursor(QObject *Field);
    void CursorFocusChanged();
    // The field reports a move (QVKNumberLineCursorControls.cpp).
    static void FieldCursorMoved(QObject *Field, TQVKXYPointCursor *Sender, double X);
    // The field in the answered colours.
    static void PaintFieldAnswered(QObject *Field, IQVKProblemHost *AProblem);
    // The line's and the cursors' handlers let go of this answer.
    void Unhook();
    void ShowResponseHint(QPoint At);
    void HideResponseHint();

    // The answer's own field in the text (the one that drives the cursor),
    // not an output or response copy.
    QPointer<QObject> m_field;
    // The control whose key and hover handlers call this answer.
    QPointer<QObject> m_hookedGraph;
};
