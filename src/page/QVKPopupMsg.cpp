#include "page/QVKPopupMsg.h"

#include "page/QVKFramePanel.h"
#include "platform/ui/FixedSurface.h"
#include "problem/QVKMessage.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "problem/QVKVerdictHeader.h"

#include "platform/richtext/RVDocument.h"
#include "platform/ui/ScreenFit.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"
#include "utils/QVKStrings.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

bool TakesKeys(const QWidget *W) { return W->isVisible() && W->isEnabled() && W->focusPolicy() != Qt::NoFocus; }

} // namespace

QWidget *AnswerFocusTarget(QObject *Control)
{
    auto *w = qobject_cast<QWidget *>(Control);
    if (!w || !w->isVisible() || !w->isEnabled())
        return nullptr;
    // A control that hands the keys to another widget (a read-only value
    // field to its number line) is focused through it.
    QWidget *target = w;
    while (target->focusProxy())
        target = target->focusProxy();
    if (TakesKeys(target))
        return target;
    // A control made of parts (the buttons of a multiple choice) takes the
    // keys in the part that answers them: the choice already picked, else
    // the first part that works.
    QWidget *first = nullptr;
    for (QWidget *part : w->findChildren<QWidget *>()) {
        if (part->isWindow() || part->focusProxy() || !TakesKeys(part) || !(part->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(part); button && button->isChecked())
            return part;
        if (!first)
            first = part;
    }
    return first;
}

namespace {

const QColor HeaderColor(255, 255, 217);
const QColor PraiseColor(232, 246, 226);
constexpr int ButtonWidth = 92;
constexpr int ButtonHeight = 25;

// Sets a widget's geometry and, while its window is hidden, delivers the
// resize at once: the frame panel places its view on resize.
void Place(QWidget *Widget, const QRect &Rect)
{
    const QSize old = Widget->size();
    Widget->setGeometry(Rect);
    if (!Widget->isVisible() && old != Rect.size()) {
        QResizeEvent event(Rect.size(), old);
        QCoreApplication::sendEvent(Widget, &event);
    }
}

QWidget *MakePanel(QWidget *Parent, const QString &Name)
{
    auto *panel = new QWidget(Parent);
    FillFixedSurface(panel, HeaderColor);
    panel->setAccessibleName(Name);
    return panel;
}

QPushButton *MakeButton(QWidget *Parent, const QString &Caption)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setFont(FixedButtonFont());
    button->resize(ButtonWidth, ButtonHeight);
    button->setAccessibleName(Caption);
    button->setAutoDefault(false);
    return button;
}

QLabel *MakeHeader(QWidget *Parent, const QString &Text, const QColor &Color)
{
    auto *label = new QLabel(Text, Parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(12);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Color);
    label->setPalette(p);
    label->setAccessibleName(Text);
    return label;
}

// The visible buttons in one row, 10 pixels apart, centred in the panel;
// vertically by the height of Reference.
void ArrangeRow(QWidget *Panel, const QList<QPushButton *> &Buttons, QPushButton *Reference)
{
    int total = 0, visible = 0;
    for (QPushButton *b : Buttons)
        if (!b->isHidden()) {
            total += b->width();
            ++visible;
        }
    if (visible > 1)
        total += 10 * (visible - 1);
    int x = (Panel->width() - total) / 2;
    const int y = (Panel->height() - Reference->height()) / 2;
    for (QPushButton *b : Buttons)
        if (!b->isHidden()) {
            b->move(x, y);
            x += b->width() + 10;
        }
}

// Centres Window over Owner; with the work-area corrections, a top above
// the work area moves down to it and a bottom below it is cut, and the
// window is moved left or right into the work area (narrowed only when it
// is wider than the area), so that none of its text lies off the screen.
void PlaceOver(QWidget *Window, QWidget *Owner, bool WorkArea)
{
    if (!Owner)
        return;
    // Counted on the screen of the owner's window, whose area bounds it:
    // across the seam of two monitors at a display scale, Qt counts the
    // owner's corner on the other monitor.
    QScreen *screen = Owner->screen() ? Owner->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = RectCountedOn(Owner, screen).topLeft();
    int left = origin.x() + (Owner->width() - Window->width()) / 2;
    int top = origin.y() + (Owner->height() - Window->height()) / 2;
    int width = Window->width();
    int height = Window->height();
    if (WorkArea && screen) {
        const QRect area = screen->availableGeometry();
        if (top < area.top())
            top = area.top();
        if (top + height > area.bottom() + 1)
            height = area.bottom() + 1 - top;
        width = std::min(width, area.width());
        left = std::clamp(left, area.left(), area.right() + 1 - width);
    }
    MoveFrameCountedOn(Window, QPoint(left, top), screen);
    if (width != Window->width() || height != Window->height())
        Window->resize(width, height);
}


QString Document(const QString &Content)
{
    return QStringLiteral("<rvxml><document>") + Content + QStringLiteral("</document></rvxml>");
}

} // namespace

