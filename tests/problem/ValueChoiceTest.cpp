// The random choice of variable values within their constraints, with a
// seeded generator: many draws, every one checked against its constraints.
#include "ValueObjectFixture.h"

#include "support/MessageOf.h"

#include <QSet>

#include <cmath>
#include <numeric>

namespace {

QString IntVar(const QString &Name, const QString &Constraints, const QString &Extra = QString())
{
    return QStringLiteral("<var name=\"%1\" type=\"int\"%2>%3</var>").arg(Name, Extra, Constraints);
}

QString Limits(const QString &Inner) { return QStringLiteral("<constraint><limits>") + Inner + QStringLiteral("</limits></constraint>"); }

bool IsPrime(int N)
{
    if (N < 2)
        return false;
    for (int d = 2; d * d <= N; ++d)
        if (N % d == 0)
            return false;
    return true;
}

} // namespace

using ValueChoice = ValueObjects;

TEST_F(ValueChoice, IntegerDrawsCoverTheRangeEvenly)
{
    Load(IntVar("die", Limits("<limit type=\"ge\">1</limit><limit type=\"le\">6</limit>")));
    std::map<int, int> seen;
    for (int i = 0; i < 1200; ++i) {
        Draw();
        ++seen[int(Number("die"))];
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 6);
    for (const auto &[value, count] : seen)
        EXPECT_GT(count, 120) << value; // about 200 each
    EXPECT_TRUE(LogMessages().isEmpty());
}

TEST_F(ValueChoice, StrictBoundsAndStepsByFormat)
{
    struct Case
    {
        const char *Var;
        double Min, Max;
    } cases[] = {
        // gt 0 on an integer is 1; ge 5 and gt 5 together give 6, in either order
        {"<var name=\"v\" type=\"int\"><constraint><limits><limit type=\"gt\">0</limit><limit type=\"lt\">4</limit></limits></constraint></var>", 1, 3},
        {"<var name=\"v\" type=\"int\"><constraint><limits><limit type=\"ge\">5</limit><limit type=\"gt\">5</limit><limit type=\"le\">7</limit></limits></constraint></var>", 6, 7},
        {"<var name=\"v\" type=\"int\"><constraint><limits><limit type=\"gt\">5</limit><limit type=\"ge\">5</limit><limit type=\"le\">7</limit></limits></constraint></var>", 6, 7},
        // lt 1 with two decimals: at most 0.999 before formatting, so 0.99
        {"<var name=\"v\" type=\"real\" format=\"#.##\"><constraint><limits><limit type=\"gt\">0.5</limit><limit type=\"lt\">1</limit></limits></constraint></var>", 0.51, 0.99},
    };
    for (const Case &c : cases) {
        Load(QLatin1String(c.Var));
        for (int i = 0; i < 200; ++i) {
            Draw();
            const double x = Number("v");
            ASSERT_GE(x, c.Min) << c.Var;
            ASSERT_LE(x, c.Max) << c.Var;
        }
    }
}

TEST_F(ValueChoice, RealDrawsNeverEndInZero)
{
    Load(QStringLiteral("<var name=\"r\" type=\"real\" format=\"#.##\"><constraint><limits><limit type=\"ge\">1</limit>"
                        "<limit type=\"le\">3</limit></limits></constraint></var>"));
    for (int i = 0; i < 300; ++i) {
        Draw();
        const QString t = Var("r")->Value.ToText();
        ASSERT_FALSE(t.endsWith('0')) << t.toStdString();
        ASSERT_GE(Number("r"), 1);
        ASSERT_LE(Number("r"), 3);
    }
}

TEST_F(ValueChoice, ExclusionsInclusionsAndBounds)
{
    Load(IntVar("a", QStringLiteral("<constraint><limits><limit type=\"ge\">1</limit><limit type=\"le\">5</limit></limits>"
                                    "<excl><expr>3</expr><expr>4</expr></excl></constraint>")) +
         IntVar("b", QStringLiteral("<constraint><incl><expr>2</expr><expr>3</expr><expr>4</expr><expr>90</expr></incl>"
                                    "<excl><expr>3</expr></excl><limits><limit type=\"lt\">50</limit></limits></constraint>")));
    QSet<int> as, bs;
    for (int i = 0; i < 300; ++i) {
        Draw();
        as.insert(int(Number("a")));
        bs.insert(int(Number("b")));
    }
    EXPECT_EQ(as, QSet<int>({1, 2, 5}));
    EXPECT_EQ(bs, QSet<int>({2, 4}));
}

