// A page's parameters handed to the control in a property bag: every
// writable member by its name in any letter case, what is ignored (unknown
// names, read-only members, values of the wrong kind, the time members),
// and the start that follows unless the page drives a grapher.
#include "ControlFixture.h"
#include "support/CourseServer.h"
#include "support/ScriptedPresenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

// Members whose page parameter changes nothing, and the one not built yet.
const std::set<QString> Ignored = {QStringLiteral("TimeSpent"), QStringLiteral("ShowTime"),
                                   QStringLiteral("TimeLimit"), QStringLiteral("UsePlainText"),
                                   QStringLiteral("HoldStep")};
// Members that choose an item of a navigation list: without a list there
// is no item to choose, and they read back as none.
const std::set<QString> ItemChoices = {QStringLiteral("CurQuestion"), QStringLiteral("ExerciseId"),
                                       QStringLiteral("SectionId")};

} // namespace

// Gives these tests their own suite name; setup, creation and loading come from ControlFixture.
// They share one pattern: create a control, read what it holds, load a list of name and text
// pairs, then read the members back. Most of the loads set StandAloneGrapher, so that assignment
// is tested without a start following it.
class PropertyBagTest : public ControlFixture
{
};

// Builds the parameters from the control's own member table, so a writable property added later is
// covered without a change here. A new property that ignores its parameter has to be listed in
// Ignored or ItemChoices, or the comparison at the end fails.
TEST_F(PropertyBagTest, EveryWritableMemberIsAssignedFromItsParameter)
{
    Create();
    QList<QPair<QString, QString>> params;
    // What each member held before the load, and what it should hold after. Members that ignore
    // their parameter are checked against the first, the others against the second.
    std::map<QString, TComVariant> before, expected;
    for (const TComMember &m : LedgerlyMembers().Members()) {
        if (m.Kind != TComMember::Property || !m.Writable)
            continue;
        const QString name = QString::fromLatin1(m.Name);
        TComVariant now;
        // The result is kept because a member that answers E_NOTIMPL is still sent a parameter
        // below, though no value is expected back from it.
        const HRESULT read = Call(name, {}, &now);
        before[name] = now;
        QString text;
        // Each parameter differs from what the member holds now.
        if (m.Type == VT_BOOL) {
            // A flag that reads true is sent "false" and the other way round, so a load that
            // skipped it would be noticed.
            text = now.AsBool() ? QStringLiteral("false") : QStringLiteral("true");
            expected[name] = TComVariant::Bool(!now.AsBool());
        } else if (m.Type == VT_I4) {
            // A number is moved by 7: a member holding 10 is sent "17" and must then read 17.
            text = QString::number(now.AsLong() + 7);
            expected[name] = TComVariant::Long(now.AsLong() + 7);
        } else {
            // The member's name is part of its text, so a value that landed in another text member
            // would show up as the wrong one.
            text = QStringLiteral("value of ") + name;
            expected[name] = TComVariant::Text(text);
        }
        // Only the expectation is dropped. The parameter still goes into the bag, so the load must
        // also pass over such a member without logging an error.
        if (read == E_NOTIMPL)
            expected.erase(name);
        params.append({name, text});
    }
    // A grapher page: nothing starts, so no address is fetched.
    params.append({QStringLiteral("StandAloneGrapher"), QStringLiteral("true")});
    auto log = TComPtr<TErrorLog>(new TErrorLog);
    ASSERT_EQ(Load(params, log.Get()), S_OK);

    QStringList logged;
    for (const TErrorLog::TEntry &e : log->Entries)
        logged << e.PropertyName + QLatin1Char(' ') + HResultText(e.Code);
    // Comparing the whole list, not its size, makes a failure print which member was refused and
    // with what code.
    EXPECT_EQ(logged, QStringList{});
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        const TComVariant now = Get(name);
        if (Ignored.count(name) || ItemChoices.count(name)) {
            // Read both as a number and as a flag, so the one check serves members of either kind
            // without looking up their type.
            EXPECT_EQ(now.AsLong(), before[name].AsLong());
            EXPECT_EQ(now.AsBool(), before[name].AsBool());
            continue;
        }
        // The type is compared by itself because the three readings below are made on every value,
        // whatever its type.
        EXPECT_EQ(now.Type(), value.Type());
        EXPECT_EQ(now.AsBool(), value.AsBool());
        EXPECT_EQ(now.AsLong(), value.AsLong());
        EXPECT_EQ(now.AsText(), value.AsText());
    }
}

