#pragma once
// The learning-aide column at the right of the problem panel: one picture
// button per aide (guided solution, media, calculator, tool palette, mail to
// the instructor, printing), thin separators between the groups, and at the
// bottom the homework score. The panel decides which aides show (its
// switches and the package's media) and sets Show; Arrange then stacks the
// shown buttons from the top. A click sends the button's keyword to
// OnClick ("print" with Ctrl held becomes "printpreview"), the calculator's
// and the tool palette's too, for the panel owns those windows.
//
// The column is a child widget of the panel's right-hand panel and follows
// its size; the panel frees it when it is not wanted (test mode, a sample
// problem).

#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QLabel;

class TFrmLearningAides : public QWidget
{
public:
    // The buttons in the order Arrange stacks them.
    enum TAide {
        laToolPalette,
        laGuidedSolution,
        laSampleProblem,
        laDemoDocs,
        laKeyConcepts,
        laStepByStep,
        laVideo,
        laTextbook,
        laCalculator,
        laSampleSpreadsheet,
        laAnimation,
        laStatExplore,
        laAskMyInstructor,
        laPrint,
        AideCount
    };

    // The column is placed 11 pixels down in Parent and follows its size.
    explicit TFrmLearningAides(QWidget *Parent);

    // The keyword a click sends ("guidedsolution", "mail", ...).
    static QString Keyword(TAide Aide);
    // The text on the button's face (and its accessible name).
    static QString Caption(TAide Aide);

    // Which buttons Arrange shows; the sample-problem button never shows.
    std::array<bool, AideCount> Show{};
    // The problem shown is a guided solution: its own button is disabled.
    bool GuidedSolution = false;
    // The homework score at the bottom.
    bool ShowSummary = false;
    // The panel's learning-aide handler.
    std::function<void(const QString &Keyword)> OnClick;

    // Places the shown buttons and the separators, hides the rest.
    void Arrange();

    QAbstractButton *Button(TAide Aide) const { return m_Buttons[std::size_t(Aide)]; }
    // Separators 1 (under the tool palette), 2 (under the guided aides) and
    // 3 (at the end).
    QWidget *Separator(int Number) const { return m_Separators[std::size_t(Number - 1)]; }
    // The score notebook at the bottom and its two value labels.
    QWidget *Summary() const { return m_Summary; }
    QLabel *lblExercisePoints = nullptr;
    QLabel *lblHomeworkScore = nullptr;

    // What a click on Aide sends, with the modifier keys held then.
    void AideClicked(TAide Aide, Qt::KeyboardModifiers Modifiers);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void FollowParent();
    // Where the Calculator and Tool Palette buttons reach the panel's
    // calculator and palette windows.
    void OpenCalculator();
    void ShowToolPalette();
    std::array<QAbstractButton *, AideCount> m_Buttons{};
    std::array<QWidget *, 3> m_Separators{};
    QWidget *m_Summary = nullptr;
};
