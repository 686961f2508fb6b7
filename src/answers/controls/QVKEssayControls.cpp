#include "answers/controls/QVKEssayControls.h"

#include "answers/QVKEssay.h"
#include "page/QVKFramePanel.h"
#include "page/QVKPopupMsg.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "problem/IQVKProblemHost.h"
#include "richtextxml/RichViewXML.h"
#include "utils/HostHooks.h"

#include <QAccessible>
#include <QBuffer>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

const QString ErrorMarker = QStringLiteral("!!ERROR");

// The background of a new editor's text.
QColor EmptyEditorColor()
{
    static const QColor color = RVToQColor(TRVDocument().Color, Qt::white);
    return color;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKEssayEquation

const QColor TQVKEssayEquation::FocusedBackground = QColor(255, 251, 240);

TQVKEssayEquation::TQVKEssayEquation(IQVKProblemHost *Problem, QWidget *Parent) : TQVKEqEditor(Parent)
{
    setAccessibleName(QStringLiteral("Equation"));
    setFocusPolicy(Qt::StrongFocus);
    HighlightColor = palette().color(QPalette::Highlight);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    TKVEqDocument *doc = EqDocument();
    doc->SetUseSymbolFont(false);
    doc->SetItalicizeVariables(false);
    doc->NumberCOlor = QColor(0, 0, 255);
    doc->VarCOlor = QColor(255, 0, 255);
    doc->UnMatchedParenColor = QColor(255, 0, 0);
    doc->SetInterpretFunctions(false);
    doc->Editable = true;
    doc->Authoring = true;
    if (Problem) {
        doc->SIComma = Problem->SICommaFormatting();
        doc->SICommaChar = Problem->GetSICommaChar();
        doc->SICommaDecimal = Problem->SICommaDecimal();
        SetEqFont(Problem->FirstStyleFont());
    }
    SetAutoSize(true);
}

void TQVKEssayEquation::SetEquationText(const QString &Text)
{
    FUnreadText.clear();
    try {
        SetText(Text);
    } catch (const std::exception &) {
        FUnreadText = Text;
        try {
            SetText(ErrorMarker);
        } catch (const std::exception &) {
        }
    }
}

QString TQVKEssayEquation::EquationText() const
{
    const QString text = GetText();
    return !FUnreadText.isEmpty() && text == ErrorMarker ? FUnreadText : text;
}

void TQVKEssayEquation::paintEvent(QPaintEvent *Event)
{
    TQVKEqEditor::paintEvent(Event);
    // The editor draws a deep bevel of its own; an essay's equation is flat
    // and white at rest and sunk in one grey line while it is being edited.
    QPainter painter(this);
    const QRect r = rect();
    const QColor back = palette().color(QPalette::Base);
    painter.setPen(back);
    painter.drawRect(r.adjusted(1, 1, -2, -2));
    painter.setPen(hasFocus() ? QColor(128, 128, 128) : QColor(Qt::white));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void TQVKEssayEquation::focusInEvent(QFocusEvent *Event)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, FocusedBackground);
    setPalette(pal);
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *control = qobject_cast<TQVKEssayControl *>(w)) {
            control->FocusedEq = this;
            break;
        }
    TQVKEqEditor::focusInEvent(Event);
}

void TQVKEssayEquation::focusOutEvent(QFocusEvent *Event)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *control = qobject_cast<TQVKEssayControl *>(w)) {
            if (control->FocusedEq == this)
                control->FocusedEq = nullptr;
            break;
        }
    TQVKEqEditor::focusOutEvent(Event);
}

void TQVKEssayEquation::resizeEvent(QResizeEvent *Event)
{
    TQVKEqEditor::resizeEvent(Event);
    // The line the equation stands in takes its new size.
    if (auto *view = qobject_cast<TRVView *>(HostView.data()))
        view->Format();
}

// ---------------------------------------------------------------------------
// TQVKEssayControl

const QString TQVKEssayControl::EquationName = QStringLiteral("$EQ");

TQVKEssayControl::TQVKEssayControl(TQVKEssay *AEssay, const QString &APropSuffix, QWidget *Parent)
    : QWidget(Parent), Essay(AEssay), PropSuffix(APropSuffix)
{
    // Named by its question once placed (NameAnswerControls); until then
    // by its kind, never by the object's internal name.
    setAccessibleName(QStringLiteral("Essay"));
    setAccessibleDescription(QStringLiteral("Essay"));
    setMinimumHeight(MinHeight);
    resize(width(), MinHeight);
    if (Essay && Essay->Problem)
        FEditorStyle = &Essay->ProblemHost()->GetViewStyle();
    // Until the editor is made, the essay takes the focus (and makes it then)
    // and shows the editor's text cursor.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
}

