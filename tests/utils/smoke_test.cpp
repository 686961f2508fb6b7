/*
 * Checks that a thrown exception keeps its message, as QString and C string.
 */
#include "utils/Exceptions.h"
#include <gtest/gtest.h>

TEST(Exceptions, CarryTheirMessage)
{
    try {
        // Must derive from EIntError, or the handler misses it.
        throw EDivByZero("Division by zero");
    } catch (const EIntError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Division by zero"));
        EXPECT_STREQ(e.what(), "Division by zero");
    }
}
