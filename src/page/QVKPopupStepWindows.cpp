#include "page/QVKPopupStepWindows.h"

#include "page/QVKFramePanel.h"
#include "platform/net/URL_Loader.h"
#include "platform/ui/EnterPress.h"
#include "platform/ui/FixedSurface.h"
#include "platform/ui/ReaderFocus.h"
#include "problem/QVKMessage.h"
#include "problem/QVKObjectManager.h"
#include "page/QVKPopupMsg.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKResources.h"
#include "problem/QVKStep.h"

#include "platform/richtext/RVDocument.h"
#include "platform/ui/ScreenFit.h"
#include "utils/HostHooks.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

QString NotFound(const QString &Name)
{
    return QStringLiteral("<rvxml><document><text>Step with the name ") + Name.toHtmlEscaped()
           + QStringLiteral(" can not be found.</text></document></rvxml>");
}


// Delivers a resize at once while the widget is hidden: the frame panel
// places its view on resize.
void Place(QWidget *Widget, const QRect &Rect)
{
    const QSize old = Widget->size();
    Widget->setGeometry(Rect);
    if (!Widget->isVisible() && old != Rect.size()) {
        QResizeEvent event(Rect.size(), old);
        QCoreApplication::sendEvent(Widget, &event);
    }
}

// A keyboard user must see where Tab has put them.
void DrawFocusFrame(const QWidget *Widget, QPainter &Painter)
{
    if (!Widget->hasFocus())
        return;
    Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(Widget->rect().adjusted(0, 0, -1, -1));
}

int ScreenHeight(QWidget *Widget)
{
    QScreen *screen = Widget && Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

QWidget *PagePanel(TQVKProblem *Problem) { return Problem ? qobject_cast<QWidget *>(Problem->Panel.data()) : nullptr; }

// Answers the index of the step's first item.
int AppendStep(TQVKFramePanel *Panel, TQVKProblem *Problem, const QString &Name)
{
    TQVKStep *step = Problem ? Problem->FindStep(Name) : nullptr;
    return Panel->AppendRichText(step ? step->RichText : NotFound(Name), qvkNextLine);
}

} // namespace

// ---------------------------------------------------------------------------
// The command label

namespace {

bool IsPressKey(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space; }

// A command label as a screen reader meets it: its role, its text as its
// name, and Press while it has something to do.
class TCommandLabelAccessible : public QAccessibleWidget
{
public:
    explicit TCommandLabelAccessible(TQVKCommandLabel *Label) : QAccessibleWidget(Label, QAccessible::StaticText) {}

    QAccessible::Role role() const override { return Label()->OnPress ? Label()->Role : QAccessible::StaticText; }
    QString text(QAccessible::Text Kind) const override
    {
        const QString own = QAccessibleWidget::text(Kind);
        return Kind == QAccessible::Name && own.isEmpty() ? Label()->text() : own;
    }
    QStringList actionNames() const override
    {
        return Label()->OnPress ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &Action) override
    {
        if (Action == pressAction())
            Label()->Press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    TQVKCommandLabel *Label() const { return static_cast<TQVKCommandLabel *>(widget()); }
};

// The rollover window as a screen reader meets it: a notification that
// says its steps as it shows, for it never takes the keys.
class TRolloverAccessible : public QAccessibleWidget
{
public:
    explicit TRolloverAccessible(TfrmStepsRollover *Rollover) : QAccessibleWidget(Rollover, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name)
            return static_cast<TfrmStepsRollover *>(widget())->PlainText().simplified();
        return QAccessibleWidget::text(Kind);
    }
};

QAccessibleInterface *CommandLabelAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *label = qobject_cast<TQVKCommandLabel *>(Object))
        return new TCommandLabelAccessible(label);
    if (auto *rollover = qobject_cast<TfrmStepsRollover *>(Object))
        return new TRolloverAccessible(rollover);
    return nullptr;
}

