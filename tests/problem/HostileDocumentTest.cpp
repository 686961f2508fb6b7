// Documents built to hurt the player: references chained far deeper than
// any author would chain them, detours chained as long, and texts far
// larger than a page. Each must be refused (or laid out) with a message and
// without exhausting the stack, also under AddressSanitizer's larger frames.
// The documents are generated: a few lines here stand for megabytes.
#include "ValueObjectFixture.h"

#include "problem/QVKController.h"
#include "problem/QVKWindow.h"

#include "platform/richtext/RVDocument.h"
#include "problem/QVKProblem.h"

#include <QTemporaryFile>

#include <functional>

namespace {

// Objects 1..Length named Prefix + n, each built by Link from the next one's
// name; the last stands on a constant.
QString Chain(int Length, const std::function<QString(const QString &Name, const QString &Next)> &Link)
{
    QString xml;
    xml.reserve(Length * 90);
    for (int i = 1; i <= Length; ++i)
        xml += Link(QString::number(i), i < Length ? QString::number(i + 1) : QString());
    return xml;
}

QString VariableLink(const QString &N, const QString &Next)
{
    return QStringLiteral("<var name=\"v%1\" type=\"int\"><constraint><incl><expr>%2</expr></incl></constraint></var>")
        .arg(N, Next.isEmpty() ? QStringLiteral("7") : QStringLiteral("~v%1+1").arg(Next));
}

QString ArrayLink(const QString &N, const QString &Next)
{
    return QStringLiteral("<array name=\"a%1\"><data expr=\"%2\"/></array>")
        .arg(N, Next.isEmpty() ? QStringLiteral("7") : QStringLiteral("~a%1.1+1").arg(Next));
}

// A variable that shows the head of an array chain.
const QString ArrayHead = QStringLiteral("<var name=\"head\" type=\"int\"><constraint><incl><expr>~a1.1</expr></incl>"
                                         "</constraint></var>");

} // namespace

using HostileChains = ValueObjects;

// Chains just inside the limit still draw every value; a chain past it ends
// generation in its first round (drawing again cannot shorten a chain) with
// the line of the first object on it, and the rest of the problem stays
// usable.
TEST_F(HostileChains, ReferenceChainsFailPastTheLimitWithTheirMessage)
{
    const int inside = TQVKObjectManager::MaxReferenceDepth - 10;
    struct Case
    {
        const char *What;
        QString Objects;
        const char *Head;
        int Value; // of the head; 0: must fail
    } cases[] = {
        {"variables inside", Chain(inside, VariableLink), "v1", 7 + inside - 1},
        {"arrays inside", ArrayHead + Chain(inside, ArrayLink), "head", 7 + inside - 1},
        {"100,000 variables", Chain(100000, VariableLink), "v1", 0},
        {"100,000 arrays", ArrayHead + Chain(100000, ArrayLink), "head", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Load(c.Objects + QStringLiteral("<var name=\"other\" type=\"int\"><constraint><incl><expr>3</expr></incl>"
                                        "</constraint></var>"));
        Draw();
        const QStringList log = LogMessages();
        if (c.Value) {
            EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
            EXPECT_EQ(Number(c.Head), c.Value);
            continue;
        }
        // The round ends at the first object on the chain.
        EXPECT_EQ(log, QStringList{QStringLiteral("Error in variable <%1>: references nested too deeply").arg(c.Head)});
        EXPECT_EQ(Problem.RecalcTries, 1);
        // Only the chain fails: a value asked for later is drawn as usual,
        // and the head, asked for again, fails at once.
        EXPECT_EQ(Number("other"), 3);
        TQVKValue v;
        EXPECT_THROW(Problem.GetObjectValue(QString::fromLatin1(c.Head), false, v), EQVKReferenceDepth);
    }
}

// A short cycle still reports itself as a cycle, not as depth.
TEST_F(HostileChains, CyclesAreNotMistakenForDepth)
{
    Load(QStringLiteral("<var name=\"x\" type=\"int\"><constraint><incl><expr>~y</expr></incl></constraint></var>"
                        "<var name=\"y\" type=\"int\"><constraint><incl><expr>~x</expr></incl></constraint></var>"));
    Draw();
    const QString log = LogMessages().join('\n');
    EXPECT_TRUE(log.contains("Circular reference")) << log.toStdString();
    EXPECT_FALSE(log.contains("nested too deeply")) << log.toStdString();
}

// An expression nested far deeper than any formula is refused by the
// parser, so the variable fails with the parser's message.
TEST_F(HostileChains, DeeplyNestedExpressionsFailTheirVariable)
{
    const int depth = 100000;
    Load(QStringLiteral("<var name=\"p\" type=\"int\"><constraint><incl><expr>%1 1 %2</expr></incl></constraint></var>")
             .arg(QString(depth, QLatin1Char('(')), QString(depth, QLatin1Char(')'))));
    Draw();
    const QStringList log = LogMessages();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith("Error in variable <p>")) << log.first().toStdString();
}

