// The learning-aide column beside the problem (which aides show for which
// switches and media, where Arrange puts them, what a click sends, the
// homework score) and the two windows that host a second panel: the sample
// problem and the modal "Help Me Solve This" window with the exercise's
// values.
#include "equation/EqLabelWidget.h"
#include "platform/zip/ZipFixture.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmQVKSample.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using A = TFrmLearningAides;
const QString HelpKind = QStringLiteral("Help Me Solve This");

// A document whose meta "which" says which one it is; the variable "a" is
// drawn from a wide range (the guided solution takes it from the exercise)
// and shown on the page.
QByteArray Doc(const char *Which, const char *Type = "exercise", bool Common = false)
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"which\" value=\"%1\"/>"
               "<meta name=\"problemtype\" value=\"%2\"/><objects>"
               "<var name=\"a\" type=\"int\"%3><constraint><limits><limit type=\"ge\">1</limit>"
               "<limit type=\"le\">999999</limit></limits></constraint></var></objects>"
               "<windows><window name=\"w\"><step name=\"s\" pause=\"1\"><rvxml><document><text>a is </text>"
               "<control br=\"0\">a</control></document></rvxml></step>"
               "<step name=\"end\"><rvxml><document><text>End.</text></document></rvxml></step></window></windows>"
               "<layout type=\"full\"><frame window=\"w\"/></layout>"
               "<controller><display step=\"s\"/><display step=\"end\"/></controller></qvk>")
        .arg(QLatin1String(Which), QLatin1String(Type), Common ? QStringLiteral(" common=\"1\"") : QString())
        .toUtf8();
}

QByteArray Manifest(const QByteArray &Media = {})
{
    return "<?xml version=\"1.0\"?>\n<corvpackage type=\"kvx\">"
           "<file type=\"qvkex\" name=\"ex.qvk\"/><file type=\"qvkgs\" name=\"gs.qvk\"/>"
           "<file type=\"qvksp\" name=\"sp.qvk\"/>" +
           Media + "</corvpackage>";
}

// The value of the variable "a" as the page shows it.
QString ShownValue(TQVKProblem &Problem)
{
    for (const auto &info : Problem.ObjectManager->ControlInfos)
        if (info->Object && info->Object->Name() == QLatin1String("a"))
            if (auto *label = dynamic_cast<TKVEqLabel *>(info->Control.data()))
                return label->GetText();
    return QStringLiteral("<not shown>");
}

QString ValueOf(TQVKProblem &Problem)
{
    TQVKValue v;
    Problem.GetObjectValue(QStringLiteral("a"), false, v);
    return v.ToText();
}

// Sends a click with the modifier keys held, as a person's mouse would.
void ClickWith(QWidget *W, Qt::KeyboardModifiers Modifiers)
{
    const QPointF at = QRectF(W->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, W->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(W, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, W->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Modifiers);
    QApplication::sendEvent(W, &release);
}

class AidesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SavedDtd = TQVKProblem::DtdFolder;
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->OnLinkClicked = [this](const QString &Name, const QString &Text) { Links << Name + "|" + Text; };
        Panel->OnLearningAide = [this](const QString &Keyword) { Sent << Keyword; };
    }
    void TearDown() override
    {
        Panel.reset();
        TQVKProblem::DtdFolder = SavedDtd;
    }
    QString Package(const QByteArray &Media = {}, const QByteArray &Solution = Doc("solution", "guided", true))
    {
        const QString path = Dir.filePath(QStringLiteral("p%1.zip").arg(++Packages));
        EXPECT_TRUE(WriteZipFixture(path, {{QStringLiteral("_manifest.xml"), Manifest(Media)},
                                           {QStringLiteral("ex.qvk"), Doc("exercise")},
                                           {QStringLiteral("gs.qvk"), Solution},
                                           {QStringLiteral("sp.qvk"), Doc("sample", "sample")}}));
        return path;
    }
    QString Plain()
    {
        const QString path = Dir.filePath(QStringLiteral("plain.qvk"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Doc("plain"));
        return path;
    }
    // The aides whose buttons show, by keyword.
    std::set<QString> ShownAides() const
    {
        std::set<QString> shown;
        const A *column = Panel->LearningAides();
        for (int i = 0; column && i < A::AideCount; ++i)
            if (!column->Button(A::TAide(i))->isHidden())
                shown.insert(A::Keyword(A::TAide(i)));
        return shown;
    }

    QTemporaryDir Dir;
    QString SavedDtd;
    int Packages = 0;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QStringList Links;
    QStringList Sent;
};

