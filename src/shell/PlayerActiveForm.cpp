#include "shell/PlayerActiveForm.h"

#include "platform/net/URL_Loader.h"
#include "platform/ui/CloseAsked.h"
#include "platform/settings/KVSettings.h"
#include "shell/ActiveControlManager.h"
#include "shell/FileVersion.h"
#include "shell/ShellDialogs.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <utility>

void ReadDownloadTimeout()
{
    DownloadTimeout = DefaultDownloadTimeout;
    QString text;
    if (!ReadSettingsValue(TSettingsScope::Machine, QStringLiteral("Software\\Corvane\\Marlo\\players"),
                           QStringLiteral("timeout"), text))
        return;
    // Only a plain decimal integer counts, and it is taken as written: 0
    // gives up every download at once, a negative value makes every
    // download fail with a range error (a broken setting, not a default).
    static const QRegularExpression Decimal(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!Decimal.match(text).hasMatch())
        return;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (ok)
        DownloadTimeout = value;
}

const QString TPlayerActiveForm::RetryKind = QStringLiteral("Connection trouble");
const QString TPlayerActiveForm::RetryText = QStringLiteral(
    "Trouble with your connection is preventing communication with the server at this time. Please check your "
    "Internet connection, and then click Retry to try again.");
const QString TPlayerActiveForm::LoadFailedKind = QStringLiteral("Connection failed");
const QString TPlayerActiveForm::LoadFailedText = QStringLiteral(
    "Trouble with your connection is preventing communication with the server at this time, so your answer to "
    "this exercise and its values have not been saved.   Please report this error to your instructor and "
    "complete this assignment at a later time.");

TPlayerActiveForm::TPlayerActiveForm(QWidget *Parent) : QWidget(Parent)
{
    setWindowTitle(QStringLiteral("LedgerlyX"));
    setAccessibleName(QStringLiteral("LedgerlyX"));
    resize(1024, 1024);
    m_Loader = std::make_unique<TURL_Loader>();
    TimeBase = SessionClock().TickCount();
    LastRecordTime = TimeBase;
    m_Ticker = SessionClock().StartTicker(200, [this] { TimerFired(); });
    // A quit while a post waits aborts the request (the loader does); no
    // retry dialog may then open over a program that is ending.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_Quitting = true; });
    m_Panel = CreatePanel();
    WirePanel();
    WatchWindow();
    m_WaitsOver = std::make_unique<TWaitsOverHook>([this] {
        if (!ServerBusy())
            ServerIdle();
    });
}

TPlayerActiveForm::~TPlayerActiveForm()
{
    m_Ticker.reset();
    if (m_WatchedWindow)
        m_WatchedWindow->removeEventFilter(this);
    if (m_Panel) {
        // What the student did on the item shown is not lost with the form,
        // unless the window's close has posted it already.
        if (!(m_LeftOnClose && !isVisible()))
            LeaveShownItem();
        // The panel's window goes with the panel, before the files it read.
        m_Panel.reset();
    }
    DeleteFile(ProblemFile);
    DeleteFile(AidFile);
    DeleteFile(m_ExerciseItemFile);
    DeleteFile(m_ReviewFile);
}

std::unique_ptr<TQVKProblemPanel> TPlayerActiveForm::CreatePanel() { return std::make_unique<TQVKProblemPanel>(); }

