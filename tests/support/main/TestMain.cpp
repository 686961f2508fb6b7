// The one main of every test program. Each test folder chooses the
// application object its tests need (LEDGERLY_TEST_APP, set by
// tests/CMakeLists.txt):
//   0  none: plain GoogleTest
//   1  core: Qt's event loops and network session
//   2  gui: real fonts and images (Qt's font database)
//   3  widgets: real windows, shown on the offscreen platform
// Listing the tests runs the program without the tests' environment, so the
// offscreen platform is chosen here as well as by CTest.
#include <gtest/gtest.h>

#include <memory>

#if LEDGERLY_TEST_APP >= 3
#include <QApplication>
using TestApplication = QApplication;
#elif LEDGERLY_TEST_APP == 2
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif LEDGERLY_TEST_APP == 1
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#if LEDGERLY_TEST_APP >= 1
#if LEDGERLY_TEST_APP >= 2
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication App(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
