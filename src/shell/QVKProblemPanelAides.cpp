// The problem panel's companion windows (the sample problem, "Help Me Solve
// This"), its learning-aide column and homework score, the diagnostic
// variable list and the preferences dialog.
#include "shell/QVKProblemPanel.h"

#include "shell/DlgPWPrefs.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmQVKSample.h"
#include "shell/FrmVarList.h"
#include "shell/ShellDialogs.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"
#include "utils/KVStrUtils.h"

#include <QLabel>

#include <algorithm>
#include <memory>

namespace {

// Clears a window pointer when the window's run ends, also on failure.
template <class T>
class TForget
{
public:
    explicit TForget(T &Pointer) : m_Pointer(Pointer) {}
    ~TForget() { m_Pointer = nullptr; }
    TForget(const TForget &) = delete;
    TForget &operator=(const TForget &) = delete;

private:
    T &m_Pointer;
};

} // namespace

// ---------------------------------------------------------------------------
// The sample problem and the guided solution in their own windows

TfrmQVKSample *TQVKProblemPanel::SampleWindow() const { return m_SampleWindow; }

void TQVKProblemPanel::ShowSampleProblem(const QByteArray &Stream, const QString &Title)
{
    if (!m_SampleWindow) {
        // A window of its own that stays above the panel's window.
        auto *window = new TfrmQVKSample(Form());
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Sample Problem"));
        QObject::connect(window, &QDialog::finished, this, [this] {
            if (Problem())
                Problem()->FocusFirstAnswer();
        });
        m_SampleWindow = window;
    }
    TfrmQVKSample &window = *m_SampleWindow;
    TQVKProblemPanel &inner = window.Panel();
    if (!inner.Problem())
        inner.SetProblem(inner.CreateProblem());
    if (Problem())
        inner.Problem()->BookRef = Problem()->BookRef;
    inner.Problem()->SourceId = SampleProblemEntry;
    inner.SetSICommaFormatting(SICommaFormatting);
    inner.SetSICommaDecimal(SICommaDecimal);
    inner.SetEnableDiag(EnableDiag);
    window.SetTitle(Title);
    window.LoadStream(Stream, m_SampleFiles);
    window.show();
    window.raise();
    window.activateWindow();
}

void TQVKProblemPanel::CloseSampleWindow()
{
    // Forgotten at once; the window frees itself once its close has run.
    QPointer<TfrmQVKSample> window = m_SampleWindow;
    m_SampleWindow = nullptr;
    if (window)
        window->close();
}

void TQVKProblemPanel::ShowHelpWindow(const QString &AFileName)
{
    auto window = std::make_unique<TfrmQVKSample>(Form());
    m_HelpWindow = window.get();
    HelpWindowPanel = &window->Panel();
    TForget<QPointer<TfrmQVKSample>> forgetWindow(m_HelpWindow);
    TForget<QPointer<TQVKProblemPanel>> forgetPanel(HelpWindowPanel);

    window->setWindowTitle(QStringLiteral("Help Me Solve This"));
    window->SetGuidedLook(true);
    window->resize(996, window->pnlTopGS->height() + 522);

    TQVKProblemPanel &inner = window->Panel();
    inner.SetEnableDiag(EnableDiag);
    inner.SetMathServer(MathServer);
    inner.ProfView = ProfView;
    inner.OnLinkClicked = [this](const QString &LinkName, const QString &LinkText) {
        LinkClicked(LinkName, LinkText);
    };
    inner.OnLearningAide = [this](const QString &Keyword) { HelpWindowAction(Keyword); };
    inner.HelpPanel = true;
    inner.SetSICommaFormatting(SICommaFormatting);
    inner.SetSICommaDecimal(SICommaDecimal);
    if (!inner.Problem())
        inner.SetProblem(inner.CreateProblem());
    TQVKProblem &solution = *inner.Problem();
    solution.AssignStyleSheet(inner.GetStyleSheet());
    if (Problem())
        solution.BookRef = Problem()->BookRef;
    solution.SourceId = GuidedSolutionEntry;

    solution.LoadFromFile(AFileName);
    // The help window opens only from the package's own guided solution.
    solution.DocumentFiles = PackageEntryFiles(FileName, GuidedSolutionEntry);
    solution.ProblemType = qvkGuidedSolution;
    // Fresh values for the solution's own variables first: drawing values
    // lets go of held ones, so drawing after the import would lose the
    // exercise's values the guided solution is meant to work with.
    solution.RegenerateValues();
    if (Problem())
        solution.ImportFromExercise(Problem());
    inner.GuidedSolutionShown = true;
    inner.AfterLoad();

    RunModalDialog(window.get(), QStringLiteral("Help Me Solve This"), QString());
}

void TQVKProblemPanel::HelpWindowAction(const QString &Keyword)
{
    if (!m_HelpWindow)
        return;
    if (Keyword.compare(QLatin1String("close"), Qt::CaseInsensitive) == 0)
        m_HelpWindow->done(QDialog::Accepted);
    else
        DoLearningAide(Keyword);
}

// ---------------------------------------------------------------------------
// The learning-aide column

TFrmLearningAides *TQVKProblemPanel::LearningAides() const { return m_LearningAides; }

