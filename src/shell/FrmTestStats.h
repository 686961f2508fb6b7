#pragma once
// The test status panel in the problem panel's right column: progress,
// time and the current question's points while a test is taken; after
// hand-in the results, the current question's grade, and for an instructor
// a grade entry that submits on Enter.

#include "shell/QVKExerciseInfo.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QAbstractButton;
class QFrame;

class TfrmTestStats : public QWidget
{
public:
    explicit TfrmTestStats(QWidget *Parent);

    int ItemCount = 0;
    int AttemptedCount = 0;
    int Points = 0;
    // Seconds; a limit of 0 is none.
    int TimeLimit = 0;
    int TimeSpent = 0;
    // The current item's grade; -2 an essay waiting for its grade, other
    // negatives none.
    double Grade = -1;
    // An instructor grades the current (essay) item here.
    bool GradeEntry = false;
    // A question is current (none on the summary page).
    bool HasQuestion = true;
    // The panel's handler of a grade (-1.0: none); true when it was taken.
    std::function<bool(double Grade)> OnSubmitGrade;
    // The tool-palette button.
    std::function<void()> OnToolPalette;

    void ShowProgress();
    void ShowTimeInfo();
    void SetShowTime(bool Value);
    bool ShowTime() const { return m_ShowTime; }
    void ShowReview(const TQVKReviewSummary &Summary);
    // Reads, checks and submits the grade field; false when the field holds
    // no acceptable grade or the submission failed.
    bool SubmitGrade();
    // Asks about a grade typed and not submitted, again while Yes and the
    // submission fails.
    void ConfirmPendingGrade();
    void SetToolButtonVisible(bool Value);
    bool ReviewShown() const { return m_ReviewShown; }

    // The message boxes' kinds and texts.
    static const QString GradeErrorKind, NotANumberText, BelowZeroText, AboveFormat;
    static const QString PendingGradeKind, PendingGradeText;

    QLineEdit *GradeField() const { return m_GradeField; }
    QLabel *Label(const char *Name) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Restack();
    QStackedLayout *m_Pages;
    QWidget *m_TakePage, *m_ReviewPage;
    QLabel *m_TimeLimitTitle, *m_TimeLimit, *m_TimeRowTitle, *m_TimeRow, *m_ProgressTitle, *m_Progress,
        *m_QuestionTitle, *m_Worth;
    QFrame *m_TakeLine;
    QLabel *m_ThisQuestionTitle;
    std::vector<std::pair<QLabel *, QLabel *>> m_ReviewRows;
    QLabel *m_Score, *m_Questions, *m_Correct, *m_Incorrect, *m_Incomplete, *m_PartialTitle, *m_Partial,
        *m_UngradedTitle, *m_Ungraded, *m_Date, *m_Spent, *m_ThisQuestion, *m_OfPoints;
    QFrame *m_ReviewLine;
    QWidget *m_GradePage;
    QLineEdit *m_GradeField;
    QAbstractButton *m_SubmitButton, *m_ToolButton;
    QWidget *m_ToolPanel, *m_TopSpacer;
    QString m_LastGradeText;
    // The field saw Enter go down: only then does its release submit. An
    // Enter that closed a box lets go in the field the box gave the keys
    // back to, and must not submit (and bring the box back) again.
    bool m_EnterDown = false;
    bool m_ShowTime = true;
    bool m_ReviewShown = false;
};