TEST_F(AidesTest, ColumnShowsTheAidesItsSwitchesAndMediaAllow)
{
    const QByteArray video = "<media url=\"http://m/v\" title=\"V\" server_name=\"v\" content_type=\"video\"/>";
    const QByteArray text = "<media url=\"http://m/t\" title=\"T\" server_name=\"t\" content_type=\"text\"/>";
    const QByteArray sheet = "<media url=\"http://m/s\" title=\"S\" server_name=\"s\" content_type=\"spreadsheet\"/>";
    const QByteArray stat = "<media url=\"http://m/x\" title=\"X\" server_name=\"x\" content_type=\"statexplore\"/>";
    const struct
    {
        const char *Case;
        QByteArray Media;
        std::function<void(TQVKProblemPanel &)> Set;
        std::set<QString> Shown;
    } table[] = {
        {"defaults: the package's guided solution, calculator, mail, print", {}, {},
         {"guidedsolution", "calculator", "mail", "print"}},
        {"ShowVideo without video media shows no Video", text, [](auto &P) { P.ShowVideo = true; },
         {"guidedsolution", "text", "calculator", "mail", "print"}},
        {"video media with ShowVideo", video, {}, {"guidedsolution", "video", "calculator", "mail", "print"}},
        {"video media with ShowVideo off", video, [](auto &P) { P.ShowVideo = false; },
         {"guidedsolution", "calculator", "mail", "print"}},
        {"AlwaysShowSpreadSheet without media", {}, [](auto &P) { P.AlwaysShowSpreadSheet = true; },
         {"guidedsolution", "calculator", "spreadsheet", "mail", "print"}},
        {"spreadsheet media with ShowSpreadSheet off", sheet, [](auto &P) { P.ShowSpreadSheet = false; },
         {"guidedsolution", "calculator", "mail", "print"}},
        {"stat explore media with ShowStatExplore on", stat, {}, {"guidedsolution", "calculator", "mail", "print"}},
        {"stat explore media with ShowStatExplore off", stat, [](auto &P) { P.ShowStatExplore = false; },
         {"guidedsolution", "calculator", "statexplore", "mail", "print"}},
        {"ShowStatExplore off without its media", text, [](auto &P) { P.ShowStatExplore = false; },
         {"guidedsolution", "text", "calculator", "mail", "print"}},
        {"hidden guided solution and instructor", {}, [](auto &P) {
             P.HideGuidedSolution = true;
             P.HideAskMyInstructor = true;
         },
         {"calculator", "print"}},
        {"switches off", {}, [](auto &P) {
             P.ShowCalculator = false;
             P.ShowPrint = false;
             P.ShowAskInstructor = false;
         },
         {"guidedsolution"}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Case);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->show();
        if (row.Set)
            row.Set(*Panel);
        Panel->LoadFile(Package(row.Media), false, false);
        ASSERT_TRUE(Panel->Problem());
        EXPECT_EQ(ShownAides(), row.Shown);
    }
}

