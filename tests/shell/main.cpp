// The shell tests need an application object: "Try Again" is posted
// through the event loop. This main takes the place of GoogleTest's own.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
