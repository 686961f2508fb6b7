// The XY cursor answer's field in the text and the hint over its marker.
// This unit sees the equation widgets and the problem, not the graph kit.

#include "graphs/QVKXYCursorControls.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "expr/QVKValue.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYPointCursor.h"
#include "platform/ui/ReaderFocus.h"
#include "problem/IQVKProblemHost.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor ToQColor(std::uint32_t C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

bool IsProperty(const QString &Name, const char *Property)
{
    return Name.compare(QLatin1String(Property), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- the field -------------------------------------------------------------------------

TQVKXYEdit::TQVKXYEdit(TQVKXYCursor *ACursor) : Cursor(ACursor)
{
    SetReadOnly(true);
    // Named by its question once placed (NameAnswerControls); its
    // description is the point it shows (ShowText).
    setAccessibleName(QStringLiteral("Point"));
}

void TQVKXYEdit::SetColors(const QColor &AColor, const QColor &ABevelColor)
{
    Color = AColor;
    BevelColor = ABevelColor;
    update();
}

void TQVKXYEdit::ShowText(const QString &Text)
{
    try {
        SetText(Text);
    } catch (const std::exception &) {
        // A custom text that is no equation shows as typed.
        try {
            SetText(QLatin1Char('"') + Text + QLatin1Char('"'));
        } catch (const std::exception &) {
        }
    }
    // What a reader hears as the cursor moves: the point as it is drawn,
    // on this field and on the graph that has the keys.
    setAccessibleDescription(EqDocument()->DrawnText());
    DescribeGraph();
    update();
}

void TQVKXYEdit::DescribeGraph()
{
    QWidget *graph = IsOutput ? nullptr : TQVKXYCursor::GraphWidget(m_graph.data());
    if (graph && graph->accessibleDescription() != accessibleDescription()) {
        graph->setAccessibleDescription(accessibleDescription());
        // A reader says nothing of a description that changed; where the
        // graph has the keys it meets it anew and says the point alone,
        // the question having been said as the keys came.
        SayFocusAnewAs(graph, QString());
    }
}

void TQVKXYEdit::ShowPoint(double X, double Y) { ShowText(Cursor ? Cursor->PointText(X, Y) : QString()); }

void TQVKXYEdit::ShowCustomText() { ShowText(Cursor ? Cursor->CustomText() : QString()); }

void TQVKXYEdit::CursorMoved(double X, double Y)
{
    if (Cursor && Cursor->ProblemAnswersEditable()) {
        Cursor->ValueX = X;
        Cursor->ValueY = Y;
    }
    ShowPoint(X, Y);
}

void TQVKXYEdit::SizeToText()
{
    TKVEqDocument *doc = EqDocument();
    doc->EnsureLayout();
    const int w = doc->GetWidth() + 2 * BevelExtent + 2, h = doc->GetHeight() + 2 * BevelExtent;
    if (w != width() || h != height())
        resize(w, h);
}

void TQVKXYEdit::SetGraph(QObject *AGraph)
{
    m_graph = AGraph;
    QWidget *w = TQVKXYCursor::GraphWidget(AGraph);
    setFocusProxy(w);
    DescribeGraph();
    if (w)
        connect(w, &QObject::destroyed, this, [this] { setFocusProxy(nullptr); });
}

void TQVKXYEdit::FocusGraph()
{
    if (QWidget *w = TQVKXYCursor::GraphWidget(m_graph.data()))
        w->setFocus(Qt::OtherFocusReason);
}

void TQVKXYEdit::focusInEvent(QFocusEvent *Event)
{
    TQVKEqEditor::focusInEvent(Event);
    FocusGraph();
}

void TQVKXYEdit::mousePressEvent(QMouseEvent *Event)
{
    TQVKEqEditor::mousePressEvent(Event);
    FocusGraph();
}

void TQVKXYEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    const QRect inner = r.adjusted(BevelExtent, BevelExtent, -BevelExtent, -BevelExtent);
    painter.fillRect(r, BevelColor);
    painter.fillRect(inner, Color);
    painter.setClipRect(inner);
    PaintEquation(painter);
}

void TQVKXYEdit::resizeEvent(QResizeEvent *Event)
{
    TQVKEqEditor::resizeEvent(Event);
    if (OnResized)
        OnResized(this);
}

// ---- the answer's field ---------------------------------------------------------------------

QObject *TQVKXYCursor::CreateControl(QObject *, const QString &, const QString &PropertyName)
{
    auto *field = new TQVKXYEdit(this);
    field->SetColors(QColor(255, 255, 255), QColor(255, 255, 255));
    // The text's own colour, dark as in every answer field: a light grey
    // was hard to read against the white field.
    field->SetEqFont(ProblemTextFont());
    field->SetAutoSize(false);
    const bool seen = Show || !PropertyName.isEmpty();
    field->resize(seen ? 1 : 0, seen ? 1 : 0);
    field->OnResized = [this](TQVKXYEdit *F) { ControlResized(F); };
    field->IsOutput = !PropertyName.isEmpty();
    field->setAccessibleName(PropertyName.isEmpty()               ? QStringLiteral("Plotted point")
                             : IsProperty(PropertyName, "output") ? QStringLiteral("Correct point")
                                                                  : QStringLiteral("Your point"));
    if (PropertyName.isEmpty())
        ProblemAddPoints();
    if (IsProperty(PropertyName, "output"))
        ShowCorrectText(field);
    else if (IsProperty(PropertyName, "response"))
        field->ShowPoint(ValueX, ValueY);
    if (PropertyName.isEmpty() && GetXYGraph() && !Cursor.isNull() && !ProblemPrinting())
        ProblemShowError(QStringLiteral("Attempt to create to XY-Cursors at the same time."));
    return field;
}

void TQVKXYCursor::ShowCorrectText(TQVKXYEdit *Field)
{
    if (!Field)
        return;
    if (CustomCorrectAnswer) {
        Field->ShowCustomText();
        return;
    }
    double x = 0, y = 0;
    try {
        FirstPoint(x, y);
    } catch (const std::exception &) {
        // A correct point the author wrote wrongly shows as (0,0).
        x = y = 0;
    }
    Field->ShowPoint(x, y);
}

void TQVKXYCursor::UpdateControl(QObject *, QObject *Control, int &Baseline)
{
    auto *field = dynamic_cast<TQVKXYEdit *>(Control);
    if (!field)
        return;
    // 1. The graph is taken once per field.
    QObject *g = nullptr;
    if (!field->Graph()) {
        g = CurrentGraphControl();
        field->SetGraph(g);
    }
    const bool answerField = !field->IsOutput;
    // 2. The printed page shows the locked answer.
    if (answerField && Finished && ProblemPrinting()) {
        ShowAnswerMarker(field);
        const QColor c = ToQColor(ProblemAnsweredColor());
        field->SetColors(c, c);
        if (Correct)
            field->ShowPoint(ValueX, ValueY);
        else
            ShowCorrectText(field);
    }
    // 3. The open answer takes the graph over.
    if (answerField && !Finished && g)
        AttachCursor(g, field);
    // A point kept on its page stops moving once the answers are read-only
    // (a test item reviewed after the hand-in).
    if (Cursor && ProblemHost() && ProblemHost()->AnswersReadOnly())
        Cursor->CanMove = false;
    // 4. A field that is seen fits its text.
    if ((Show && answerField) || field->width() > 0) {
        field->SizeToText();
        int d = 0;
        if (field->GetBaselineDescent(d))
            Baseline = d;
    }
}

void TQVKXYCursor::FieldCursorMoved(QObject *Field, double X, double Y)
{
    if (auto *f = dynamic_cast<TQVKXYEdit *>(Field))
        f->CursorMoved(X, Y);
}

void TQVKXYCursor::ControlResized(TQVKXYEdit *Field) { UpdateControlLayout(Field); }

void TQVKXYCursor::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ShowCorrectAnswer(Info);
    ProblemMarkWrongAnswersShown();
    if (auto *field = Info ? dynamic_cast<TQVKXYEdit *>(Info->Control.data()) : nullptr)
        ShowCorrectText(field);
}

void TQVKXYCursor::LockAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::LockAnswer(Info);
    auto *field = Info ? dynamic_cast<TQVKXYEdit *>(Info->Control.data()) : nullptr;
    if (field)
        ShowAnswerMarker(field);
    DetachCursor();
    if (field) {
        const QColor c = ToQColor(ProblemAnsweredColor());
        field->SetColors(c, c);
    }
}

void TQVKXYCursor::ShowAnswerMarker(TQVKXYEdit *Field)
{
    if (Field && Field->Graph())
        PlaceAnswerMarker(Field->Graph());
}

void TQVKXYCursor::ShowResponseHint(QWidget *Host, const QPoint &At)
{
    auto *hint = new TfrmResponseHint(Host);
    Hint = hint;
    hint->SetInterpretFunctions(false);
    TQVKValue v;
    GetResponseValue(v);
    hint->SetResponse(v.ToText());
    hint->move(Host ? Host->mapToGlobal(At) : At);
    hint->show();
}
