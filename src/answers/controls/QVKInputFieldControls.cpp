#include "answers/controls/QVKInputFieldControls.h"

#include "equation/EqAccessible.h"

#include "answers/QVKInputField.h"
#include "answers/controls/LineFollowsControl.h"
#include "answers/controls/QVKFillInControls.h"
#include "equation/EqAccessible.h"
#include "expr/QVKAnswerRules.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "platform/ui/FixedSurface.h"
#include "problem/IQVKProblemHost.h"
#include "utils/HostHooks.h"
#include "utils/KVStrUtils.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QPainterPath>
#include <QRegion>
#include <QHash>

#include <vector>

namespace {

QColor ToQColor(TColor C)
{
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

// The answer controls of the page, in placement order.
QList<TQVKControlInfo *> AnswerControls(IQVKProblemHost *Problem)
{
    return Problem ? Problem->PlacedAnswerControls() : QList<TQVKControlInfo *>();
}

void ReportParseError(const QString &Text, const QString &Message)
{
    if (IMessagePresenter *p = MessagePresenter())
        p->ShowMessageBox(QStringLiteral("Error parsing expression:%1\r\n%2").arg(Text, Message), TMessageKind::Error);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKEqEditorField

const QColor TQVKEqEditorField::WrongMarkColor = QColor(191, 35, 36);
const QColor TQVKEqEditorField::FocusRingColor = QColor(28, 65, 126);

TQVKEqEditorField::TQVKEqEditorField(TQVKInputField *Field, QWidget *Parent) : TQVKEqEditor(Parent), FInputField(Field)
{
    // A neutral name until the page names it after its label
    // (NameAnswerControls): the object's name means nothing to a student.
    setAccessibleName(QStringLiteral("Answer"));
    OnChanged = [this](TKVEqEditor *) {
        if (FInputField && FInputField->Problem && FInputField->ProblemHost()->HasObjects())
            FInputField->ProblemHost()->AnswerChanged();
    };
    OnUndoChanged = [this](TKVEqEditor *) {
        if (FInputField && FInputField->Problem)
            FInputField->ProblemHost()->UndoChanged(this);
    };
}

bool TQVKEqEditorField::ShowsWrongMark() const
{
    return FInputField && FInputField->IsFinished() && !FInputField->IsCorrect();
}

namespace {

// The rich-text view the editor sits in as one of its items; null for an
// editor placed elsewhere (in a formula's equation, say).
TRVView *HostingView(const QWidget *Editor)
{
    QWidget *host = Editor->parentWidget();
    auto *view = host ? qobject_cast<TRVView *>(host->parentWidget()) : nullptr;
    return view && view->viewport() == host ? view : nullptr;
}

// The widest Editor can be on a line of its own in the paragraph that holds
// it (the text area, its indents and the item's spacing taken off, and
// clear of the host's right margin); 0 when it stands in a table cell or is
// not laid out.
int LineRoom(const TRVView &View, const QWidget *Editor, int Margin)
{
    int room = 0;
    View.Layout().ForEachControlPiece([&](const TRVPlacedPiece &p) {
        if (p.Item->StyleNo != rvsQVKControl || static_cast<TQVKRVControlItemInfo &>(*p.Item).Control() != Editor)
            return true;
        if (!p.InCell) {
            const int s = std::max(0, static_cast<TQVKRVControlItemInfo &>(*p.Item).Spacing);
            const int lineStart = View.Document().LeftMargin + p.Origin.x() + p.Para->Left + s;
            room = std::min(p.Para->Right - p.Para->Left - 2 * s, View.viewport()->width() - lineStart - Margin);
        }
        return false;
    });
    return std::max(0, room);
}

} // namespace

int TQVKEqEditorField::AutoWidthLimit() const
{
    const QWidget *host = parentWidget();
    if (!host)
        return 0;
    // Keep clear of the host's right margin, however near it the field
    // starts: past the edge its text would be cut off, where inside it the
    // text scrolls.
    constexpr int margin = 12;
    // The control that stands in the page's text: the field itself, or the
    // formula whose box it is. A box may take the room of the formula's line
    // less what the rest of the formula needs; limited by the formula's own
    // width it could never grow past it, and its answer was cut off.
    const TRVView *view = HostingView(this);
    const QWidget *placed = this;
    int rest = 0;
    if (!view && (view = HostingView(host))) {
        placed = host;
        rest = std::max(0, host->width() - width());
    }
    // A view that is only printed from places its fields nowhere that
    // counts: the printout lays the lines out again for the paper and moves
    // a field too wide for the rest of its line to the next. So the printed
    // field is as wide as its text, up to a whole line, as on screen, and
    // its whole answer is printed.
    if (view && view->ControlsHidden())
        return std::max(1, view->TextWidth() - margin - rest);
    // In running text the field may grow as wide as a line: one that no
    // longer fits where it stands moves to the next line when the text is
    // formatted again (resizeEvent), so the student reads the whole answer.
    // Looked up only for a field on screen: a page of thousands of fields
    // being filled would otherwise search its layout for each.
    if (view && isVisible())
        if (const int room = LineRoom(*view, placed, margin); room > 0)
            return std::max(1, room - rest);
    if (placed != this)
        return std::max(1, view->viewport()->width() - std::max(0, host->x()) - margin - rest);
    return std::max(1, host->width() - std::max(0, x()) - margin);
}

void TQVKEqEditorField::FocusNextAnswer()
{
    IQVKProblemHost *problem = FInputField ? FInputField->ProblemHost() : nullptr;
    const QList<TQVKControlInfo *> list = AnswerControls(problem);
    if (list.isEmpty())
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]->Control == this)
            at = i;
    auto *next = qobject_cast<QWidget *>(list[(at + 1) % list.size()]->Control.data());
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

void TQVKEqEditorField::keyPressEvent(QKeyEvent *Event)
{
    // While a check runs no key may change the answer being checked.
    if (FInputField && FInputField->Problem && FInputField->ProblemHost()->IsBusy()) {
        Event->accept();
        return;
    }
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (enter) {
        Event->accept();
        IQVKProblemHost *problem = FInputField ? FInputField->ProblemHost() : nullptr;
        bool allAnswered = true;
        for (TQVKControlInfo *info : AnswerControls(problem))
            if (info->Object->IsEmpty(info))
                allAnswered = false;
        if (allAnswered && problem && problem->HandlesCheckRequests())
            problem->RequestCheckAnswer(this);
        else
            FocusNextAnswer();
        return;
    }
    if (Event->key() == Qt::Key_Tab && (Event->modifiers() & Qt::ControlModifier)) {
        Event->accept();
        FocusNextAnswer();
        return;
    }
    TQVKEqEditor::keyPressEvent(Event);
}

void TQVKEqEditorField::paintEvent(QPaintEvent *Event)
{
    TQVKEqEditor::paintEvent(Event);
    QPainter painter(this);
    // The border in the field's colours over the plain bevel: the outer
    // line, then the border width inside it.
    painter.setPen(ShadowColor.isValid() ? ShadowColor : BorderColor);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(BorderColor);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
    if (hasFocus() && !ReadOnly()) {
        // The focus mark: a dark ring where the caret is, so a keyboard
        // user sees which answer takes the keys.
        painter.setPen(QPen(FocusRingColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (ShowsWrongMark()) {
        const int w = width();
        const QPoint corners[3] = {QPoint(w - 2, 1), QPoint(w - 6, 1), QPoint(w - 2, 5)};
        painter.setPen(WrongMarkColor);
        painter.setBrush(WrongMarkColor);
        painter.drawPolygon(corners, 3);
    }
}

bool TQVKEqEditorField::IsAnswerEmpty() const { return IsEmpty(); }

QString TQVKEqEditorField::AnswerText() const { return GetText(); }

void TQVKEqEditorField::ShowAnswerText(const QString &Text) { SetText(Text); }

void TQVKEqEditorField::ShowPlainText(const QString &Text)
{
    EqDocument()->SetInterpretFunctions(false);
    try {
        SetText(Text);
    } catch (const std::exception &) {
        Clear();
    }
}

void TQVKEqEditorField::ClearAnswer() { Clear(); }

void TQVKEqEditorField::UpdateLook()
{
    if (FInputField)
        UpdateInputFieldEditorLook(*FInputField, this);
}

TQVKEquationState TQVKEqEditorField::EquationState() const
{
    TKVEqDocument *doc = EqDocument();
    if (doc->GetCount() == 0)
        return TQVKEquationState::Empty;
    if (!doc->IsFilled())
        return TQVKEquationState::Incomplete;
    if (!doc->IsBalanced())
        return TQVKEquationState::Unbalanced;
    return TQVKEquationState::Complete;
}

void TQVKEqEditorField::enterEvent(QEnterEvent *Event)
{
    TQVKEqEditor::enterEvent(Event);
    if (!ShowsWrongMark() || !FInputField->Problem || FInputField->ProblemHost()->GetProblemType() == qvkSocraticEx)
        return;
    TfrmResponseHint *hint = ResponseHint(*FInputField);
    hint->move(mapToGlobal(QPoint(5, height() + 5)));
    hint->show();
}

void TQVKEqEditorField::leaveEvent(QEvent *Event)
{
    TQVKEqEditor::leaveEvent(Event);
    if (FInputField)
        if (TfrmResponseHint *hint = ExistingResponseHint(*FInputField))
            hint->hide();
}

void TQVKEqEditorField::resizeEvent(QResizeEvent *Event)
{
    TQVKEqEditor::resizeEvent(Event);
    if (QWidget *host = parentWidget())
        host->update();
    TRVView *view = HostingView(this);
    if (!view || m_relaying || !isVisible())
        return;
    // The field grew or shrank with the answer: the text after it on its
    // line moves along (it would cover the answer's end otherwise), a field
    // too wide for its line goes to the next, and the frames follow.
    IQVKProblemHost *problem = FInputField && FInputField->Problem ? FInputField->ProblemHost() : nullptr;
    // While the page refreshes its controls, it lays itself out once for
    // them all.
    if (problem && problem->DeferLayout(view, !problem->IsPrinting()))
        return;
    // Placing the controls may resize the field again.
    m_relaying = true;
    view->Format();
    if (problem && !problem->IsPrinting())
        problem->Relayout();
    m_relaying = false;
}

// ---------------------------------------------------------------------------
// Names for a person

namespace {

// The text of the items on one line of View's document, from First up to
// (not including) End: text runs and the values shown in it; -1 in Stop when
// it met another control the student works in.
QString LineText(const TRVItemContainer &Items, int First, int End)
{
    QString text;
    for (int i = First; i < End; ++i) {
        const TRVItem &item = Items.Item(i);
        if (item.IsText()) {
            text.append(item.ItemText);
        } else if (auto *hosted = dynamic_cast<const TQVKRVControlItemInfo *>(&item)) {
            if (auto *label = qobject_cast<QLabel *>(hosted->Control()))
                text.append(label->text());
            else
                text.clear(); // only what follows the last control speaks for this one
        }
    }
    return text;
}

// The last sentence of Text, without a trailing colon or equals sign.
QString LastSentence(QString Text)
{
    Text = Text.simplified();
    // A sentence ends at a full stop, question or exclamation mark followed
    // by white space and more text; the simplified text has single spaces.
    qsizetype cut = -1;
    for (qsizetype i = 0; i + 2 < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) && Text.at(i + 1).isSpace() &&
            !Text.at(i + 2).isSpace())
            cut = i + 2;
    }
    if (cut > 0)
        Text = Text.mid(cut);
    while (Text.endsWith(QLatin1Char(':')) || Text.endsWith(QLatin1Char('=')))
        Text.chop(1);
    return Text.trimmed();
}

// While NameAnswerControls names every control of the page: the control
// items of each view met so far, by control, so that finding each control's
// item is no search of its whole page (a page of thousands of answers).
using TControlItems = QHash<const TRVView *, QHash<const QObject *, int>>;
TControlItems *NamingIndex = nullptr;
// And by the first item of a line, the sentence found looking above that
// line: a page of controls each on a line of its own, with no words between
// them, would otherwise have each control walk up through every line above.
using TSentencesAbove = QHash<const TRVItemContainer *, QHash<int, QString>>;
TSentencesAbove *SentencesAbove = nullptr;

// Where Control sits in the rich text that hosts it: the items of the view
// and the index of the control's own item; no items when no view hosts it.
struct THostPlace
{
    const TRVItemContainer *Items = nullptr;
    int At = -1;
};

THostPlace HostPlace(QWidget *Control)
{
    TRVView *view = nullptr;
    for (QWidget *w = Control ? Control->parentWidget() : nullptr; w && !view; w = w->parentWidget())
        view = qobject_cast<TRVView *>(w);
    if (!view)
        return {};
    const TRVItemContainer &items = view->Document().Items;
    if (NamingIndex) {
        auto found = NamingIndex->find(view);
        if (found == NamingIndex->end()) {
            QHash<const QObject *, int> at;
            for (int i = items.Count() - 1; i >= 0; --i)
                if (auto *item = dynamic_cast<const TQVKRVControlItemInfo *>(&items.Item(i)))
                    at.insert(item->Control(), i); // the first item wins, as in the search
            found = NamingIndex->insert(view, at);
        }
        const int at = found->value(Control, -1);
        return at < 0 ? THostPlace{} : THostPlace{&items, at};
    }
    for (int i = 0; i < items.Count(); ++i)
        if (auto *item = dynamic_cast<const TQVKRVControlItemInfo *>(&items.Item(i)); item && item->Control() == Control)
            return {&items, i};
    return {};
}

// A blank of a fill-in sentence.
bool IsBlank(QWidget *Control) { return dynamic_cast<TQVKFillInControl *>(Control) != nullptr; }

// What kind of answer a control is (each kind describes its control), for
// one that no text introduces. An editor's description is what it holds (a
// field's typed text, a cursor's point) and a blank's its choice: no kind.
QString KindName(QWidget *Control)
{
    if (IsBlank(Control))
        return QStringLiteral("Blank");
    const QString kind = Control->accessibleDescription();
    return kind.isEmpty() || dynamic_cast<TQVKEqEditor *>(Control) ? QStringLiteral("Answer") : kind;
}

// The whole of Text as one line, without a trailing colon or equals sign:
// a graph's question, whose last sentence is often only how to work it ("Use
// the enlarge button for a larger window.").
QString WholeText(QString Text)
{
    Text = Text.simplified();
    while (Text.endsWith(QLatin1Char(':')) || Text.endsWith(QLatin1Char('=')))
        Text.chop(1);
    return Text.trimmed();
}

// The last sentence of the text before Control on its line (with Whole, all
// of that text); with LookAbove, when that is empty, the same of the nearest
// line above the control's line that says something.
QString SentenceBefore(QWidget *Control, bool LookAbove, bool Whole = false)
{
    const auto pick = [Whole](const QString &Text) { return Whole ? WholeText(Text) : LastSentence(Text); };
    const THostPlace place = HostPlace(Control);
    if (!place.Items)
        return QString();
    const TRVItemContainer &items = *place.Items;
    // Back along the line: text runs and the values shown in it, up to the
    // line's start or another control the student works in.
    int first = place.At;
    while (first > 0 && items.Item(first).SameAsPrev) {
        const TRVItem &item = items.Item(first - 1);
        auto *hosted = dynamic_cast<const TQVKRVControlItemInfo *>(&item);
        if (!item.IsText() && !(hosted && qobject_cast<QLabel *>(hosted->Control())))
            break;
        --first;
    }
    const QString onLine = pick(LineText(items, first, place.At));
    if (!onLine.isEmpty() || !LookAbove)
        return onLine;
    // A control that starts its line (a table, a list of choices) answers
    // the last sentence of the nearest line above that says something.
    first = place.At;
    while (first > 0 && items.Item(first).SameAsPrev)
        --first;
    // The sentences met above are kept for last sentences only.
    QHash<int, QString> *known = SentencesAbove && !Whole ? &(*SentencesAbove)[&items] : nullptr;
    // Every line passed on the way up says nothing, so looking above any of
    // them finds the same sentence.
    std::vector<int> passed;
    QString found;
    for (int end = first; end > 0;) {
        if (known) {
            if (auto it = known->constFind(end); it != known->constEnd()) {
                found = *it;
                break;
            }
        }
        passed.push_back(end);
        int start = end - 1;
        while (start > 0 && items.Item(start).SameAsPrev)
            --start;
        const QString text = pick(LineText(items, start, end));
        if (!text.isEmpty()) {
            found = text;
            break;
        }
        end = start;
    }
    if (known)
        for (int end : passed)
            known->insert(end, found);
    return found;
}

} // namespace

QString TextBeforeControl(QWidget *Control) { return SentenceBefore(Control, false); }

QString QuestionBeforeControl(QWidget *Control) { return SentenceBefore(Control, true); }

namespace {
const char NamedWith[] = "ledgerlyNamedWithAnswer";
} // namespace

void SetNamedWithAnswer(QWidget *Control, QWidget *Widget)
{
    Control->setProperty(NamedWith, QVariant::fromValue(QPointer<QWidget>(Widget)));
}

void NameAnswerControls(IQVKProblemHost *Problem)
{
    // Nothing below changes the pages' items.
    TControlItems index;
    TSentencesAbove above;
    NamingIndex = &index;
    SentencesAbove = &above;
    struct TDone
    {
        ~TDone()
        {
            NamingIndex = nullptr;
            SentencesAbove = nullptr;
        }
    } done;
    int ordinal = 0;
    for (TQVKControlInfo *info : AnswerControls(Problem)) {
        ++ordinal;
        auto *control = qobject_cast<QWidget *>(info->Control.data());
        if (!control)
            continue;
        // A field or a blank is named by the words before it on its line,
        // so that two blanks of one sentence are told apart; a control of
        // another kind (a table, a list of choices, a graph, a cursor's
        // point) by the question above it as well. A control that describes
        // no kind (a time line) keeps its name.
        if (QWidget *worked = control->property(NamedWith).value<QPointer<QWidget>>()) {
            const QString question = SentenceBefore(worked, true, true);
            if (!question.isEmpty() && worked->accessibleName() != question)
                worked->setAccessibleName(question);
        }
        const bool field = dynamic_cast<TQVKEqEditorField *>(control) != nullptr || IsBlank(control);
        if (!field && !dynamic_cast<TQVKEqEditor *>(control) && control->accessibleDescription().isEmpty())
            continue;
        // A box of a formula is named by its place in the formula.
        auto *editor = dynamic_cast<TKVEqEditor *>(control);
        const QString box = editor ? EqBoxPlaceName(editor) : QString();
        const QString label = !box.isEmpty() ? box : field ? TextBeforeControl(control) : QuestionBeforeControl(control);
        const QString name = label.isEmpty() ? QStringLiteral("%1 %2").arg(KindName(control)).arg(ordinal) : label;
        if (control->accessibleName() != name)
            control->setAccessibleName(name);
        // The widget it hands the keys to (an essay's editor, a number
        // line) is what a screen reader meets: it says the same.
        QWidget *target = control->focusProxy();
        while (target && target->focusProxy())
            target = target->focusProxy();
        if (target && target->accessibleName() != name)
            target->setAccessibleName(name);
    }
}

// ---------------------------------------------------------------------------
// TQVKEqLabelField

void SetUpReferenceLabel(TKVEqLabel *Label, IQVKProblemHost *Problem, const QString &AccessibleName,
                         const TKVEqFont &Font)
{
    LayOutLineOnResize(Problem, Label);
    Label->setAccessibleName(AccessibleName);
    Label->setEnabled(false);
    Label->SetTransparent(true);
    Label->SetEqFont(Font);
    Label->SetAutoSize(false);
    Label->resize(1, 1);
}

TQVKEqLabelField::TQVKEqLabelField(const QString &APropertyName, QWidget *Parent)
    : TQVKEqLabel(Parent), PropertyName(APropertyName)
{
}

// ---------------------------------------------------------------------------
// TfrmResponseHint

void TResponseHintShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(BrushColor);
    const int r = std::min(width(), height()) / 4;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

TfrmResponseHint::TfrmResponseHint(QWidget *Parent)
    : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Your answer"));
    FillFixedSurface(this, QColor(255, 255, 255));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    setFont(font);
    resize(126, 42);

    shpBack = new TResponseHintShape(this);
    shpBack->setAccessibleName(QStringLiteral("Hint background"));
    lblStatic = new QLabel(QStringLiteral("You answered  "), this);
    lblStatic->setAttribute(Qt::WA_TranslucentBackground);
    lblStatic->setAccessibleName(QStringLiteral("You answered"));
    eqlResponse = new TKVEqLabel(this);
    eqlResponse->setAccessibleName(QStringLiteral("Answer"));
    eqlResponse->SetAutoSize(true);
    eqlResponse->SetTransparent(true);
    eqlResponse->ErrorText = QStringLiteral("!ERROR");
    TKVEqDocument *doc = eqlResponse->EqDocument();
    doc->SetItalicizeVariables(false);
    doc->SetUseSymbolFont(false);
    doc->NumberCOlor = QColor(0, 0, 255);
    doc->VarCOlor = QColor(255, 0, 255);
    doc->UnMatchedParenColor = QColor(255, 0, 0);
    doc->AllowCommaNumbers = true;
    doc->SetInterpretFunctions(false);
    doc->Authoring = false;
    doc->SetFunctionList({QStringLiteral("abs"), QStringLiteral("arccos"), QStringLiteral("arccosh"),
                          QStringLiteral("arcsin"), QStringLiteral("arcsinh"), QStringLiteral("arctan"),
                          QStringLiteral("arctanh"), QStringLiteral("cos"), QStringLiteral("cosh"), QStringLiteral("e"),
                          QStringLiteral("exp"), QStringLiteral("i"), QStringLiteral("ln"), QStringLiteral("log"),
                          QStringLiteral("sin"), QStringLiteral("sinh"), QStringLiteral("tan"), QStringLiteral("tanh")});
    // Editable once made, as the label's document is after creation.
    doc->Editable = true;
    try {
        eqlResponse->SetText(QStringLiteral("nothing"));
    } catch (const std::exception &) {
    }
    LayoutHint();
}

void TfrmResponseHint::SetInterpretFunctions(bool Value) { eqlResponse->EqDocument()->SetInterpretFunctions(Value); }

void TfrmResponseHint::SetResponse(const QString &Text)
{
    if (Text == m_Response)
        return;
    m_Response = Text;
    try {
        eqlResponse->SetText(Text);
    } catch (const Exception &e) {
        ReportParseError(Text, e.Message);
    }
    LayoutHint();
}

void TfrmResponseHint::LayoutHint()
{
    lblStatic->adjustSize();
    eqlResponse->AdjustSize();
    const QSize eq = eqlResponse->GetContentSize();
    if (eqlResponse->size() != eq)
        eqlResponse->resize(eq);
    shpBack->setGeometry(1, 1, lblStatic->width() + eqlResponse->width() + 10, eqlResponse->height() + 10);
    const QFontMetrics fm(lblStatic->font());
    lblStatic->move(6, eqlResponse->Ascent() - fm.ascent() + 6);
    eqlResponse->move(lblStatic->x() + lblStatic->width() + 1, 6);
    const int w = shpBack->width() + 2, h = shpBack->height() + 2;
    resize(w, h);
    const int r = std::min(w, h) / 4;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w + 1, h + 1), r / 2.0, r / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    shpBack->lower();
}

// ---------------------------------------------------------------------------
// The field's side of its controls

TfrmResponseHint *ResponseHint(TQVKInputField &Field)
{
    if (!Field.HintWindow()) {
        auto hint = std::make_unique<TfrmResponseHint>();
        hint->SetInterpretFunctions(!Field.Response.isEmpty() && !Field.NoFunc);
        hint->SetResponse(Field.Response);
        Field.SetHintWindow(std::move(hint));
    }
    return ExistingResponseHint(Field);
}

TfrmResponseHint *ExistingResponseHint(const TQVKInputField &Field)
{
    return static_cast<TfrmResponseHint *>(Field.HintWindow());
}

namespace {

void ApplyDocumentSettings(IQVKProblemHost *Problem, TKVEqDocument *Document)
{
    if (!Problem)
        return;
    Document->SIComma = Problem->SICommaFormatting();
    Document->SICommaChar = Problem->GetSICommaChar();
    Document->SICommaDecimal = Problem->SICommaDecimal();
    Document->CurrencyType = TKVEqCurrency(int(Problem->CurrencyType()));
}

} // namespace

QObject *CreateInputFieldControl(TQVKInputField &Field, QObject *, const QString &, const QString &PropertyName)
{
    IQVKProblemHost *Problem = Field.ProblemHost();
    if (!PropertyName.isEmpty()) {
        auto *label = new TQVKEqLabelField(PropertyName);
        ApplyDocumentSettings(Problem, label->EqDocument());
        SetUpReferenceLabel(label, Problem, Field.Name() + QLatin1Char('.') + PropertyName,
                            Problem ? Problem->FirstStyleFont() : TKVEqFont());
        return label;
    }
    if (Problem)
        Problem->AddAnswerPoints(Field.GetPoints());
    auto *editor = new TQVKEqEditorField(&Field);
    TKVEqDocument *doc = editor->EqDocument();
    if (Problem) {
        doc->EmptyBoxPen.Color = ToQColor(Problem->GetActiveBorderColor());
        doc->SetItalicizeVariables(Problem->ItalicizesVariables());
        IQVKProblemHost *problem = Problem;
        doc->OnGetVarText = [problem](TKVEqDocument *, const QString &VarName, QString &VarValue) {
            try {
                problem->GetObjectMarkupText(VarName, VarValue);
            } catch (const Exception &) {
                VarValue = VarName;
            }
        };
    }
    doc->AllowCommaNumbers = Field.AllowCommaNumbers();
    QString format;
    Field.GetSolutionFormat(0, format);
    const TKVNumberTemplate t = ParseNumberTemplate(format);
    doc->AllowDollarNumbers = Field.Rule == arNumeric && t.HasCurrency;
    doc->AllowNegParens = Field.Rule == arNumeric && t.NegParens;
    ApplyDocumentSettings(Problem, doc);
    editor->SetEqFont(Problem ? Problem->FirstStyleFont() : TKVEqFont());
    editor->SetAutoSize(false);
    editor->resize(1, 1);
    editor->UpdateLook();
    return editor;
}

void UpdateInputFieldControl(TQVKInputField &Field, QObject *, QObject *Control, int &)
{
    IQVKProblemHost *Problem = Field.ProblemHost();
    const bool NoFunc = Field.NoFunc;
    const QString &Response = Field.Response;
    if (auto *editor = dynamic_cast<TKVEqEditor *>(Control)) {
        editor->EqDocument()->SetInterpretFunctions(!NoFunc);
        editor->SetAutoSize(true);
        try {
            if (Field.Finished && Problem && Problem->GetProblemType() != qvkSocraticEx) {
                QString text = Response;
                if (!Field.IsCorrect())
                    Field.GetCorrectAnswerText(-1, text);
                if (!Field.IsCorrect() && Field.CorrectAnswerIsNotice())
                    editor->EqDocument()->SetInterpretFunctions(false);
                editor->SetText(text);
            } else if (!Response.isEmpty()) {
                editor->SetText(Response);
            }
        } catch (const Exception &e) {
            // A stored answer or a correct answer the editor cannot show:
            // reported, and the editor keeps what it showed.
            if (Problem)
                Problem->LogMessage(e.Message, false);
        }
        UpdateInputFieldEditorLook(Field, editor);
        return;
    }
    auto *label = dynamic_cast<TQVKEqLabelField *>(Control);
    if (!label)
        return;
    label->EqDocument()->SetInterpretFunctions(!NoFunc);
    const QString suffix = label->PropertyName.toLower();
    QString text;
    // The label's own notices are shown as written, not read as equations
    // (an underscore would become a subscript).
    label->SetTextMode(false);
    try {
        if (suffix == QLatin1String("output")) {
            if (Field.GetSolutionCount() == 0) {
                text = QStringLiteral("No Solution Defined");
                label->SetTextMode(true);
            } else {
                Field.GetCorrectAnswerText(-1, text);
                label->SetTextMode(Field.CorrectAnswerIsNotice());
            }
        } else if (suffix != QLatin1String("response")) {
            text = QStringLiteral("INVALID_INPUT_PROPERTY");
            label->SetTextMode(true);
        } else if (!Response.isEmpty()) {
            text = Response;
        } else {
            label->EqDocument()->SetInterpretFunctions(false);
            text = Field.IsFinished() ? QStringLiteral("nothing") : Field.Name() + QLatin1Char('.') + label->PropertyName;
        }
        label->SetText(text);
    } catch (const Exception &e) {
        ReportParseError(text, e.Message);
        label->ErrorText = QStringLiteral("!ERROR");
        label->SetTextMode(true);
        try {
            label->SetText(QStringLiteral("!ERROR"));
        } catch (const Exception &) {
        }
    }
    label->AutoSizeToText();
}

void UpdateInputFieldEditorLook(TQVKInputField &Field, TKVEqEditor *Editor)
{
    IQVKProblemHost *Problem = Field.ProblemHost();
    auto *field = dynamic_cast<TQVKEqEditorField *>(Editor);
    const QColor active = Problem ? ToQColor(Problem->GetActiveBorderColor()) : QColor(51, 102, 204);
    QColor color;
    if (Field.Finished) {
        Editor->SetReadOnly(true);
        if (Editor->hasFocus() && Problem)
            if (auto *panel = qobject_cast<QWidget *>(Problem->PanelObject()))
                panel->setFocus();
        color = Problem ? ToQColor(Problem->GetAnsweredColor()) : QColor(217, 226, 241);
        if (field)
            field->ShadowColor = color;
    } else {
        Editor->SetReadOnly(false);
        color = QColor(255, 255, 255);
        if (field)
            field->ShadowColor = active;
    }
    QPalette pal = Editor->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Window, color);
    Editor->setPalette(pal);
    Editor->BorderWidth = 2;
    if (field) {
        field->Color = color;
        field->BorderColor = color;
        // The field's text is what it shows; how it was judged (the red
        // mark, else the answered colour) is said beside it.
        const QString verdict = !Field.Finished ? QString()
                                : field->ShowsWrongMark() ? QStringLiteral("Wrong")
                                                          : QStringLiteral("Correct");
        if (field->accessibleDescription() != verdict)
            field->setAccessibleDescription(verdict);
    }
    Editor->update();
}