TQVKEssayControl::~TQVKEssayControl() = default;

TQVKRichViewEdit *TQVKEssayControl::Editor()
{
    if (FEditor)
        return FEditor;
    FEditor = new TQVKRichViewEdit(this);
    TQVKRichViewEdit *edit = FEditor;
    edit->setFrameShape(QFrame::NoFrame);
    edit->Document().VScrollVisible = false;
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setAccessibleName(accessibleName());
    edit->SetReadOnly(FLocked);
    edit->SetStyle(FEditorStyle);
    edit->Document().Items.AddEmptyText();
    // Tab comes to the editor right after the essay, as to a child made
    // with it, and the essay hands it the focus from now on. Nobody tabs
    // through a view that is only printed from.
    const TRVView *view = PageView();
    if (!view || !view->ControlsHidden()) {
        // Qt finds where the new editor comes from by stepping back over the
        // widgets before it that take no focus. Each editor leaves its scroll
        // bars there, at the end of the window's focus chain, so with nothing
        // in between that step would pass those of every editor made before:
        // the editor's own (never shown) vertical bar ends the next one's step.
        edit->verticalScrollBar()->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(this, edit);
    }
    const bool focused = hasFocus();
    setFocusProxy(edit);
    // Only an edit changes the answer; a resize or a new layout does not, so
    // the problem hears of the essay here and not from FitHeight (a page of
    // thousands of essays would otherwise ask every answer at each resize).
    connect(edit, &TRVView::Changed, this, [this] {
        IQVKProblemHost *problem = Essay ? Essay->ProblemHost() : nullptr;
        if (problem && problem->HasObjects())
            problem->AnswerChanged();
        FitHeight();
    });
    PlaceEditor();
    unsetCursor();
    if (isVisible())
        edit->show();
    if (focused && !edit->hasFocus())
        edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void TQVKEssayControl::SetEditorStyle(TRVStyle *Style)
{
    FEditorStyle = Style;
    if (FEditor)
        FEditor->SetStyle(Style);
}

void TQVKEssayControl::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    // The essay had no editor yet: it is made, and the focus goes on to it.
    if (FEditor)
        return;
    TQVKRichViewEdit *edit = Editor();
    edit->setFocus(Event->reason());
    // The focus came to the essay itself, which tells a screen reader so
    // once this hand-over is done, after the editor's own focus: the reader
    // would hold the essay's frame as focused and let pass every key echoed
    // by the editor. The editor is said as focused again after it.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(
            edit,
            [edit] {
                if (edit->hasFocus()) {
                    QAccessibleEvent event(edit, QAccessible::Focus);
                    QAccessible::updateAccessibility(&event);
                }
            },
            Qt::QueuedConnection);
}

void TQVKEssayControl::SetLocked(bool Value)
{
    FLocked = Value;
    if (FEditor)
        FEditor->SetReadOnly(Value);
    else
        setCursor(Value ? Qt::ArrowCursor : Qt::IBeamCursor);
    FBorderWidth = 1;
    if (Value || !Essay || !Essay->Problem)
        FBorderColor = QColor(128, 128, 128);
    else
        FBorderColor = RVToQColor(Essay->ProblemHost()->GetActiveBorderColor(), QColor(51, 102, 204));
    update();
}

void TQVKEssayControl::PlaceEditor()
{
    const int b = FBorderWidth;
    if (FEditor)
        FEditor->setGeometry(rect().adjusted(b, b, -b, -b));
}

void TQVKEssayControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // What the empty editor would show: its text's background.
    if (!FEditor) {
        const int b = FBorderWidth;
        painter.fillRect(rect().adjusted(b, b, -b, -b), EmptyEditorColor());
    }
    painter.setPen(QPen(FBorderColor, 1));
    for (int i = 0; i < FBorderWidth; ++i)
        painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
}

void TQVKEssayControl::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    PlaceEditor();
    FitHeight();
}

TRVView *TQVKEssayControl::PageView() const
{
    QWidget *port = parentWidget();
    return port ? qobject_cast<TRVView *>(port->parentWidget()) : nullptr;
}