void InstallCommandLabelAccessibleFactory()
{
    // Before anything can ask for an interface: Qt keeps the first one made
    // for an object.
    static const bool installed = [] {
        QAccessible::installFactory(CommandLabelAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

TQVKCommandLabel::TQVKCommandLabel(QWidget *Parent) : QLabel(Parent)
{
    InstallCommandLabelAccessibleFactory();
    // Enter presses it once however long the key is held, as it does a
    // button: a held Enter on Next Step would walk through every step.
    PressFaceOnEnter(this, [this] { return Press(); });
}

bool TQVKCommandLabel::event(QEvent *Event)
{
    // The keys that press it are its own while it has the keyboard, not a
    // window's shortcut's.
    if (Event->type() == QEvent::ShortcutOverride && OnPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->modifiers() == Qt::NoModifier && IsPressKey(key->key()))
            Event->accept();
    }
    return QLabel::event(Event);
}

void TQVKCommandLabel::keyPressEvent(QKeyEvent *Event)
{
    // Enter has been offered to the command already (above); here it goes
    // on to the window.
    if (Event->modifiers() == Qt::NoModifier && Event->key() == Qt::Key_Space && Press())
        return;
    QLabel::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// The link label and the icon button

TQVKVarLabel::TQVKVarLabel(TQVKPopupStep *APopupStep, QWidget *Parent) : TQVKCommandLabel(Parent), PopupStep(APopupStep)
{
    FillFixedSurface(this, Qt::white);
    Role = QAccessible::Link;
}

QColor TQVKVarLabel::TextColor() const
{
    return PopupStep && PopupStep->IsActive() ? QColor(0, 0, 255) : palette().color(QPalette::WindowText);
}

bool TQVKVarLabel::Underlined() const { return PopupStep && PopupStep->IsActive(); }

void TQVKVarLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setUnderline(Underlined());
    painter.setFont(f);
    painter.setPen(TextColor());
    painter.drawText(contentsRect(), int(alignment()), text());
    DrawFocusFrame(this, painter);
}

TQVKPopupStepButton::TQVKPopupStepButton(TQVKPopupStep *APopupStep, int Icon, QWidget *Parent)
    : QAbstractButton(Parent), PopupStep(APopupStep), FIcon(Icon)
{
    // A Tab stop while its popup step is active (the panel says).
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    PressOnEnter(this);
    resize(sizeHint());
}

void TQVKPopupStepButton::SetIcon(int Icon)
{
    FIcon = Icon;
    update();
}

QSize TQVKPopupStepButton::sizeHint() const
{
    const TQVKImageList &images = QVKResources().QVKPopupImages;
    return images.Count() > 0 ? images.Strips[0].PictureSize : QSize(25, 25);
}

void TQVKPopupStepButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, QVKResources().QVKPopupImages.Picture(0, FIcon));
    DrawFocusFrame(this, painter);
}

// ---------------------------------------------------------------------------
// The panel

std::function<QWidget *()> TQVKPopupStepPanel::WidgetUnderMouse = [] { return QApplication::widgetAt(QCursor::pos()); };

TQVKPopupStepPanel::TQVKPopupStepPanel(TQVKPopupStep *APopupStep, QWidget *Parent)
    : QWidget(Parent), PopupStep(APopupStep)
{
    FillFixedSurface(this, Qt::white);
    // Unnamed: the link or the icon inside says what it is, once.
    MakeInner();
    UpdateFromObject();
}

TQVKPopupStepPanel::~TQVKPopupStepPanel() { ClosePopups(); }

