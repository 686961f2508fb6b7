#pragma once
// The player's page mode: the host program stands in for the browser page
// that embeds the control. A page is an HTML file or an http(s) address of
// one holding an <object> with <param name="..." value="..."> children;
// its parameters (and --param Name=Value, which win over the page's)
// become the property bag the control loads (names in any letter case),
// and the control starts as after the page handed them over. Relative
// addresses (Source and every parameter whose name ends in "URL") resolve
// against the page's address, as the browser resolves them. The control's
// events are printed on standard output, one line each.

#include "shell/CoursePage.h"

#include <QString>
#include <QStringList>

class QTextStream;

// PAGE arguments: an address with a scheme of http or https, or a file
// whose name ends in ".html" or ".htm".
bool IsPageArgument(const QString &Argument);

// A page printed instead of played (--print): the PDF file, and the options
// of PrintFull when the page shows an assignment (by default
// "answersheet").
struct TPagePrint
{
    QString File;
    QString Options = QStringLiteral("answersheet");
};

// Opens Page in a window and plays it until the window closes, or, with a
// print file, prints it without a window once started. Extra holds the
// --param pairs. Answers the program's exit status.
int PlayPage(const QString &Page, const TPageParams &Extra, const TPagePrint &Print, QTextStream &Out,
             QTextStream &Err);

// Value resolved against Base when Name names an address parameter.
QString ResolvePageAddress(const QString &Name, const QString &Value, const QUrl &Base);

// The folder of the program's own machine settings, where it registers the
// control: beside the program in its build tree.
QString ControlRegistryFolder();

// A link the control reported: web links open in the desktop's browser,
// anything else is printed to the error stream.
void OpenPageLink(const QString &Link, const QString &Text);

// The program's page mode: "ledgerly-player [--print OUT.pdf
// [--print-options OPTIONS]] PAGE [--param Name=Value]...".
// Answers -1 when Args (the arguments after the program's name) are not a
// page mode command line, else the exit status.
int PageMain(int &argc, char **argv, const QStringList &Args);