void TakeKeyboard(QWidget *Popup, QWidget *Button)
{
    Popup->raise();
    Popup->activateWindow();
    // The style draws a button's focus ring only once the keyboard has moved
    // the focus; a popup hands it over itself, so say so, or the student
    // cannot see which button Enter presses.
    Popup->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (Button && Button->isVisibleTo(Popup) && Button->isEnabled()) {
        // The default button's frame shows what Enter presses.
        if (auto *push = qobject_cast<QPushButton *>(Button))
            push->setDefault(true);
        Button->setFocus(Qt::ActiveWindowFocusReason);
    }
    else
        Popup->setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

// The keyboard goes back to the window a popup was opened over.
void ReturnKeyboardTo(QWidget *Owner)
{
    if (Owner && Owner->window()->isVisible())
        Owner->window()->activateWindow();
}

} // namespace

void ReturnKeyboardOnClose(QDialog *Popup)
{
    QObject::connect(Popup, &QDialog::finished, Popup, [Popup] { ReturnKeyboardTo(Popup->parentWidget()); });
}

namespace {
const char *const AnsweredProperty = "ledgerlyAnswered";
}

TAnsweringLoop::~TAnsweringLoop() { Closed(); }

int TAnsweringLoop::Run(QDialog &Popup)
{
    Popup.setWindowModality(Qt::ApplicationModal);
    Popup.setResult(0);
    Popup.show();
    QEventLoop loop;
    FLoop = &loop;
    QPointer<QDialog> alive(&Popup);
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return 0;
    FLoop = nullptr;
    return Popup.result();
}

bool TAnsweringLoop::Answer(QDialog &Popup, int Result)
{
    if (!FLoop || !Popup.isVisible())
        return false;
    Popup.setResult(Result);
    Popup.setProperty(AnsweredProperty, true);
    FLoop->exit();
    FLoop = nullptr;
    return true;
}

void TAnsweringLoop::Closed()
{
    if (FLoop)
        FLoop->exit();
    FLoop = nullptr;
}

bool PopupAnswered(const QWidget *Popup) { return Popup && Popup->property(AnsweredProperty).toBool(); }

void CloseAnsweredPopup(QDialog *Popup)
{
    if (!PopupAnswered(Popup))
        return;
    QPointer<QWidget> owner = Popup->parentWidget();
    QObject::connect(Popup, &QObject::destroyed, qApp, [owner] {
        if (!QApplication::activeModalWidget())
            ReturnKeyboardTo(owner);
    });
    Popup->deleteLater();
}

void CloseAnsweredPopups()
{
    QList<QPointer<QDialog>> answered;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (PopupAnswered(top))
            if (auto *dialog = qobject_cast<QDialog *>(top))
                answered.append(dialog);
    for (const QPointer<QDialog> &dialog : answered)
        delete dialog.data();
}

// ---------------------------------------------------------------------------
// The popup message window

