/*
 * Checks the graph kit's small building blocks by calling them and comparing results: moving
 * blocks in lists, the owning object list, the point list, the numeric and geometric helpers, and
 * copying a QObject tree. Most tests run a table of inputs and expected results, and add the
 * failing input as an expected exception type. Item and Part carry counters, so that ownership and
 * property writes show up as numbers. Part and Unmakeable use Q_OBJECT, which is why the moc
 * output is included at the end, after the classes it refers to.
 */
#include "graphkit/DoublePtList.h"
#include "graphkit/DuplicateComponent.h"
#include "utils/KVObjectList.h"
#include "graphkit/Misc.h"
#include "utils/Exceptions.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// ------------------------------------------------------ MoveListItems

struct Item
{
    // Deaths may be null; otherwise the counter must outlive the item, because the destructor
    // writes through it.
    explicit Item(char N, int *Deaths = nullptr) : name(N), deaths(Deaths) {}
    ~Item()
    {
        if (deaths)
            ++*deaths;
    }
    char name;
    int *deaths;
};

std::string names(const TKVObjectList<Item> &L)
{
    std::string s;
    for (Item *i : L)
        s += i->name;
    return s;
}

// The target index is where the block starts in the finished list, not in the old one. For {1, 3,
// 2}, taking BC out of ABCDE leaves ADE, and putting it back at index 3 gives ADEBC. A count of
// zero or less changes nothing.
TEST(MoveListItems, MovesABlockInItsOrder)
{
    struct Case
    {
        int from, to, count;
        const char *expected;
    };
    const Case cases[] = {
        {1, 3, 2, "ADEBC"}, {3, 0, 2, "DEABC"}, {0, 0, 3, "ABCDE"}, {1, 3, 0, "ABCDE"},
        {1, 3, -2, "ABCDE"}, {4, 0, 1, "EABCD"}, {0, 4, 1, "BCDEA"}, {0, 2, 3, "DEABC"},
        {2, 1, 3, "ACDEB"},
    };
    for (const Case &c : cases) {
        TKVObjectList<Item> list;
        for (char n : std::string("ABCDE"))
            list.Add(new Item(n));
        MoveListItems(list, c.from, c.to, c.count);
        EXPECT_EQ(names(list), c.expected) << c.from << " " << c.to << " " << c.count;

        // The same table runs on a plain QList, so both kinds of list must agree on what the
        // indexes mean.
        QList<char> q = {'A', 'B', 'C', 'D', 'E'};
        MoveListItems(q, c.from, c.to, c.count);
        EXPECT_EQ(std::string(q.begin(), q.end()), c.expected) << "QList " << c.from << " " << c.to;
    }
}

TEST(MoveListItems, BlocksReachingBeyondTheListRaise)
{
    TKVObjectList<Item> list;
    for (char n : std::string("ABC"))
        list.Add(new Item(n));
    // In a list of three, a block of two starting at 2 would end at index 3, one past the last
    // item. Both the target and the source end are checked this way.
    EXPECT_THROW(MoveListItems(list, 0, 2, 2), EListError);
    EXPECT_THROW(MoveListItems(list, 2, 0, 2), EListError);
    QList<int> q = {1, 2, 3};
    EXPECT_THROW(MoveListItems(q, 0, 2, 2), EListError);
    // INT_MAX + 2 does not fit an int, and this is reported as an overflow, not as a bad index.
    EXPECT_THROW(MoveListItems(q, 0, INT_MAX, 2), EIntOverflow);
}

