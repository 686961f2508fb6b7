#pragma once
// The player's page mode: the host program stands in for the browser page
// that embeds the control. A page is an HTML file or an http(s) address of
// one holding an <object> with <param name="..." value="..."> children;
// its parameters (and --param Name=Value, which win over the page's)
// become the form's settings, and the form starts as after the page
// handed them over. Relative addresses resolve against the page's address,
// as the browser resolves them.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTextStream;
class TPlayerActiveForm;

using TPageParams = QList<QPair<QString, QString>>;

// PAGE arguments: an address with a scheme of http or https, or a file
// whose name ends in ".html" or ".htm".
bool IsPageArgument(const QString &Argument);

// The <param> children of the first <object> of Html, read leniently (the
// HTML parser recovers from what a browser would forgive). Empty when there
// is no object.
TPageParams ReadPageParams(const QByteArray &Html);

// Sets one parameter on Form (names compared without regard to case);
// addresses are resolved against Base. False for a name the form does not
// know.
bool ApplyPageParam(TPlayerActiveForm &Form, const QString &Name, const QString &Value, const QUrl &Base);

// Opens Page in a window and plays it until the window closes. Extra holds
// the --param pairs. Answers the program's exit status.
int PlayPage(const QString &Page, const TPageParams &Extra, QTextStream &Err);

// The program's page mode: "ledgerly-player PAGE [--param Name=Value]...".
// Answers -1 when Args (the arguments after the program's name) are not a
// page mode command line, else the exit status.
int PageMain(int &argc, char **argv, const QStringList &Args);
