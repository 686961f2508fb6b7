/*
 * Shows one of two pages in a narrow column: progress and times while a test is taken, or the
 * results with the current question's grade. The owner writes the public fields first and then
 * calls ShowProgress(), ShowTimeInfo() or ShowReview(), which copy them into labels. ShowReview()
 * switches one way: once m_ReviewShown is set, ShowProgress() does nothing. A typed grade goes
 * through SubmitGrade() to the OnSubmitGrade handler, and m_LastGradeText keeps the text last
 * filled in or accepted, so that ConfirmPendingGrade() can tell whether something is still unsent.
 * Rows are placed by hand, so hiding one means moving those below it.
 */
#include "shell/FrmTestStats.h"

#include "platform/ui/EnterPress.h"
#include "platform/ui/FixedSurface.h"
#include "shell/ShellDialogs.h"
#include "utils/KVStrUtils.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>

#include <cmath>
#include <utility>

const QString TfrmTestStats::GradeErrorKind = QStringLiteral("Grade error");
const QString TfrmTestStats::NotANumberText = QStringLiteral("Value entered is not a valid number.");
const QString TfrmTestStats::BelowZeroText = QStringLiteral("Value entered must be greater than zero.");
// SubmitGrade() puts the question's Points in place of %1.
const QString TfrmTestStats::AboveFormat = QStringLiteral("Value entered can not be greater than %1.");
const QString TfrmTestStats::PendingGradeKind = QStringLiteral("Pending grade");
const QString TfrmTestStats::PendingGradeText =
    QStringLiteral("The grade you entered has not been submitted.  Would you like to submit it now?");

namespace {

// Distance between the tops of two rows. Labels are 17 high, so one pixel stays free between them.
constexpr int RowGap = 18;

// The width follows from X so that labels end at x = 145 wherever they start: X = 4 gives 141
// pixels, X = 92 gives 53. Name becomes the object name that Label() searches for.
QLabel *MakeLabel(QWidget *Parent, const char *Name, const QString &Text, int X, int Y, bool Bold = false)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    // A narrow face: the column is 151 wide and "10 out of 10 questions
    // complete" must fit on one line.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(Bold);
    l->setFont(f);
    l->move(X, Y);
    l->resize(145 - X, 17);
    return l;
}

QFrame *MakeLine(QWidget *Parent, int Y)
{
    auto *line = new QFrame(Parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(4, Y, 143, 2);
    return line;
}

// Zero takes no "s", just as one does: 0 and 1 give "point", 2 gives "points".
QString Plural(int N) { return N >= 2 ? QStringLiteral("s") : QString(); }

} // namespace