TEST_F(AidesTest, ToolPaletteSampleProblemAndTestMode)
{
    Panel->LoadFile(Package(), false, false);
    ASSERT_TRUE(Panel->LearningAides());
    EXPECT_FALSE(ShownAides().count("toolpalette"));
    EXPECT_FALSE(ShownAides().count("sampleproblem")) << "never in this column";
    Panel->Problem()->ShowToolButtons = true;
    Panel->UpdateAll();
    EXPECT_TRUE(ShownAides().count("toolpalette"));

    // A guided solution shown in place keeps its button, disabled.
    Panel->OpenGuidedSolution(false);
    ASSERT_EQ(Panel->Problem()->ProblemType, qvkGuidedSolution);
    EXPECT_FALSE(Panel->LearningAides()->Button(A::laGuidedSolution)->isEnabled());

    // A test has its own status column.
    Panel->LoadFile(Plain(), true, false);
    EXPECT_FALSE(Panel->LearningAides());
}

TEST_F(AidesTest, OnlyThePrintAideHidesTheMiddleSeparator)
{
    Panel->ShowCalculator = false;
    Panel->ShowAskInstructor = false;
    Panel->LoadFile(Plain(), false, false);
    ASSERT_TRUE(Panel->LearningAides());
    EXPECT_EQ(ShownAides(), std::set<QString>{"print"});
    EXPECT_TRUE(Panel->LearningAides()->Separator(2)->isHidden());
    EXPECT_FALSE(Panel->LearningAides()->Separator(1)->isHidden());
    EXPECT_FALSE(Panel->LearningAides()->Separator(3)->isHidden());

    Panel->LoadFile(Package(), false, false);
    EXPECT_FALSE(Panel->LearningAides()->Separator(2)->isHidden()) << "the guided solution has its group";
}

TEST_F(AidesTest, ArrangeStacksTheShownButtons)
{
    QWidget column;
    column.resize(157, 420);
    column.show();
    auto *aides = new A(&column);
    const int h = aides->Button(A::laPrint)->height();
    const int sepWidth = aides->Button(A::laGuidedSolution)->width() - 9;
    const struct
    {
        bool Palette;
        int Print, Sep1, Guided, Sep2, Sep3;
    } table[] = {
        // With the palette: it sits at 12 and 15 pixels follow it.
        {true, 12 + h + 25 + h + 12, 12 + h + 15, 12 + h + 25, 12 + h + 25 + h + 5, 12 + h + 25 + h + 12 + h + 6},
        // Without: 3 pixels above the first separator.
        {false, 25 + h + 12, 15, 25, 25 + h + 5, 25 + h + 12 + h + 6},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Palette ? "with palette" : "without palette");
        aides->Show = {};
        aides->Show[A::laToolPalette] = row.Palette;
        aides->Show[A::laGuidedSolution] = true;
        aides->Show[A::laSampleProblem] = true; // never placed
        aides->Show[A::laPrint] = true;
        aides->Arrange();
        if (row.Palette) {
            EXPECT_EQ(aides->Button(A::laToolPalette)->pos(), QPoint(8, 12));
        }
        EXPECT_TRUE(aides->Button(A::laSampleProblem)->isHidden());
        EXPECT_EQ(aides->Separator(1)->geometry(), QRect(11, row.Sep1, sepWidth, 3));
        EXPECT_EQ(aides->Button(A::laGuidedSolution)->pos(), QPoint(8, row.Guided));
        EXPECT_EQ(aides->Separator(2)->geometry(), QRect(11, row.Sep2, sepWidth, 2));
        EXPECT_EQ(aides->Button(A::laPrint)->pos(), QPoint(8, row.Print));
        EXPECT_EQ(aides->Separator(3)->geometry(), QRect(11, row.Sep3, sepWidth, 3));
    }
    // The column follows the panel's right-hand panel, 11 pixels down.
    column.resize(157, 500);
    EXPECT_EQ(aides->geometry(), QRect(0, 11, 157, 489));
}