void TPlayerActiveForm::WirePanel()
{
    if (!m_Panel)
        throw Exception(QStringLiteral("Problem panel has not been created properly."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Panel->Form());
    m_Panel->Form()->setVisible(true);
    m_Panel->OnReload = [this] { Reload(); };
    m_Panel->SetVersionText(QString::fromLatin1(LedgerlyFileVersion));
    if (TQVKProblem *problem = m_Panel->Problem())
        problem->OnRecord = [this](TQVKProblem *P, int Code) { return RecordResult(P, Code); };
    m_Panel->OnAfterDisplay = [this] { ProblemDisplayed(); };
    m_Panel->OnLoadOver = [this] {
        if (!ServerBusy())
            ServerIdle();
    };
    m_Panel->OnNextExerciseRequest = [this] { NextExercise(); };
    m_Panel->OnNavButton = [this](QObject *, TQVKExerciseInfo *Info) { ItemChosen(Info); };
    m_Panel->OnGradeEssay = [this](double Grade) { return PostEssayGrade(Grade); };
    m_Panel->OnGetQuestionHeader = [this](int Index, QString &Text) { GetQuestionHeader(Index, Text); };
}

// ---- start -------------------------------------------------------------------------------

void TPlayerActiveForm::StartFromPropertyBag()
{
    m_Panel->SetHostControl(this);
    if (Started)
        return;
    try {
        Start();
    } catch (const Exception &e) {
        ShowErrorBox(this, QStringLiteral("Exception"), e.Message);
    } catch (const std::exception &e) {
        ShowErrorBox(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    }
}

void TPlayerActiveForm::Start()
{
    // A request the page made waits: the list and the problem shown stay
    // until it is over (the host loads again then).
    if (m_Panel->RequestRunning())
        return;
    struct TMarkStarted
    {
        bool &Flag;
        ~TMarkStarted() { Flag = true; }
    } mark{Started};

    if (!GetNavigationListURL.isEmpty()) {
        bool read = false;
        int failures = 0;
        while (!read && failures < 3) {
            try {
                ReadNavigationList();
                read = true;
            } catch (const std::exception &) {
                ++failures;
                if (!AskConnectionRetry())
                    break;
            }
        }
        if (!read) {
            if (failures >= 3)
                ShowErrorBox(this, LoadFailedKind, LoadFailedText);
            LoadFailed = true;
            m_Panel->UpdateFrame();
            m_Panel->ShowLoadError();
            return;
        }
        DeleteFile(ProblemFile);
        if (TestList) {
            m_Panel->OnGetItemFile = [this](int Index, QString &Name) { GetItemFile(Index, Name); };
            m_Panel->OnGetReviewData = [this](int Index, QString &Name) { GetReviewDataFile(Index, Name); };
            m_Panel->StartTest(PendingItem);
        } else if (HomeworkList) {
            m_Panel->OnGetItemFile = [this](int Index, QString &Name) { GetItemFile(Index, Name); };
            m_Panel->OnGetReviewData = [this](int Index, QString &Name) { GetReviewDataFile(Index, Name); };
            m_Panel->StartHomework(PendingItem);
        } else {
            m_Panel->OnGetItemFile = [this](int Index, QString &Name) { GetItemFile(Index, Name); };
            m_Panel->StartExerciseList(FindItem(PendingItem, -1, m_SectionId));
        }
    } else if (!Source.isEmpty()) {
        DeleteFile(ProblemFile);
        ProblemFile = DownloadToTempFile(Source);
        const bool recording = !GetResultsURL.isEmpty();
        if (recording)
            m_Panel->OnGetReviewData = [this](int Index, QString &Name) { GetReviewDataFile(Index, Name); };
        // A problem named by a local file is read from its copy; its
        // pictures are beside the original.
        const QUrl url(Source);
        m_Panel->DocumentFolder = url.isLocalFile() ? QFileInfo(url.toLocalFile()).absolutePath() : QString();
        m_Panel->LoadFile(ProblemFile, PreviewTestItem, recording);
    }
    Started = true;
    ActivatePanel();
}

bool TPlayerActiveForm::AskConnectionRetry()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ledgerly"), RetryText,
                    QMessageBox::Retry | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Retry);
    box.setEscapeButton(QMessageBox::Cancel);
    return RunModalDialog(&box, RetryKind, RetryText) == QMessageBox::Retry;
}

void TPlayerActiveForm::LoadProblem(const QString &URL)
{
    Source = URL;
    Start();
}

void TPlayerActiveForm::Reload()
{
    if (TestList || HomeworkList || (Source.isEmpty() && !LoadFailed))
        SelectItem(m_Panel->ItemIndex);
    else
        Start();
}

// ---- downloads ---------------------------------------------------------------------------

QString TPlayerActiveForm::DownloadToTempFile(const QString &URL, bool *Downloaded, bool NoCache)
{
    if (Downloaded)
        *Downloaded = false;
    // Made exclusively under a fresh name, so no other program's file is
    // ever written through a name we guessed.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/qvkXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    bool ok = false;
    try {
        ok = DownloadFile(URL, &file, NoCache);
    } catch (...) {
        // A bad time-out setting fails every download: leave no file behind.
        file.remove();
        throw;
    }
    if (Downloaded)
        *Downloaded = ok;
    file.close();
    return file.fileName();
}

bool TPlayerActiveForm::DownloadFile(const QString &URL, QIODevice *Stream, bool NoCache)
{
    TBusy busy(*this);
    m_Loader->Control = this;
    m_Loader->SetURL(URL);
    m_Loader->Synchronous = true;
    m_Loader->OnHTTPRequestData = [](QString &Method, QString &, QByteArray &) { Method = QStringLiteral("GET"); };
    m_Loader->Cookies = Cookies;
    // Every other request keeps the empty set of options, whatever this one
    // ends in.
    struct TOptions
    {
        TURL_Loader &Loader;
        ~TOptions() { Loader.DownloadOptions = {}; }
    } options{*m_Loader};
    if (NoCache)
        m_Loader->DownloadOptions = dlopt_GetNewestVersion | dlopt_PragmaNoCache;
    return m_Loader->LoadAndWait(Stream, DownloadTimeout, !m_Panel->Printing) == 0;
}