void TQVKEssayControl::SetShareWidth(int Width)
{
    if (Width <= 0)
        return;
    if (Width != width())
        resize(Width, height());
    // A view only printed from lays its lines out with its controls hidden,
    // and a hidden control's resize comes only when it is painted, after its
    // line took the height it had: the editor is laid out at its share now
    // and the height fitted, so that the line is as tall as the whole text
    // it prints (a long sample answer on the answer sheet was cut off).
    const TRVView *view = PageView();
    if (isVisible() || !view || !view->ControlsHidden())
        return;
    PlaceEditor();
    if (FEditor)
        FEditor->Format();
    FitHeight();
}

void TQVKEssayControl::FitHeight()
{
    if (FFitting)
        return;
    FFitting = true;
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FFitting};
    IQVKProblemHost *problem = Essay ? Essay->ProblemHost() : nullptr;
    // An essay without an editor is empty: it needs no more than MinHeight.
    int needed = 0;
    int client = height() - 2 * FBorderWidth;
    if (FEditor) {
        TRVView &edit = *FEditor;
        needed = edit.DocumentHeight() + edit.verticalScrollBar()->singleStep();
        if (edit.Layout().ContentWidth() > edit.TextWidth())
            needed += 20;
        client = edit.height();
    }
    if (needed == client || (needed <= MinHeight && client <= MinHeight))
        return;
    resize(width(), qMax(MinHeight, needed + 2 * FBorderWidth));
    PlaceEditor();
    TRVView *host = PageView();
    // A view only printed from is laid out by the printout, which asks each
    // essay's height as it goes.
    if (!host || host->ControlsHidden())
        return;
    // While the page refreshes its controls, it lays itself out once for
    // them all.
    if (problem && problem->DeferLayout(host, !problem->IsPrinting()))
        return;
    host->Format();
    if (problem && !problem->IsPrinting()) {
        problem->Relayout();
        problem->UpdateInputMarker();
    }
}

TQVKEssayEquation *TQVKEssayControl::MakeEquation(IQVKProblemHost *Problem, const QString &Text)
{
    auto *eq = new TQVKEssayEquation(Problem);
    eq->SetEquationText(Text);
    return eq;
}

TQVKEssayEquation *TQVKEssayControl::InsertEquation()
{
    if (FLocked || RichViewEdit->ReadOnly())
        return nullptr;
    TQVKEssayEquation *eq = MakeEquation(Essay ? Essay->ProblemHost() : nullptr, QString());
    eq->HostView = RichViewEdit;
    auto item = std::make_unique<TQVKRVControlItemInfo>(RichViewEdit->StyleAt(RichViewEdit->SelectionStart()),
                                                        RichViewEdit->Style());
    item->ItemText = EquationName;
    item->SetControl(eq);
    RichViewEdit->InsertItem(std::move(item));
    eq->setFocus(Qt::OtherFocusReason);
    return eq;
}

