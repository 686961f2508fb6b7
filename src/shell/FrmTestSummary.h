#pragma once
// The page that fills the display panel after a test is handed in: the
// score and the counts, or, when the server already had the test, the
// notice that nothing of this copy was saved.

#include "shell/QVKExerciseInfo.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

class TfrmTestSummary : public QWidget
{
public:
    explicit TfrmTestSummary(QWidget *Parent);

    void ShowSummary(const TQVKReviewSummary &Summary);
    void ShowHandedInError();

    static const QString HandedInTitle, HandedInText, EssayNote;
    QLabel *Label(const char *Name) const;
    // What a student is told first: the score, or that the assignment was
    // already handed in. The focus lands on it, so a reader says it.
    QLabel *Result() const;
    // 0 the summary, 1 the handed-in notice.
    int PageIndex() const;

private:
    QStackedLayout *m_Pages;
};
