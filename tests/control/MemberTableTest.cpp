#include "control/LedgerlyTypeInfo.h"

#include <gtest/gtest.h>

TEST(MemberTable, Placeholder) { EXPECT_EQ(LedgerlyMembers().SlotCount(), 148); }