TEST_F(AidesTest, AClickSendsTheKeywordAndCtrlPrintPreviews)
{
    Panel->LoadFile(Package(), false, false);
    A *aides = Panel->LearningAides();
    ASSERT_TRUE(aides);
    ClickWith(aides->Button(A::laPrint), Qt::NoModifier);
    ClickWith(aides->Button(A::laPrint), Qt::ControlModifier);
    ClickWith(aides->Button(A::laAskMyInstructor), Qt::ControlModifier);
    // From the keyboard: Space on the focused button, Ctrl held.
    aides->Button(A::laPrint)->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier);
    QApplication::sendEvent(aides->Button(A::laPrint), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier);
    QApplication::sendEvent(aides->Button(A::laPrint), &release);
    // The calculator stays in the panel: the host is not asked, the panel
    // opens its own window.
    ASSERT_FALSE(Panel->Calculator());
    ClickWith(aides->Button(A::laCalculator), Qt::NoModifier);
    EXPECT_EQ(Sent, (QStringList{"print", "printpreview", "mail", "printpreview"}));
    ASSERT_TRUE(Panel->Calculator());
    EXPECT_TRUE(Panel->Calculator()->isVisible());
    EXPECT_EQ(aides->Button(A::laCalculator)->focusPolicy(), Qt::TabFocus) << "a click leaves the answer focused";
}

TEST_F(AidesTest, HomeworkScoreFormatsEachNumberByItsTemplate)
{
    const struct
    {
        std::vector<std::pair<int, double>> Items; // points, last correct (-1: not attempted)
        const char *Score, *Exercise;
    } table[] = {
        // The share is of every item's points: 4 of 20 is 20%.
        {{{10, 4}, {10, -1}}, "20% (4 of 20 pts)", "4 of 10 pts"},
        {{{3, 1.3333}, {3, 1}}, "38.9% (2.33 of 6 pts)", "1.33 of 3 pts"},
        {{{0, -1}}, "0% (0 of 0 pts)", "0 of 0 pts"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Score);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->show();
        Panel->LoadFile(Plain(), false, true);
        for (const auto &[points, last] : row.Items) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Points = points;
            item->LastCorrect = last;
            Panel->AddItem(std::move(item));
        }
        Panel->ItemIndex = 0;
        Panel->UpdateAll();
        A *aides = Panel->LearningAides();
        ASSERT_TRUE(aides);
        EXPECT_FALSE(aides->Summary()->isHidden());
        EXPECT_EQ(aides->lblHomeworkScore->text(), QString::fromUtf8(row.Score));
        EXPECT_EQ(aides->lblExercisePoints->text(), QString::fromUtf8(row.Exercise));
    }
}

TEST_F(AidesTest, SampleWindowShowsTheSampleAndClosesOnTheNextDisplay)
{
    Panel->LoadFile(Package(), false, false);
    Panel->OpenSampleProblem(QStringLiteral("Sample: Petty Cash"));
    TfrmQVKSample *window = Panel->SampleWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->GuidedLook());
    EXPECT_EQ(window->Title(), QStringLiteral("Sample: Petty Cash"));
    ASSERT_TRUE(window->Panel().Problem());
    EXPECT_EQ(window->Panel().Problem()->MetaValue(QStringLiteral("which")), QStringLiteral("sample"));
    EXPECT_EQ(window->Panel().Problem()->SourceId, QStringLiteral("sp.qvk"));
    // A sample problem has no aides of its own.
    EXPECT_FALSE(window->Panel().LearningAides());

    // Opened again: the same window, shown anew.
    Panel->OpenSampleProblem(QStringLiteral("Again"));
    EXPECT_EQ(Panel->SampleWindow(), window);
    EXPECT_EQ(window->Title(), QStringLiteral("Again"));

    QPointer<TfrmQVKSample> watch = window;
    Panel->Reload();
    EXPECT_FALSE(Panel->SampleWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch) << "the closed window is freed";
}