void TQVKProblemPanel::UpdateLearningAides()
{
    TQVKProblem *problem = Problem();
    if (TestMode || (problem && problem->ProblemType == qvkSampleProblem)) {
        delete m_LearningAides.data();
        return;
    }
    if (!m_LearningAides) {
        m_LearningAides = new TFrmLearningAides(RightPanel());
        m_LearningAides->OnClick = [this](const QString &Keyword) {
            // A package entry that no longer reads must not end the
            // program from inside a click.
            try {
                DoLearningAide(Keyword);
            } catch (const Exception &e) {
                ShowErrorBox(Form(), QStringLiteral("Learning aide error"), e.Message);
            }
        };
    }
    using A = TFrmLearningAides;
    A &column = *m_LearningAides;
    auto media = [this](const char *Keyword) { return GetMediaCount(QString::fromLatin1(Keyword)) > 0; };
    column.Show[A::laToolPalette] = problem && problem->ShowToolButtons;
    column.Show[A::laGuidedSolution] = CanOpenGuidedSolution() && !HideGuidedSolution;
    column.Show[A::laSampleProblem] = false;
    column.Show[A::laDemoDocs] = ShowDemoDoc && media("demodoc");
    column.Show[A::laKeyConcepts] = ShowKeyConcepts && media("keyconcepts");
    column.Show[A::laStepByStep] = ShowStepByStep && media("stepbystep");
    column.Show[A::laVideo] = ShowVideo && media("video");
    column.Show[A::laTextbook] = ShowTextBook && media("text");
    column.Show[A::laAnimation] = ShowAnimation && media("animation");
    column.Show[A::laSampleSpreadsheet] = (ShowSpreadSheet && media("spreadsheet")) || AlwaysShowSpreadSheet;
    column.Show[A::laCalculator] = ShowCalculator;
    // Unlike the other media aides, Stat Explore is offered while its switch
    // is off; a host that leaves the switch on (the default) hides it.
    column.Show[A::laStatExplore] = !ShowStatExplore && media("statexplore");
    column.Show[A::laAskMyInstructor] = ShowAskInstructor && !HideAskMyInstructor && !HelpPanel;
    column.Show[A::laPrint] = ShowPrint;
    column.GuidedSolution = problem && problem->ProblemType == qvkGuidedSolution;
    column.ShowSummary = HomeworkMode && !Items.empty();
    column.Arrange();
    column.show();
}

void TQVKProblemPanel::UpdateHomeworkScore()
{
    if (!m_LearningAides || !HomeworkMode || Items.empty())
        return;
    int points = 0;
    double earned = 0;
    for (const auto &item : Items) {
        points += item->Points;
        earned += std::max(0.0, item->LastCorrect);
    }
    const double share = points != 0 ? earned * 100 / points : 0;
    m_LearningAides->lblHomeworkScore->setText(QStringLiteral("%1% (%2 of %3 pts)")
                                                   .arg(FormatNumberText(QStringLiteral("#.-"), currDollar, share),
                                                        FormatNumberText(QStringLiteral("#.--"), currDollar, earned))
                                                   .arg(points));
    if (const TQVKExerciseInfo *item = GetCurrentItem())
        m_LearningAides->lblExercisePoints->setText(
            QStringLiteral("%1 of %2 pts")
                .arg(FormatNumberText(QStringLiteral("#.--"), currDollar, std::max(0.0, item->LastCorrect)))
                .arg(item->Points));
    else
        m_LearningAides->lblExercisePoints->clear();
}

// ---------------------------------------------------------------------------
// The variable list

TFrmVarList *TQVKProblemPanel::VarList() const { return m_VarList; }

void TQVKProblemPanel::ShowVariables()
{
    if (!m_VarList) {
        auto *list = new TFrmVarList(Form());
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->OnOverride = [this] { VariablesChanged(); };
        m_VarList = list;
    }
    m_VarList->SetProblem(Problem());
    m_VarList->show();
    m_VarList->raise();
    m_VarList->activateWindow();
}

void TQVKProblemPanel::RefreshVariables()
{
    if (m_VarList && m_VarList->isVisible())
        m_VarList->SetProblem(Problem());
}

void TQVKProblemPanel::VariablesChanged()
{
    if (TQVKProblem *problem = Problem()) {
        // The page is built again, so that every text, answer and array
        // on it follows the new value, also those of steps already left.
        problem->ResetArrays();
        problem->Redisplay(DisplayPanel());
        SetupToolPalette();
        AfterDisplay();
    }
}

// ---------------------------------------------------------------------------
// Preferences

int TQVKProblemPanel::ShowPreferences()
{
    // Its OK reloads the problem, which may not happen under a request.
    if (RequestRunning())
        return QDialog::Rejected;
    const int result = TdlgPWPrefs::Execute(*this);
    if (result == QDialog::Accepted)
        Reload();
    return result;
}

void TQVKProblemPanel::ForgetVarListProblem()
{
    if (m_VarList)
        m_VarList->Problem = Problem();
}

void TQVKProblemPanel::FreeCompanionWindows()
{
    delete m_SampleWindow.data();
    delete m_VarList.data();
    delete m_LearningAides.data();
}
