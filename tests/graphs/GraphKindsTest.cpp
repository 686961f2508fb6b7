// Registering the graph kinds leaves every other layer's rows in place.

#include "answers/AnswerKinds.h"
#include "graphs/GraphKinds.h"
#include "problem/QVKObjectManager.h"

#include <gtest/gtest.h>

namespace {

// Tags of the rows that can make an object. A row whose Create is null is skipped, so a kind that
// lost its creator counts as missing even if its tag remains.
QStringList installed()
{
    QStringList tags;
    for (const TQVKObjectKind &k : ObjectKinds())
        if (k.Create)
            tags << k.Tag;
    return tags;
}

} // namespace

TEST(GraphKinds, RegistrationKeepsTheOtherLayersRows)
{
    RegisterAnswerObjectKinds();
    const QStringList before = installed();
    // Guards the loop below, which would pass untested on an empty list.
    ASSERT_TRUE(before.contains(QStringLiteral("field")));
    RegisterGraphObjectKinds();
    const QStringList after = installed();
    for (const QString &tag : before)
        EXPECT_TRUE(after.contains(tag)) << qPrintable(tag);
}