TfrmTestStats::TfrmTestStats(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("frmTestStats"));
    setAccessibleName(QStringLiteral("Test status"));
    // The colour of the column it stands in.
    FillFixedSurface(this, QColor(241, 241, 231));
    resize(151, 310);
    // The spacer and the tool panel share the top of the column, and SetToolButtonVisible() shows
    // one of them at a time. The pages start at y = 26 in both cases, so nothing below moves when
    // they swap.
    m_TopSpacer = new QWidget(this);
    m_TopSpacer->setGeometry(0, 0, 151, 4);
    m_ToolPanel = new QWidget(this);
    m_ToolPanel->setGeometry(0, 0, 151, 26);
    auto *tool = new QPushButton(QStringLiteral("Tool Palette"), m_ToolPanel);
    tool->setObjectName(QStringLiteral("btnToolPalette"));
    tool->setGeometry(4, 2, 143, 22);
    m_ToolButton = tool;
    PressOnEnter(tool);
    // The handler is looked up at the click, not here, so the owner may set or replace it after
    // construction.
    connect(tool, &QPushButton::clicked, this, [this] {
        if (OnToolPalette)
            OnToolPalette();
    });
    m_ToolPanel->hide();

    // The pages take turns in a layout, not in a stacked widget: a reader
    // would say a stacked widget's role ("layered pane") before the grade.
    auto *pages = new QWidget(this);
    pages->setGeometry(0, 26, 151, 284);
    m_Pages = new QStackedLayout(pages);
    m_Pages->setContentsMargins(0, 0, 0, 0);

    m_TakePage = new QWidget;
    int y = 4;
    m_TimeLimitTitle = MakeLabel(m_TakePage, "lblTimeLimitTitle", QStringLiteral("Time Limit"), 4, y, true);
    m_TimeLimit = MakeLabel(m_TakePage, "lblTimeLimit", QString(), 92, y);
    y += RowGap;
    m_TimeRowTitle = MakeLabel(m_TakePage, "lblTimeRowTitle", QStringLiteral("Time Remaining"), 4, y, true);
    m_TimeRow = MakeLabel(m_TakePage, "lblTimeRow", QString(), 92, y);
    // The labels from here on, and the line, get y = 0 for now; Restack() at the end of the
    // constructor gives them their real places.
    m_ProgressTitle = MakeLabel(m_TakePage, "lblProgressTitle", QStringLiteral("Progress"), 4, 0, true);
    m_Progress = MakeLabel(m_TakePage, "lblProgress", QString(), 4, 0);
    // A smaller face than MakeLabel() gives, for the longest text on this page.
    QFont small = m_Progress->font();
    small.setPixelSize(10);
    m_Progress->setFont(small);
    m_QuestionTitle = MakeLabel(m_TakePage, "lblQuestionTitle", QStringLiteral("Current Question"), 4, 0, true);
    m_Worth = MakeLabel(m_TakePage, "lblWorth", QString(), 4, 0);
    m_TakeLine = MakeLine(m_TakePage, 0);
    // The first page added to a stacked layout becomes its current one, so the panel starts on
    // this page without a call.
    m_Pages->addWidget(m_TakePage);

    m_ReviewPage = new QWidget;
    y = 4;
    m_Score = MakeLabel(m_ReviewPage, "lblScore", QString(), 4, y, true);
    // Value and TitleLabel point at the members themselves, so the loop below can store the labels
    // it makes. Rows that are never hidden have no member for their title and send it to
    // "ignored".
    struct TRow
    {
        const char *Title, *Name;
        QLabel **Value;
        QLabel **TitleLabel;
    };
    QLabel *ignored = nullptr;
    const TRow rows[] = {{"# of Questions:", "lblQuestions", &m_Questions, &ignored},
                         {"Correct:", "lblCorrect", &m_Correct, &ignored},
                         {"Incorrect:", "lblIncorrect", &m_Incorrect, &ignored},
                         {"Incomplete:", "lblIncomplete", &m_Incomplete, &ignored},
                         {"Partial Credit:", "lblPartial", &m_Partial, &m_PartialTitle},
                         {"Ungraded:", "lblUngraded", &m_Ungraded, &m_UngradedTitle},
                         {"Date:", "lblDate", &m_Date, &ignored},
                         {"Time Spent:", "lblSpent", &m_Spent, &ignored}};
    for (const TRow &row : rows) {
        y += RowGap;
        QLabel *title = MakeLabel(m_ReviewPage, "", QString::fromLatin1(row.Title), 4, y);
        *row.TitleLabel = title;
        *row.Value = MakeLabel(m_ReviewPage, row.Name, QString(), 96, y);
        // Kept in display order: ShowReview() walks this list from the top to close the gaps left
        // by hidden rows.
        m_ReviewRows.emplace_back(title, *row.Value);
    }
    // A date needs more room than a count, so its value starts right after the short title and
    // runs from x = 40 to 148.
    m_Date->move(40, m_Date->y());
    m_Date->resize(108, 17);
    y += RowGap + 6;
    m_ThisQuestionTitle =
        MakeLabel(m_ReviewPage, "lblThisQuestionTitle", QStringLiteral("This Question"), 4, y, true);
    y += RowGap;
    m_ThisQuestion = MakeLabel(m_ReviewPage, "lblThisQuestion", QString(), 4, y);
    m_ThisQuestion->setWordWrap(true);
    m_ReviewLine = MakeLine(m_ReviewPage, y + 22);
    // Takes the same place as m_ThisQuestion. ShowReview() shows one of the two, or neither when
    // no question is current.
    m_GradePage = new QWidget(m_ReviewPage);
    m_GradePage->setGeometry(0, y, 151, 50);
    m_GradeField = new QLineEdit(m_GradePage);
    m_GradeField->setObjectName(QStringLiteral("edtGrade"));
    m_GradeField->setAccessibleName(QStringLiteral("Grade"));
    m_GradeField->setGeometry(4, 0, 50, 20);
    // Enter in the field is handled in eventFilter(), which submits on the key's release.
    m_GradeField->installEventFilter(this);
    m_OfPoints = MakeLabel(m_GradePage, "lblOfPoints", QString(), 58, 2);
    auto *submit = new QPushButton(QStringLiteral("Submit"), m_GradePage);
    submit->setObjectName(QStringLiteral("btnSubmitGrade"));
    submit->setGeometry(4, 24, 70, 22);
    m_SubmitButton = submit;
    PressOnEnter(submit);
    connect(submit, &QPushButton::clicked, this, [this] { SubmitGrade(); });
    m_GradePage->hide();
    m_Pages->addWidget(m_ReviewPage);
    // Needs m_ToolPanel, m_ToolButton and m_TopSpacer to exist, as it sets all three.
    SetToolButtonVisible(false);
    Restack();
}

