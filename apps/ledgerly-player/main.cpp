// ledgerly-player: the host program of the player.
//
//   ledgerly-player [--subject S] [--seed N] [--diag] [--preview] FILE
//   ledgerly-player [--subject S] [--seed N] --render OUT.png [--size WxH] FILE
//   ledgerly-player [--subject S] [--seed N] --log FILE
//   ledgerly-player [--subject S] [--seed N] --print OUT.pdf [--size WxH] FILE
//   ledgerly-player --help
//   ledgerly-player [--print OUT.pdf [--print-options OPTIONS]] PAGE [--param Name=Value]...
//
// FILE is a problem document or a zip package holding one. The first form
// opens the problem panel on it: the problem laid out in frames on the
// panel's page with its first step shown, the status line under it and the
// button bar (Check Answer, Continue, Start Over, ...) below, so that the
// problem can be played to its end; View > Preview Log (Ctrl+L) opens the
// log window. --render does the same without a window and writes the panel
// as shown as a PNG picture (882 x 522 pixels, the panel's own size, unless
// --size says otherwise).
// --print loads the problem as --render does and prints it as shown, in
// landscape on US Letter, to a PDF file.
// --log loads the problem without a window, draws its values as a play does,
// and prints the load messages, the log (time of day, a tab, the message)
// and every variable and array with its value.
// --subject (accounting, the default, or finance) is the subject the player
// runs as: only finance plays the hints of socratic exercises. --seed draws
// the random values from a fixed seed, so that a draw can be seen again.
// PAGE (an .html file or an http(s) address) plays a course page: the
// control is made by its class id, the page's parameters are its property
// bag, and its events are printed on standard output, one line each; with
// --print the page is printed to a PDF file once started (an assignment by
// PrintFull with OPTIONS, "answersheet" by default; a problem as shown).
// A FILE in a window is opened through the control as well (InitNew, then
// LoadProblem with the file's address).
// --diag gives the window's panel its authors' popup menu (Preferences, Show
// Variables, Display Log).
// --preview plays the problem as an author previewing it (the host's
// PreviewTestItem): graphs then offer Save GIF Image and Copy to Clipboard
// on a right click.
// The exit status is 0 when the problem loaded (and for --help), 1 when it
// could not be read (or the picture not written), 2 for a wrong command line.

#include "ControlHost.h"
#include "PagePlayer.h"
#include "PlayerMenus.h"
#include "PngFile.h"
#include "ProgramEnd.h"
#include "SessionHooks.h"
#include "WorkerThreads.h"
#include "shell/PlayerActiveForm.h"
#include "platform/com/ComBase.h"
#include "platform/ui/ScreenFit.h"
#include "answers/QVKInputField.h"
#include "figures/MathImage.h"
#include "page/QVKPageSetup.h"
#include "problem/QVKArray.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "problem/RVSymbolRenderer.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "shell/QVKProblemPanelBase.h"
#include "shell/QVKPrinter.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Without a window nobody can answer: messages go to the error stream and
// a dialog ends at once as its Done or Cancel button would end it.
class TStreamPresenter : public IMessagePresenter
{
public:
    explicit TStreamPresenter(QTextStream &Err) : m_Err(Err) {}
    void ShowMessage(const QString &Text) override { m_Err << Text << Qt::endl; }
    int RunModal(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        m_Err << Kind << ": " << Text << Qt::endl;
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, 2));
        return 2;
    }
    void ShowModeless(QObject *, const QString &Kind, const QString &Text) override
    {
        m_Err << Kind << ": " << Text << Qt::endl;
    }

private:
    QTextStream &m_Err;
};

