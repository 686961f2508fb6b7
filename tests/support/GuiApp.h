#pragma once
// The one GUI application object a test program needs for real fonts and
// images. A program whose main already made one gets that one back (Qt allows
// only one); otherwise one is made on the offscreen platform and lives for
// the rest of the process.

#include <QGuiApplication>

inline QGuiApplication &TestGuiApp()
{
    if (auto *existing = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ledgerly_test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    return *app;
}
