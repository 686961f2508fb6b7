#pragma once
// The "Preview Log" window: a plain window showing a problem's log lines,
// growing as lines are logged while it is open, with the caret position in
// a status panel. It frees itself when closed (Escape closes it too).

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

class TfrmLog : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLog(QWidget *Parent = nullptr);

    QPlainTextEdit *Memo1;
    QLabel *pnlStatus;

    void AddLine(const QString &Line);
    // What the window's bring-to-front message did: raise and activate.
    void BringToFront();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateCaretPosition();
};

// A new window without owner holding Lines when Window is none; a non-empty
// Caption becomes its caption; the window is shown (not modal), brought to
// the front and returned.
TfrmLog *ShowLogWindow(QWidget *Owner, TfrmLog *Window, const QStringList &Lines, const QString &Caption);