TEST(TKVObjectList, OwnsItsItems)
{
    // Counts destructor calls: Delete makes it 1, Remove 2, the explicit delete of the extracted
    // item 3, and the list's own end takes D and E to 5.
    int deaths = 0;
    {
        TKVObjectList<Item> list;
        Item *b = new Item('B', &deaths);
        list.Add(new Item('A', &deaths));
        list.Add(b);
        list.Add(new Item('C', &deaths));
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        // Remove returns the index the item had. B moved from 1 to 0 when A was deleted.
        EXPECT_EQ(list.Remove(b), 0);
        EXPECT_EQ(deaths, 2);
        // Extract hands the item to the caller without destroying it, so the test has to delete it
        // itself.
        Item *c = list.Extract(list[0]);
        EXPECT_EQ(list.Count(), 0);
        delete c;
        EXPECT_EQ(deaths, 3);
        list.Add(new Item('D', &deaths));
        list.Insert(0, new Item('E', &deaths));
        EXPECT_EQ(names(list), "ED");
        EXPECT_THROW(list.Items(2), EListError);
        EXPECT_THROW(list.Insert(3, nullptr), EListError);
    }
    EXPECT_EQ(deaths, 5);
    Item kept('K');
    {
        // With false the list does not own its items. That is essential here, since kept lives on
        // the stack and must not be deleted.
        TKVObjectList<Item> borrowed(false);
        borrowed.Add(&kept);
    }
    EXPECT_EQ(kept.name, 'K');
}

// ----------------------------------------------------- TDoublePtList

TEST(TDoublePtList, PointsByIndex)
{
    TDoublePtList list;
    EXPECT_EQ(list.AddXY(1.5, -2), 0);
    EXPECT_EQ(list.AddPoint({3, 4}), 1);
    list.SetX(0, 7);
    list.SetY(1, 8);
    TDoublePt p;
    list.GetPoint(0, p);
    EXPECT_EQ(p.X, 7);
    EXPECT_EQ(p.Y, -2);
    EXPECT_EQ(list.GetX(1), 3);
    EXPECT_EQ(list.GetY(1), 8);
    // Later points move down, so the old point 1 is now at index 0 and index 1 has become invalid.
    list.DeletePoint(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetX(0), 3);
    EXPECT_THROW(list.GetX(1), EListError);
    EXPECT_THROW(list.SetY(-1, 0), EListError);
    EXPECT_THROW(list.DeletePoint(5), EListError);
    list.ClearPoints();
    EXPECT_EQ(list.Count(), 0);
}

// --------------------------------------------------------------- Misc