TEST_F(ValueChoice, InclusionsOutsideTheBoundsFail)
{
    Load(IntVar("b", QStringLiteral("<constraint><incl><expr>60</expr><expr>70</expr></incl>"
                                    "<limits><limit type=\"lt\">50</limit></limits></constraint>")));
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <b>: Could not find acceptable value from inclusion list for variable <b>"}));
}

TEST_F(ValueChoice, PrimesAndRelativePrimes)
{
    Load(QStringLiteral("<var name=\"p\" type=\"int\"><constraint prime=\"1\"><limits><limit type=\"ge\">2</limit>"
                        "<limit type=\"le\">60</limit></limits><excl><expr>7</expr></excl></constraint></var>"
                        "<var name=\"n\" type=\"int\"><constraint><incl><expr>12</expr><expr>18</expr></incl></constraint></var>"
                        "<var name=\"r\" type=\"int\"><constraint><rprime>~n</rprime><limits><limit type=\"ge\">2</limit>"
                        "<limit type=\"le\">40</limit></limits></constraint></var>"
                        "<var name=\"q\" type=\"int\"><constraint prime=\"1\"><incl><expr>4</expr><expr>5</expr>"
                        "<expr>6.5</expr><expr>10007</expr><expr>11</expr></incl></constraint></var>"));
    QSet<int> qs;
    for (int i = 0; i < 200; ++i) {
        Draw();
        ASSERT_TRUE(LogMessages().isEmpty()) << LogMessages().join('\n').toStdString();
        const int p = int(Number("p"));
        ASSERT_TRUE(IsPrime(p) && p != 7 && p <= 60) << p;
        const int r = int(Number("r")), n = int(Number("n"));
        ASSERT_EQ(std::gcd(r, n), 1) << r << " " << n;
        ASSERT_TRUE(r >= 2 && r <= 40) << r;
        qs.insert(int(Number("q")));
    }
    // Not prime, not whole, beyond the prime table: never chosen.
    EXPECT_EQ(qs, QSet<int>({5, 11}));
}

TEST_F(ValueChoice, ConditionsAndLimitsOverOtherVariables)
{
    Load(IntVar("a", Limits("<limit type=\"ge\">1</limit><limit type=\"le\">10</limit>")) +
         IntVar("b", QStringLiteral("<constraint><cond>~a &gt; 5</cond><incl><expr>100</expr></incl></constraint>"
                                    "<constraint><cond>~a &lt;= 5</cond><incl><expr>200</expr></incl></constraint>")) +
         IntVar("c", Limits("<limit type=\"gt\">~a</limit><limit type=\"le\">~a + 3</limit>")) +
         // A later constraint's bounds replace an earlier one's on that side.
         IntVar("d", Limits("<limit type=\"ge\">1</limit><limit type=\"le\">3</limit>") +
                         QStringLiteral("<constraint><cond>1</cond><limits><limit type=\"ge\">50</limit>"
                                        "<limit type=\"le\">60</limit></limits></constraint>") +
                         QStringLiteral("<constraint><cond>0</cond><limits><limit type=\"ge\">900</limit></limits></constraint>")));
    for (int i = 0; i < 200; ++i) {
        Draw();
        const double a = Number("a");
        ASSERT_EQ(Number("b"), a > 5 ? 100 : 200);
        ASSERT_GT(Number("c"), a);
        ASSERT_LE(Number("c"), a + 3);
        ASSERT_TRUE(Number("d") >= 50 && Number("d") <= 60);
    }
    EXPECT_TRUE(LogMessages().isEmpty());
    // d: bounds 50 .. 3 conflict.
    Load(IntVar("d", Limits("<limit type=\"ge\">1</limit><limit type=\"le\">3</limit>") +
                         QStringLiteral("<constraint><cond>1</cond><limits><limit type=\"ge\">50</limit></limits></constraint>")));
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <d>: Maximum and minimum constraints conflict for variable <d>"}));
}