TfrmPopupMsg::TfrmPopupMsg(QWidget *Owner, TQVKMessage *Message, bool IsRight, bool SampleAnswer, bool NoHeader,
                           bool NoHelp)
    : TfrmPopupMsg(Owner, Message ? Message->Problem : nullptr, Message, IsRight, SampleAnswer, NoHeader, NoHelp,
                   QString(), 70)
{
}

TfrmPopupMsg *TfrmPopupMsg::CreateForText(QWidget *Owner, TQVKProblem *Problem, const QString &Rvxml, bool IsRight,
                                          int WidthInChars)
{
    return new TfrmPopupMsg(Owner, Problem, nullptr, IsRight, false, false, false, Rvxml,
                            WidthInChars > 0 ? WidthInChars : 70);
}

TfrmPopupMsg::TfrmPopupMsg(QWidget *Owner, TQVKProblem *Problem, TQVKMessage *Message, bool IsRight, bool SampleAnswer,
                           bool NoHeader, bool NoHelp, const QString &Text, int WidthInChars)
    : QDialog(Owner, Qt::Tool), FProblem(Problem), FMessage(Message), FText(Text), FWidthChars(WidthInChars), FIsRight(IsRight),
      FSampleAnswer(SampleAnswer), FNoHelp(NoHelp)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Message"));
    FillFixedSurface(this, Qt::white);
    resize(425, 313);

    pnlTop = MakePanel(this, QStringLiteral("Header"));
    Image1 = MakeHeader(pnlTop, QStringLiteral("Sorry, that's not correct."), QColor(191, 35, 36));
    Image2 = MakeHeader(pnlTop, QStringLiteral("That's right!"), QColor(0, 128, 0));
    Image3 = MakeHeader(pnlTop, QStringLiteral("Essay Sample Answer"), QColor(0, 0, 0));
    Image1->setVisible(!IsRight && !SampleAnswer);
    Image2->setVisible(IsRight && !SampleAnswer);
    Image3->setVisible(SampleAnswer);
    pnlTop->resize(width(), 51);
    if (NoHeader) {
        pnlTop->hide();
        pnlTop->resize(width(), 10);
    } else {
        // A screen reader names the window by the verdict its header shows
        // and describes it by the message (ShowNextStep).
        for (QLabel *header : {Image1, Image2, Image3})
            if (!header->isHidden())
                setAccessibleName(header->text());
    }

    pnlBottom = MakePanel(this, QStringLiteral("Buttons"));
    pnlBottom->resize(width(), 38);
    btnContinue = MakeButton(pnlBottom, QStringLiteral("Continue"));
    btnDone = MakeButton(pnlBottom, QStringLiteral("Done"));
    btnNeedHelp = MakeButton(pnlBottom, QStringLiteral("Need Help"));
    connect(btnContinue, &QPushButton::clicked, this, [this] { ShowNextStep(); });
    connect(btnDone, &QPushButton::clicked, this, [this] { done(qvkModalClosed); });
    connect(btnNeedHelp, &QPushButton::clicked, this, [this] { NeedHelp(); });

    FramePanel = new TQVKFramePanel(this);
    FramePanel->SetProblem(FProblem);
    FramePanel->setAccessibleName(QStringLiteral("Message text"));

    // Need Help starts the current step's detour in a guided solution.
    auto *step = FProblem ? dynamic_cast<TQVKStep *>(FProblem->CurrentStep) : nullptr;
    const bool help = !IsRight && step && FProblem->ProblemType == qvkGuidedSolution && step->HasDetour() && !NoHelp;
    btnNeedHelp->setVisible(help);
    if (help)
        FHelpStep = step->Name;

    MeasureProblemLine(FProblem, FCharWidth, FLineHeight);
    ArrangeButtons();
    ShowNextStep();
    PlaceOver(this, Owner, true);
}

QString TfrmPopupMsg::PlainText() const { return FramePanel->RichDocument().ItemsText(); }

