// The number line cursor answer's field in the text and the hint over its
// red marker. This unit sees the equation widgets, not the graph kit: the
// line is reached through the answer.

#include "graphs/QVKNumberLineCursorControls.h"

#include "graphs/QVKNumberLineCursor.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "graphs/QVKPointList.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "problem/IQVKProblemHost.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"
#include "utils/HostHooks.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QColor ColorOf(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }
QColor AnsweredColorOf(IQVKProblemHost *P) { return P ? ColorOf(P->GetAnsweredColor()) : QColor(217, 226, 241); }

} // namespace

// ---------------------------------------------------------------------------
// TQVKNumberLineEdit

TQVKNumberLineEdit::TQVKNumberLineEdit(TQVKNumberLineCursor *ACursor, QWidget *Parent)
    : TQVKEqEditor(Parent), Cursor(ACursor)
{
    setAccessibleName(QStringLiteral("Number line value"));
    setAccessibleDescription(QStringLiteral("Number line"));
    SetReadOnly(true);
    SetAutoSize(false);
    BorderWidth = 2;
    SetColors(Color, BevelColor);
}

void TQVKNumberLineEdit::SetColors(const QColor &AColor, const QColor &ABevel)
{
    Color = AColor;
    BevelColor = ABevel;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Color);
    pal.setColor(QPalette::Window, Color);
    setPalette(pal);
    update();
}

void TQVKNumberLineEdit::ShowValue(double X)
{
    QString text;
    if (std::isinf(X))
        text = X > 0 ? QStringLiteral("&inf;") : QStringLiteral("-&inf;");
    else
        text = Cursor ? Cursor->FormatValue(X) : FloatToStr(X);
    try {
        SetText(text);
    } catch (const Exception &) {
        // A format whose text is no equation shows the plain number.
        SetText(FloatToStr(X));
    }
    if (AutoSize())
        AdjustSize();
    update();
}

void TQVKNumberLineEdit::SetGraph(QWidget *AGraph)
{
    if (Graph == AGraph)
        return;
    Graph = AGraph;
    setFocusProxy(AGraph);
    if (AGraph)
        connect(AGraph, &QObject::destroyed, this, [this] { setFocusProxy(nullptr); });
}

void TQVKNumberLineEdit::GiveFocusToGraph()
{
    if (Graph && Graph->isEnabled())
        Graph->setFocus(Qt::OtherFocusReason);
}

void TQVKNumberLineEdit::focusInEvent(QFocusEvent *Event)
{
    TQVKEqEditor::focusInEvent(Event);
    GiveFocusToGraph();
}

void TQVKNumberLineEdit::mousePressEvent(QMouseEvent *Event)
{
    TQVKEqEditor::mousePressEvent(Event);
    GiveFocusToGraph();
}