void TQVKPopupStepPanel::MakeInner()
{
    delete FLabel;
    delete FButton;
    FLabel = nullptr;
    FButton = nullptr;
    QWidget *inner;
    if (PopupStep->IsHyperlink) {
        FLabel = new TQVKVarLabel(PopupStep, this);
        FLabel->setText(PopupStep->GetLabelText());
        FLabel->adjustSize();
        // Enter, Space or a reader's Press open it as a click does.
        FLabel->OnPress = [this] {
            if (!PopupStep->IsActive())
                return false;
            FOpenedByKeys = true;
            PopupStep->Activate(this);
            FOpenedByKeys = false;
            return true;
        };
        inner = FLabel;
    } else {
        FButton = new TQVKPopupStepButton(PopupStep, PopupStep->GetIconForCreation(), this);
        // A click, or a screen reader's Press, which clicks without a mouse.
        connect(FButton, &QAbstractButton::clicked, this, [this] {
            FOpenedByKeys = !FButton->underMouse();
            PopupStep->Activate(this);
            FOpenedByKeys = false;
        });
        inner = FButton;
    }
    inner->installEventFilter(this);
    inner->move(0, 0);
    inner->show();
}

void TQVKPopupStepPanel::UpdateFromObject()
{
    if (PopupStep->IsHyperlink != (FLabel != nullptr))
        MakeInner();
    QWidget *inner = FLabel ? static_cast<QWidget *>(FLabel) : FButton;
    if (FLabel) {
        FLabel->setText(PopupStep->GetLabelText());
        FLabel->adjustSize();
    } else if (FButton->Icon() != PopupStep->IconIndex && TQVKPopupStep::IsUsableIcon(PopupStep->IconIndex)) {
        FButton->SetIcon(PopupStep->IconIndex);
    }
    if (FButton)
        FButton->resize(FButton->sizeHint());
    inner->setToolTip(PopupStep->GetHintText());
    // The link reads its text; the icon, a picture, its hint if it has one.
    if (FButton)
        FButton->setAccessibleName(PopupStep->GetHintText().isEmpty() ? QStringLiteral("Popup step")
                                                                       : PopupStep->GetHintText());
    // An active popup step is a Tab stop of the page, where it stands in it.
    inner->setFocusPolicy(PopupStep->IsActive() ? Qt::StrongFocus : Qt::NoFocus);
    if (PopupStep->IsActive()) {
        setCursor(Qt::PointingHandCursor);
        inner->setCursor(Qt::PointingHandCursor);
        resize(inner->size());
        setFixedSize(inner->size());
    } else if (FLabel) {
        unsetCursor();
        inner->setCursor(Qt::ArrowCursor);
        setFixedSize(inner->size());
    } else {
        // An inactive icon takes no room in the text.
        setFixedSize(0, 0);
    }
}

bool TQVKPopupStepPanel::GetBaselineDescent(int &Descent) const
{
    if (FLabel) {
        Descent = QFontMetrics(FLabel->font()).descent();
        return true;
    }
    Descent = 7;
    return true;
}