TEST_F(AidesTest, GuidedSolutionRunsModallyWithTheExercisesValues)
{
    Panel->LoadFile(Package(), false, false);
    ASSERT_TRUE(Panel->Problem());
    const QString exerciseValue = ValueOf(*Panel->Problem());
    bool ran = false;
    Presenter.Expect(HelpKind, [&](QObject *Dialog) {
        ran = true;
        auto *window = dynamic_cast<TfrmQVKSample *>(Dialog);
        EXPECT_TRUE(window);
        if (!window)
            return 0;
        EXPECT_TRUE(window->GuidedLook());
        EXPECT_EQ(window->windowTitle(), HelpKind);
        TQVKProblemPanel &inner = window->Panel();
        EXPECT_EQ(Panel->HelpWindowPanel, &inner);
        EXPECT_TRUE(inner.HelpPanel);
        EXPECT_TRUE(inner.Problem());
        if (!inner.Problem())
            return 0;
        EXPECT_EQ(inner.Problem()->ProblemType, qvkGuidedSolution);
        EXPECT_EQ(inner.Problem()->SourceId, QStringLiteral("gs.qvk"));
        EXPECT_EQ(ValueOf(*inner.Problem()), exerciseValue);
        EXPECT_EQ(ShownValue(*inner.Problem()), ShownValue(*Panel->Problem()));
        // No instructor mail from inside the help; the Close button ends it.
        EXPECT_TRUE(inner.LearningAides());
        EXPECT_TRUE(inner.LearningAides()->Button(A::laAskMyInstructor)->isHidden());
        EXPECT_FALSE(inner.Button(TQVKProblemPanel::btnClose)->isHidden());
        EXPECT_TRUE(inner.Button(TQVKProblemPanel::btnBackToEx)->isHidden());
        // A link reaches the host; other aides go to the host as well.
        inner.Problem()->DoLinkClicked(QStringLiteral("glossary"), QStringLiteral("Petty cash"));
        inner.DoLearningAide(QStringLiteral("video"));
        inner.Button(TQVKProblemPanel::btnClose)->click();
        return window->result();
    });
    Panel->LearningAides()->Button(A::laGuidedSolution)->click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Links, QStringList{"glossary|Petty cash"});
    EXPECT_EQ(Sent, QStringList{"video"});
    EXPECT_FALSE(Panel->HelpWindowPanel);
    // The exercise is still the student's, values unchanged.
    EXPECT_EQ(Panel->Problem()->MetaValue(QStringLiteral("which")), QStringLiteral("exercise"));
    EXPECT_EQ(ValueOf(*Panel->Problem()), exerciseValue);
    // "close" outside the window does nothing.
    Panel->HelpWindowAction(QStringLiteral("close"));
    EXPECT_EQ(Sent, QStringList{"video"});
}

TEST_F(AidesTest, AGuidedSolutionThatDoesNotLoadIsReportedAndTheExerciseStays)
{
    Panel->LoadFile(Package({}, "not a problem"), false, false);
    ASSERT_TRUE(Panel->Problem());
    Presenter.Expect(QStringLiteral("Learning aide error"), 0);
    Panel->LearningAides()->Button(A::laGuidedSolution)->click();
    EXPECT_FALSE(Panel->HelpWindowPanel);
    EXPECT_EQ(Panel->Problem()->MetaValue(QStringLiteral("which")), QStringLiteral("exercise"));
}

