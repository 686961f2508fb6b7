// A student at a slow course server: arbitrary bytes choose an assignment
// (an exercise list, a homework or a test) and a run of keys, clicks at the
// page's buttons and the navigation bar, typed answers and closes; the
// server holds one request of each step in the middle, and so does the math
// server one reply for the page's math image, and the run fires more of
// the same while either waits. When the bytes run out a generator
// seeded by them goes on, so a short seed file drives a whole run; a run
// has at most MaxSteps steps. A crash, a sanitizer report, a leak, a held
// request never released, or a record that does not reach the server
// exactly once is a fault.

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/PlayerActiveForm.h"
#include "shell/QVKProblemPanel.h"
#include "shell/FrmNavigation.h"
#include "support/CourseServer.h"
#include "support/ManualWaitClock.h"
#include "support/MathServer.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int MaxSteps = 40;
// Actions fired inside one held request, at most.
constexpr int MaxInsideWait = 3;

const char PausingItem[] = R"(<?xml version="1.0"?>
<qvk version="1.0"><objects>
<field name="x" rule="numeric"><solution><expr>1</expr></solution></field>
<field name="y" rule="numeric"><solution><expr>2</expr></solution></field>
<var name="a" type="int"><constraint><limits><limit type="ge">2</limit><limit type="le">9</limit></limits></constraint></var>
<mathimage name="m" expr="~a*x"/>
</objects><windows><window name="w">
<step name="ask" pause="1"><rvxml><document><text>One: </text><control br="0">x</control><control br="0">m</control></document></rvxml></step>
<step name="more"><rvxml><document><text>Two: </text><control br="0">y</control></document></rvxml></step>
</window></windows><layout type="full"><frame window="w"/></layout>
<controller><display step="ask"/><display step="more"/></controller></qvk>)";

const char TwoFieldItem[] = R"(<?xml version="1.0"?>
<qvk version="1.0"><objects>
<field name="x" rule="numeric"><solution><expr>11</expr></solution></field>
<field name="y" rule="numeric"><solution><expr>12</expr></solution></field>
</objects><windows><window name="w"><step name="ask"><rvxml><document>
<text>First: </text><control br="0">x</control><text>Second: </text><control br="0">y</control>
</document></rvxml></step></window></windows><layout type="full"><frame window="w"/></layout>
<controller><display step="ask"/></controller></qvk>)";

const char *const Lists[] = {
    R"(<navigation><ex id="7" sectionid="4" file="p.qvk"/><ex id="9" file="t.qvk"/><ex id="10" file="p.qvk"/></navigation>)",
    R"(<HomeworkResults><ex id="11" points="2" file="p.qvk"/><ex id="12" points="2" file="t.qvk"/><ex id="13" file="p.qvk"/></HomeworkResults>)",
    R"(<testresults><ex id="1" points="2" file="t.qvk"/><ex id="2" points="2" file="p.qvk"/><ex id="3" points="2" file="t.qvk"/></testresults>)",
};

// The choices of a run: the input's bytes first, then a generator seeded
// by them.
class TChoices
{
public:
    TChoices(const uint8_t *Data, size_t Size) : m_Data(Data), m_Size(Size)
    {
        std::seed_seq seed(Data, Data + Size);
        m_Random.seed(seed);
    }
    // A number below N.
    unsigned Below(unsigned N)
    {
        if (N == 0)
            return 0;
        if (m_At < m_Size)
            return m_Data[m_At++] % N;
        return unsigned(m_Random() % N);
    }

private:
    const uint8_t *m_Data;
    size_t m_Size;
    size_t m_At = 0;
    std::mt19937 m_Random;
};

