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

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

QString Text(const xmlChar *Value) { return Value ? QString::fromUtf8(reinterpret_cast<const char *>(Value)) : QString(); }

QString Attribute(xmlNode *Node, const char *Name)
{
    xmlChar *value = xmlGetProp(Node, reinterpret_cast<const xmlChar *>(Name));
    const QString text = Text(value);
    xmlFree(value);
    return text;
}

bool Named(xmlNode *Node, const char *Name)
{
    return Node->type == XML_ELEMENT_NODE && Node->name
           && QString::fromUtf8(reinterpret_cast<const char *>(Node->name)).compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

// Depth-first, without recursion: a page may nest deeply.
xmlNode *FindFirst(xmlNode *Top, const char *Name)
{
    for (xmlNode *node = Top; node;) {
        if (Named(node, Name))
            return node;
        if (node->children) {
            node = node->children;
            continue;
        }
        while (node && node != Top && !node->next)
            node = node->parent;
        if (!node || node == Top)
            return nullptr;
        node = node->next;
    }
    return nullptr;
}

void CollectParams(xmlNode *Object, TPageParams &Params)
{
    for (xmlNode *node = Object->children; node;) {
        if (Named(node, "param")) {
            const QString name = Attribute(node, "name");
            if (!name.isEmpty())
                Params.append({name, Attribute(node, "value")});
        }
        // Parameters may sit inside other markup of the object (a
        // fallback's paragraphs), but not inside a nested object.
        if (node->children && !Named(node, "object")) {
            node = node->children;
            continue;
        }
        while (node && node != Object && !node->next)
            node = node->parent;
        if (!node || node == Object)
            break;
        node = node->next;
    }
}

bool ToBool(const QString &Value)
{
    const QString v = Value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") || v == QLatin1String("1")
           || v == QLatin1String("-1");
}

int ToInt(const QString &Value, int Default)
{
    bool ok = false;
    const int v = Value.trimmed().toInt(&ok);
    return ok ? v : Default;
}

} // namespace

bool IsPageArgument(const QString &Argument)
{
    const QString lower = Argument.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
           || lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

TPageParams ReadPageParams(const QByteArray &Html)
{
    TPageParams params;
    if (Html.isEmpty())
        return params;
    htmlDocPtr doc = htmlReadMemory(Html.constData(), int(Html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return params;
    if (xmlNode *object = FindFirst(xmlDocGetRootElement(doc), "object"))
        CollectParams(object, params);
    xmlFreeDoc(doc);
    return params;
}

bool ApplyPageParam(TPlayerActiveForm &Form, const QString &Name, const QString &Value, const QUrl &Base)
{
    const auto address = [&Base](const QString &V) {
        if (V.trimmed().isEmpty())
            return QString();
        return Base.isEmpty() ? V.trimmed() : Base.resolved(QUrl(V.trimmed())).toString();
    };
    using TSetter = std::function<void(const QString &)>;
    const std::map<QString, TSetter> setters = {
        {QStringLiteral("source"), [&](const QString &V) { Form.Source = address(V); }},
        {QStringLiteral("submiturl"), [&](const QString &V) { Form.SubmitURL = address(V); }},
        {QStringLiteral("serverparams"), [&](const QString &V) { Form.ServerParams = V; }},
        {QStringLiteral("showsubmitresult"), [&](const QString &V) { Form.ShowSubmitResult = ToBool(V); }},
        {QStringLiteral("getresultsurl"), [&](const QString &V) { Form.GetResultsURL = address(V); }},
        {QStringLiteral("previewtestitem"), [&](const QString &V) { Form.PreviewTestItem = ToBool(V); }},
        {QStringLiteral("getnavigationlisturl"), [&](const QString &V) { Form.GetNavigationListURL = address(V); }},
        {QStringLiteral("getexerciseurl"), [&](const QString &V) { Form.GetExerciseURL = address(V); }},
        {QStringLiteral("cookies"), [&](const QString &V) { Form.Cookies = V; }},
        {QStringLiteral("emailgraphurl"), [&](const QString &V) { Form.EmailGraphURL = address(V); }},
        {QStringLiteral("getprintquestionheaderurl"), [&](const QString &V) { Form.GetPrintQuestionHeaderURL = address(V); }},
        {QStringLiteral("gradeessayurl"), [&](const QString &V) { Form.GradeEssayURL = address(V); }},
        {QStringLiteral("curquestion"), [&](const QString &V) { Form.SetCurQuestion(ToInt(V, 1)); }},
        {QStringLiteral("exerciseid"), [&](const QString &V) { Form.SetExerciseId(ToInt(V, 0)); }},
        {QStringLiteral("sectionid"), [&](const QString &V) { Form.SetSectionId(ToInt(V, -1)); }},
        {QStringLiteral("objectiveid"), [&](const QString &V) { Form.SetObjectiveId(ToInt(V, -1)); }},
    };
    const auto it = setters.find(Name.trimmed().toLower());
    if (it == setters.end())
        return false;
    it->second(Value);
    return true;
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
