#include "page/QVKLogWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

TfrmLog::TfrmLog(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preview Log"));
    setAccessibleName(QStringLiteral("Preview Log"));
    resize(512, 403);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setAccessibleName(QStringLiteral("Log lines"));
    // Read-only, yet the caret moves with the keys so its position shows.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    pnlStatus = new QLabel(this);
    pnlStatus->setFixedWidth(50);
    pnlStatus->setFrameShape(QFrame::StyledPanel);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    status->addWidget(pnlStatus);
    status->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addLayout(status);

    connect(Memo1, &QPlainTextEdit::textChanged, this, &TfrmLog::UpdateCaretPosition);
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TfrmLog::UpdateCaretPosition);
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setFocusProxy(Memo1);
    UpdateCaretPosition();
}

void TfrmLog::AddLine(const QString &Line) { Memo1->appendPlainText(Line); }

void TfrmLog::BringToFront()
{
    show();
    raise();
    activateWindow();
}

bool TfrmLog::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::KeyRelease)
        UpdateCaretPosition();
    return QWidget::eventFilter(Watched, Event);
}

void TfrmLog::UpdateCaretPosition()
{
    const QTextCursor cursor = Memo1->textCursor();
    pnlStatus->setText(QStringLiteral("[%1,%2]").arg(cursor.positionInBlock()).arg(cursor.blockNumber()));
}

TfrmLog *ShowLogWindow(QWidget *Owner, TfrmLog *Window, const QStringList &Lines, const QString &Caption)
{
    if (!Window) {
        Window = new TfrmLog(Owner);
        for (const QString &line : Lines)
            Window->AddLine(line);
        // The caret at the start of the last line: the window opens at the
        // newest lines and at their left, where each line's time stands
        // (at the end of a long line it scrolled the times out of sight).
        QTextCursor caret = Window->Memo1->textCursor();
        caret.movePosition(QTextCursor::End);
        caret.movePosition(QTextCursor::StartOfBlock);
        Window->Memo1->setTextCursor(caret);
    }
    if (!Caption.isEmpty())
        Window->setWindowTitle(Caption);
    Window->BringToFront();
    return Window;
}
