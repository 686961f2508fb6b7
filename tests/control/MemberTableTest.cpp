// The control's type information against the interface as published:
// every member of ILedgerly in interface order with its DISPID, access and
// type, every event of ILedgerlyEvents, and the dispatcher's answers to
// calls that do not fit a member.
#include "ControlFixture.h"

#include <QRegularExpression>

#include <set>

namespace {

// ILedgerly as published: DISPID, name, then R / RW with the property's
// type, or M with the method's signature.
const char *const PublishedMembers = R"(
1 Visible RW Boolean
9 Active R Boolean
-514 Enabled RW Boolean
18 Source RW String
2 OpenGuidedSolution M ()
3 OpenSampleProblem M ()
4 OpenExercise M ()
5 CanOpenSampleProblem R Boolean
6 CanOpenGuidedSolution R Boolean
7 SubmitURL RW String
8 ShowSubmitResult RW Boolean
10 ServerParams RW String
11 ProblemType R String
12 EnableNextExercise RW Boolean
13 EnableNextObjective RW Boolean
14 LoadProblem M (url: String)
15 GetMediaCount M (ContentType: String): Integer
16 GetMedia M (ContentType: String; Index: Integer): String
21 SubmitTest M ()
22 GetResultsURL RW String
23 GetResultsParam M (ParamName: String): String
24 ShowVarList M ()
25 ForceAnswer M ()
27 WarningLimit RW Integer
28 TimeSpent RW Integer
26 AllowReview RW Boolean
29 PreviewTestItem RW Boolean
30 StoreQuestion M ()
31 MoreButtons RW String
32 EnableDiag RW Boolean
33 Version R String
34 ProblemState R String
35 NotCompleted R Boolean
36 BannerTitle RW String
37 GetNavigationListURL RW String
38 GetExerciseURL RW String
39 ExerciseId RW Integer
40 ShowVideo RW Boolean
41 ShowTextBook RW Boolean
42 ShowAnimation RW Boolean
43 ShowAskInstructor RW Boolean
44 ShowPrint RW Boolean
45 CheckProblemComplete M (): Boolean
46 ShowGrapher RW Boolean
48 ShowTime RW Boolean
49 TimeLimit RW Integer
50 StandAloneGrapher RW Boolean
51 Cookies RW String
52 EmailGraphURL RW String
53 PrintHeader RW String
54 PrintFull M (options: String)
56 ShowSpreadSheet RW Boolean
47 ReviewMode RW Boolean
55 GetMeta M (name: String): String
57 PrintProblem M (options: String)
58 HoldStep RW Boolean
59 ClearInputs M ()
60 ReviewData R String
61 GetPrintQuestionHeaderURL RW String
62 UsePlainText RW Boolean
63 StartOver M ()
64 AlwaysShowSpreadSheet RW Boolean
65 ShowPrintTest RW Boolean
66 ShowPrintHomework RW Boolean
67 MathServer RW String
68 ResetStartTime M ()
69 SaveTextFile M (filename, text: String): String
70 PrintText M (text: String): Boolean
71 ObjectiveId RW Integer
17 CurQuestion RW Integer
19 GradeEssay RW Boolean
20 GradeEssayURL RW String
72 SectionId RW Integer
73 HideExtraPanels RW Boolean
74 ShowCalcualtor RW Boolean
75 SourceId R String
76 ShowDemoDoc RW Boolean
77 AggressiveRecording RW Boolean
78 RandomInitialValues RW Boolean
79 HideGuidedSolution RW Boolean
80 HideSampleProblem RW Boolean
81 HideAskMyInstructor RW Boolean
82 ShowStatExplore RW Boolean
83 LoadGuidedSolution M (url: String)
84 LoadSampleProblem M (url, title: String)
85 ShowKeyConcepts RW Boolean
86 ExerciseDisplayName R String
87 useSI RW Boolean
88 ShowToolPalette M ()
89 CanShowToolPalette R Boolean
90 ShowStepByStep RW Boolean
)";

// ILedgerlyEvents as published: DISPID, name, arguments.
const char *const PublishedEvents = R"(
1 OnActivate
2 OnClick
3 OnCreate
5 OnDblClick
6 OnDestroy
7 OnDeactivate
11 OnKeyPress out Key: 16-bit integer
16 OnPaint
4 OnProblemLoaded
8 OnNextExercise
10 OnNextObjective
9 OnResultsPosted time, result: String
12 OnReviewTest
13 OnSubmitTest
14 OnResultsLoaded
15 OnPaletteHelp
17 OnLearningAide name: String
18 OnSubmitHomework
19 OnGraphHelp
20 OnEmailGraph gname: String
21 OnLinkClicked linkname, linktext: String
22 OnPrevObjective
)";

std::uint16_t TypeOf(const QString &Name)
{
    if (Name == QLatin1String("Boolean"))
        return VT_BOOL;
    if (Name == QLatin1String("String"))
        return VT_BSTR;
    if (Name == QLatin1String("Integer"))
        return VT_I4;
    ADD_FAILURE() << "unknown type " << Name.toStdString();
    return VT_EMPTY;
}

} // namespace