QString TQVKEssayControl::GetXml() const
{
    // Without an editor the essay is what a new editor holds: one empty
    // text in the editor's style sheet.
    std::unique_ptr<TRVStyle> ownStyle;
    std::unique_ptr<TRVDocument> empty;
    if (!FEditor) {
        if (!FEditorStyle)
            ownStyle = std::make_unique<TRVStyle>();
        empty = std::make_unique<TRVDocument>(FEditorStyle ? FEditorStyle : ownStyle.get());
        empty->IsEditor = true;
        empty->VScrollVisible = false;
        empty->VSmallStep = 1;
        empty->Items.AddEmptyText();
    }
    TRichViewXML xml;
    xml.RichView = FEditor ? &FEditor->Document() : empty.get();
    xml.SaveStyles = false;
    xml.SaveBackground = false;
    xml.SaveStyleNames = true;
    xml.UseStyleNames = true;
    xml.OnSaveControl = [](TRichViewXML *, const QString &Name, QObject *Control) {
        if (Name == EquationName)
            if (auto *eq = dynamic_cast<TQVKEssayEquation *>(Control))
                return eq->EquationText();
        return QString();
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    xml.SaveToStream(buffer);
    return QString::fromUtf8(buffer.data());
}

void TQVKEssayControl::LoadXml(const QString &Xml)
{
    TRVView &edit = *RichViewEdit;
    edit.Clear();
    IQVKProblemHost *problem = Essay ? Essay->ProblemHost() : nullptr;
    TRichViewXML xml;
    xml.RichView = &edit.Document();
    xml.UseStyleNames = true;
    // The style sheet is the problem's, shared by every view of the page:
    // what a saved essay says about styles must never change it.
    xml.StyleLoadingMode = slmIgnore;
    xml.LoadBackground = false;
    // A saved answer comes from the student or a course server: its
    // pictures count in the problem's budget like the page's own.
    if (problem)
        xml.Pictures = &problem->RichTextPictures();
    QPointer<TRVView> host = &edit;
    xml.OnLoadControl = [problem, host](TRichViewXML *, QString &Name, const QString &Data) -> QObject * {
        if (Name != EquationName)
            return nullptr;
        TQVKEssayEquation *eq = MakeEquation(problem, Data);
        eq->HostView = host.data();
        return eq;
    };
    try {
        xml.LoadFromText(Xml);
    } catch (const std::exception &) {
        // Keep what was read: a damaged essay still shows its first part.
    }
    if (problem)
        for (const QString &line : xml.Diagnostics)
            problem->LogMessage(line, false);
    if (edit.Document().Items.Count() == 0)
        edit.Document().Items.AddEmptyText();
    edit.ClearUndo();
    edit.Format();
    FitHeight();
}

bool TQVKEssayControl::IsEditorEmpty() const
{
    if (!FEditor)
        return true;
    const TRVItemContainer &items = FEditor->Document().Items;
    return items.Count() == 0 || (items.Count() == 1 && items.Item(0).IsText() && items.Item(0).ItemText.isEmpty());
}

void TQVKEssayControl::ClearEditor()
{
    if (!FEditor)
        return;
    RichViewEdit->Clear();
    RichViewEdit->Document().Items.AddEmptyText();
    RichViewEdit->Format();
}

// ---------------------------------------------------------------------------
// TQVKEssay: the operations on its control

QObject *CreateEssayControl(TQVKEssay &Essay, QObject *View, const QString &, const QString &PropertyName)
{
    // The essay's points count in the problem's total though it earns none
    // of them automatically: an item that holds an essay is not scored in
    // full until the instructor grades it. A reference only shows the essay
    // and adds nothing.
    if (Essay.Problem && PropertyName.isEmpty())
        Essay.ProblemHost()->AddAnswerPoints(Essay.GetPoints());
    auto *control = new TQVKEssayControl(&Essay, PropertyName);
    if (auto *view = qobject_cast<TRVView *>(View))
        control->SetEditorStyle(view->Style());
    return control;
}

void UpdateEssayControlItem(TQVKEssay &Essay, QObject *View, TQVKRVControlItemInfo *Item)
{
    IQVKProblemHost *Problem = Essay.ProblemHost();
    (void)View;
    auto *control = Item ? qobject_cast<TQVKEssayControl *>(Item->Control()) : nullptr;
    if (!control)
        return;
    Item->PercentWidth = 100;
    if (control->PropSuffix.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0) {
        control->ClearEditor();
        if (Essay.HasSampleAnswer() && Essay.GetSampleAnswerMsg()->GetStepCount() > 0) {
            Essay.GetSampleAnswerMsg()->LoadIntoRichView(control->RichViewEdit->Document(), control->RichViewEdit);
            if (!Problem || !Problem->IsPrinting())
                control->FitHeight();
        }
        control->SetLocked(true);
        return;
    }
    if (!Essay.EssayXml.isEmpty())
        control->LoadXml(Essay.EssayXml);
    // Wherever the answers take no input (a test item in review, a handed-in
    // homework) the essay is locked, so that it says so and looks so, not
    // only gated against the keys.
    control->SetLocked((Problem && Problem->AnswersReadOnly()) || !control->PropSuffix.isEmpty());
}

void ShowEssaySampleAnswer(TQVKEssay &Essay)
{
    if (!Essay.HasSampleAnswer()) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(QStringLiteral("Sample answer is not provided for essay ") + Essay.Name());
        return;
    }
    IQVKProblemHost *Problem = Essay.ProblemHost();
    if (!Problem)
        return;
    Problem->ClosePopupMessage();
    auto *popup = new TfrmPopupMsg(qobject_cast<QWidget *>(Problem->PanelObject()), Essay.GetSampleAnswerMsg(), false,
                                   true, false, false);
    Problem->SetPopupMessage(popup);
    popup->RunsModal = true;
    RunModalDialog(popup, QStringLiteral("Popup message"), popup->PlainText());
    popup->SetSampleAnswerMode(false);
}