bool TQVKPopupStepPanel::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FLabel || Watched == FButton) {
        switch (Event->type()) {
        case QEvent::MouseButtonRelease: {
            // The icon activates when it is clicked (above).
            auto *mouse = static_cast<QMouseEvent *>(Event);
            if (Watched == FLabel && mouse->button() == Qt::LeftButton &&
                FLabel->rect().contains(mouse->position().toPoint()))
                PopupStep->Activate(this);
            break;
        }
        case QEvent::Enter:
            if (PopupStep->Rollover && PopupStep->IsActive())
                ShowPopup();
            break;
        case QEvent::Leave:
            if (PopupStep->Rollover && PopupStep->IsActive())
                ClosePopups();
            break;
        case QEvent::KeyPress: {
            // A rollover opened by keys stays until the keys close it:
            // Escape, or Enter, which opened it.
            const int key = static_cast<QKeyEvent *>(Event)->key();
            if (RolloverWindow && !FTimer &&
                (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
                CloseRollover();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            // ... or until the keys leave the link.
            if (RolloverWindow && !FTimer)
                CloseRollover();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TQVKPopupStepPanel::ShowPopup()
{
    // However it is asked for (its link, its icon, the mouse over it), the
    // window plays steps and asks for their math images: inside a wait it
    // would show them over a page the wait's caller goes on with.
    if (RunningWaits() > 0)
        return;
    TQVKMessage *message = PopupStep->GetMessage();
    if (message->IsEmpty()) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(QStringLiteral("No steps are associated with this popup"));
        return;
    }
    QWidget *owner = PagePanel(PopupStep->Problem);
    if (PopupStep->Rollover) {
        CloseRollover();
        auto *rollover = new TfrmStepsRollover(owner ? owner : this->window(), message);
        RolloverWindow = rollover;
        // Counted on the screen of the page's window, as its height is.
        QScreen *screen = window()->screen();
        const QPoint origin = RectCountedOn(this, screen).topLeft();
        const int controlBottom = origin.y() + height();
        int top = controlBottom + 20;
        if (top + rollover->height() > ScreenHeight(this) && rollover->height() < origin.y())
            top = origin.y() - rollover->height();
        MoveFrameCountedOn(rollover, QPoint(origin.x(), top), screen);
        rollover->show();
        // Qt does not announce a tool tip's window as it shows; this one is
        // all a reader could hear of the steps, the keys staying where they
        // were.
        QAccessibleEvent shown(rollover, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        // Opened by keys, the mouse is elsewhere: its check would close
        // the window at once.
        if (FOpenedByKeys)
            return;
        if (!FTimer) {
            FTimer = new QTimer(this);
            FTimer->setInterval(100);
            connect(FTimer, &QTimer::timeout, this, &TQVKPopupStepPanel::CheckMouse);
        }
        FTimer->start();
        return;
    }
    QString caption;
    PopupStep->GetCaption(caption);
    QWidget *window;
    QString kind;
    if (TQVKProblem::Subject == qvkSubjectAccounting) {
        if (PopupStepWindow)
            PopupStepWindow->close();
        auto *popup = new TfrmPopupStep(owner, message);
        PopupStepWindow = popup;
        window = popup;
        kind = QStringLiteral("Popup step");
    } else {
        if (PopupMessageWindow)
            PopupMessageWindow->close();
        auto *popup = new TfrmPopupMsg(owner, message, false, false, true, true);
        PopupMessageWindow = popup;
        window = popup;
        kind = QStringLiteral("Popup message");
    }
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    // A reader names the window by the title it shows.
    if (window == PopupStepWindow && !caption.isEmpty())
        window->setAccessibleName(caption);
    // Centred on the main window when it is shown, else on the screen:
    // frame on frame, title bars included.
    QWidget *main = owner ? owner->window() : nullptr;
    if (main) {
        CentreFrameOver(window, main);
    } else {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        const QSize frame = window->size().grownBy(ExpectedFrameMargins(window));
        MoveFrameCountedOn(window, area.center() - QPoint(frame.width() / 2, frame.height() / 2), screen);
    }
    ShowModelessDialog(window, kind, caption);
}

void TQVKPopupStepPanel::CloseRollover()
{
    if (FTimer) {
        FTimer->stop();
        delete FTimer;
        FTimer = nullptr;
    }
    if (RolloverWindow) {
        QWidget *window = RolloverWindow;
        RolloverWindow = nullptr;
        window->close();
    }
}

void TQVKPopupStepPanel::ClosePopups()
{
    if (PopupMessageWindow) {
        QWidget *window = PopupMessageWindow;
        PopupMessageWindow = nullptr;
        window->close();
    }
    if (PopupStepWindow) {
        QWidget *window = PopupStepWindow;
        PopupStepWindow = nullptr;
        window->close();
    }
    CloseRollover();
}

void TQVKPopupStepPanel::CheckMouse()
{
    QWidget *under = WidgetUnderMouse ? WidgetUnderMouse() : nullptr;
    if (under != this && !(under && isAncestorOf(under)))
        ClosePopups();
}

// ---------------------------------------------------------------------------
// The popup step window

const QColor TfrmPopupStep::BarColor(228, 228, 212);
const QColor TfrmPopupStep::Navy(0, 0, 128);

namespace {
constexpr int TopBar = 25, SideBar = 8, BottomBar = 8, Band = 13, Edge = 3, Inner = 6;
} // namespace

TfrmPopupStep::TfrmPopupStep(QWidget *Owner, TQVKMessage *Message)
    : QDialog(Owner), FMessage(Message), FProblem(Message ? Message->Problem : nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Popup step"));
    FillFixedSurface(this, Qt::white);
    resize(345, 440);

    pnlTop = new QWidget(this);
    pnlTop->setAccessibleName(QStringLiteral("Header"));
    auto makeLabel = [this](const QString &Text) {
        auto *label = new TQVKCommandLabel(pnlTop);
        label->setText(Text);
        // Reached by Tab, a push button to a screen reader.
        label->setFocusPolicy(Qt::StrongFocus);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        font.setBold(true);
        font.setUnderline(true);
        label->setFont(font);
        label->setAccessibleName(Text);
        label->setCursor(Qt::PointingHandCursor);
        label->adjustSize();
        label->installEventFilter(this);
        SetLabelColor(label, Navy);
        return label;
    };
    lblNextStep = makeLabel(QStringLiteral("Next Step"));
    lblClose = makeLabel(QStringLiteral("Close Window"));
    // The keys do what a click does: a grey Next Step does nothing, and
    // leaves Enter to the window, which then closes.
    lblNextStep->OnPress = [this] { return NextStepPressed(); };
    lblClose->OnPress = [this] {
        close();
        return true;
    };

    FramePanel = new TQVKFramePanel(this);
    FramePanel->SetProblem(FProblem);
    FramePanel->SetBorder(Qt::white, 0);
    FramePanel->setAccessibleName(QStringLiteral("Popup text"));

    MeasureProblemLine(FProblem, FCharWidth, FLineHeight);
    lblNextStep->setVisible(FMessage && FMessage->GetStepCount() > 1);
    // The first step is laid out at the window's final width.
    Place(this, QRect(pos(), QSize(ContentWidth(), height())));
    LayoutParts();
    ShowNextStep();
    if (Owner)
        CentreFrameOver(this, Owner);
    ReturnKeyboardOnClose(this);
    // Enter on the window (or on a grey Next Step) steps on or closes,
    // once however long the key is held.
    PressFaceOnEnter(this, [this] {
        EnterPressed();
        return true;
    });
}

QString TfrmPopupStep::PlainText() const { return FramePanel->RichDocument().ItemsText(); }

void TfrmPopupStep::SetLabelColor(QLabel *Label, const QColor &Color)
{
    QPalette p = Label->palette();
    p.setColor(QPalette::WindowText, Color);
    Label->setPalette(p);
}

void TfrmPopupStep::ShowNextStep()
{
    int start = -1;
    const qsizetype shown = FramePanel->RichDocument().ItemsText().size();
    if (FMessage && FStepIndex < FMessage->GetStepCount() - 1) {
        ++FStepIndex;
        start = AppendStep(FramePanel, FProblem, FMessage->Steps.value(FStepIndex));
    }
    SizeToContent();
    // The window never shrinks: a next step shorter than the one before
    // would otherwise show the foot of the earlier text above it.
    if (start >= 0 && FStepIndex > 0)
        FramePanel->ScrollItemToTop(start);
    if (FMessage && FStepIndex >= FMessage->GetStepCount() - 1 && !lblNextStep->isHidden()) {
        SetLabelColor(lblNextStep, QColor(128, 128, 128));
        FNextFinished = true;
    }
    if (start >= 0) {
        // A reader hears the step where the student is: the window says the
        // first as it opens, Next Step each next one as the description it
        // is met with anew (a changed description alone is not said), the
        // last one with the grey it turns.
        const QString said = FramePanel->RichDocument().ItemsText().mid(shown).trimmed();
        lblNextStep->setAccessibleDescription(FNextFinished ? said + QLatin1Char('\n') + FinishedText() : said);
        setAccessibleDescription(said);
        SayFocusAnew(lblNextStep);
    }
}

// What a finished Next Step says when the keys come back to it: the grey
// on the screen, in words.
const QString &TfrmPopupStep::FinishedText()
{
    static const QString text = QStringLiteral("No more steps. Enter closes the window.");
    return text;
}

int TfrmPopupStep::ContentWidth() const
{
    return FCharWidth * (FMessage ? std::max(38, FMessage->WidthChars) : FWidthChars);
}

// As the popup message window sizes itself, with this window's own bars and
// bands around the text.
void TfrmPopupStep::SizeToContent()
{
    int h;
    if (FMessage && FMessage->HeightLines > 0) {
        // The author's height in lines; the text scrolls inside it.
        h = std::max(1, FMessage->HeightLines) * FLineHeight;
    } else {
        const int c = FramePanel->ContentHeight();
        h = std::max(c - FHeightShown - 10, FLineHeight);
        FHeightShown = c;
    }
    int clientHeight = h + TopBar + BottomBar + Band + Band + 10;
    if (FStepIndex > 0)
        clientHeight = std::max(height(), clientHeight);
    clientHeight = std::min(clientHeight, ScreenHeight(this));
    Place(this, QRect(pos(), QSize(FStepIndex == 0 ? ContentWidth() : width(), clientHeight)));
    LayoutParts();
    FramePanel->UpdateScrollBar(true);
}

void TfrmPopupStep::LayoutParts()
{
    pnlTop->setGeometry(0, 0, width(), TopBar);
    lblNextStep->move(SideBar, (TopBar - lblNextStep->height()) / 2);
    lblClose->move(width() - SideBar - lblClose->width(), (TopBar - lblClose->height()) / 2);
    const int x = SideBar + Edge + Inner;
    const int y = TopBar + Band;
    Place(FramePanel, QRect(x, y, std::max(1, width() - 2 * x), std::max(1, height() - y - Band - BottomBar)));
}

void TfrmPopupStep::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    LayoutParts();
}

void TfrmPopupStep::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Sized to its whole content once it is on the screen.
    FHeightShown = 0;
    const int index = FStepIndex;
    FStepIndex = 0;
    SizeToContent();
    FStepIndex = index;
    // Its keys (Enter for the next step, Escape to close) act only while
    // it has the keyboard.
    TakeKeyboard(this, nullptr);
}

void TfrmPopupStep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BarColor);
    // The white area inside the bars, with rounded corners.
    const QRect white(SideBar, TopBar, width() - 2 * SideBar, height() - TopBar - BottomBar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(white, 13, 13);
}

bool TfrmPopupStep::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *label = qobject_cast<QLabel *>(Watched);
    if (label == lblNextStep || label == lblClose) {
        const bool finished = label == lblNextStep && FNextFinished;
        // The keyboard's place shows as the mouse's does.
        const bool in = Event->type() == QEvent::Enter || Event->type() == QEvent::FocusIn;
        const bool out = (Event->type() == QEvent::Leave && !label->hasFocus()) ||
                         (Event->type() == QEvent::FocusOut && !label->underMouse());
        if (finished && Event->type() == QEvent::FocusIn)
            label->setAccessibleDescription(FinishedText());
        if (in && !finished)
            SetLabelColor(label, Qt::white);
        else if (out && !finished)
            SetLabelColor(label, Navy);
        else if (Event->type() == QEvent::MouseButtonRelease)
            static_cast<TQVKCommandLabel *>(label)->Press();
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TfrmPopupStep::NextStepPressed()
{
    if (FNextFinished)
        return false;
    ShowNextStep();
    return true;
}

void TfrmPopupStep::EnterPressed()
{
    if (lblNextStep->isHidden() || !NextStepPressed())
        close();
}

void TfrmPopupStep::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        EnterPressed();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmPopupStep::done(int Result)
{
    TQVKProblem *problem = FProblem;
    QDialog::done(Result);
    if (problem) {
        try {
            problem->FocusFirstAnswer();
        } catch (...) {
            // Nothing to focus now: the page stays as it is.
        }
    }
}

// ---------------------------------------------------------------------------
// The rollover window

const QColor TfrmStepsRollover::Color(255, 255, 187);

TfrmStepsRollover::TfrmStepsRollover(QWidget *Owner, TQVKMessage *Message)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    InstallCommandLabelAccessibleFactory();
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FillFixedSurface(this, Color);

    TQVKProblem *problem = Message ? Message->Problem : nullptr;
    FramePanel = new TQVKFramePanel(this);
    FramePanel->SetProblem(problem);
    FramePanel->SetBorder(Color, 0);
    MeasureProblemLine(problem, FCharWidth, FLineHeight);

    const int w = (Message ? std::max(20, Message->WidthChars) : 70) * FCharWidth;
    Place(FramePanel, QRect(5, 5, w, FLineHeight));
    const TColor background = RGBColor(255, 255, 187);
    FramePanel->RichDocument().Color = background;
    if (Message)
        for (const QString &name : Message->Steps) {
            AppendStep(FramePanel, problem, name);
            FramePanel->RichDocument().Color = background;
        }
    const int content = FramePanel->ContentHeight();
    const int clientHeight = std::min(content + 10, ScreenHeight(Owner));
    resize(w + 10, clientHeight);
    Place(FramePanel, QRect(5, 5, w, content));
    FramePanel->UpdateScrollBar(true);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 2, 2);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QString TfrmStepsRollover::PlainText() const { return FramePanel->RichDocument().ItemsText(); }

void TfrmStepsRollover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color);
    painter.setPen(Qt::black);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 3, 3);
}

