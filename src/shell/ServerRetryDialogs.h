#pragma once
// The two dialogs of a post that does not reach the course server: the
// retry dialog after a failed try (Retry or Try Later) and the final one
// after the last. Both stay on top, centred on the screen, with a framed
// text; each runs through the message presenter under its kind.

#include <QDialog>
#include <QString>

class QPushButton;

class TdlgServerRetry : public QDialog
{
public:
    // The dialog's results. LastTryResult: the program ended while the
    // dialog was open; it went as Try Later goes, and the post makes the
    // one try the program's end still owes it, with no dialog after it.
    enum { TryLaterResult = 2, RetryResult = 4, LastTryResult = 8 };
    static const QString Kind, Caption, Text;

    explicit TdlgServerRetry(QWidget *Parent = nullptr);
    QPushButton *RetryButton() const { return m_Retry; }
    QPushButton *TryLaterButton() const { return m_TryLater; }

    // Runs the dialog through the presenter; answers its result.
    static int Ask(QWidget *Parent);

    // The program ends: a retry dialog that is open answers LastTryResult,
    // and its post makes that one try at once. True when one was open.
    static bool AnswerOpenForProgramEnd();
    // The program has ended: Dialog, when it is a retry dialog, answers
    // LastTryResult without being shown (true then).
    static bool AnswerForProgramEnd(QObject *Dialog);

    // Closing the window means Try Later.
    void reject() override;

protected:
    // Retry is the cancel button too: Esc chooses it, as Enter does.
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QPushButton *m_Retry;
    QPushButton *m_TryLater;
};

class TdlgServerRetryFinal : public QDialog
{
public:
    static const QString Kind, Caption, Text;

    explicit TdlgServerRetryFinal(QWidget *Parent = nullptr);
    QPushButton *CloseButton() const { return m_Close; }

    static void Show(QWidget *Parent);

private:
    QPushButton *m_Close;
};