TEST_F(ValueChoice, FailuresGiveTheirMessagesAfterFiftyRounds)
{
    struct Case
    {
        const char *Var;
        const char *Log;
    } cases[] = {
        {"<var name=\"x\" type=\"real\" format=\"#\"><constraint><limits><limit type=\"ge\">10</limit><limit type=\"le\">10</limit></limits></constraint></var>",
         "Error in variable <x>: Could not find a valid random value for <x> given its constraints"},
        {"<var name=\"x\" type=\"int\"><constraint><cond>0</cond><limits><limit type=\"ge\">1</limit></limits></constraint>"
         "<initvalues><expr>1</expr></initvalues></var>",
         "Error in variable <x>: Constraint not set for variable x"},
        {"<var name=\"x\" type=\"int\"><constraint><cond>~nothing</cond><incl><expr>1</expr></incl></constraint></var>",
         nullptr},
        {"<var name=\"x\" type=\"int\"><constraint><limits><limit type=\"ge\">1</limit></limits></constraint></var>",
         "Error in variable <x>: Variable <x> needs both a lower and an upper limit to draw a value"},
        {"<var name=\"x\" type=\"text\"><constraint><incl><expr>\"a\"</expr></incl><excl><expr>\"A\"</expr></excl></constraint></var>",
         "Error in variable <x>: Inclusion set for <x> is empty."},
        {"<var name=\"x\" type=\"math\"><constraint><excl><expr>\"a\"</expr></excl></constraint></var>",
         "Error in variable <x>: Inclusion set for <x> is empty."},
        {"<var name=\"x\" type=\"int\"><constraint><limits><limit type=\"ge\">1</limit><limit type=\"le\">3</limit></limits>"
         "<excl><expr>1</expr><expr>2</expr><expr>3</expr></excl></constraint></var>",
         "Error in variable <x>: Could not find a valid random value for <x> given its constraints"},
    };
    for (const Case &c : cases) {
        Load(QLatin1String(c.Var));
        Draw();
        EXPECT_EQ(Problem.RecalcTries, 50) << c.Var;
        ASSERT_EQ(LogMessages().size(), 1) << c.Var;
        if (c.Log)
            EXPECT_EQ(LogMessages().first(), c.Log);
        else
            EXPECT_TRUE(LogMessages().first().startsWith("Error in variable <x>: Constraint(1) error for variable x - "
                                                         "Constraint conditional error: "))
                << LogMessages().first().toStdString();
        EXPECT_TRUE(Var("x")->Value.IsEmpty());
    }
}

TEST_F(ValueChoice, CircularConstraintsFail)
{
    Load(IntVar("a", Limits("<limit type=\"gt\">~b</limit><limit type=\"le\">10</limit>")) +
         IntVar("b", Limits("<limit type=\"gt\">~a</limit><limit type=\"le\">10</limit>")));
    Draw();
    ASSERT_EQ(LogMessages().size(), 2);
    EXPECT_TRUE(LogMessages()[0].contains("Circular reference evalulating variable <a>")) << LogMessages()[0].toStdString();
}

TEST_F(ValueChoice, GroupsShareTheInclusionPosition)
{
    Load(QStringLiteral("<var name=\"account\" type=\"text\" group=\"g\"><constraint><incl><expr>\"Cash\"</expr>"
                        "<expr>\"Inventory\"</expr><expr>\"Equipment\"</expr></incl></constraint></var>"
                        "<var name=\"amount\" type=\"int\" group=\"G\"><constraint><incl><expr>100</expr><expr>200</expr>"
                        "<expr>300</expr></incl></constraint></var>"
                        "<var name=\"eq\" type=\"symbolic\" group=\"g\"><constraint><incl><expr>x</expr><expr>2x</expr>"
                        "<expr>3x</expr></incl></constraint></var>"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        Draw();
        ASSERT_TRUE(LogMessages().isEmpty()) << LogMessages().join('\n').toStdString();
        const QString account = Text("account");
        const int k = QStringList({"Cash", "Inventory", "Equipment"}).indexOf(account);
        ASSERT_GE(k, 0);
        ASSERT_EQ(Number("amount"), 100 * (k + 1));
        ASSERT_EQ(Var("eq")->Value.ToText(), QStringList({"x", "2x", "3x"})[k]);
        seen.insert(account);
    }
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(ValueChoice, GroupFailures)
{
    Load(QStringLiteral("<var name=\"a\" type=\"int\" group=\"g\"><constraint><incl><expr>1</expr><expr>2</expr>"
                        "<expr>3</expr></incl></constraint></var>"
                        "<var name=\"b\" type=\"int\" group=\"g\"><constraint><incl><expr>1</expr><expr>2</expr></incl></constraint></var>"));
    Draw();
    EXPECT_EQ(Problem.RecalcTries, 1); // fatal: no further rounds
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <b>: Inclusion set for <b> does not have same amount of "
                                          "items as others in same group."}));

    Load(IntVar("a", Limits("<limit type=\"ge\">1</limit><limit type=\"le\">3</limit>"), " group=\"g\""));
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <a>: Variable <a> must have an inclusion set in order to use a group id."}));

    // The group's position gives an excluded value every time.
    Load(QStringLiteral("<var name=\"a\" type=\"text\" group=\"g\"><constraint><incl><expr>\"x\"</expr></incl></constraint></var>"
                        "<var name=\"b\" type=\"text\" group=\"g\"><constraint><incl><expr>\"z\"</expr><expr>\"y\"</expr></incl>"
                        "<excl><expr>\"z\"</expr></excl></constraint></var>"
                        "<var name=\"c\" type=\"int\" group=\"h\"><constraint><incl><expr>1</expr></incl></constraint></var>"
                        "<var name=\"d\" type=\"int\" group=\"h\"><constraint><incl><expr>2</expr><expr>3</expr></incl>"
                        "<excl><expr>2</expr></excl></constraint></var>"));
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <b>: Value for <b> determined by groupId is excluded base on exclusion list",
                                          "Error in variable <d>: Value for <d> determined by groupId is excluded based on exclusion list"}));
}

