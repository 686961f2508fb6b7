// The problem tests need an application object: the math client's requests
// run a nested event loop, and rich text with symbols and hosted controls is
// measured with real fonts and shown in widgets (offscreen). This main takes
// the place of GoogleTest's own.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Listing the tests runs this program without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