TEST(MemberTable, MatchesThePublishedInterfaceInOrder)
{
    const QStringList published = QString::fromLatin1(PublishedMembers).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto &members = LedgerlyMembers().Members();
    ASSERT_EQ(members.size(), std::size_t(published.size()));
    ASSERT_EQ(members.size(), 91u);
    static const QRegularExpression Line(QStringLiteral(R"(^(-?\d+) (\w+) (RW|R|M) (.*)$)"));
    for (std::size_t i = 0; i < members.size(); ++i) {
        const TComMember &m = members[i];
        const QRegularExpressionMatch row = Line.match(published[int(i)]);
        ASSERT_TRUE(row.hasMatch()) << published[int(i)].toStdString();
        SCOPED_TRACE(published[int(i)].toStdString());
        EXPECT_EQ(QString::fromLatin1(m.Name), row.captured(2));
        EXPECT_EQ(m.DispId, row.captured(1).toInt());
        const QString access = row.captured(3);
        if (access == QLatin1String("M")) {
            EXPECT_EQ(m.Kind, TComMember::Method);
            // "(a, b: String; c: Integer): Result"
            static const QRegularExpression Sig(QStringLiteral(R"(^\((.*)\)(?:: (\w+))?$)"));
            const QRegularExpressionMatch sig = Sig.match(row.captured(4));
            ASSERT_TRUE(sig.hasMatch());
            std::vector<std::uint16_t> args;
            for (const QString &group : sig.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QStringList parts = group.split(QLatin1Char(':'));
                for (int n = 0; n < int(parts[0].split(QLatin1Char(',')).size()); ++n)
                    args.push_back(TypeOf(parts[1].trimmed()));
            }
            EXPECT_EQ(m.Args, args);
            EXPECT_EQ(m.Type, sig.captured(2).isEmpty() ? std::uint16_t(VT_EMPTY) : TypeOf(sig.captured(2)));
        } else {
            EXPECT_EQ(m.Kind, TComMember::Property);
            EXPECT_TRUE(m.Readable);
            EXPECT_EQ(m.Writable, access == QLatin1String("RW"));
            EXPECT_EQ(m.Type, TypeOf(row.captured(4)));
        }
    }
}

TEST(MemberTable, HasOneHundredFortyEightSlotsAndUniqueDispIds)
{
    EXPECT_EQ(LedgerlyMembers().SlotCount(), 148);
    for (const TComMemberTable *table : {&LedgerlyMembers(), &LedgerlyEvents()}) {
        std::set<DISPID> ids;
        std::set<QString> names;
        for (const TComMember &m : table->Members()) {
            EXPECT_TRUE(ids.insert(m.DispId).second) << m.Name;
            EXPECT_TRUE(names.insert(QString::fromLatin1(m.Name).toLower()).second) << m.Name;
        }
    }
}