TEST_F(ValueChoice, InitialValues)
{
    const QString vars = QStringLiteral(
        "<var name=\"a\" type=\"int\"><constraint><limits><limit type=\"ge\">0</limit><limit type=\"le\">100</limit></limits></constraint>"
        "<initvalues><expr>10</expr><expr>20</expr><expr>30</expr></initvalues></var>"
        "<var name=\"b\" type=\"text\"><constraint><incl><expr>\"z\"</expr></incl></constraint>"
        "<initvalues><expr>\"p\"</expr><expr>\"q\"</expr><expr>\"r\"</expr></initvalues></var>"
        "<var name=\"c\" type=\"int\"><constraint><limits><limit type=\"ge\">0</limit><limit type=\"le\">100</limit></limits></constraint>"
        "<initvalues><expr>5</expr></initvalues></var>");
    Load(vars);
    Problem.UsingInitialValues = qvkDefaultInitialValues;
    Draw();
    EXPECT_EQ(Text("a"), "10");
    EXPECT_EQ(Text("b"), "p");
    EXPECT_EQ(Problem.InitialValueIndex, 0);

    // Random initial values: one position for all, 0 for a shorter list.
    QSet<QString> seen;
    for (int i = 0; i < 60; ++i) {
        Problem.UsingInitialValues = qvkRandomInitialValues;
        Problem.InitialValueIndex = -1;
        Draw();
        const int p = Problem.InitialValueIndex;
        ASSERT_TRUE(p >= 0 && p < 3);
        ASSERT_EQ(Number("a"), 10 * (p + 1));
        ASSERT_EQ(Text("b"), QString(QChar('p' + p)));
        ASSERT_EQ(Number("c"), 5);
        seen.insert(Text("a"));
    }
    EXPECT_EQ(seen.size(), 3);

    // A custom position beyond a variable's list fails for that variable.
    Problem.SetStaticInitialValueIndex(2);
    Draw();
    EXPECT_EQ(Text("a"), "30");
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <c>: Initial value 3 does not exist for variable <c>: it has 1"}));

    // An initial value outside the limits breaks the range.
    Load(IntVar("x", Limits("<limit type=\"le\">5</limit>") + "<initvalues><expr>9</expr></initvalues>"));
    Problem.UsingInitialValues = qvkDefaultInitialValues;
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <x>: Variable <x> range was exceeded."}));
}

TEST_F(ValueChoice, SymbolicValuesExpandReferences)
{
    Load(IntVar("k", "<constraint><incl><expr>3</expr></incl></constraint>") +
         QStringLiteral("<var name=\"s\" type=\"symbolic\"><constraint><incl><expr>~k*x</expr></incl></constraint></var>"
));
    Draw();
    EXPECT_EQ(Var("s")->Value.ToText(), "3*x");
    Load(QStringLiteral("<var name=\"e\" type=\"symbolic\"><constraint><incl><expr>x</expr></incl><excl><expr>X</expr></excl></constraint></var>"));
    Draw();
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <e>: No items found in inclusion set for variable <e>"}));
    EXPECT_EQ(Problem.RecalcTries, 1);
}