void TPlayerActiveForm::LoadGuidedSolution(const QString &URL)
{
    if (URL.isEmpty() || m_Panel->RequestRunning())
        return;
    DeleteFile(AidFile);
    AidFile = DownloadToTempFile(URL);
    m_Panel->LoadGuidedSolution(AidFile);
}

void TPlayerActiveForm::LoadSampleProblem(const QString &URL, const QString &Title)
{
    if (URL.isEmpty() || m_Panel->RequestRunning())
        return;
    DeleteFile(AidFile);
    AidFile = DownloadToTempFile(URL);
    m_Panel->LoadSampleProblem(AidFile, Title);
}

void TPlayerActiveForm::DeleteFile(QString &FileName)
{
    if (!FileName.isEmpty())
        QFile::remove(FileName);
    FileName.clear();
}

// ---- the panel's window ------------------------------------------------------------------

void TPlayerActiveForm::ActivatePanel()
{
    // Posted: the panel activates as if clicked once the current event is
    // done, not in the middle of a load.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_Panel)
                return;
            QWidget *form = m_Panel->Form();
            // Keys already in the panel (the first answer the page gave
            // them) stay where they are: each move is a focus a screen
            // reader says.
            QWidget *keys = QApplication::focusWidget();
            const bool inPanel = keys && (keys == form || form->isAncestorOf(keys));
            form->window()->raise();
            form->window()->activateWindow();
            if (!inPanel)
                form->setFocus(Qt::OtherFocusReason);
            // The item just opened waits with its first answer (or the
            // button that moves on) holding the keys.
            m_Panel->FocusPage();
        },
        Qt::QueuedConnection);
}

bool TPlayerActiveForm::DialogKey(int Key)
{
    if ((Key != Qt::Key_Return && Key != Qt::Key_Enter) || !m_Panel)
        return false;
    QWidget *focused = TActiveControlManager::GetActiveControl();
    const bool panelFocused = focused && (focused == m_Panel->Form() || m_Panel->Form()->isAncestorOf(focused));
    if (!m_Panel->AllAnswered() && !panelFocused)
        return false;
    m_Panel->EnterPressed();
    return true;
}

void TPlayerActiveForm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->modifiers() == Qt::NoModifier && DialogKey(Event->key())) {
        Event->accept();
        return;
    }
    // The host's page acts on what the panel does not take.
    QWidget::keyPressEvent(Event);
}

TPlayerActiveForm::TBusy::TBusy(TPlayerActiveForm &Form) : m_Form(Form)
{
    // The host's window may not close under a running request: its close
    // is held and repeated once the request and its dialogs end.
    if (m_Form.m_ServerBusy++ == 0) {
        m_Form.WatchWindow();
        if (m_Form.m_Panel)
            m_Form.m_Panel->SetRequestRunning(true);
    }
}

TPlayerActiveForm::TBusy::~TBusy()
{
    if (--m_Form.m_ServerBusy == 0) {
        if (m_Form.m_Panel)
            m_Form.m_Panel->SetRequestRunning(false);
        // Inside another wait (a math image's) the end of that one lets go.
        if (!m_Form.ServerBusy())
            m_Form.ServerIdle();
    }
}

bool TPlayerActiveForm::ServerBusy() const
{
    // A load goes on with the page it builds, also across a message it
    // shows with no request running (saved answers that do not read).
    return m_ServerBusy > 0 || RunningWaits() > 0 || (m_Panel && m_Panel->IsLoading());
}

void TPlayerActiveForm::ServerIdle()
{
    if (std::exchange(m_HandedInHeld, false))
        QCoreApplication::postEvent(this, new QEvent(WM_QVK_HANDEDIN));
    if (QWidget *held = m_HeldClose.data()) {
        m_HeldClose.clear();
        QMetaObject::invokeMethod(held, &QWidget::close, Qt::QueuedConnection);
    }
}

void TPlayerActiveForm::WatchWindow()
{
    QWidget *top = window();
    if (m_WatchedWindow.data() == top)
        return;
    if (m_WatchedWindow)
        m_WatchedWindow->removeEventFilter(this);
    m_WatchedWindow = top;
    top->installEventFilter(this);
    m_CloseAsked = std::make_unique<TCloseAskedWatch>(top, [this] { CloseAskedWhileBlocked(); });
}

void TPlayerActiveForm::CloseAskedWhileBlocked()
{
    // Only what the close does without asking the student anything goes on
    // under a modal window: a printout ends as by its Close, and a running
    // request holds the close until it is over. Under any other modal
    // window (a question, a message) the close stays refused, as the window
    // system refused it.
    QWidget *window = m_WatchedWindow.data();
    if (!window || !m_Panel || m_LeavingOnClose)
        return;
    if (m_Panel->PrintoutRunning() || ServerBusy())
        window->close();
}