void TfrmPopupMsg::ShowNextStep()
{
    int start = -1;
    if (!FMessage || FStepIndex < FMessage->GetStepCount()) {
        ++FStepIndex;
        if (FStepIndex == 0) {
            // The first content is laid out at the window's final width.
            const int chars = FMessage ? std::max(38, FMessage->WidthChars) : FWidthChars;
            Resize(FCharWidth * chars, height());
        }
        QString content;
        if (FMessage) {
            const QString name = FMessage->Steps.value(FStepIndex);
            auto *step = FProblem ? dynamic_cast<TQVKStep *>(FProblem->FindElement(name)) : nullptr;
            if (step) {
                content = step->RichText;
            } else {
                if (FProblem)
                    FProblem->LogMessage(QStringLiteral("Step with the name ") + name
                                         + QStringLiteral(" can not be found."));
                content = Document(QStringLiteral("<text textstyle=\"Bold\" parastyle=\"Center\">")
                                   + LoadQVKString(sqvkTryAgain) + QStringLiteral("</text>"));
            }
        } else {
            content = Document(FText.isNull() ? QString() : FText);
        }
        if (FProblem && !content.isEmpty())
            start = FramePanel->AppendRichText(content, qvkNextLine);
    }
    setAccessibleDescription(FramePanel->View()->PlainText());
    SizeToContent();
    // The window never shrinks: a next step shorter than the one before
    // would otherwise show the foot of the earlier text above it.
    if (start >= 0 && FStepIndex > 0)
        FramePanel->ScrollItemToTop(start);
    if (FMessage && FStepIndex >= FMessage->GetStepCount() - 1 && !btnContinue->isHidden())
        btnContinue->setEnabled(false);
    (btnContinue->isVisibleTo(this) && btnContinue->isEnabled() ? btnContinue : btnDone)->setFocus();
}

void TfrmPopupMsg::SizeToContent()
{
    int w = FCharWidth * FWidthChars;
    int h = 0;
    bool fixed = false;
    if (FMessage) {
        w = std::max(38, FMessage->WidthChars) * FCharWidth;
        if (FMessage->HeightLines > 0) {
            h = std::max(1, FMessage->HeightLines) * FLineHeight;
            fixed = true;
        }
    }
    const int newWidth = FStepIndex == 0 ? w : width();
    if (!fixed) {
        const int c = FramePanel->ContentHeight();
        h = std::max(c - FHeightShown - 10, FLineHeight);
        FHeightShown = c;
    }
    int newHeight = h + pnlTop->height() + pnlBottom->height() + 10;
    if (FStepIndex > 0)
        newHeight = std::max(height(), newHeight);
    Resize(newWidth, newHeight);
    FramePanel->UpdateScrollBar(false);
}

void TfrmPopupMsg::ArrangeButtons()
{
    btnContinue->setVisible(FMessage && FMessage->GetStepCount() > 1);
    btnDone->setVisible(true);
    ArrangeRow(pnlBottom, {btnContinue, btnDone, btnNeedHelp}, btnDone);
}

void TfrmPopupMsg::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    LayoutParts();
}

void TfrmPopupMsg::Resize(int Width, int Height)
{
    resize(Width, Height);
    // A hidden window gets its resize event only when shown: the parts
    // follow at once.
    LayoutParts();
}

void TfrmPopupMsg::LayoutParts()
{
    const int top = pnlTop->height();
    Place(pnlTop, QRect(0, 0, width(), top));
    for (QLabel *image : {Image1, Image2, Image3})
        image->setGeometry(0, 0, width(), top);
    Place(pnlBottom, QRect(0, height() - pnlBottom->height(), width(), pnlBottom->height()));
    Place(FramePanel, QRect(0, pnlTop->isHidden() ? 0 : top, width(),
                            std::max(0, height() - pnlBottom->height() - (pnlTop->isHidden() ? 0 : top))));
    ArrangeButtons();
}