TEST(FloatToTrimmedStr, Cases)
{
    struct Case
    {
        double x;
        const char *expected;
    };
    // Values are rounded to four decimals, then trailing zeros go: 12.30001 becomes 12.3 and
    // 0.00005 becomes 0.0001. A negative value that rounds to zero loses its sign, and large
    // values are written without an exponent.
    const Case cases[] = {
        {0.0000004, "0"}, {12.30001, "12.3"}, {100, "100"}, {0.5, "0.5"}, {2.5, "2.5"},
        {3, "3"}, {0, "0"}, {-0.0000004, "0"}, {-0.00004, "0"}, {-1.25, "-1.25"},
        {1234567.125, "1234567.125"}, {0.00005, "0.0001"}, {1e20, "100000000000000000000"}, {10.10, "10.1"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"}, {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToTrimmedStr(c.x), QString::fromLatin1(c.expected)) << c.x;
}

TEST(VectorAngle, AllQuadrantsAndAxes)
{
    struct Case
    {
        double y, x, expected;
    };
    // The arguments are y first, then x. Results run from 0 up to but not including 2 pi, so (-1,
    // 0) gives 3 pi / 2 and not -pi / 2; the origin, which has no direction, gives 0.
    const Case cases[] = {
        {0, 0, 0}, {-1, 0, 3 * pi / 2}, {0, -1, pi}, {1, 0, pi / 2}, {0, 1, 0},
        {1, 1, pi / 4}, {1, -1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {-1, 1, 7 * pi / 4},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(VectorAngle(c.y, c.x), c.expected, 1e-12) << c.y << "," << c.x;
}

TEST(IntHypot, SquareSumMustFitThirtyTwoBits)
{
    EXPECT_EQ(IntHypot(3, -4), 5);
    EXPECT_EQ(IntHypot(0, 0), 0);
    // 46340 squared is 2147395600, just under the signed limit of 2147483647, while 46341 squared
    // is 2147488281. With 40000 twice, each square fits but the sum of 3200000000 does not.
    EXPECT_EQ(IntHypot(46340, 0), 46340);
    EXPECT_THROW(IntHypot(46341, 0), EIntOverflow);
    EXPECT_THROW(IntHypot(40000, 40000), EIntOverflow);
    EXPECT_THROW(IntHypot(INT_MIN, 0), EIntOverflow);
}

TEST(AddThickLineQuad, CornersInOrder)
{
    TDoublePtList list;
    AddThickLineQuad({10, 20}, {40, 20}, 5, list); // h = 2, u = (1, 0)
    ASSERT_EQ(list.Count(), 4);
    // Half the thickness is 5 / 2 = 2 in whole numbers, so the edges lie at y = 18 and y = 22. The
    // corners go along one side and back along the other, which keeps the outline from crossing
    // itself.
    const double expected[4][2] = {{10, 18}, {40, 18}, {40, 22}, {10, 22}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetX(i), expected[i][0]) << i;
        EXPECT_EQ(list.GetY(i), expected[i][1]) << i;
    }
    TDoublePtList zero;
    // Equal end points have no direction to be thick across, yet this must not raise.
    AddThickLineQuad({5, 5}, {5, 5}, 9, zero);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zero.GetX(i), 5);
    TDoublePtList far;
    EXPECT_THROW(AddThickLineQuad({0, 0}, {50000, 0}, 3, far), EIntOverflow);
}

TEST(PowerOf, WholeAndRealExponents)
{
    EXPECT_EQ(PowerOf(2, 10), 1024);
    EXPECT_EQ(PowerOf(-2, 3), -8);
    EXPECT_EQ(PowerOf(2, -2), 0.25);
    EXPECT_EQ(PowerOf(-3, 0), 1);
    // A negative base works for whole exponents up to 100 in size; the cases with 101 below mark
    // the other side of that limit.
    EXPECT_EQ(PowerOf(-2, 100), std::pow(2.0, 100));
    EXPECT_NEAR(PowerOf(2, 0.5), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(PowerOf(2, -200), std::pow(2.0, -200), 1e-70);
    EXPECT_EQ(PowerOf(0, 2.5), 0);
    EXPECT_EQ(PowerOf(0, -150), 0);
    EXPECT_THROW(PowerOf(-2, 0.5), EInvalidOp);
    // Large whole exponents of either sign take the same path: a negative
    // base raises there rather than looping.
    EXPECT_THROW(PowerOf(-2, 101), EInvalidOp);
    EXPECT_THROW(PowerOf(-2, -101), EInvalidOp);
    EXPECT_THROW(PowerOf(-2, -1e9), EInvalidOp);
    EXPECT_EQ(PowerOf(-2, -100), std::pow(2.0, -100));
    EXPECT_THROW(PowerOf(0, -1), EZeroDivide);
    // 10 to the 400.5 is beyond the largest double, about 1.8e308.
    EXPECT_THROW(PowerOf(10, 400.5), EOverflow);
}

TEST(Misc, ArcCosineRectangleAndMinimum)
{
    EXPECT_EQ(ArcCosine(0), pi / 2);
    EXPECT_NEAR(ArcCosine(0.5), pi / 3, 1e-15);
    EXPECT_EQ(ArcCosine(1), 0);
    QRect r;
    // The points are the upper right and lower left corners, so the coordinates must be sorted
    // separately for x and y.
    PointsToRect({10, 2}, {3, 8}, r);
    int l, t, rr, b;
    r.getCoords(&l, &t, &rr, &b);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(rr, 10);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(MinDouble(1, 2), 1);
    EXPECT_EQ(MinDouble(2, 1), 1);
}

TEST(PointInPolygon, EvenOddRule)
{
    TDoublePtList empty;
    EXPECT_FALSE(PointInPolygon(empty, 0, 0));
    TDoublePtList square;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 0}, std::pair{10, 10}, std::pair{0, 10}})
        square.AddXY(x, y);
    struct Case
    {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {5, 5, true}, {15, 5, false}, {-1, 5, false}, {5, -1, false},
        {0, 5, true},   // the left edge counts in
        {10, 5, false}, // the right edge does not
        {5, 0, true},   // the bottom edge (Yi <= Y) counts in
        {5, 10, false}, // the top edge does not
    };
    for (const Case &c : cases)
        EXPECT_EQ(PointInPolygon(square, c.x, c.y), c.inside) << c.x << "," << c.y;
    // A self-crossing bow tie: its middle crossing is outside by even-odd
    // rules only on the overlapping part.
    TDoublePtList star;
    // Each corner is 144 degrees on from the last, so the sides join every second corner of a
    // pentagon. The centre is enclosed twice and counts as outside; (0, 8) lies in the tip ending
    // at (0, 10) and is enclosed once.
    for (int i = 0; i < 5; ++i) {
        const double a = pi / 2 + i * 4 * pi / 5;
        star.AddXY(std::cos(a) * 10, std::sin(a) * 10);
    }
    EXPECT_FALSE(PointInPolygon(star, 0, 0)); // the pentagon in the middle
    EXPECT_TRUE(PointInPolygon(star, 0, 8));  // a point of the star
}