TEST(MemberTable, EventsMatchThePublishedInterface)
{
    const QStringList published = QString::fromLatin1(PublishedEvents).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto &events = LedgerlyEvents().Members();
    ASSERT_EQ(events.size(), 22u);
    ASSERT_EQ(events.size(), std::size_t(published.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const QStringList words = published[int(i)].split(QLatin1Char(' '));
        SCOPED_TRACE(published[int(i)].toStdString());
        EXPECT_EQ(events[i].DispId, words[0].toInt());
        EXPECT_EQ(QString::fromLatin1(events[i].Name), words[1]);
        EXPECT_EQ(events[i].Kind, TComMember::Method);
        EXPECT_EQ(events[i].Type, std::uint16_t(VT_EMPTY));
    }
    const TComMember *key = LedgerlyEvents().Find(QStringLiteral("OnKeyPress"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Args, std::vector<std::uint16_t>{std::uint16_t(VT_I2 | VT_BYREF)});
    EXPECT_EQ(LedgerlyEvents().Find(QStringLiteral("OnResultsPosted"))->Args,
              (std::vector<std::uint16_t>{VT_BSTR, VT_BSTR}));
    EXPECT_EQ(LedgerlyEvents().Find(QStringLiteral("OnLinkClicked"))->Args,
              (std::vector<std::uint16_t>{VT_BSTR, VT_BSTR}));
}

class DispatchTest : public ControlFixture
{
};

TEST_F(DispatchTest, NamesAreFoundInAnyLetterCase)
{
    Create();
    struct TCase
    {
        QString Name;
        DISPID Expected;
    };
    const TCase cases[] = {
        {QStringLiteral("SubmitURL"), 7},
        {QStringLiteral("submiturl"), 7},
        {QStringLiteral("SUBMITURL"), 7},
        {QStringLiteral("enabled"), -514},
        {QStringLiteral("ShowCalcualtor"), 74},
        {QStringLiteral("USESI"), 87},
    };
    for (const TCase &c : cases) {
        std::vector<DISPID> ids;
        EXPECT_EQ(Control->GetIDsOfNames({c.Name}, ids), S_OK) << c.Name.toStdString();
        EXPECT_EQ(ids, std::vector<DISPID>{c.Expected}) << c.Name.toStdString();
    }
    std::vector<DISPID> ids;
    EXPECT_EQ(Control->GetIDsOfNames({QStringLiteral("Version"), QStringLiteral("ShowCalculator")}, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (std::vector<DISPID>{33, DISPID_UNKNOWN}));
}

TEST_F(DispatchTest, CallsThatFitNoMemberAreRefused)
{
    Create();
    struct TCase
    {
        const char *What;
        DISPID Id;
        std::uint16_t Flags;
        std::vector<TComVariant> Args;
        HRESULT Expected;
    };
    const std::vector<TCase> cases = {
        {"unknown DISPID", 999, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"write to a read-only property", 33, DISPATCH_PROPERTYPUT, {TComVariant::Text(QStringLiteral("9"))},
         DISP_E_MEMBERNOTFOUND},
        {"property write without a value", 36, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
        {"method with too few arguments", 16, DISPATCH_METHOD, {TComVariant::Text(QStringLiteral("video"))},
         DISP_E_BADPARAMCOUNT},
        {"argument that is no number", 16, DISPATCH_METHOD,
         {TComVariant::Text(QStringLiteral("video")), TComVariant::Text(QStringLiteral("first"))}, DISP_E_TYPEMISMATCH},
        {"Boolean that reads as none", 40, DISPATCH_PROPERTYPUT, {TComVariant::Text(QStringLiteral("maybe"))},
         DISP_E_TYPEMISMATCH},
        {"method written as a property", 14, DISPATCH_PROPERTYPUT, {TComVariant::Text(QString())}, DISP_E_MEMBERNOTFOUND},
    };
    for (TCase c : cases) {
        TComVariant result;
        EXPECT_EQ(Control->Invoke(c.Id, c.Flags, c.Args, &result), c.Expected) << c.What;
    }
}

TEST_F(DispatchTest, ArgumentsConvertToTheDeclaredKind)
{
    Create();
    // A number in text, a Boolean as -1 and a double all reach an Integer.
    for (const TComVariant &value : {TComVariant::Text(QStringLiteral(" 42 ")), TComVariant::Double(41.6),
                                     TComVariant::Long(42)}) {
        ASSERT_EQ(Put(QStringLiteral("WarningLimit"), value), S_OK);
        EXPECT_EQ(Get(QStringLiteral("WarningLimit")).AsLong(), 42);
    }
    for (const auto &[text, expected] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("true"), true}, {QStringLiteral("False"), false}, {QStringLiteral("-1"), true},
             {QStringLiteral("0"), false}, {QStringLiteral("TRUE"), true}}) {
        ASSERT_EQ(Put(QStringLiteral("ShowVideo"), TComVariant::Text(text)), S_OK) << text.toStdString();
        const TComVariant read = Get(QStringLiteral("ShowVideo"));
        EXPECT_EQ(read.Type(), VT_BOOL);
        EXPECT_EQ(read.AsVariantBool(), expected ? VARIANT_TRUE : VARIANT_FALSE) << text.toStdString();
    }
}

TEST_F(DispatchTest, EveryMemberIsReachedByNameAndHeldToItsArgumentCount)
{
    Create();
    const TComVariant extra = TComVariant::Text(QStringLiteral("1"));
    for (const TComMember &m : LedgerlyMembers().Members()) {
        const QString name = QString::fromLatin1(m.Name);
        SCOPED_TRACE(m.Name);
        std::vector<DISPID> ids;
        ASSERT_EQ(Control->GetIDsOfNames({name.toLower()}, ids), S_OK);
        ASSERT_EQ(ids, std::vector<DISPID>{m.DispId});
        if (m.Kind == TComMember::Method) {
            // Too many and too few arguments never reach the member.
            std::vector<TComVariant> more(m.Args.size() + 1, extra);
            EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_METHOD, more, nullptr), DISP_E_BADPARAMCOUNT);
            if (!m.Args.empty()) {
                std::vector<TComVariant> fewer(m.Args.size() - 1, extra);
                EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_METHOD, fewer, nullptr), DISP_E_BADPARAMCOUNT);
            }
            continue;
        }
        // A property answers a read with its declared kind, and takes back
        // what it answered.
        std::vector<TComVariant> none;
        TComVariant read;
        ASSERT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYGET, none, &read), S_OK);
        EXPECT_EQ(read.Type(), m.Type);
        std::vector<TComVariant> one{extra};
        EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYGET, one, nullptr), DISP_E_BADPARAMCOUNT);
        if (!m.Writable)
            continue;
        std::vector<TComVariant> two{read, read};
        EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYPUT, none, nullptr), DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYPUT, two, nullptr), DISP_E_BADPARAMCOUNT);
        std::vector<TComVariant> same{read};
        EXPECT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYPUT, same, nullptr), S_OK);
        TComVariant again;
        ASSERT_EQ(Control->Invoke(m.DispId, DISPATCH_PROPERTYGET, none, &again), S_OK);
        EXPECT_EQ(again.Type(), read.Type());
        EXPECT_EQ(again.AsVariantBool(), read.AsVariantBool());
        EXPECT_EQ(again.AsLong(), read.AsLong());
        EXPECT_EQ(again.AsText(), read.AsText());
    }
}