void TfrmPopupMsg::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (!btnContinue->isHidden() && btnContinue->isEnabled())
            btnContinue->click();
        else
            btnDone->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmPopupMsg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A tool window is not activated by being shown: without this the keys
    // stay on the page, and Enter there checks the same answer again.
    TakeKeyboard(this, btnContinue->isVisibleTo(this) && btnContinue->isEnabled() ? btnContinue : btnDone);
}

void TfrmPopupMsg::reject() { done(qvkModalClosed); }

int TfrmPopupMsg::exec() { return FRun.Run(*this); }

void TfrmPopupMsg::done(int Result)
{
    if (PopupAnswered(this))
        return;
    TQVKProblem *problem = FProblem;
    const bool recorded = problem && problem->PopupMessage == this;
    if (FRun.Answer(*this, Result)) {
        // The page moves on behind it; the popup no longer counts as open.
        if (recorded)
            problem->PopupMessage = nullptr;
        return;
    }
    QDialog::done(Result);
    FRun.Closed();
    ReturnKeyboardTo(parentWidget());
    if (recorded) {
        problem->PopupMessage = nullptr;
        try {
            problem->FocusFirstAnswer();
        } catch (...) {
            // Refocusing the page is a courtesy; a failure leaves it as is.
        }
    }
}

void TfrmPopupMsg::NeedHelp()
{
    if (FProblem)
        FProblem->StartDetour(FHelpStep);
    if (RunsModal)
        done(qvkModalDetour);
    else
        close();
}

// ---------------------------------------------------------------------------
// The correct-answer popup

const char *const TfrmPopupCorrect::PictureTexts[7] = {"Good job!",  "Well done!", "Nice work!",   "Excellent!",
                                                       "Fantastic!", "",           "That's right!"};

TfrmPopupCorrect::TfrmPopupCorrect(QWidget *Owner)
    : QDialog(Owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    // The praise is part of the picture: dark on the light green it paints.
    setPalette(FixedSurfacePalette(PraiseColor));
    setFixedSize(237, 120);
    // The shape of the picture: a rounded rectangle.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 237, 120), 18, 18);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    FIndex = RandomInt(int(std::size(PictureTexts)) - 2);
    imgMessage = new QLabel(QString::fromLatin1(PictureTexts[FIndex]), this);
    imgMessage->setGeometry(0, 18, 237, 40);
    imgMessage->setAlignment(Qt::AlignCenter);
    QFont font = imgMessage->font();
    font.setBold(true);
    font.setPointSize(16);
    imgMessage->setFont(font);
    imgMessage->setAccessibleName(imgMessage->text());
    // Named by the praise it shows, as the wrong-answer popup by its verdict.
    setAccessibleName(imgMessage->text());
    btnOK = MakeButton(this, QStringLiteral("OK"));
    btnOK->setGeometry(81, 67, 92, 25);
    btnOK->setDefault(true);
    btnOK->setFocus();
    connect(btnOK, &QPushButton::clicked, this, [this] { done(qvkModalOK); });
    PlaceOver(this, Owner, false);
    ReturnKeyboardOnClose(this);
}

int TfrmPopupCorrect::exec() { return FRun.Run(*this); }

void TfrmPopupCorrect::done(int Result)
{
    if (PopupAnswered(this))
        return;
    if (FRun.Answer(*this, Result))
        return;
    QDialog::done(Result);
    FRun.Closed();
}

void TfrmPopupCorrect::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmPopupCorrect::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    TakeKeyboard(this, btnOK);
}

void TfrmPopupCorrect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(PraiseColor);
    painter.setPen(QPen(QColor(0, 128, 0), 3));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 234, 117), 17, 17);
    // The tick.
    painter.setPen(QPen(QColor(0, 150, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(18, 78), QPointF(30, 92), QPointF(54, 62)}));
}

void ShowCorrectPopup(QWidget *Owner)
{
    auto *popup = new TfrmPopupCorrect(Owner);
    QPointer<TfrmPopupCorrect> alive(popup);
    RunModalDialog(popup, QStringLiteral("Correct popup"), popup->imgMessage->text());
    if (!alive)
        return;
    if (PopupAnswered(popup))
        CloseAnsweredPopup(popup);
    else
        delete popup;
}

