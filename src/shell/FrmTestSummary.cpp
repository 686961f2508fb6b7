/*
 * Builds a page for after hand-in with two faces in a stacked layout: a grid of results and a
 * notice that the work was not saved. The constructor makes all labels and gives them object
 * names; ShowSummary() later finds them by those names, so the names tie the two together.
 * ShowSummary() also gathers the visible rows into the score's accessible name, because the score
 * is what takes the focus. ShowHandedInError() just switches the page, its texts being fixed.
 */
#include "shell/FrmTestSummary.h"

#include "platform/ui/FixedSurface.h"
#include "utils/KVStrUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

const QString TfrmTestSummary::HandedInTitle = QStringLiteral("This assignment has already been handed in.  ");
// The line breaks are for the label on the page; the accessible texts use simplified(), which
// turns each run of white space into one space.
const QString TfrmTestSummary::HandedInText = QStringLiteral(
    "None of the work you have done on this version of the assignment has been saved.  \r\n\r\nPlease close this "
    "browser window and log in again to continue working.\r\n \r\n");
const QString TfrmTestSummary::EssayNote = QStringLiteral("Essay questions are not yet graded.");

namespace {

// Name is the key by which Label() finds the label again, so it must be unique in this widget.
QLabel *MakeLabel(QWidget *Parent, const char *Name, int PixelSize, bool Bold)
{
    auto *l = new QLabel(Parent);
    l->setObjectName(QString::fromLatin1(Name));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(PixelSize);
    f.setBold(Bold);
    l->setFont(f);
    return l;
}

} // namespace

TfrmTestSummary::TfrmTestSummary(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("frmTestSummary"));
    setAccessibleName(QStringLiteral("Test Summary"));
    FillFixedSurface(this, Qt::white);
    auto *outer = new QVBoxLayout(this);
    // The pages take turns in a layout, not in a stacked widget: a reader
    // would say a stacked widget's role ("layered pane") before the score.
    m_Pages = new QStackedLayout;
    // Pages are numbered in the order they are added below: the results 0, the notice 1.
    // PageIndex(), Result() and both Show methods rely on that order.
    outer->addLayout(m_Pages);

    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("pageSummaryStats"));
    auto *grid = new QGridLayout(stats);
    grid->setContentsMargins(30, 20, 30, 20);
    QLabel *title = MakeLabel(stats, "lblTitle", 20, true);
    title->setText(QStringLiteral("Test Summary"));
    title->setStyleSheet(QStringLiteral("color: rgb(18,109,91)"));
    grid->addWidget(title, 0, 0, 1, 3);
    QLabel *score = MakeLabel(stats, "lblScore", 16, true);
    // Spans two columns, the title's and the value's, so that the essay note can stand beside the
    // score in the third.
    grid->addWidget(score, 1, 0, 1, 2);
    QLabel *note = MakeLabel(stats, "lblEssayNote", 12, false);
    note->setText(EssayNote);
    note->setStyleSheet(QStringLiteral("color: rgb(191,35,36); margin-left: 15px"));
    grid->addWidget(note, 1, 2);
    // Each row has its title text and the name of its value label. The title label gets the same
    // name plus "Title": "lblPartial" goes with "lblPartialTitle". ShowSummary() builds the
    // title's name the same way when it hides or reads a row.
    const char *const rows[][2] = {{"# of Questions:", "lblQuestions"}, {"Correct:", "lblCorrect"},
                                   {"Incorrect:", "lblIncorrect"},      {"Incomplete:", "lblIncomplete"},
                                   {"Partial Credit:", "lblPartial"},   {"Ungraded:", "lblUngraded"},
                                   {"Date:", "lblDate"},                {"Time Spent:", "lblSpent"}};
    // Rows 0 and 1 hold the title and the score. After the eight rows r is 10, an empty row.
    int r = 2;
    for (const auto &row : rows) {
        QLabel *t = MakeLabel(stats, (QByteArray(row[1]) + "Title").constData(), 13, false);
        t->setText(QString::fromLatin1(row[0]));
        grid->addWidget(t, r, 0);
        grid->addWidget(MakeLabel(stats, row[1], 13, true), r, 1);
        ++r;
    }
    // The empty row and the third column take up the spare space, so the counts stay together at
    // the top left.
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(2, 1);
    m_Pages->addWidget(stats);

    auto *error = new QWidget;
    error->setObjectName(QStringLiteral("pageSummaryError"));
    auto *col = new QVBoxLayout(error);
    col->setContentsMargins(30, 20, 30, 20);
    QLabel *errTitle = MakeLabel(error, "lblHandedInTitle", 16, true);
    errTitle->setText(HandedInTitle);
    col->addWidget(errTitle);
    QLabel *errText = MakeLabel(error, "lblHandedInText", 13, false);
    errText->setWordWrap(true);
    errText->setText(HandedInText);
    col->addWidget(errText);
    col->addStretch();
    m_Pages->addWidget(error);
    // The result takes the focus when the summary shows, and Tab comes
    // back to it.
    score->setFocusPolicy(Qt::StrongFocus);
    errTitle->setFocusPolicy(Qt::StrongFocus);
    errTitle->setAccessibleDescription(HandedInText.simplified());
    // A reader says a label's name, not its description: the result that
    // takes the focus says the rest in its name too.
    errTitle->setAccessibleName(HandedInTitle.simplified() + QLatin1Char(' ') + HandedInText.simplified());
}