// One load mixes parameters that must be passed over with two that must take effect, BannerTitle
// and StandAloneGrapher. The load still returns S_OK: a bad value costs only its own member, and
// the error log is where it is reported.
TEST_F(PropertyBagTest, UnknownReadOnlyAndMistypedParametersAreSkipped)
{
    Create();
    // Taken before the load, so the test compares with whatever the control starts with and fixes
    // no defaults of its own.
    const bool video = Get(QStringLiteral("ShowVideo")).AsBool();
    const int limit = Get(QStringLiteral("WarningLimit")).AsLong();
    auto log = TComPtr<TErrorLog>(new TErrorLog);
    ASSERT_EQ(Load({{QStringLiteral("NoSuchMember"), QStringLiteral("1")},
                    {QStringLiteral("Version"), QStringLiteral("9.9.9.9")},
                    {QStringLiteral("ShowVideo"), QStringLiteral("perhaps")},
                    {QStringLiteral("WarningLimit"), QStringLiteral("soon")},
                    {QStringLiteral("LoadProblem"), QStringLiteral("http://127.0.0.1:1/never.qvk")},
                    {QStringLiteral("BannerTitle"), QStringLiteral("Chapter 3")},
                    {QStringLiteral("StandAloneGrapher"), QStringLiteral("-1")}},
                   log.Get()),
              S_OK);
    // The bag offered 9.9.9.9. A read-only member keeps its value, and the log below shows that
    // this is not reported as an error either.
    EXPECT_EQ(Get(QStringLiteral("Version")).AsText(), QStringLiteral("4.6.4.0"));
    EXPECT_EQ(Get(QStringLiteral("ShowVideo")).AsBool(), video);
    EXPECT_EQ(Get(QStringLiteral("WarningLimit")).AsLong(), limit);
    EXPECT_EQ(Get(QStringLiteral("BannerTitle")).AsText(), QStringLiteral("Chapter 3"));
    EXPECT_TRUE(Get(QStringLiteral("ProblemType")).AsText().isEmpty()) << "a method is no parameter";
    QStringList logged;
    // Only the two values that cannot be converted are logged, with the type mismatch code. The
    // page gave ShowVideo first, yet WarningLimit is logged first: the load goes by the member
    // table and not by the page's order. StandAloneGrapher's "-1" is absent from the log, so it
    // has to convert to a flag.
    for (const TErrorLog::TEntry &e : log->Entries)
        logged << e.PropertyName + QLatin1Char(' ') + HResultText(e.Code);
    // Interface order: ShowVideo (40) comes after WarningLimit (27).
    EXPECT_EQ(logged, (QStringList{QStringLiteral("WarningLimit $80020005"), QStringLiteral("ShowVideo $80020005")}));
}