// Searches all descendants by object name, so labels of the page not showing are found as well. An
// unknown name gives null.
QLabel *TfrmTestStats::Label(const char *Name) const { return findChild<QLabel *>(QString::fromLatin1(Name)); }

// Does nothing once the results have been shown, so a late progress update can't bring the test
// page back.
void TfrmTestStats::ShowProgress()
{
    if (m_ReviewShown)
        return;
    m_Pages->setCurrentWidget(m_TakePage);
    m_Progress->setText(QStringLiteral("%1 out of %2 questions complete").arg(AttemptedCount).arg(ItemCount));
    m_Worth->setText(QStringLiteral(" Worth %1 point%2").arg(Points).arg(Plural(Points)));
}

// With a limit of 600 seconds and 45 spent, the second row shows the text for 555. Without a limit
// the same row changes its title and counts the time spent instead. Whether the row is seen at all
// is up to SetShowTime().
void TfrmTestStats::ShowTimeInfo()
{
    if (TimeLimit > 0) {
        m_TimeLimitTitle->setText(QStringLiteral("Time Limit"));
        m_TimeLimit->setText(SecondsToTimeText(TimeLimit));
        m_TimeRowTitle->setText(QStringLiteral("Time Remaining"));
        m_TimeRow->setText(SecondsToTimeText(TimeLimit - TimeSpent));
    } else {
        m_TimeLimitTitle->setText(QStringLiteral("No Time Limit"));
        m_TimeLimit->clear();
        m_TimeRowTitle->setText(QStringLiteral("Time Spent"));
        m_TimeRow->setText(SecondsToTimeText(TimeSpent));
    }
}

// Hides the second time row alone; the limit row above it stays. Restack() has to follow, since
// the rows below depend on m_ShowTime.
void TfrmTestStats::SetShowTime(bool Value)
{
    m_ShowTime = Value;
    m_TimeRowTitle->setVisible(Value);
    m_TimeRow->setVisible(Value);
    Restack();
}

void TfrmTestStats::Restack()
{
    // Everything below the time rows moves up into the hidden row's place.
    int y = m_ShowTime ? m_TimeRowTitle->y() : m_TimeLimitTitle->y();
    // Starts from the last time row in use. With the time shown that is y = 22, so the four labels
    // land at 40, 58, 76 and 94 and the line at 112. Hidden, they start from 4 and each one sits
    // 18 higher.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ProgressTitle, m_Progress, m_QuestionTitle, m_Worth}) {
        y += RowGap;
        w->move(w->x(), y);
    }
    m_TakeLine->move(m_TakeLine->x(), y + RowGap);
}