// ------------------------------------------------- DuplicateComponent

class Part : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int size READ size WRITE setSize)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int transient READ size WRITE setSize STORED false)

public:
    // Q_INVOKABLE lets the class be created through its meta-object, without which a copy cannot
    // be made from a QObject reference alone.
    Q_INVOKABLE explicit Part(QObject *Parent = nullptr) : QObject(Parent) {}
    int size() const { return m_size; }
    void setSize(int S)
    {
        m_size = S;
        // Both size and transient write through this setter, so a count of 1 in a copy proves that
        // only one of them was written.
        ++writes;
    }
    QString caption() const { return m_caption; }
    void setCaption(const QString &C) { m_caption = C; }
    int writes = 0;

private:
    int m_size = 1;
    QString m_caption;
};

class Unmakeable : public QObject
{
    Q_OBJECT
public:
    // Not invokable, so the meta-object offers no constructor to copy with.
    explicit Unmakeable(int) {}
};

TEST(DuplicateComponent, CopiesPropertiesAndChildren)
{
    QObject owner;
    Part *original = new Part(&owner);
    original->setObjectName(QStringLiteral("bar1"));
    original->setSize(7);
    original->setCaption(QStringLiteral("Sales"));
    // No Q_PROPERTY declares this name, so it is a dynamic property, absent from the class's
    // property table and in need of separate copying.
    original->setProperty("note", QStringLiteral("dynamic"));
    Part *child = new Part(original);
    child->setSize(3);

    std::unique_ptr<QObject> copy = DuplicateComponent(*original);
    auto *part = qobject_cast<Part *>(copy.get());
    ASSERT_NE(part, nullptr);
    // The original has a parent but the copy must not: a parent would delete it as well as the
    // unique_ptr.
    EXPECT_EQ(part->parent(), nullptr);
    EXPECT_EQ(part->objectName(), QStringLiteral("bar1"));
    EXPECT_EQ(part->size(), 7);
    EXPECT_EQ(part->writes, 1); // the property not stored is not written
    EXPECT_EQ(part->caption(), QStringLiteral("Sales"));
    EXPECT_EQ(part->property("note").toString(), QStringLiteral("dynamic"));
    ASSERT_EQ(part->children().size(), 1);
    auto *childCopy = qobject_cast<Part *>(part->children().front());
    ASSERT_NE(childCopy, nullptr);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->size(), 3);

    Unmakeable odd(1);
    try {
        DuplicateComponent(odd);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Class Unmakeable not found"));
    }
    // A child that cannot be made fails the copy without leaking the rest.
    Part holder;
    (new Unmakeable(3))->setParent(&holder);
    EXPECT_THROW(DuplicateComponent(holder), Exception);
}

} // namespace

#include "ContainersTest.moc"
