#include "PagePlayer.h"

#include "ControlHost.h"
#include "ProgramEnd.h"
#include "SessionHooks.h"
#include "WorkerThreads.h"
#include "platform/net/URL_Loader.h"
#include "platform/ui/ScreenFit.h"
#include "shell/KVApplication.h"
#include "shell/LedgerlyStartup.h"
#include "shell/PlayerActiveForm.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTextStream>

#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <cstdio>

namespace {
const char *const PageUsage = "usage: ledgerly-player [--print OUT.pdf [--print-options OPTIONS]] PAGE [--param Name=Value]...\n";
} // namespace

QString ControlRegistryFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/registry"); }

void OpenPageLink(const QString &Link, const QString &Text)
{
    const QUrl url(Link);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && QDesktopServices::openUrl(url))
        return;
    QTextStream(stderr) << "ledgerly-player: link not opened: " << (Link.isEmpty() ? Text : Link) << Qt::endl;
}


bool IsPageArgument(const QString &Argument)
{
    const QString lower = Argument.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
           || lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

QString ResolvePageAddress(const QString &Name, const QString &Value, const QUrl &Base)
{
    const bool address = Name.trimmed().compare(QLatin1String("Source"), Qt::CaseInsensitive) == 0
                         || Name.trimmed().endsWith(QLatin1String("URL"), Qt::CaseInsensitive);
    const QString v = Value.trimmed();
    if (!address || v.isEmpty() || Base.isEmpty())
        return Value;
    return Base.resolved(QUrl(v)).toString();
}

namespace {

// Without a window nobody answers: messages go to the error stream, the
// print dialog is answered with the PDF file, and every other dialog ends
// as its Cancel button would end it.
class TPrintPresenter : public IMessagePresenter
{
public:
    TPrintPresenter(const QString &PdfFile, QTextStream &Err) : m_PdfFile(PdfFile), m_Err(Err) {}
    void ShowMessage(const QString &Text) override { m_Err << Text << Qt::endl; }
    int RunModal(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        if (auto *print = qobject_cast<QPrintDialog *>(Dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(m_PdfFile);
            m_PrintAnswered = true;
            return QDialog::Accepted;
        }
        m_Err << Kind << ": " << Text << Qt::endl;
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, 2));
        return 2;
    }
    void ShowModeless(QObject *, const QString &, const QString &) override {}
    // A printout was sent towards the file: the print dialog was answered.
    bool PrintAnswered() const { return m_PrintAnswered; }

private:
    QString m_PdfFile;
    bool m_PrintAnswered = false;
    QTextStream &m_Err;
};

// After the start: the assignment with the page's print options, or the
// problem shown; the print dialog is answered with the PDF file by the
// presenter. 0 when the file was written.
int PrintPage(TControlHost &Host, QMainWindow &Window, const TPagePrint &Print, QTextStream &Err)
{
    QCoreApplication::processEvents();
    QFile::remove(Print.File);
    HRESULT hr = S_OK;
    if (Host.Get(QStringLiteral("CurQuestion")).AsLong() > 0)
        hr = Host.Call(QStringLiteral("PrintFull"), {TComVariant::Text(Print.Options)});
    else if (!Host.Get(QStringLiteral("ProblemType")).AsText().isEmpty())
        hr = Host.Call(QStringLiteral("PrintProblem"), {TComVariant::Text(QString())});
    else
        Err << "ledgerly-player: the page shows nothing to print" << Qt::endl;
    if (Failed(hr))
        Err << "ledgerly-player: " << ErrorDescription() << Qt::endl;
    Window.takeCentralWidget();
    Host.Release();
    if (!QFileInfo::exists(Print.File)) {
        // Only a printout that was sent and did not arrive is a write
        // failure; when nothing was printed the control has said why (an
        // assignment without items, say), and that alone is the answer.
        const auto *presenter = dynamic_cast<const TPrintPresenter *>(MessagePresenter());
        if (presenter && presenter->PrintAnswered())
            Err << "ledgerly-player: Cannot write the printout to " << Print.File << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int PlayPage(const QString &Page, const TPageParams &Extra, const TPagePrint &Print, QTextStream &Out, QTextStream &Err)
{
    const bool web = Page.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                     || Page.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QUrl base = web ? QUrl(Page) : QUrl::fromLocalFile(QFileInfo(Page).absoluteFilePath());
    QByteArray html;
    if (web) {
        QBuffer buffer(&html);
        buffer.open(QIODevice::WriteOnly);
        TURL_Loader loader;
        loader.SetURL(Page);
        if (loader.LoadAndWait(&buffer, DownloadTimeout, false) != 0) {
            // Why, too: the server's status, no connection, or no network
            // module to make requests with.
            const QString why = loader.Downloader ? loader.Downloader->ErrorText : QString();
            Err << "ledgerly-player: cannot download " << Page << (why.isEmpty() ? QString() : QStringLiteral(": ") + why)
                << Qt::endl;
            return 1;
        }
    } else {
        QFile file(Page);
        if (!file.open(QIODevice::ReadOnly)) {
            Err << "ledgerly-player: cannot read " << Page << Qt::endl;
            return 1;
        }
        html = file.readAll();
    }

    // Every window of the play opens wholly on its screen, at any scale.
    KeepWindowsOnScreen();
    QMainWindow window;
    window.setWindowTitle(QFileInfo(base.path()).fileName());
    window.resize(900, 660);
    TControlHost host(Out, Err);
    if (!host.Create())
        return 1;
    host.OnEvent = [&host](const QString &Name, std::vector<TComVariant> &Args) {
        if (Name == QLatin1String("OnLearningAide") && !Args.empty())
            AnswerLearningAide(host, Args[0].AsText());
        else if (Name == QLatin1String("OnLinkClicked") && Args.size() == 2)
            OpenPageLink(Args[0].AsText(), Args[1].AsText());
    };
    window.setCentralWidget(host.Window());
    TPageParams params = ReadPageParams(html);
    params += Extra;
    for (auto &[name, value] : params)
        value = ResolvePageAddress(name, value, base);
    ShowThenLoad(window, [&] { host.Load(params); });
    if (!Print.File.isEmpty())
        return PrintPage(host, window, Print, Err);
    const int status = RunUntilEnd();
    // The control's window goes with the control, before the host's (an
    // end from outside posts the item shown from there, with the window
    // gone from the screen as after a close).
    window.hide();
    window.takeCentralWidget();
    host.Release();
    return status;
}

int PageMain(int &argc, char **argv, const QStringList &Args)
{
    QString page;
    TPageParams extra;
    bool pageMode = false;
    TPagePrint print;
    // A page's control only plays in a window (or prints): without this a
    // --render run would open one and, offscreen, never end.
    bool render = false, named = false;
    for (int i = 0; i < Args.size(); ++i) {
        if (Args[i] == QLatin1String("--render"))
            render = true, ++i; // its value is the picture, not the page
        else if (!Args[i].startsWith(QLatin1String("--")) && IsPageArgument(Args[i]))
            named = true;
    }
    if (render && named) {
        std::fputs("ledgerly-player: --render takes a problem file, not a course page (--print prints a page)\n",
                   stderr);
        return 2;
    }
    for (int i = 0; i < Args.size(); ++i) {
        const QString &arg = Args[i];
        if (arg == QLatin1String("--print") && i + 1 < Args.size() && print.File.isEmpty()) {
            print.File = QFileInfo(Args[++i]).absoluteFilePath();
        } else if (arg == QLatin1String("--print-options") && i + 1 < Args.size()) {
            print.Options = Args[++i];
            pageMode = true;
        } else if (arg == QLatin1String("--param")) {
            pageMode = true;
            if (i + 1 >= Args.size() || !Args[i + 1].contains(QLatin1Char('='))) {
                std::fputs("ledgerly-player: --param needs Name=Value\n", stderr);
                return 2;
            }
            const QString pair = Args[++i];
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            extra.append({pair.left(eq), pair.mid(eq + 1)});
        } else if (!arg.startsWith(QLatin1String("--")) && IsPageArgument(arg) && page.isEmpty()) {
            page = arg;
            pageMode = true;
        } else if (pageMode || IsPageArgument(arg)) {
            std::fputs(PageUsage, stderr);
            return 2;
        }
    }
    if (!pageMode)
        return -1;
    if (page.isEmpty()) {
        std::fputs(PageUsage, stderr);
        return 2;
    }
    RandomizeFromClock();
    StartLedgerly();
    // A printout needs no screen.
    if (!print.File.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("LedgerlyX"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!RegisterControl(ControlRegistryFolder(), err))
        return 1;
    StartSessionModule();
    TScreenPresenter screen;
    TPrintPresenter presenter(print.File, err);
    TQtWaitIndicator wait;
    TDialogCredentialsProvider credentials;
    SetMessagePresenter(print.File.isEmpty() ? static_cast<IMessagePresenter *>(&screen) : &presenter);
    SetWaitIndicator(&wait);
    SetCredentialsProvider(&credentials);
    const int threads = print.File.isEmpty() ? -1 : LiveThreadCount();
    // A window may be ended from outside, posting the student's item; a
    // printout has no student and nothing to post, and a signal ends it at
    // once (a download it waits for included).
    if (print.File.isEmpty())
        CatchProgramEnd();
    const int status = EndStatus(PlayPage(page, extra, print, out, err));
    EndWorkerThreads(threads);
    SetCredentialsProvider(nullptr);
    SetWaitIndicator(nullptr);
    SetMessagePresenter(nullptr);
    return status;
}