void TQVKNumberLineEdit::paintEvent(QPaintEvent *Event)
{
    TQVKEqEditor::paintEvent(Event);
    if (BorderWidth <= 0 || BevelColor == Color)
        return;
    // The band between the bevel and the text, in the bevel colour.
    QPainter p(this);
    const int e = BevelExtent;
    p.setPen(QPen(BevelColor, BorderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const qreal half = BorderWidth / 2.0;
    p.drawRect(QRectF(rect()).adjusted(e + half, e + half, -e - half, -e - half));
}

void TQVKNumberLineEdit::resizeEvent(QResizeEvent *Event)
{
    TQVKEqEditor::resizeEvent(Event);
    if (m_relaying || !isVisible())
        return;
    setMinimumSize(size());
    TRVView *view = nullptr;
    for (QWidget *w = parentWidget(); w && !view; w = w->parentWidget())
        view = qobject_cast<TRVView *>(w);
    if (!view)
        return;
    // Placing the controls may resize the field again.
    m_relaying = true;
    TRVItemContainer &items = view->Document().Items;
    for (int i = 0; i < items.Count(); ++i)
        if (auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&items.Item(i)); item && item->Control() == this) {
            item->VShift = 1 - BevelExtent;
            item->VShiftAbs = true;
        }
    view->Format();
    if (Cursor && Cursor->ProblemHost())
        Cursor->ProblemHost()->Relayout();
    m_relaying = false;
}

// ---------------------------------------------------------------------------
// TQVKNumberLineCursor: the field and the hint

QObject *TQVKNumberLineCursor::CreateControl(QObject *, const QString &, const QString &PropertyName)
{
    auto *field = new TQVKNumberLineEdit(this);
    field->IsOutput = !PropertyName.isEmpty();
    // The text's own colour, dark as in every answer field: a light grey
    // was hard to read against the white field.
    field->SetEqFont(ProblemHost() ? ProblemHost()->FirstStyleFont() : TKVEqFont());
    // Without "show" the answer's own field takes no room in the text; the
    // line still carries the cursor.
    if (Show || field->IsOutput)
        field->resize(1, 1);
    else
        field->resize(0, 0);
    // The answer's own field shows the value too until the cursor reports
    // (and for good when there is no line to put a cursor on).
    if (PropertyName.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0)
        field->ShowValue(CorrectX());
    else
        field->ShowValue(Value);
    if (!field->IsOutput) {
        if (ProblemHost())
            ProblemHost()->AddAnswerPoints(GetPoints());
        // One cursor per line: a second field would fight the first over it.
        if (GetNumberLine() && HasDisplayCursor() && !(ProblemHost() && ProblemHost()->IsPrinting()))
            if (IMessagePresenter *p = MessagePresenter())
                p->ShowMessageBox(QString::fromLatin1(NumberLineCursorTwiceText), TMessageKind::Error);
        m_field = field;
    }
    return field;
}

void TQVKNumberLineCursor::UpdateControl(QObject *, QObject *Control, int &Baseline)
{
    auto *field = dynamic_cast<TQVKNumberLineEdit *>(Control);
    if (!field)
        return;
    QWidget *line = GetLineWidget();
    field->SetGraph(line);
    // The line takes keys and the pointer while an answer is on it; its
    // double click does nothing (its widget swallows double clicks).
    if (line)
        line->setEnabled(true);
    const bool printing = ProblemHost() && ProblemHost()->IsPrinting();
    if (!field->IsOutput && Finished && printing) {
        ShowAnswerMarker();
        const QColor c = AnsweredColorOf(ProblemHost());
        field->SetColors(c, c);
        field->ShowValue(Correct ? Value : CorrectX());
    }
    // Every update: the cursor is made once and keeps its place, but the
    // line's focus and keys are this answer's again.
    if (!field->IsOutput && !Finished && GetLineControl())
        SetupCursor(field);
    if ((Show && !field->IsOutput) || field->width() > 0) {
        field->SetAutoSize(true);
        field->AdjustSize();
        UpdateControlLayout(field);
        Baseline = 1 - TKVEqEditor::BevelExtent;
    }
}

void TQVKNumberLineCursor::FieldCursorMoved(QObject *Field, TQVKXYPointCursor *Sender, double X)
{
    auto *field = dynamic_cast<TQVKNumberLineEdit *>(Field);
    if (!field || !field->Cursor)
        return;
    TQVKNumberLineCursor *a = field->Cursor;
    const double value = a->SnapPastEnds(Sender, X);
    if (a->ProblemHost() && a->ProblemHost()->AnswersEditable())
        a->Value = value;
    field->ShowValue(value);
}

void TQVKNumberLineCursor::PaintFieldAnswered(QObject *Field, IQVKProblemHost *AProblem)
{
    if (auto *field = dynamic_cast<TQVKNumberLineEdit *>(Field)) {
        const QColor c = AnsweredColorOf(AProblem);
        field->SetColors(c, c);
    }
}

void TQVKNumberLineCursor::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ShowCorrectAnswer(Info);
    if (ProblemHost())
        ProblemHost()->NoteWrongAnswersShown();
    if (auto *field = dynamic_cast<TQVKNumberLineEdit *>(Info ? Info->Control.data() : nullptr))
        if (Points->Count() > 0)
            field->ShowValue(CorrectX());
}

void TQVKNumberLineCursor::ShowResponseHint(QPoint At)
{
    auto *hint = new TfrmResponseHint();
    hint->SetInterpretFunctions(false);
    TQVKValue v;
    GetResponseValue(v);
    hint->SetResponse(v.ToText());
    hint->LayoutHint();
    hint->move(At);
    hint->show();
    Hint = hint;
}

void TQVKNumberLineCursor::HideResponseHint() { delete Hint.data(); }