// ---------------------------------------------------------------------------
// The detour link's button

TQVKDetourLinkControl::TQVKDetourLinkControl(TQVKDetourLink *ALink, QWidget *Parent)
    : QAbstractButton(Parent), Link(ALink)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QLatin1String(TQVKDetourLink::HintText));
    setAccessibleName(QStringLiteral("Detour"));
    PressOnEnter(this);
    resize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (Link)
            Link->Click(this);
    });
}

QSize TQVKDetourLinkControl::sizeHint() const
{
    const TQVKImageList &images = QVKResources().QVKPopupImages;
    return images.Count() > 1 ? images.Strips[1].PictureSize : QSize(69, 25);
}

void TQVKDetourLinkControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int face = isDown() ? 2 : underMouse() ? 1 : 0;
    painter.drawImage(0, 0, QVKResources().QVKPopupImages.Picture(1, face));
    if (hasFocus()) {
        // A keyboard user must see where Tab has put them.
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// ---------------------------------------------------------------------------

void InstallPopupStepControls()
{
    TQVKPopupStep::ControlHooks.Create = [](TQVKPopupStep &Step, QObject *View) -> QObject * {
        return new TQVKPopupStepPanel(&Step, qobject_cast<QWidget *>(View));
    };
    TQVKPopupStep::ControlHooks.Update = [](TQVKPopupStep &, QObject *Control, int &) {
        if (auto *panel = qobject_cast<TQVKPopupStepPanel *>(Control))
            panel->UpdateFromObject();
    };
    TQVKPopupStep::ControlHooks.Close = [](QObject *Control) {
        if (auto *panel = qobject_cast<TQVKPopupStepPanel *>(Control))
            panel->ClosePopups();
    };
    TQVKPopupStep::ControlHooks.Open = [](QObject *Control) {
        if (auto *panel = qobject_cast<TQVKPopupStepPanel *>(Control))
            panel->ShowPopup();
    };
    TQVKDetourLink::ControlHooks.Create = [](TQVKDetourLink &Link, QObject *View) -> QObject * {
        return new TQVKDetourLinkControl(&Link, qobject_cast<QWidget *>(View));
    };
    TQVKDetourLink::ControlHooks.Collapse = [](QObject *Control) {
        if (auto *w = qobject_cast<QWidget *>(Control)) {
            w->hide();
            w->setFixedSize(0, 0);
        }
    };
}