// Besides Summary this reads HasQuestion, GradeEntry, Grade and Points, so set those before the
// call. It may be called again for another question: each call refills the labels and lays the
// page out afresh, and any grade text typed but not submitted is replaced.
void TfrmTestStats::ShowReview(const TQVKReviewSummary &Summary)
{
    m_ReviewShown = true;
    m_Pages->setCurrentWidget(m_ReviewPage);
    // The total is raised to at least 1, so a test without points doesn't divide by zero. 15
    // points earned of 20 give 75.
    m_Score->setText(QStringLiteral("%1%").arg(FormatNumberText(
        QStringLiteral("#.-"), currDollar, Summary.EarnedPoints * 100.0 / std::max(Summary.TotalPoints, 1))));
    m_Questions->setText(QString::number(Summary.Questions));
    m_Correct->setText(QString::number(Summary.Correct));
    m_Incorrect->setText(QString::number(Summary.Incorrect));
    m_Incomplete->setText(QString::number(Summary.Incomplete));
    // A count of zero partial credits is still worth a row when the test has an essay or allows
    // partial credit.
    const bool partial = Summary.PartiallyCorrect > 0 || Summary.HasEssay || Summary.PartialCredit;
    m_PartialTitle->setVisible(partial);
    m_Partial->setVisible(partial);
    m_Partial->setText(QString::number(Summary.PartiallyCorrect));
    m_UngradedTitle->setVisible(Summary.HasEssay);
    m_Ungraded->setVisible(Summary.HasEssay);
    m_Ungraded->setText(QString::number(Summary.Ungraded));
    m_Date->setText(Summary.HandedInText);
    // A date with its time is wider than the column: it takes a second line
    // (the rows below move down) rather than losing its end.
    const bool fits = m_Date->fontMetrics().horizontalAdvance(Summary.HandedInText) <= m_Date->width();
    m_Date->setWordWrap(!fits);
    // Both heights are set, not just the tall one, because an earlier call may have left the label
    // two lines high.
    m_Date->resize(m_Date->width(), fits ? 17 : 2 * m_Date->fontMetrics().lineSpacing() + 3);
    m_Spent->setText(SecondsToTimeText(Summary.TimeSpent));
    // The rows close up over the ones hidden.
    int y = m_Score->y();
    // The test is isHidden(), not isVisible(): the latter is false for every row as long as the
    // panel itself isn't on the screen, and no row would be placed.
    for (const auto &[title, value] : m_ReviewRows)
        if (!value->isHidden()) {
            y += RowGap;
            title->move(title->x(), y);
            value->move(value->x(), y);
            // Adds what a row has beyond the usual 17 pixels. That is zero for one-line rows and
            // moves the rest down under a two-line date.
            y += value->height() - 17;
        }
    y += RowGap + 6;
    m_ThisQuestionTitle->move(4, y);
    y += RowGap;
    m_ThisQuestion->move(4, y);
    m_GradePage->move(0, y);
    m_ThisQuestionTitle->setVisible(HasQuestion);
    if (!HasQuestion) {
        m_GradePage->hide();
        m_ThisQuestion->hide();
        // With no question the closing line moves up to where the grade would have started.
        m_ReviewLine->move(m_ReviewLine->x(), y);
    } else if (GradeEntry) {
        m_GradePage->show();
        m_ThisQuestion->hide();
        // Any negative grade leaves the field empty; 0 is a real grade and is shown.
        m_GradeField->setText(Grade >= 0 ? FormatNumberText(QStringLiteral("#.--"), currDollar, Grade) : QString());
        // The text as filled in counts as already submitted, so ConfirmPendingGrade() stays quiet
        // until it is edited.
        m_LastGradeText = m_GradeField->text();
        m_OfPoints->setText(QStringLiteral("of %1 point%2").arg(Points).arg(Plural(Points)));
        m_ReviewLine->move(m_ReviewLine->x(), m_GradePage->y() + m_GradePage->height() + 5);
    } else {
        m_GradePage->hide();
        m_ThisQuestion->show();
        if (Grade >= 0)
            m_ThisQuestion->setText(QStringLiteral("%1 of %2 pt%3")
                                        .arg(FormatNumberText(QStringLiteral("#.--"), currDollar, Grade))
                                        .arg(Points)
                                        .arg(Plural(Points)));
        else
            m_ThisQuestion->setText(QStringLiteral("Not graded: 0 out of %1 point%2").arg(Points).arg(Plural(Points)));
        // The height goes by the wording: the "Not graded" text gets room for two lines, a grade
        // for one. Changing that wording changes the height too, and the line below is placed from
        // it.
        m_ThisQuestion->resize(m_ThisQuestion->width(),
                               m_ThisQuestion->text().contains(QLatin1String("not graded"), Qt::CaseInsensitive) ? 34
                                                                                                                : 17);
        m_ReviewLine->move(m_ReviewLine->x(), m_ThisQuestion->y() + m_ThisQuestion->height() + 5);
    }
}