// ---------------------------------------------------------------------------
// The hint confirmation dialog

TfrmHintConfirmation::TfrmHintConfirmation(QWidget *Owner, TQVKProblem *Problem, const QString &Rvxml, int WidthInChars)
    : QDialog(Owner, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Hint confirmation"));
    setAccessibleName(QStringLiteral("Hint confirmation"));
    FillFixedSurface(this, Qt::white);
    resize(431, 241);
    pnlTop = MakePanel(this, QStringLiteral("Header"));
    pnlTop->resize(width(), 25);
    pnlBottom = MakePanel(this, QStringLiteral("Buttons"));
    pnlBottom->resize(width(), 38);
    btnOK = MakeButton(pnlBottom, QStringLiteral("OK"));
    btnCancel = MakeButton(pnlBottom, QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { done(qvkModalOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(qvkModalClosed); });
    FramePanel = new TQVKFramePanel(this);
    FramePanel->SetProblem(Problem);
    FramePanel->setAccessibleName(QStringLiteral("Hint text"));

    int charWidth = 10, lineHeight = 10;
    MeasureProblemLine(Problem, charWidth, lineHeight);
    const int chars = WidthInChars > 0 ? WidthInChars : 70;
    resize(charWidth * chars, height());
    LayoutParts();
    if (Problem)
        FramePanel->AppendRichText(Document(Rvxml), qvkNextLine);
    const int h = std::max(FramePanel->ContentHeight() - 10, lineHeight);
    resize(charWidth * chars, h + pnlTop->height() + pnlBottom->height() + 10);
    LayoutParts();
    FramePanel->UpdateScrollBar(false);
    btnOK->setFocus();
    PlaceOver(this, Owner, true);
    ReturnKeyboardOnClose(this);
}

QString TfrmHintConfirmation::PlainText() const { return FramePanel->RichDocument().ItemsText(); }

void TfrmHintConfirmation::ArrangeButtons() { ArrangeRow(pnlBottom, {btnOK, btnCancel}, btnOK); }

void TfrmHintConfirmation::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    LayoutParts();
}

void TfrmHintConfirmation::LayoutParts()
{
    Place(pnlTop, QRect(0, 0, width(), pnlTop->height()));
    Place(pnlBottom, QRect(0, height() - pnlBottom->height(), width(), pnlBottom->height()));
    Place(FramePanel, QRect(0, pnlTop->height(), width(),
                            std::max(0, height() - pnlTop->height() - pnlBottom->height())));
    ArrangeButtons();
}

void TfrmHintConfirmation::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        (!btnOK->isHidden() && btnOK->isEnabled() ? btnOK : btnCancel)->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmHintConfirmation::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    TakeKeyboard(this, btnOK);
}

void TfrmHintConfirmation::reject() { done(qvkModalClosed); }

// ---------------------------------------------------------------------------
// The hooks

