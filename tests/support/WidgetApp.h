#pragma once
// The one widget application object a test program needs to make widgets.
// A program whose main already made a QApplication gets that one back; a
// program that made only a GUI or core application cannot have widgets, and
// its test fails here rather than aborting in Qt.

#include <QApplication>

#include <gtest/gtest.h>

inline QApplication *TestWidgetApp()
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return existing;
    if (QCoreApplication::instance()) {
        ADD_FAILURE() << "this test program made an application object without widgets";
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ledgerly_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app;
}