const char *const Usage =
    "usage: ledgerly-player [--subject S] [--seed N] [--diag] [--preview] FILE\n"
    "       ledgerly-player [--subject S] [--seed N] --render OUT.png [--size WxH] FILE\n"
    "       ledgerly-player [--subject S] [--seed N] --log FILE\n"
    "       ledgerly-player [--subject S] [--seed N] --print OUT.pdf [--size WxH] FILE\n"
    "       ledgerly-player --help\n"
    "       ledgerly-player [--print OUT.pdf [--print-options OPTIONS]] PAGE [--param Name=Value]...\n"
    "  FILE is a problem document or a package. Without an option the problem\n"
    "  opens in a window; --render writes its page as a PNG picture; --log draws\n"
    "  its values and prints the load messages, the log and each variable;\n"
    "  --print writes the problem as shown to a PDF file.\n"
    "  PAGE is a course page (an .html file or an http(s) address); its control\n"
    "  plays an exercise list, an assignment or a problem. With --print the\n"
    "  page's assignment or problem is printed (an exercise list has nothing to\n"
    "  print: exit status 1).\n"
    "  --subject accounting|finance  the subject the player runs as (accounting by\n"
    "                                default; socratic hints play under finance)\n"
    "  --seed N                      draw the random values from seed N (0 to\n"
    "                                4294967295), the same values at every run\n"
    "  --diag                        the panel's popup menu offers Preferences,\n"
    "                                Show Variables and Display Log\n"
    "  --preview                     play as an author previewing the problem\n"
    "                                (graphs can be saved as GIF or copied)\n"
    "  --help                        print this text\n";

// A value as a reader would write it; a value that could not be chosen says so.
QString ValueOf(TQVKNamedObject *Object, QString &Error)
{
    try {
        if (auto *variable = dynamic_cast<TQVKVariable *>(Object)) {
            if (!variable->Held && variable->Value.IsEmpty())
                return QStringLiteral("(no value)");
            return variable->Value.ToText();
        }
        QString text;
        Object->GetPropertyText(QString(), text);
        return QLatin1Char('[') + text + QLatin1Char(']');
    } catch (const Exception &e) {
        Error = e.Message;
        return QStringLiteral("(no value)");
    }
}

QString DescribeLoadError(const QString &FileName, const QString &Error);
void OpenLink(const QString &Link, const QString &Text, bool Desktop);

void PrintSection(QTextStream &Out, const char *Title, const QStringList &Lines)
{
    Out << Title << '\n';
    if (Lines.isEmpty())
        Out << "  (none)\n";
    for (const QString &line : Lines)
        Out << "  " << line << '\n';
}

int Play(const QString &FileName, QTextStream &Out, QTextStream &Err)
{
    // The panel reads the file as a package first and as a document second,
    // and displays what it loaded, as the player's panel does.
    const TQVKLoadResult loaded = LoadProblemOrPackage(FileName);
    if (!loaded.Problem) {
        Err << "ledgerly-player: " << DescribeLoadError(FileName, loaded.Error) << '\n';
        return 1;
    }
    TQVKProblem &problem = *loaded.Problem;

    Out << "Problem: " << QFileInfo(FileName).fileName();
    const QString title = problem.MetaValue(QStringLiteral("title"));
    if (!title.isEmpty())
        Out << " - " << title;
    Out << '\n';
    PrintSection(Out, "Load messages:", problem.LoadMessages ? *problem.LoadMessages : QStringList());
    PrintSection(Out, "Log:", problem.Log);

    QStringList values;
    int width = 0;
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i)
        width = std::max(width, int(problem.ObjectManager->GetObject(i)->Name().size()));
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i) {
        TQVKNamedObject *object = problem.ObjectManager->GetObject(i);
        if (!dynamic_cast<TQVKVariable *>(object) && !dynamic_cast<TQVKArray *>(object))
            continue;
        QString error;
        QString line = object->Name().leftJustified(width) + QStringLiteral(" = ") + ValueOf(object, error);
        if (!error.isEmpty())
            line += QStringLiteral("  ") + error;
        values << line;
    }
    PrintSection(Out, "Variables:", values);
    return 0;
}