// A guided solution whose every step takes the next as its detour: all of
// it is placed, in order, each step one level deeper than the one before.
TEST(HostileDetours, ALongDetourChainIsPlacedWithoutRecursion)
{
    const int length = 100000;
    QString steps;
    for (int i = 1; i <= length; ++i)
        steps += i < length ? QStringLiteral("<step name=\"s%1\"><detour><step name=\"s%2\"/></detour></step>").arg(i).arg(i + 1)
                            : QStringLiteral("<step name=\"s%1\"/>").arg(i);
    // The steps stand in reverse so that placing them moves every one.
    QString reversed;
    QString script;
    for (int i = length; i >= 1; --i) {
        reversed += QStringLiteral("<step name=\"s%1\"").arg(i);
        reversed += i < length ? QStringLiteral("><detour><step name=\"s%1\"/></detour></step>").arg(i + 1)
                               : QStringLiteral("/>");
        script += QStringLiteral("<display step=\"s%1\"/>").arg(i);
    }
    TQVKProblem problem;
    problem.LoadFromStream(QStringLiteral("<qvk><meta name=\"problemtype\" value=\"guided\"/><windows><window name=\"w\">"
                                          "%1</window></windows><controller>%2</controller></qvk>")
                               .arg(reversed, script)
                               .toUtf8());
    TQVKWindow *window = problem.WindowManager->GetWindow(0);
    ASSERT_EQ(window->GetStepCount(), length);
    // Every step but the first is some detour's: the script keeps s1 alone.
    ASSERT_EQ(problem.Controller->GetActionCount(), 1);
    for (int i : {0, 1, length / 2, length - 1}) {
        EXPECT_EQ(window->GetStep(i)->Name, QStringLiteral("s%1").arg(i + 1));
        EXPECT_EQ(window->GetStep(i)->DetourDepth, i);
    }
}

// ---------------------------------------------------------------------------
// Sizes

namespace {

QString StepWithText(const QString &Items)
{
    return QStringLiteral("<qvk><windows><window name=\"w\"><step name=\"s\"><rvxml><document>%1</document></rvxml>"
                          "</step></window></windows></qvk>")
        .arg(Items);
}

QString Paragraphs(long long Count)
{
    QString items;
    items.reserve(Count * 16);
    for (long long i = 0; i < Count; ++i)
        items += QStringLiteral("<text>a</text>");
    return items;
}

QString RunOf(long long Characters)
{
    return QStringLiteral("<text>") + QString(Characters, QLatin1Char('x')) + QStringLiteral("</text>");
}

} // namespace

// Texts at the caps load; one item or character more and the document is
// refused with its load message before anything of it is read.
TEST(HostileSizes, TextsPastTheCapsAreRefused)
{
    const QString refused = QStringLiteral("[Error] A text of <s> holds more than 100000 items or 1000000 characters");
    struct Case
    {
        const char *What;
        QString Items;
        bool Loads;
    } cases[] = {
        {"items at the cap", Paragraphs(TRVDocument::MaxItemsPerText), true},
        {"one item more", Paragraphs(TRVDocument::MaxItemsPerText + 1), false},
        {"characters at the cap", RunOf(TRVDocument::MaxCharsPerText), true},
        {"one character more", RunOf(TRVDocument::MaxCharsPerText + 1), false},
        {"characters over many runs", Paragraphs(2) + RunOf(TRVDocument::MaxCharsPerText - 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TQVKProblem problem;
        const QByteArray bytes = StepWithText(c.Items).toUtf8();
        if (c.Loads) {
            EXPECT_NO_THROW(problem.LoadFromStream(bytes));
            EXPECT_TRUE(problem.FindStep("s"));
        } else {
            EXPECT_THROW(problem.LoadFromStream(bytes), TQVKParseException);
            ASSERT_TRUE(problem.LoadMessages);
            EXPECT_EQ(*problem.LoadMessages, QStringList{refused});
            EXPECT_FALSE(problem.FindStep("s"));
        }
    }
}

// A file over the size cap is refused unread, from a file and from memory
// alike, with the same message.
TEST(HostileSizes, FilesPastTheSizeCapAreRefused)
{
    const qint64 over = TQVKProblem::MaxFileBytes + 1;
    QByteArray bytes = "<qvk>";
    bytes += QByteArray(over - 11, ' ');
    bytes += "</qvk>";
    ASSERT_EQ(bytes.size(), over);
    const QString message = QStringLiteral("[Error] The problem file is too large: %1 bytes (at most %2)")
                                .arg(over)
                                .arg(TQVKProblem::MaxFileBytes);

    TQVKProblem fromMemory;
    EXPECT_THROW(fromMemory.LoadFromStream(bytes), TQVKParseException);
    ASSERT_TRUE(fromMemory.LoadMessages);
    EXPECT_EQ(*fromMemory.LoadMessages, QStringList{message});

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(bytes);
    file.close();
    TQVKProblem fromFile;
    EXPECT_THROW(fromFile.LoadFromFile(file.fileName()), TQVKParseException);
    ASSERT_TRUE(fromFile.LoadMessages);
    EXPECT_EQ(*fromFile.LoadMessages, QStringList{message});

    // At the cap the file is read.
    bytes.chop(1 + 6);
    bytes += "</qvk>";
    TQVKProblem atCap;
    EXPECT_NO_THROW(atCap.LoadFromStream(bytes));
}