// Reads the four members, loads a parameter for each of them, and expects the earlier readings
// again. The load itself must succeed, so ignoring these is not an error to the page.
TEST_F(PropertyBagTest, TimeParametersChangeNothing)
{
    Create();
    const int spent = Get(QStringLiteral("TimeSpent")).AsLong();
    const int limit = Get(QStringLiteral("TimeLimit")).AsLong();
    const bool shown = Get(QStringLiteral("ShowTime")).AsBool();
    const bool plain = Get(QStringLiteral("UsePlainText")).AsBool();
    ASSERT_EQ(Load({{QStringLiteral("TimeSpent"), QStringLiteral("999")},
                    {QStringLiteral("TimeLimit"), QStringLiteral("60")},
                    {QStringLiteral("ShowTime"), plain ? QStringLiteral("false") : QStringLiteral("true")},
                    {QStringLiteral("UsePlainText"), plain ? QStringLiteral("false") : QStringLiteral("true")},
                    {QStringLiteral("StandAloneGrapher"), QStringLiteral("true")}}),
              S_OK);
    EXPECT_EQ(Get(QStringLiteral("TimeSpent")).AsLong(), spent);
    EXPECT_EQ(Get(QStringLiteral("TimeLimit")).AsLong(), limit);
    EXPECT_EQ(Get(QStringLiteral("ShowTime")).AsBool(), shown);
    EXPECT_EQ(Get(QStringLiteral("UsePlainText")).AsBool(), plain);
}

TEST_F(PropertyBagTest, ParameterNamesMatchInAnyLetterCase)
{
    // A browser's bag of <param> names ignores case; so does the control's
    // load, in both directions (the page's spelling and the member's).
    for (const QString &spelling : {QStringLiteral("SubmitURL"), QStringLiteral("submiturl"),
                                    QStringLiteral("SUBMITURL"), QStringLiteral("Submiturl")}) {
        // A new control for each spelling, so that an address set under an earlier spelling cannot
        // satisfy the check for a later one.
        Create();
        ASSERT_EQ(Load({{spelling, QStringLiteral("http://127.0.0.1:1/post")},
                        {QStringLiteral("standalonegrapher"), QStringLiteral("TRUE")}}),
                  S_OK);
        // Read back by the member's own spelling, whichever one the page used.
        EXPECT_EQ(Get(QStringLiteral("SubmitURL")).AsText(), QStringLiteral("http://127.0.0.1:1/post"))
            << spelling.toStdString();
        Control.Reset();
    }
}

// Loads the same two addresses twice against one server, first with the grapher flag and then
// without it. The server's record of requests shows whether a start took place.
TEST_F(PropertyBagTest, GrapherPageDownloadsNothingAndOtherPagesStart)
{
    QTemporaryDir root;
    QFile list(root.filePath(QStringLiteral("test.xml")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // A list of one exercise, whose file is the example copied in below; the second half needs
    // both to arrive at a loaded item.
    list.write("<testresults><ex id=\"1\" file=\"a.qvk\"/></testresults>");
    list.close();
    QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/interest.qvk"), root.filePath(QStringLiteral("a.qvk")));
    TCourseServer server(root.path());
    const QList<QPair<QString, QString>> page = {
        {QStringLiteral("GetNavigationListURL"), server.Url(QStringLiteral("/test.xml"))},
        {QStringLiteral("GetExerciseURL"), server.Url(QStringLiteral("/item?list=test.xml"))},
    };

    Create();
    // A copy, so that page itself stays without the flag for the second half. The flag comes after
    // the addresses here, so it must hold back the start even when they are read before it.
    auto grapher = page;
    grapher.append({QStringLiteral("StandAloneGrapher"), QStringLiteral("true")});
    ASSERT_EQ(Load(grapher), S_OK);
    // Lets anything the load may have queued run first; without this, a start put off to the event
    // loop would go unseen by the check for no requests.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Get(QStringLiteral("CurQuestion")).AsLong(), 0);
    Control.Reset();

    Create();
    ASSERT_EQ(Load(page), S_OK);
    // Exactly one, counted over both halves, as the server is the same. No events are processed by
    // the test after Load, so the list has been fetched by the time Load returns.
    EXPECT_EQ(server.Requests("/test.xml").size(), 1u);
    // The list's only item is current and reads as 1, where the grapher page above read 0 for no
    // item.
    EXPECT_EQ(Get(QStringLiteral("CurQuestion")).AsLong(), 1);
    EXPECT_EQ(Get(QStringLiteral("ProblemType")).AsText(), QStringLiteral("exercise"));
}