struct TOptions
{
    enum { Window, Render, Print, Log, Help } Mode = Window;
    QString File;
    QString Output;
    QSize Size{882, 522};
    TQVKSubject Subject = qvkSubjectAccounting;
    bool Seeded = false;
    std::uint32_t Seed = 0;
    bool Diag = false;
    bool Preview = false;
};

// False for a wrong command line, with Error saying which argument is
// wrong (empty when there were no arguments at all: the usage says it).
// --help alone asks for the usage.
bool ParseArguments(const QStringList &Args, TOptions &Options, QString &Error)
{
    if (Args == QStringList{QStringLiteral("--help")} || Args == QStringList{QStringLiteral("-h")}) {
        Options.Mode = TOptions::Help;
        return true;
    }
    const auto fail = [&Error](const QString &Text) {
        Error = Text;
        return false;
    };
    const auto q = [](const QString &Text) { return QStringLiteral("\"%1\"").arg(Text); };
    static const QStringList valueOptions = {QStringLiteral("--render"), QStringLiteral("--print"),
                                             QStringLiteral("--size"), QStringLiteral("--subject"),
                                             QStringLiteral("--seed")};
    bool sized = false, subject = false;
    for (int i = 0; i < Args.size(); ++i) {
        const QString &a = Args[i];
        const bool hasValue = i + 1 < Args.size();
        if (valueOptions.contains(a) && !hasValue)
            return fail(QStringLiteral("%1 needs a value").arg(a));
        const bool modeOption = a == QLatin1String("--log") || a == QLatin1String("--render") || a == QLatin1String("--print");
        if (modeOption && Options.Mode != TOptions::Window)
            return fail(QStringLiteral("%1 cannot be combined with another of --log, --render and --print").arg(a));
        if (a == QLatin1String("--log")) {
            Options.Mode = TOptions::Log;
        } else if (a == QLatin1String("--render")) {
            Options.Mode = TOptions::Render;
            Options.Output = Args[++i];
        } else if (a == QLatin1String("--print")) {
            Options.Mode = TOptions::Print;
            Options.Output = Args[++i];
        } else if (a == QLatin1String("--size")) {
            if (sized)
                return fail(QStringLiteral("--size is given twice"));
            const QString value = Args[++i];
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(value);
            if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
                return fail(QStringLiteral("--size %1: give the width and height in pixels, such as 882x522").arg(q(value)));
            Options.Size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            sized = true;
        } else if (a == QLatin1String("--subject")) {
            if (subject)
                return fail(QStringLiteral("--subject is given twice"));
            const QString name = Args[++i];
            if (name == QLatin1String("accounting"))
                Options.Subject = qvkSubjectAccounting;
            else if (name == QLatin1String("finance"))
                Options.Subject = qvkSubjectFinance;
            else
                return fail(QStringLiteral("--subject %1: the subject is accounting or finance").arg(q(name)));
            subject = true;
        } else if (a == QLatin1String("--diag")) {
            if (Options.Diag)
                return fail(QStringLiteral("--diag is given twice"));
            Options.Diag = true;
        } else if (a == QLatin1String("--preview")) {
            if (Options.Preview)
                return fail(QStringLiteral("--preview is given twice"));
            Options.Preview = true;
        } else if (a == QLatin1String("--seed")) {
            if (Options.Seeded)
                return fail(QStringLiteral("--seed is given twice"));
            bool ok = false;
            const QString value = Args[++i];
            const qulonglong seed = value.toULongLong(&ok, 10);
            if (!ok || seed > 0xFFFFFFFFull || value.startsWith(QLatin1Char('+')))
                return fail(QStringLiteral("--seed %1: the seed is a whole number from 0 to 4294967295").arg(q(value)));
            Options.Seed = std::uint32_t(seed);
            Options.Seeded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return fail(QStringLiteral("%1 takes no other argument").arg(a));
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1").arg(q(a)));
        } else if (!Options.File.isEmpty()) {
            return fail(QStringLiteral("%1: only one file is played at a time (%2 is given already)").arg(q(a), q(Options.File)));
        } else {
            Options.File = a;
        }
    }
    if (Args.isEmpty())
        return false;
    if (Options.File.isEmpty())
        return fail(QStringLiteral("no problem file is given"));
    // A size means nothing to --log; previewing needs the window.
    if (sized && Options.Mode == TOptions::Log)
        return fail(QStringLiteral("--size cannot be used with --log, which shows no picture"));
    if (Options.Preview && Options.Mode != TOptions::Window)
        return fail(QStringLiteral("--preview plays in a window; it cannot be used with --log, --render or --print"));
    return true;
}

