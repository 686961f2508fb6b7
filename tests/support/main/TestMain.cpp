// The one main of every test program. Each test folder chooses the
// application object its tests need by the APP of its line in
// tests/CMakeLists.txt (none, core, gui or widgets; ProgramApplication.h
// says what each gives).
#include "ProgramApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    // A program run by hand sees the tests' fonts, as under CTest, unless
    // its caller chose a font configuration (tests/support/fonts/TestFonts.cmake
    // says why); set before the application object reads it, and inherited by
    // the player processes some tests start.
    setenv("FONTCONFIG_FILE", LEDGERLY_TEST_FONTCONFIG, 0);
    TProgramApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