// Every dialog is answered at once with a choice of the run: Retry or Try
// Later, Yes or No, OK, a popup's Done.
class TChoosingPresenter : public IMessagePresenter
{
public:
    TChoices *Choices = nullptr;
    void ShowMessage(const QString &) override {}
    void ShowMessageBox(const QString &, TMessageKind) override {}
    int RunModal(QObject *Dialog, const QString &, const QString &) override
    {
        static const int results[] = {0, 1, 2, QMessageBoxYes, QMessageBoxNo};
        const int result = results[Choices ? Choices->Below(5) : 1];
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, result));
        return result;
    }
    void ShowModeless(QObject *, const QString &, const QString &) override {}
    // QMessageBox::Yes and No, without the widget header's weight here.
    static constexpr int QMessageBoxYes = 0x00004000;
    static constexpr int QMessageBoxNo = 0x00010000;
};

TChoosingPresenter &Install()
{
    static TChoosingPresenter *presenter = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "slow_server_fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        StartLedgerly();
        auto *p = new TChoosingPresenter;
        SetMessagePresenter(p);
        return p;
    }();
    return *presenter;
}

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class TRun
{
public:
    TRun(TChoices &Choices, const QString &Root) : m_Choices(Choices), m_Server(Root) {}

    // A session of the list of Kind; the one before it ends first.
    void Open(int Kind)
    {
        EndSession();
        m_Form = std::make_unique<TPlayerActiveForm>();
        m_Form->resize(900, 640);
        m_Form->show();
        m_Form->GetNavigationListURL = m_Server.Url(QStringLiteral("/list%1.xml").arg(Kind));
        m_Form->GetExerciseURL = m_Server.Url(QStringLiteral("/item?list=list%1.xml").arg(Kind));
        m_Form->GetResultsURL = m_Server.Url(QStringLiteral("/results?list=list%1.xml").arg(Kind));
        m_Form->SubmitURL = m_Server.Url(QStringLiteral("/submit"));
        m_Form->EmailGraphURL = m_Server.Url(QStringLiteral("/graph"));
        m_Form->GetPrintQuestionHeaderURL = m_Server.Url(QStringLiteral("/header"));
        m_Form->Panel()->SetMathServer(m_Math.Url());
        m_Form->OnResultsPosted = [this](const QString &, const QString &) { ++m_Records; };
        m_Form->Start();
        m_Form->activateWindow();
        Settle();
    }

    // One step: a request of it is held; while it waits, more actions.
    void Step()
    {
        m_Server.ClearFaults();
        m_Server.Fail("", TCourseServer::TFault::StallThenServe);
        m_Math.Hold(true);
        Act();
        Settle();
    }

    // The request held last is let go once the actions inside it are done.
    void WatchHolds()
    {
        QObject::connect(&m_Watch, &QTimer::timeout, [this] {
            const std::size_t held = m_Server.Held();
            const std::size_t mathHeld = m_Math.Held();
            if (held == m_Released && mathHeld == m_MathReleased)
                return;
            // One math reply held a step: the rest of the step's are not.
            m_Math.Hold(false);
            const unsigned inside = m_Choices.Below(MaxInsideWait + 1);
            for (unsigned i = 0; i < inside && Alive(); ++i)
                Act();
            m_Released = held;
            m_Server.ReleaseHeld();
            m_MathReleased = mathHeld;
            m_Math.ReleaseHeld();
        });
        m_Watch.start(1);
    }

    bool Alive() const { return m_Form && m_Form->isVisible(); }

    void Finish()
    {
        m_Watch.stop();
        EndSession();
    }

private:
    TQVKProblemPanel &Panel() { return *m_Form->Panel(); }

    // The form goes (posting what its destructor posts). Every record the
    // student's work made reached the server once: this server refuses no
    // post, and each held one was let go.
    void EndSession()
    {
        if (!m_Form)
            return;
        m_Server.ClearFaults();
        m_Server.ReleaseHeld();
        m_Math.Hold(false);
        m_Math.ReleaseHeld();
        m_Form.reset();
        Settle();
        if (m_Server.Requests("/submit").size() != m_Records)
            __builtin_trap();
    }

    void Key(int Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, const QString &Text = QString())
    {
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget();
        if (!target)
            target = m_Form.get();
        QKeyEvent down(QEvent::KeyPress, Code, Modifiers, Text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Code, Modifiers, Text);
        QApplication::sendEvent(target, &up);
    }

    void ClickABarButton()
    {
        std::vector<QAbstractButton *> shown;
        for (int b = 0; b < int(TQVKProblemPanel::ButtonCount); ++b) {
            QAbstractButton *button = Panel().Button(TQVKProblemPanel::TButton(b));
            if (button && button->isVisible() && button->isEnabled())
                shown.push_back(button);
        }
        if (!shown.empty())
            shown[m_Choices.Below(unsigned(shown.size()))]->click();
    }

    void ClickTheNavigationBar()
    {
        TFrmNavigation *bar = Panel().Navigation();
        if (!bar || !bar->isVisible())
            return;
        std::vector<QAbstractButton *> shown{bar->PrevButton(), bar->NextButton()};
        for (TNavButton *button : bar->findChildren<TNavButton *>())
            if (button->isVisible())
                shown.push_back(button);
        shown[m_Choices.Below(unsigned(shown.size()))]->click();
    }

    // An answer typed into one of the page's open fields, right or not.
    void TypeAnAnswer()
    {
        TQVKProblem *problem = Panel().Problem();
        if (!problem)
            return;
        std::vector<TQVKEqEditorField *> fields;
        for (const auto &info : problem->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()); field && field->isVisible())
                fields.push_back(field);
        if (fields.empty())
            return;
        static const char *const answers[] = {"1", "2", "11", "12", "7"};
        TQVKEqEditorField *field = fields[m_Choices.Below(unsigned(fields.size()))];
        field->setFocus();
        field->TypeText(QString::fromLatin1(answers[m_Choices.Below(5)]));
    }

    void Act()
    {
        if (!Alive())
            return;
        switch (m_Choices.Below(15)) {
        case 0:
        case 1:
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            break;
        case 2:
            Key(Qt::Key_Tab);
            break;
        case 3:
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case 4:
            Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            break;
        case 5:
            Key(Qt::Key_Escape);
            break;
        case 6: {
            static const char digits[] = "12789";
            const QChar digit = QLatin1Char(digits[m_Choices.Below(5)]);
            Key(Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
            break;
        }
        case 7:
        case 8:
            ClickABarButton();
            break;
        case 9:
        case 10:
            ClickTheNavigationBar();
            break;
        case 12:
        case 13:
            TypeAnAnswer();
            break;
        case 14:
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            break;
        case 11:
            if (m_Choices.Below(4) == 0)
                m_Form->close();
            break;
        }
    }

    TChoices &m_Choices;
    TCourseServer m_Server;
    TMathServer m_Math;
    std::unique_ptr<TPlayerActiveForm> m_Form;
    QTimer m_Watch;
    std::size_t m_Released = 0;
    std::size_t m_MathReleased = 0;
    std::size_t m_Records = 0;
};

void Write(const QDir &Dir, const QString &Name, const QByteArray &Text)
{
    QFile file(Dir.filePath(Name));
    if (!file.open(QIODevice::WriteOnly) || file.write(Text) != Text.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TChoosingPresenter &presenter = Install();
    TManualWaitClock waitClock; // a held request waits for the run, never for a clock
    TChoices choices(Data, Size);
    presenter.Choices = &choices;
    QTemporaryDir root;
    const QDir dir(root.path());
    Write(dir, QStringLiteral("p.qvk"), PausingItem);
    Write(dir, QStringLiteral("t.qvk"), TwoFieldItem);
    for (int kind = 0; kind < 3; ++kind)
        Write(dir, QStringLiteral("list%1.xml").arg(kind), Lists[kind]);
    {
        TRun run(choices, root.path());
        run.Open(int(choices.Below(3)));
        run.WatchHolds();
        for (int step = 0; step < MaxSteps; ++step) {
            // A window closed: the student opens the assignment again.
            if (!run.Alive())
                run.Open(int(choices.Below(3)));
            run.Step();
        }
        run.Finish();
    }
    presenter.Choices = nullptr;
    Settle();
    return 0;
}
