#include "shell/ServerRetryDialogs.h"

#include "utils/HostHooks.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The text in a sunken frame filling the dialog above its buttons.
QLabel *FramedText(QWidget *Dialog, QVBoxLayout *Layout, const QString &Text)
{
    auto *frame = new QFrame(Dialog);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 8, 8, 8);
    auto *label = new QLabel(Text, frame);
    label->setObjectName(QStringLiteral("lblText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    inner->addWidget(label);
    Layout->addWidget(frame, 1);
    return label;
}

void SetUp(QDialog *Dialog, int Width, int Height)
{
    Dialog->setWindowTitle(QStringLiteral("Communication Error."));
    Dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    Dialog->setModal(true);
    Dialog->setFixedSize(Width, Height);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        Dialog->move(screen->availableGeometry().center() - QPoint(Width / 2, Height / 2));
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
    FramedText(this, layout, Text);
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

bool TdlgServerRetry::Ask(QWidget *Parent)
{
    TdlgServerRetry dialog(Parent);
    return RunModalDialog(&dialog, Kind, Text) == RetryResult;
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
    FramedText(this, layout, Text);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_Close = new QPushButton(QStringLiteral("Close"), this);
    m_Close->setObjectName(QStringLiteral("btnClose"));
    m_Close->setDefault(true);
    row->addWidget(m_Close);
    row->addStretch();
    layout->addLayout(row);
    connect(m_Close, &QPushButton::clicked, this, &QDialog::accept);
    m_Close->setFocus();
}

void TdlgServerRetryFinal::Show(QWidget *Parent)
{
    TdlgServerRetryFinal dialog(Parent);
    RunModalDialog(&dialog, Kind, Text);
}