// An empty field is valid and submits -1.0, meaning no grade. Any other text must be a finite
// number from 0 to Points. Each refusal shows its box and returns false before the handler is
// called.
bool TfrmTestStats::SubmitGrade()
{
    const QString text = m_GradeField->text().trimmed();
    double grade = -1.0;
    if (!text.isEmpty()) {
        bool ok = false;
        grade = text.toDouble(&ok);
        // Out of range ("1e400") reads as no number at all.
        if (!ok || !std::isfinite(grade)) {
            ShowErrorBox(this, GradeErrorKind, NotANumberText);
            return false;
        }
        // This also keeps a typed "-1" from being taken for the -1.0 that stands for an empty
        // field.
        if (grade < 0) {
            ShowErrorBox(this, GradeErrorKind, BelowZeroText);
            return false;
        }
        if (grade > Points) {
            ShowErrorBox(this, GradeErrorKind, AboveFormat.arg(Points));
            return false;
        }
    }
    if (!OnSubmitGrade)
        return false;
    const bool ok = OnSubmitGrade(grade);
    // Stores the field's text untrimmed, since ConfirmPendingGrade() compares it that way. After a
    // failure the old text stays, and the grade still counts as pending.
    if (ok)
        m_LastGradeText = m_GradeField->text();
    return ok;
}

// Compares text, not values: "5" typed over "5.00" counts as a change. The loop ends when the user
// answers No or a submission succeeds, so it blocks the caller until then.
void TfrmTestStats::ConfirmPendingGrade()
{
    if (!GradeEntry || m_GradePage->isHidden() || m_GradeField->text() == m_LastGradeText)
        return;
    while (AskYesNoBox(this, PendingGradeKind, PendingGradeText, TYesNo::No))
        if (SubmitGrade())
            break;
}

void TfrmTestStats::SetToolButtonVisible(bool Value)
{
    m_ToolPanel->setVisible(Value);
    m_ToolButton->setVisible(Value);
    m_TopSpacer->setVisible(!Value);
}

// Press and release of Enter are both swallowed, so the line edit and the widgets above it never
// act on them. Other keys and the focus event go on as usual.
bool TfrmTestStats::eventFilter(QObject *Watched, QEvent *Event)
{
    // If the focus leaves between press and release, that release no longer belongs to a press
    // made here.
    if (Watched == m_GradeField && Event->type() == QEvent::FocusOut)
        m_EnterDown = false;
    if (Watched == m_GradeField && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)) {
        const auto *k = static_cast<QKeyEvent *>(Event);
        // Qt::Key_Return is the main key, Qt::Key_Enter the one on the keypad. The flag is cleared
        // before SubmitGrade() runs, as that may open a box and take the focus away.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key is the field's: submit once, when the Enter pressed
            // here is let go. A held key repeats its press, not its release.
            if (Event->type() == QEvent::KeyPress)
                m_EnterDown = true;
            else if (!k->isAutoRepeat() && std::exchange(m_EnterDown, false))
                SubmitGrade();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