// The print aide inside the help window reaches the host, whose Print
// Question prints the guided solution while the window is open.
TEST_F(AidesTest, PrintingWhileTheHelpWindowIsOpenPrintsItsProblem)
{
    Panel->OnLearningAide = [this](const QString &Keyword) {
        Sent << Keyword;
        if (Keyword == QLatin1String("printpreview"))
            Panel->PrintProblem(QStringLiteral("preview"));
    };
    Panel->LoadFile(Package(), false, false);
    TQVKProblem *printed = nullptr;
    Presenter.Expect(HelpKind, [&](QObject *Dialog) {
        auto *window = dynamic_cast<TfrmQVKSample *>(Dialog);
        EXPECT_TRUE(window);
        if (!window)
            return 0;
        Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Preview) {
            printed = window->Panel().Printer().Problem;
            TScriptedPresenter::Close(Preview, 0);
            return 0;
        });
        ClickWith(window->Panel().LearningAides()->Button(A::laPrint), Qt::ControlModifier);
        EXPECT_TRUE(printed);
        EXPECT_EQ(printed, window->Panel().Problem());
        window->Panel().Button(TQVKProblemPanel::btnClose)->click();
        return window->result();
    });
    Panel->LearningAides()->Button(A::laGuidedSolution)->click();
    EXPECT_EQ(Sent, QStringList{"printpreview"});
}

// The example package: its column offers the guided solution and its
// media, and the guided solution opens with the exercise's fund.
TEST_F(AidesTest, ExamplePackageOpensItsGuidedSolution)
{
    Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/petty-cash-package.zip"), false, false);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_EQ(ShownAides(), (std::set<QString>{"guidedsolution", "video", "text", "calculator", "mail", "print"}));
    TQVKValue fund;
    Panel->Problem()->GetObjectValue(QStringLiteral("fund"), false, fund);
    Presenter.Expect(HelpKind, [&](QObject *Dialog) {
        auto *window = dynamic_cast<TfrmQVKSample *>(Dialog);
        EXPECT_TRUE(window && window->Panel().Problem());
        if (!window || !window->Panel().Problem())
            return 0;
        TQVKValue inner;
        window->Panel().Problem()->GetObjectValue(QStringLiteral("fund"), false, inner);
        EXPECT_EQ(inner.ToText(), fund.ToText());
        EXPECT_TRUE(window->Panel().Problem()->Log.filter(QStringLiteral("Error")).isEmpty())
            << window->Panel().Problem()->Log.join(QLatin1Char('\n')).toStdString();
        window->grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/help-me-solve-this.png"));
        window->Panel().HelpWindowAction(QStringLiteral("CLOSE")); // the inner panel's own aides do not end it
        Panel->HelpWindowAction(QStringLiteral("Close"));
        return window->result();
    });
    Panel->LearningAides()->Button(A::laGuidedSolution)->click();
    EXPECT_FALSE(Presenter.Pending());
}

// Pictures to look at: the panel with its column in an exercise (media,
// guided solution) and in homework (the score at the bottom).
TEST_F(AidesTest, RenderedColumnInExerciseAndHomework)
{
    const QByteArray media = "<media url=\"http://m/v\" title=\"V\" server_name=\"v\" content_type=\"video\"/>"
                             "<media url=\"http://m/t\" title=\"T\" server_name=\"t\" content_type=\"text\"/>";
    Panel->LoadFile(Package(media), false, false);
    ASSERT_TRUE(Panel->LearningAides());
    const QImage exercise = Panel->Form()->grab().toImage();
    EXPECT_FALSE(exercise.isNull());
    exercise.save(QStringLiteral(LEDGERLY_BUILD_DIR "/aides-exercise.png"));

    Panel = std::make_unique<TQVKProblemPanel>();
    Panel->Form()->resize(882, 522);
    Panel->Form()->show();
    Panel->LoadFile(Package(), false, true);
    for (const auto &[points, last] : {std::pair{10, 7.5}, std::pair{10, -1.0}, std::pair{5, 5.0}}) {
        auto item = std::make_unique<TQVKExerciseInfo>();
        item->Points = points;
        item->LastCorrect = last;
        Panel->AddItem(std::move(item));
    }
    Panel->ItemIndex = 0;
    Panel->UpdateAll();
    ASSERT_TRUE(Panel->LearningAides());
    EXPECT_EQ(Panel->LearningAides()->lblHomeworkScore->text(), QStringLiteral("50% (12.5 of 25 pts)"));
    Panel->Form()->grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/aides-homework.png"));
}

} // namespace