bool TPlayerActiveForm::LeavesOnClose() const
{
    // Without an address nothing waits on the server: the destructor's
    // record is as good, and the window closes at once.
    if (!m_Panel || m_Panel->ReviewMode || !m_Panel->Problem() || SubmitURL.isEmpty() || m_Quitting)
        return false;
    return m_Panel->TestMode || (m_Panel->HomeworkMode && m_Panel->Problem()->State != qvkComplete);
}

void TPlayerActiveForm::LeaveShownItem()
{
    if (m_Panel->TestMode)
        m_Panel->LeaveItem();
    else if (m_Panel->HomeworkMode && m_Panel->Problem() && m_Panel->Problem()->State != qvkComplete)
        m_Panel->ReportHomeworkItem();
}

void TPlayerActiveForm::LeaveThenClose(QPointer<QWidget> Window)
{
    if (!Window || !m_Panel)
        return;
    {
        struct TLeaving
        {
            bool &Flag;
            ~TLeaving() { Flag = false; }
        } leaving{m_LeavingOnClose = true};
        // What is posted is what the student sees until the window goes:
        // the page, greyed, takes no answer and no click meanwhile; the
        // retry dialogs and the final message show over it.
        QWidget *page = m_Panel->Form();
        page->setEnabled(false);
        LeaveShownItem();
        page->setEnabled(true);
    }
    // Delivered, or the student was told it was not (the final message):
    // the window goes either way. A close refused after all leaves the
    // item to be posted again, and the keys back on the page.
    m_LeftOnClose = true;
    if (!Window->close()) {
        m_LeftOnClose = false;
        m_Panel->FocusPage();
    }
}

bool TPlayerActiveForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Close && Watched == m_WatchedWindow.data()) {
        if (m_LeavingOnClose) {
            Event->ignore();
            return true;
        }
        if (m_Panel && m_Panel->PrintoutRunning()) {
            // A printout shows its own items in the panel while it is built
            // and previewed: it stops as its Cancel stops it, the student's
            // item comes back, and the close comes again for that item.
            Event->ignore();
            if (!std::exchange(m_CloseAfterPrintout, true))
                m_Panel->EndPrintout([this, window = m_WatchedWindow] {
                    m_CloseAfterPrintout = false;
                    if (window)
                        window->close();
                });
            return true;
        }
        if (ServerBusy()) {
            Event->ignore();
            m_HeldClose = m_WatchedWindow;
            return true;
        }
        if (!m_LeftOnClose && LeavesOnClose()) {
            // The post runs with the window up, where its retry dialogs
            // and its final message can show, and outside the close event,
            // which a second close from the window manager would otherwise
            // end under it.
            Event->ignore();
            QMetaObject::invokeMethod(
                this, [this, window = m_WatchedWindow] { LeaveThenClose(window); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TPlayerActiveForm::event(QEvent *Event)
{
    if (Event->type() == WM_QVK_HANDEDIN) {
        // The summary puts the item shown away: under a running request it
        // waits for the request's end.
        if (ServerBusy())
            m_HandedInHeld = true;
        else
            HandedIn();
        return true;
    }
    // Placed in a host's window: that window's close is the one to watch.
    if (Event->type() == QEvent::ParentChange)
        WatchWindow();
    return QWidget::event(Event);
}

void TPlayerActiveForm::HandedIn()
{
    if (TestList)
        m_Panel->ShowHandedInSummary();
    if (m_Panel->OnSubmitTest)
        m_Panel->OnSubmitTest();
}

// ---- the panel's events ------------------------------------------------------------------

void TPlayerActiveForm::ProblemDisplayed()
{
    if (TQVKProblem *problem = m_Panel->Problem())
        problem->OnRecord = [this](TQVKProblem *P, int Code) { return RecordResult(P, Code); };
    // The test's time is the student's from the first question shown: a
    // load-error page shows none, so the time waits for the item that does.
    if (TestList && !m_StartTimeReset && !m_Panel->LoadErrorShown()) {
        ResetStartTime();
        m_StartTimeReset = true;
    }
    // Saved answers the panel could not read are still there: nothing will
    // read them again.
    DeleteFile(m_ReviewFile);
}

void TPlayerActiveForm::NextExercise()
{
    if ((TestList || HomeworkList) && !m_Panel->ConfirmLeave(true))
        return;
    if (m_Panel->Items.empty())
        return;
    if (m_Panel->ItemIndex < m_Panel->GetItemCount() - 1)
        SelectItem(m_Panel->ItemIndex + 1);
}
