#pragma once
// The player's page mode: the host program stands in for the browser page
// that embeds the control. A page is an HTML file or an http(s) address of
// one holding an <object> with <param name="..." value="..."> children;
// its parameters (and --param Name=Value, which win over the page's)
// become the form's settings, and the form starts as after the page
// handed them over. Relative addresses resolve against the page's address,
// as the browser resolves them.

#include "shell/CoursePage.h"

#include <QString>
#include <QStringList>

class QTextStream;

// PAGE arguments: an address with a scheme of http or https, or a file
// whose name ends in ".html" or ".htm".
bool IsPageArgument(const QString &Argument);

// Opens Page in a window and plays it until the window closes. Extra holds
// the --param pairs. Answers the program's exit status.
int PlayPage(const QString &Page, const TPageParams &Extra, QTextStream &Err);

// The program's page mode: "ledgerly-player PAGE [--param Name=Value]...".
// Answers -1 when Args (the arguments after the program's name) are not a
// page mode command line, else the exit status.
int PageMain(int &argc, char **argv, const QStringList &Args);
