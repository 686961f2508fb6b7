// The one main of every test program. Each test folder chooses the
// application object its tests need by the APP of its line in
// tests/CMakeLists.txt (none, core, gui or widgets; ProgramApplication.h
// says what each gives).
#include "ProgramApplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TProgramApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
