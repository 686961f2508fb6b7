#pragma once
// The application object of a test or benchmark program, for the life of
// the object, as LEDGERLY_PROGRAM_APP (set by ledgerly_program_app in
// ProgramApp.cmake from the APP of the program's CMake line) chooses:
//   0  none
//   1  core: Qt's event loops and network session
//   2  gui: real fonts and images (Qt's font database)
//   3  widgets: real windows
// Programs with fonts or windows draw on the offscreen platform unless
// QT_QPA_PLATFORM names another: they need no display, and listing a test
// program's cases runs it without the tests' environment.

#include <memory>

#if LEDGERLY_PROGRAM_APP >= 3
#include <QApplication>
using TProgramQtApplication = QApplication;
#elif LEDGERLY_PROGRAM_APP == 2
#include <QGuiApplication>
using TProgramQtApplication = QGuiApplication;
#elif LEDGERLY_PROGRAM_APP == 1
#include <QCoreApplication>
using TProgramQtApplication = QCoreApplication;
#endif

class TProgramApplication
{
public:
    // Takes Qt's own options out of argc and argv.
    TProgramApplication([[maybe_unused]] int &argc, [[maybe_unused]] char **argv)
    {
#if LEDGERLY_PROGRAM_APP >= 2
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if LEDGERLY_PROGRAM_APP >= 1
        m_App = std::make_unique<TProgramQtApplication>(argc, argv);
#endif
    }

private:
#if LEDGERLY_PROGRAM_APP >= 1
    std::unique_ptr<TProgramQtApplication> m_App;
#endif
};
