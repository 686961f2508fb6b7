#include "PagePlayer.h"

#include "SessionHooks.h"
#include "platform/net/URL_Loader.h"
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
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>


bool IsPageArgument(const QString &Argument)
{
    const QString lower = Argument.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
           || lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

int PlayPage(const QString &Page, const TPageParams &Extra, QTextStream &Err)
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
            Err << "ledgerly-player: cannot download " << Page << Qt::endl;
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

    QMainWindow window;
    auto *form = new TPlayerActiveForm(&window);
    window.setCentralWidget(form);
    window.setWindowTitle(QFileInfo(base.path()).fileName());
    window.resize(900, 660);
    TPageParams params = ReadPageParams(html);
    params += Extra;
    for (const auto &[name, value] : params)
        if (!ApplyPageParam(*form, name, value, base))
            Err << "ledgerly-player: parameter not used: " << name << Qt::endl;
    window.show();
    form->StartFromPropertyBag();
    const int status = QApplication::exec();
    delete form;
    return status;
}

namespace {

class TPagePresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &Text) override
    {
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), Text, QMessageBox::Ok);
        box.setAccessibleName(QStringLiteral("Message"));
        box.exec();
    }
};

} // namespace

int PageMain(int &argc, char **argv, const QStringList &Args)
{
    QString page;
    TPageParams extra;
    bool pageMode = false;
    for (int i = 0; i < Args.size(); ++i) {
        const QString &arg = Args[i];
        if (arg == QLatin1String("--param")) {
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
            std::fputs("usage: ledgerly-player PAGE [--param Name=Value]...\n", stderr);
            return 2;
        }
    }
    if (!pageMode)
        return -1;
    if (page.isEmpty()) {
        std::fputs("usage: ledgerly-player PAGE [--param Name=Value]...\n", stderr);
        return 2;
    }
    RandomizeFromClock();
    StartLedgerly();
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("LedgerlyX"));
    StartSessionModule();
    TPagePresenter presenter;
    TQtWaitIndicator wait;
    TDialogCredentialsProvider credentials;
    SetMessagePresenter(&presenter);
    SetWaitIndicator(&wait);
    SetCredentialsProvider(&credentials);
    QTextStream err(stderr);
    const int status = PlayPage(page, extra, err);
    SetCredentialsProvider(nullptr);
    SetWaitIndicator(nullptr);
    SetMessagePresenter(nullptr);
    return status;
}