void InstallQVKPopupWindows()
{
    TQVKProblem::PopupHooks.ShowPopupMessage = [](TQVKProblem &Problem, TQVKMessage *Message, const QString &Xml,
                                                  bool IsRight, int Width, bool Modal) {
        QWidget *owner = qobject_cast<QWidget *>(Problem.Panel.data());
        // A kept answer's message is no verdict: no "Sorry" heads it.
        const bool noHeader = !IsRight && !QVKVerdictHeaderShown();
        TfrmPopupMsg *popup = Message ? new TfrmPopupMsg(owner, Message, IsRight, false, noHeader, false)
                                      : TfrmPopupMsg::CreateForText(owner, &Problem, Xml, IsRight, Width);
        Problem.PopupMessage = popup;
        popup->RunsModal = Modal;
        const QString kind = QStringLiteral("Popup message");
        if (Modal) {
            QPointer<TfrmPopupMsg> alive(popup);
            const int result = RunModalDialog(popup, kind, popup->PlainText());
            if (alive)
                CloseAnsweredPopup(popup);
            return result;
        }
        ShowModelessDialog(popup, kind, popup->PlainText());
        return 0;
    };
    TQVKProblem::PopupHooks.ShowCorrectPopup = [](TQVKProblem &Problem) {
        ShowCorrectPopup(qobject_cast<QWidget *>(Problem.Panel.data()));
    };
    TQVKProblem::PopupHooks.ConfirmHint = [](TQVKProblem &Problem, const QString &Xml, int Width) {
        auto *dialog = new TfrmHintConfirmation(qobject_cast<QWidget *>(Problem.Panel.data()), &Problem, Xml, Width);
        const int result = RunModalDialog(dialog, QStringLiteral("Hint confirmation"), dialog->PlainText());
        delete dialog;
        return result;
    };
    TQVKProblem::FocusHooks.CanFocus = [](QObject *Control) { return AnswerFocusTarget(Control) != nullptr; };
    TQVKProblem::FocusHooks.ScreenRect = [](QObject *Control) {
        auto *w = qobject_cast<QWidget *>(Control);
        return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
    };
    TQVKProblem::FocusHooks.SetFocus = [](QObject *Control) {
        if (QWidget *w = AnswerFocusTarget(Control))
            w->setFocus(Qt::OtherFocusReason);
    };
    TQVKProblem::FocusHooks.HasFocus = [](QObject *Control) {
        auto *w = qobject_cast<QWidget *>(Control);
        QWidget *focus = QApplication::focusWidget();
        return w && focus && (w->hasFocus() || w->isAncestorOf(focus));
    };
    TQVKProblem::FocusHooks.PanelShown = [](QObject *Panel) {
        auto *w = qobject_cast<QWidget *>(Panel);
        return w && w->window()->isVisible() && w->isEnabled();
    };
    TQVKProblem::FocusHooks.FocusWidget = [](QObject *Widget) {
        auto *w = qobject_cast<QWidget *>(Widget);
        if (!w)
            return;
        // Keys on the widget's own form, which holds them while nothing in
        // it does, stay there: handing them down to the widget moves no key
        // anywhere new, and a screen reader says each move as a focus.
        QWidget *keys = QApplication::focusWidget();
        if (keys && keys->isAncestorOf(w))
            return;
        w->setFocus();
    };
    TQVKProblem::FocusHooks.ShowMarker = [](QObject *Marker, bool Visible) {
        if (auto *w = qobject_cast<QWidget *>(Marker))
            w->setVisible(Visible);
    };
    TQVKProblem::FocusHooks.FocusControl = [](QObject *Control) -> QObject * {
        auto *w = qobject_cast<QWidget *>(Control);
        while (w && w->focusProxy())
            w = w->focusProxy();
        return w;
    };
    TQVKProblem::FocusHooks.PlaceMarker = [](QObject *Marker, QObject *Control, int Y, int MarkerOffset) {
        auto *marker = qobject_cast<QWidget *>(Marker);
        auto *control = qobject_cast<QWidget *>(Control);
        QWidget *parent = marker ? marker->parentWidget() : nullptr;
        QWidget *frame = control ? control->parentWidget() : nullptr;
        while (frame && !qobject_cast<TQVKFramePanel *>(frame))
            frame = frame->parentWidget();
        if (!parent || !frame)
            return false;
        const QPoint line = control->mapToGlobal(QPoint(0, Y));
        // A line scrolled out of its frame has nothing beside it to point at.
        const QRect shown(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        if (line.y() < shown.top() || line.y() > shown.bottom())
            return false;
        const QPoint at = parent->mapFromGlobal(QPoint(shown.left(), line.y() - marker->height() / 2));
        marker->move(at.x() - MarkerOffset, at.y());
        marker->show();
        // Above the pages and frames that share its parent.
        marker->raise();
        return true;
    };
}