// Gives null for a name that no label has. ShowSummary() uses the result unchecked, so renaming a
// label means changing its name there as well.
QLabel *TfrmTestSummary::Label(const char *Name) const { return findChild<QLabel *>(QString::fromLatin1(Name)); }

// Follows the page now showing, so ask for it after ShowSummary() or ShowHandedInError().
QLabel *TfrmTestSummary::Result() const { return Label(PageIndex() == 1 ? "lblHandedInTitle" : "lblScore"); }

int TfrmTestSummary::PageIndex() const { return m_Pages->currentIndex(); }

// Works in three steps whose order matters: fill the labels, hide the rows that don't apply, then
// build the spoken text from the rows not hidden.
void TfrmTestSummary::ShowSummary(const TQVKReviewSummary &Summary)
{
    m_Pages->setCurrentIndex(0);
    // At least 1, so a test worth no points gives 0% and not a division by zero. The text itself
    // still shows the real total.
    const int total = std::max(Summary.TotalPoints, 1);
    // The first arg() call fills %1 and %2 together and the second fills %3: 15 points of 20 give
    // 75 as the percentage, followed by the two point values.
    Label("lblScore")->setText(QStringLiteral("%1% (%2 of %3 pts)")
                                   .arg(FormatNumberText(QStringLiteral("#.-"), currDollar,
                                                         Summary.EarnedPoints * 100.0 / total),
                                        FormatNumberText(QStringLiteral("#.--"), currDollar, Summary.EarnedPoints))
                                   .arg(Summary.TotalPoints));
    Label("lblQuestions")->setText(QString::number(Summary.Questions));
    Label("lblCorrect")->setText(QString::number(Summary.Correct));
    Label("lblIncorrect")->setText(QString::number(Summary.Incorrect));
    Label("lblIncomplete")->setText(QString::number(Summary.Incomplete));
    Label("lblPartial")->setText(QString::number(Summary.PartiallyCorrect));
    Label("lblUngraded")->setText(QString::number(Summary.Ungraded));
    Label("lblDate")->setText(Summary.HandedInText);
    Label("lblSpent")->setText(SecondsToTimeText(Summary.TimeSpent));
    // The row shows for an essay test or one with partial credit even when its count is zero.
    const bool partial = Summary.HasEssay || Summary.PartiallyCorrect > 0 || Summary.PartialCredit;
    Label("lblPartial")->setVisible(partial);
    Label("lblPartialTitle")->setVisible(partial);
    Label("lblUngraded")->setVisible(Summary.HasEssay);
    Label("lblUngradedTitle")->setVisible(Summary.HasEssay);
    // Goes away once every essay has its grade, while the "Ungraded" row stays for any test with
    // an essay.
    Label("lblEssayNote")->setVisible(Summary.HasEssay && Summary.Ungraded > 0);
    // The score has the focus; the counts and the time shown beside it are
    // what a reader says after it.
    QStringList rest;
    // isHidden() tells whether a row was hidden on purpose. isVisible() would be false for all of
    // them if the summary is filled before its window shows.
    for (const char *row : {"lblQuestions", "lblCorrect", "lblIncorrect", "lblIncomplete", "lblPartial", "lblUngraded",
                            "lblDate", "lblSpent"})
        if (!Label(row)->isHidden())
            rest << Label((QByteArray(row) + "Title").constData())->text() + QLatin1Char(' ') + Label(row)->text();
    if (!Label("lblEssayNote")->isHidden())
        rest << EssayNote;
    QLabel *score = Label("lblScore");
    score->setAccessibleDescription(rest.join(QStringLiteral(", ")));
    // Name and description both carry the counts, and the name begins with the score so that it is
    // heard first.
    score->setAccessibleName(score->text() + QStringLiteral(". ") + score->accessibleDescription());
}

// Leaves the result labels alone; a later ShowSummary() switches back to page 0.
void TfrmTestSummary::ShowHandedInError() { m_Pages->setCurrentIndex(1); }
