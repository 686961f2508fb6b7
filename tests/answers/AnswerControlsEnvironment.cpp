// The tests of this folder place answer controls, as the program does once
// its kinds are registered: the controls kinds table is filled before any
// test runs.
#include "answers/controls/AnswerControls.h"

#include <gtest/gtest.h>

namespace {

class AnswerControlsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterAnswerControlKinds(); }
};

[[maybe_unused]] ::testing::Environment *const Registered =
    ::testing::AddGlobalTestEnvironment(new AnswerControlsEnvironment);

} // namespace
