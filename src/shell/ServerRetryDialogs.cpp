#include "shell/ServerRetryDialogs.h"

#include "utils/HostHooks.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The text in a sunken frame filling the dialog above its buttons. The text
// scrolls inside the frame when the dialog cannot be made tall enough for it.
QScrollArea *FramedText(QWidget *Dialog, QVBoxLayout *Layout, const QString &Text)
{
    auto *frame = new QFrame(Dialog);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("scrText"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes between the buttons only, unless there is text to scroll to.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *label = new QLabel(Text);
    label->setObjectName(QStringLiteral("lblText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(8, 8, 8, 8);
    // The frame's own background shows through the scrolled text.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(label);
    inner->addWidget(scroll);
    Layout->addWidget(frame, 1);
    return scroll;
}

void SetUp(QDialog *Dialog, int Width, int Height)
{
    Dialog->setWindowTitle(QStringLiteral("Communication Error."));
    Dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    Dialog->setModal(true);
    Dialog->setFixedSize(Width, Height);
}

// The dialog keeps its own size while its text fits. A text that does not
// (larger type than the dialog was drawn for) makes it taller by what is
// missing, up to the screen's height less the title bar; beyond that the
// text scrolls in its frame. Then it is centred on the screen.
void FitToText(QDialog *Dialog, QScrollArea *Scroll)
{
    // The text's room, from the layout's measures: a dialog not shown yet
    // has not placed its parts.
    auto *layout = static_cast<QBoxLayout *>(Dialog->layout());
    auto *frame = static_cast<QFrame *>(Scroll->parentWidget());
    const QMargins margins = layout->contentsMargins();
    int others = margins.top() + margins.bottom() + 2 * frame->frameWidth();
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget() != frame)
            others += layout->itemAt(i)->sizeHint().height() + layout->spacing();
    const int textWidth = Dialog->width() - margins.left() - margins.right() - 2 * frame->frameWidth();
    const int needed = Scroll->widget()->heightForWidth(textWidth) + others;

    QScreen *screen = Dialog->screen() ? Dialog->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    int height = Dialog->height();
    if (needed > height) {
        height = needed;
        if (area.isValid()) {
            const int titleBar = Dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Dialog);
            height = std::max(Dialog->height(), std::min(height, area.height() - titleBar));
        }
        Dialog->setFixedHeight(height);
        // Text left to scroll to: the keyboard can reach it too.
        if (needed > height)
            Scroll->setFocusPolicy(Qt::TabFocus);
    }
    if (area.isValid())
        Dialog->move(area.center() - QPoint(Dialog->width() / 2, height / 2));
}

} // namespace

// ---- the retry dialog ------------------------------------------------------------------------

const QString TdlgServerRetry::Kind = QStringLiteral("Server retry");
const QString TdlgServerRetry::Caption = QStringLiteral("Communication Error.");
const QString TdlgServerRetry::Text = QStringLiteral(
    "IMPORTANT!  Unable to contact the server.   Your answers to this question are not being saved.\n\n"
    "Please check your Internet connection and then click Retry to try again.");

TdlgServerRetry::TdlgServerRetry(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("dlgServerRetry"));
    SetUp(this, 375, 134);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QScrollArea *text = FramedText(this, layout, Text);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_TryLater = new QPushButton(QStringLiteral("Try Later"), this);
    m_TryLater->setObjectName(QStringLiteral("btnTryLater"));
    m_TryLater->setAutoDefault(false);
    m_Retry = new QPushButton(QStringLiteral("Retry"), this);
    m_Retry->setObjectName(QStringLiteral("btnRetry"));
    m_Retry->setDefault(true);
    row->addWidget(m_TryLater);
    row->addWidget(m_Retry);
    layout->addLayout(row);
    connect(m_TryLater, &QPushButton::clicked, this, [this] { done(TryLaterResult); });
    connect(m_Retry, &QPushButton::clicked, this, [this] { done(RetryResult); });
    FitToText(this, text);
    m_Retry->setFocus();
}

void TdlgServerRetry::reject() { done(TryLaterResult); }

void TdlgServerRetry::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Event->accept();
        done(RetryResult);
        return;
    }
    QDialog::keyPressEvent(Event);
}

int TdlgServerRetry::Ask(QWidget *Parent)
{
    TdlgServerRetry dialog(Parent);
    return RunModalDialog(&dialog, Kind, Text);
}

bool TdlgServerRetry::AnswerOpenForProgramEnd()
{
    bool open = false;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            open = AnswerForProgramEnd(window) || open;
    return open;
}

bool TdlgServerRetry::AnswerForProgramEnd(QObject *Dialog)
{
    auto *dialog = dynamic_cast<TdlgServerRetry *>(Dialog);
    if (!dialog)
        return false;
    dialog->done(LastTryResult);
    return true;
}

// ---- the final dialog ------------------------------------------------------------------------

const QString TdlgServerRetryFinal::Kind = QStringLiteral("Server failure");
const QString TdlgServerRetryFinal::Caption = QStringLiteral("Communication Error.");
const QString TdlgServerRetryFinal::Text = QStringLiteral(
    "CLOSE ASSIGNMENT\n\n"
    "Because of connection problems, your answers for this question are not being saved. Please report this "
    "error to your instructor.\n\n"
    "To continue, you need to close your assignment and log in again. To do so:\n\n"
    "  -  Close all your browser windows.\n"
    "  -  Check that you can access the Internet and log in again.\n"
    "  -  If you still cannot access the assignment, restart your machine and try again later.");

TdlgServerRetryFinal::TdlgServerRetryFinal(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("dlgServerRetryFinal"));
    SetUp(this, 450, 223);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QScrollArea *text = FramedText(this, layout, Text);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_Close = new QPushButton(QStringLiteral("Close"), this);
    m_Close->setObjectName(QStringLiteral("btnClose"));
    m_Close->setDefault(true);
    row->addWidget(m_Close);
    row->addStretch();
    layout->addLayout(row);
    connect(m_Close, &QPushButton::clicked, this, &QDialog::accept);
    FitToText(this, text);
    m_Close->setFocus();
}

void TdlgServerRetryFinal::Show(QWidget *Parent)
{
    TdlgServerRetryFinal dialog(Parent);
    RunModalDialog(&dialog, Kind, Text);
}