// A load error as the person who gave the file needs it: a zip archive that
// is not a problem package says so, instead of what its bytes gave when
// read as a document.
QString DescribeLoadError(const QString &FileName, const QString &Error)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("PK\x03\x04"))
        return Error;
    static const QRegularExpression packagePart(QStringLiteral("^Package: (.*) Document: .*$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = packagePart.match(Error);
    return QStringLiteral("%1 is a zip archive but not a problem package: %2")
        .arg(QFileInfo(FileName).fileName(), m.hasMatch() ? m.captured(1) : Error);
}

// Loads the file into the panel; prints the error and answers false on
// failure.
bool LoadIntoPanel(const QString &FileName, TQVKProblemPanel &Panel, QTextStream &Err, QString &Error)
{
    QString error;
    try {
        Panel.LoadFile(FileName, false, false);
        if (!Panel.Problem())
            error = Panel.LoadErrorMessage();
    } catch (const Exception &e) {
        error = e.Message;
    }
    if (!Panel.Problem() || !error.isEmpty()) {
        Error = DescribeLoadError(FileName, error.isEmpty() ? TQVKProblemPanelBase::LoadErrorText : error);
        Err << "ledgerly-player: " << Error << '\n';
        return false;
    }
    return true;
}

// The panel with the file loaded, shown and laid out as in a window of
// Options.Size, for a picture or a printout; null when the file could not be
// loaded (the error is printed). Nobody looks at this window, so it does not
// paint itself on being shown: the picture or the printout paints the page
// once, instead of a second time into a backing store that is thrown away.
std::unique_ptr<TQVKProblemPanel> LoadHeadless(const TOptions &Options, QTextStream &Err)
{
    auto panel = std::make_unique<TQVKProblemPanel>();
    panel->OnLinkClicked = [](const QString &Link, const QString &Text) { OpenLink(Link, Text, false); };
    QWidget *form = panel->Form();
    form->resize(Options.Size);
    form->setUpdatesEnabled(false);
    form->show();
    QString error;
    if (!LoadIntoPanel(Options.File, *panel, Err, error))
        return nullptr;
    QCoreApplication::processEvents();
    panel->Problem()->Relayout();
    panel->UpdateAll();
    form->setUpdatesEnabled(true);
    return panel;
}

int Render(const TOptions &Options, QTextStream &Err)
{
    auto panel = LoadHeadless(Options, Err);
    if (!panel)
        return 1;
    const QImage image = panel->Form()->grab().toImage();
    panel.reset();
    // The panel keeps a smallest size of its own; a smaller --size is not
    // silently replaced.
    if (image.size() != Options.Size)
        Err << "ledgerly-player: the panel cannot be made " << Options.Size.width() << 'x' << Options.Size.height()
            << " pixels; the picture is " << image.width() << 'x' << image.height() << '\n';
    QString writeError;
    if (!WritePngFile(image, Options.Output, writeError)) {
        Err << "ledgerly-player: cannot write " << Options.Output << ": " << writeError << '\n';
        return 1;
    }
    return 0;
}

int Print(const TOptions &Options, QTextStream &Err)
{
    auto panel = LoadHeadless(Options, Err);
    if (!panel)
        return 1;
    // The panel's own engine, landscape as every printout, on a PDF file.
    TQVKPrinter &printer = panel->Printer();
    printer.SetDevice(TPrintDevice::CreatePdf(QFileInfo(Options.Output).absoluteFilePath()));
    printer.SetLandscape(true);
    printer.SetProblem(panel->Problem());
    try {
        printer.PrintProblem();
    } catch (const Exception &e) {
        Err << "ledgerly-player: " << e.Message << '\n';
        return 1;
    }
    return 0;
}

int ShowWindow(const TOptions &Options, QTextStream &Err)
{
    // The problem is opened as a page would open it: the control is made by
    // its class id, starts empty (InitNew) and loads the file's address.
    QTextStream out(stdout);
    if (!RegisterControl(ControlRegistryFolder(), Err))
        return 1;
    // Every window of the play opens wholly on its screen, at any scale.
    KeepWindowsOnScreen();
    auto window = std::make_unique<QMainWindow>();
    TControlHost host(out, Err);
    if (!host.Create())
        return 1;
    host.OnEvent = [&host](const QString &Name, std::vector<TComVariant> &Args) {
        if (Name == QLatin1String("OnLinkClicked") && Args.size() == 2)
            OpenLink(Args[0].AsText(), Args[1].AsText(), true);
        else if (Name == QLatin1String("OnLearningAide") && !Args.empty())
            AnswerLearningAide(host, Args[0].AsText());
    };
    QWidget *control = host.Window();
    window->setCentralWidget(control);
    window->resize(Options.Size.width(), Options.Size.height() + window->menuBar()->sizeHint().height());
    // Qt adds the application's display name to the title.
    window->setWindowTitle(QFileInfo(Options.File).fileName());

    const TPlayerMenus menus = AddPlayerMenus(*window);
    // The log window is the problem author's tool, which no page offers:
    // it is reached through the control's window, not its members.
    auto *form = dynamic_cast<TPlayerActiveForm *>(control);
    QObject::connect(menus.Log, &QAction::triggered, window.get(), [form] {
        if (form && form->Panel()->Problem())
            form->Panel()->Problem()->ShowLogWindow();
    });
    QString unreadable;
    HRESULT hr = E_FAIL;
    ShowThenLoad(*window, [&] {
        host.InitNew();
        if (Options.Diag)
            host.Put(QStringLiteral("EnableDiag"), TComVariant::Bool(true));
        if (Options.Preview)
            host.Put(QStringLiteral("PreviewTestItem"), TComVariant::Bool(true));
        // The control reads the file through its address, where a file that
        // cannot be read arrives as an empty document; the person is told
        // the real reason instead, in the words the other modes use.
        if (QFile file(Options.File); !file.open(QIODevice::ReadOnly))
            unreadable = QStringLiteral("Cannot open file \"%1\". %2").arg(Options.File, file.errorString());
        else
            hr = host.Call(QStringLiteral("LoadProblem"),
                           {TComVariant::Text(QUrl::fromLocalFile(QFileInfo(Options.File).absoluteFilePath()).toString())});
    });
    if (Failed(hr) || host.Get(QStringLiteral("ProblemType")).AsText().isEmpty()) {
        QString error = !unreadable.isEmpty() ? unreadable : Failed(hr) ? ErrorDescription() : QString();
        if (error.isEmpty() && form)
            error = form->Panel()->LoadErrorMessage();
        error = DescribeLoadError(Options.File, error.isEmpty() ? TQVKProblemPanelBase::LoadErrorText : error);
        Err << "ledgerly-player: " << error << '\n';
        // The person at the window is told as well as the error stream;
        // the panel's page shows the load error behind the message.
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(error);
        window->takeCentralWidget();
        host.Release();
        return 1;
    }
    TComVariant title;
    host.Call(QStringLiteral("GetMeta"), {TComVariant::Text(QStringLiteral("title"))}, &title);
    if (!title.AsText().isEmpty())
        window->setWindowTitle(title.AsText());
    // The page's controls are placed and shown once the loop runs: the
    // first answer (or the button that waits) takes the keys then.
    if (form && form->Panel()->Problem())
        QMetaObject::invokeMethod(
            form, [form] { form->Panel()->FocusPage(); }, Qt::QueuedConnection);
    const int status = RunUntilEnd();
    // The log window and the control go before the window they use (gone
    // from the screen as after a close, when the program was ended from
    // outside).
    if (form && form->Panel()->Problem())
        delete form->Panel()->Problem()->LogWindow.data();
    window->hide();
    window->takeCentralWidget();
    host.Release();
    window.reset();
    return status;
}

// Web links open in the desktop's browser, and only web links do; without
// a desktop to open them (a picture being rendered, or no browser), the
// link is printed to the error stream, where it can be followed by hand (a
// link without a target, such as a taken hint's, by its text).
void OpenLink(const QString &Link, const QString &Text, bool Desktop)
{
    const QUrl url(Link);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (web && Desktop && QDesktopServices::openUrl(url))
        return;
    QTextStream err(stderr);
    err << "ledgerly-player: " << (web ? "link: " : "link not opened: ") << (Link.isEmpty() ? Text : Link)
        << Qt::endl;
}

// A picture or a printout is done once its file is closed and the panel is
// gone. Tearing down the application and the statics of every loaded
// library would then only take time and touch more of their pages (the
// highest memory of a printout is reached there), with nothing left to
// write: the process ends at once instead. Builds with sanitizers end
// normally, so that the leak check still sees the whole run.
void EndHeadlessRun(int Status)
{
#ifndef LEDGERLY_FULL_EXIT
    std::fflush(nullptr);
    std::_Exit(Status);
#else
    Q_UNUSED(Status);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    TOptions options;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A course page: the player as the page's control.
    if (const int status = PageMain(argc, argv, args); status >= 0)
        return status;
    QString argumentError;
    if (!ParseArguments(args, options, argumentError)) {
        // A wrong argument is named with a pointer to the usage; no argument
        // at all gets the usage itself.
        if (argumentError.isEmpty())
            std::fputs(Usage, stderr);
        else
            std::fprintf(stderr, "ledgerly-player: %s\nRun \"ledgerly-player --help\" for the usage.\n",
                         qPrintable(argumentError));
        return 2;
    }
    if (options.Mode == TOptions::Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    // Set before anything reads it: steps read their hints by it, and the
    // shell's styles follow it.
    TQVKProblem::Subject = options.Subject;
    if (options.Seeded)
        RandomSeed(options.Seed);
    else
        RandomizeFromClock();
    StartLedgerly();
    const bool desktop = options.Mode == TOptions::Window;
    SetExternalLinkHandler([desktop](const QString &Link, const QString &Text) { OpenLink(Link, Text, desktop); });
    if (options.Mode == TOptions::Log) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int status = Play(options.File, out, err);
        out.flush();
        err.flush();
        return status;
    }
    // A picture needs no screen.
    if ((options.Mode == TOptions::Render || options.Mode == TOptions::Print) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nor the desktop's display scale: the picture is the page's pixels as
    // laid out, the same at any scale (a scaled screen would double its
    // size and draw its text unhinted).
    if (options.Mode == TOptions::Render) {
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("LedgerlyX"));
    QTextStream err(stderr);
    TScreenPresenter screen;
    TStreamPresenter stream(err);
    const bool headless = options.Mode == TOptions::Render || options.Mode == TOptions::Print;
    SetMessagePresenter(headless ? static_cast<IMessagePresenter *>(&stream) : &screen);
    const int threads = headless ? LiveThreadCount() : -1;
    // A window may be ended from outside; a picture or a printout is ended
    // by a signal at once, having nothing to save.
    if (!headless)
        CatchProgramEnd();
    const int status = options.Mode == TOptions::Render ? Render(options, err)
                       : options.Mode == TOptions::Print ? Print(options, err)
                                                         : EndStatus(ShowWindow(options, err));
    EndWorkerThreads(threads);
    SetMessagePresenter(nullptr);
    err.flush();
    if (headless)
        EndHeadlessRun(status);
    return status;
}
