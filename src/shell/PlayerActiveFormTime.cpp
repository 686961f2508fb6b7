// Time keeping: the seconds spent on a test, the warning before its limit
// and the hand-in when the time is up.
#include "shell/PlayerActiveForm.h"

#include "utils/HostHooks.h"

#include <QApplication>
#include <QMessageBox>

const QString TPlayerActiveForm::TimeUpKind = QStringLiteral("Time up");
const QString TPlayerActiveForm::TimeUpText = QStringLiteral("Your time is up.  Click OK to submit your test.");
const QString TPlayerActiveForm::TimeWarningKind = QStringLiteral("Time warning");
const QString TPlayerActiveForm::TimeWarningFormat =
    QStringLiteral("You have about %1 before your time is up.  Click OK to continue.");

void TPlayerActiveForm::TimeBox(const QString &Kind, const QString &Text)
{
    // Over every window of the player, a printout's included: a box beneath
    // a preview that keeps itself on top would be neither seen nor answered.
    QWidget *parent = m_Panel ? m_Panel->PrintoutWindow() : nullptr;
    if (!parent)
        parent = QApplication::activeModalWidget();
    if (!parent)
        parent = this;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ledgerly"), Text, QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    RunModalDialog(&box, Kind, Text);
}

void TPlayerActiveForm::TimerFired()
{
    IdleStep();
    UpdateTime();
}

void TPlayerActiveForm::UpdateTime()
{
    if (!m_Panel || !m_Panel->TestMode || m_Panel->ReviewMode)
        return;
    if (!m_Panel->Problem() && m_Panel->ItemIndex <= 0)
        return;
    TickCounter = (TickCounter + 1) % 5;
    if (TickCounter != 1)
        return;

    const int limit = m_Panel->TimeLimit;
    // Until a test's first item shows, only the time spent before (a test
    // resumed) is the student's, and the time cannot run out.
    const bool waitingForFirstItem = TestList && !m_StartTimeReset;
    int spent = TimeSpentBase;
    if (!waitingForFirstItem)
        spent += int(quint32(SessionClock().TickCount() - TimeBase) / 1000);
    if (limit > 0 && limit < spent)
        spent = limit;
    m_Panel->TimeSpent = spent;
    m_Panel->UpdateTime();

    if (limit <= 0 || waitingForFirstItem)
        return;
    // A box never opens over a running record, request or other wait (a
    // math image's), nor inside a load: the time-up would hand the test in
    // through a second record nested in the first, or put away the item
    // the wait's caller goes on with. The time keeps being shown, and the
    // box comes at the first counting tick after it has ended.
    if (m_Panel->RequestRunning())
        return;
    if (!TimeUpShown && spent >= limit) {
        // Set before the box opens: ticks inside it open no second one.
        TimeUpShown = true;
        TimeBox(TimeUpKind, TimeUpText);
        // A printout open over the test ends first, as its Cancel or Close
        // ends it: the hand-in then records the item the student is on, with
        // the student's answers, and not an item loaded for the printout.
        if (m_Panel)
            m_Panel->EndPrintout([this] {
                if (m_Panel && !m_Panel->ReviewMode)
                    m_Panel->SubmitTest(true);
            });
        return;
    }
    if (WarningLimit > 0 && !WarningShown && !TimeUpShown && spent >= limit - WarningLimit) {
        WarningShown = true;
        TimeUpShown = true;
        TimeBox(TimeWarningKind, TimeWarningFormat.arg(RemainingTimeText()));
        TimeUpShown = false;
    }
}

QString TPlayerActiveForm::RemainingTimeText() const
{
    const int minutes = WarningLimit / 60;
    const int seconds = WarningLimit % 60;
    QString text;
    if (minutes > 0)
        text = QString::number(minutes) + QStringLiteral(" minute") + (minutes > 1 ? QStringLiteral("s") : QString());
    if (seconds > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::number(seconds) + QStringLiteral(" second") + (seconds > 1 ? QStringLiteral("s") : QString());
    }
    return text;
}

void TPlayerActiveForm::ResetStartTime() { TimeBase = SessionClock().TickCount(); }

void TPlayerActiveForm::SetTimeSpent(int Seconds)
{
    TimeSpentBase = Seconds;
    m_Panel->TimeSpent = Seconds;
    TimeUpShown = false;
}

void TPlayerActiveForm::SetWarningLimit(int Seconds)
{
    WarningLimit = Seconds;
    WarningShown = false;
}

int TPlayerActiveForm::TimeSpent() const { return m_Panel->TimeSpent; }

int TPlayerActiveForm::TimeLimit() const { return m_Panel->TimeLimit; }

bool TPlayerActiveForm::ShowTime() const { return m_Panel->ShowTime; }
