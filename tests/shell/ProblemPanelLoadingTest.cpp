// Loading problem files and packages into the panel: the manifest, the
// exercise, its guided solution and sample problem, media, the book
// reference, and the load-error path for everything that does not load.
#include "platform/zip/ZipFixture.h"
#include "shell/QVKProblemPanelBase.h"
#include "support/MessageOf.h"
#include "support/ScriptedPresenter.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small problem document that says which one it is.
QByteArray Doc(const char *Which)
{
    // The literal is wrapped in QByteArray first so that the + operators join byte arrays and not
    // bare pointers. Which goes into the attribute unescaped, so it must hold no quotes,
    // ampersands or angle brackets. Tests read it back with MetaValue("which") to tell which
    // document is current.
    return QByteArray("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"which\" value=\"") + Which +
           "\"/><objects/><windows><window name=\"main\"/></windows><controller/></qvk>";
}

// Children is pasted in as it stands, so a test can hand over comments, unknown tags, padding or
// odd letter case. The manifest only names entries; the archive holds them only if the test also
// passes them to Package.
QByteArray Manifest(const QByteArray &Children, const QByteArray &Root = "corvpackage",
                    const QByteArray &Type = "kvx")
{
    return "<?xml version=\"1.0\"?>\n<" + Root + " type=\"" + Type + "\">" + Children + "</" + Root + ">";
}

const QByteArray FullManifest = Manifest(
    "<file type=\"qvkex\" name=\"ex.qvk\"/>"
    "<file type=\"qvkgs\" name=\"gs.qvk\"/>"
    "<file type=\"qvksp\" name=\"sp.qvk\"/>"
    "<media url=\"http://m/a.mp4\" title=\"A\" server_name=\"video1\" content_type=\"Video / MP4\"/>"
    "<media url=\"http://m/b.mp4\" title=\"B\" server_name=\"video2\" content_type=\"video/mp4\"/>"
    "<media url=\"http://m/c.htm\" title=\"C\" server_name=\"web\" content_type=\"text/html\"/>"
    "<bookref correlation=\"LO 3\" bookId=\"5\" chapterId=\"3\" sectionId=\"2\" objectiveId=\"\" exerciseId=\"14\"/>");

// The panel with the windows that host a second panel stood in for: the
// sample window's bytes and the help window's file are recorded.
class TTestPanel : public TQVKProblemPanelBase
{
public:
    // Goes up by one for each OnAfterDisplay call, so tests can tell a load that showed a page
    // from a request that was ignored.
    int Displays = 0;
    QByteArray SampleBytes;
    QString SampleTitle;
    QString HelpFile;
    QByteArray HelpBytes;
    // Shared ownership keeps the sample's files readable after the call that showed the sample has
    // returned.
    std::shared_ptr<const TQVKDocumentFiles> SampleFiles;
    TTestPanel()
    {
        // The handler captures this, so a panel must stay where it was built. It is set after the
        // base constructor has run, so nothing shown during construction is counted.
        OnAfterDisplay = [this] { ++Displays; };
    }

protected:
    void ShowSampleProblem(const QByteArray &Stream, const QString &Title) override
    {
        SampleBytes = Stream;
        SampleTitle = Title;
        SampleFiles = m_SampleFiles;
    }
    void ShowHelpWindow(const QString &AFileName) override
    {
        HelpFile = AFileName;
        // The file has to be read here, during the call: by the time OpenGuidedSolution returns it
        // has been deleted, and HelpFile is then only a name.
        QFile f(AFileName);
        if (f.open(QIODevice::ReadOnly))
            HelpBytes = f.readAll();
    }
};

class ProblemPanelLoadingTest : public ::testing::Test
{
protected:
    // TMPDIR and DtdFolder belong to the whole process, so the old values are kept for TearDown.
    // Pointing TMPDIR at a folder of the test's own means that whatever TempFiles finds there was
    // left by the code under test, and not by another program.
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        ASSERT_TRUE(m_TempDir.isValid());
        m_SavedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_TempDir.path().toUtf8());
        m_SavedDtd = TQVKProblem::DtdFolder;
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_SavedTmp);
        TQVKProblem::DtdFolder = m_SavedDtd;
    }

    // The manifest is put in front of the other entries, so it is the first thing in the archive;
    // the damaged archive in FailuresShowTheLoadErrorPage relies on that. Entries is taken by
    // value because it is changed here. Calls that keep the default Name write to the same p.zip,
    // so a test needing several packages at once must name them.
    QString Package(const QByteArray &AManifest, std::vector<TZipFixtureEntry> Entries = {},
                    const QString &Name = QStringLiteral("p.zip"))
    {
        Entries.insert(Entries.begin(), {QStringLiteral("_manifest.xml"), AManifest});
        const QString path = m_Dir.filePath(Name);
        EXPECT_TRUE(WriteZipFixture(path, Entries));
        return path;
    }
    QString FullPackage()
    {
        return Package(FullManifest, {{"ex.qvk", Doc("exercise")}, {"gs.qvk", Doc("solution")}, {"sp.qvk", Doc("sample")}});
    }
    // Opening with WriteOnly empties a file that is already there, so a test can reuse a name to
    // replace its contents. The file is closed when f goes out of scope, before the caller uses
    // the path. Name must be flat, as no folders are created.
    QString File(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = m_Dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot is still noticed.
    // Subfolders are not listed.
    QStringList TempFiles() const { return QDir(m_TempDir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_Dir;
    QTemporaryDir m_TempDir;
    QByteArray m_SavedTmp;
    QString m_SavedDtd;
};

TEST_F(ProblemPanelLoadingTest, PackageLoadsItsExerciseWithManifestData)
{
    TTestPanel panel;
    const QString file = FullPackage();
    panel.LoadFile(file, false, false);
    ASSERT_NE(panel.Problem(), nullptr) << panel.LoadErrorMessage().toStdString();
    EXPECT_FALSE(panel.LoadErrorShown());
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "exercise");
    EXPECT_EQ(panel.Problem()->SourceId, "ex.qvk");
    // Joined from bookId 5, chapterId 3, sectionId 2 and exerciseId 14; the empty objectiveId adds
    // neither a part nor a dot.
    EXPECT_EQ(panel.Problem()->BookRef, "5.3.2.14");
    EXPECT_EQ(panel.Problem()->Correlation, "LO 3");
    // The panel keeps the path of the package itself, not that of the temporary file the exercise
    // passed through. Later requests for the solution or the sample go back to this path.
    EXPECT_EQ(panel.FileName, file);
    EXPECT_EQ(panel.ExerciseEntry, "ex.qvk");
    EXPECT_EQ(panel.GuidedSolutionEntry, "gs.qvk");
    EXPECT_EQ(panel.SampleProblemEntry, "sp.qvk");
    EXPECT_EQ(panel.Correlation, "LO 3");
    EXPECT_TRUE(panel.CanOpenGuidedSolution());
    EXPECT_TRUE(panel.CanOpenSampleProblem());
    EXPECT_EQ(panel.Displays, 1);
    // The exercise went through a temporary file that is gone again.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
}

TEST_F(ProblemPanelLoadingTest, PlainDocumentLoadsWithoutPackageData)
{
    TTestPanel panel;
    panel.LoadFile(FullPackage(), false, false); // leaves entries and media behind
    // The second argument is the test mode flag, which has to reach both the panel and its new
    // problem. The entries, media and correlation of the package loaded before must all be
    // cleared, or the buttons would offer another exercise's solution.
    panel.LoadFile(File("plain.qvk", Doc("plain")), true, false);
    ASSERT_NE(panel.Problem(), nullptr);
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "plain");
    EXPECT_TRUE(panel.Problem()->TestMode);
    EXPECT_TRUE(panel.TestMode);
    EXPECT_TRUE(panel.ExerciseEntry.isEmpty());
    EXPECT_TRUE(panel.GuidedSolutionEntry.isEmpty());
    EXPECT_TRUE(panel.SampleProblemEntry.isEmpty());
    EXPECT_FALSE(panel.CanOpenGuidedSolution());
    EXPECT_FALSE(panel.CanOpenSampleProblem());
    EXPECT_EQ(panel.GetMediaCount("video/mp4"), 0);
    EXPECT_TRUE(panel.Problem()->BookRef.isEmpty());
    EXPECT_TRUE(panel.Correlation.isEmpty());
    EXPECT_TRUE(panel.Problem()->Correlation.isEmpty());
    // Nothing to open: no exception, nothing changes.
    TQVKProblem *before = panel.Problem();
    panel.OpenGuidedSolution(false);
    panel.OpenSampleProblem("Sample");
    EXPECT_EQ(panel.Problem(), before);
    EXPECT_TRUE(panel.SampleBytes.isEmpty());
}

// Root tag, package type, tags and file types are compared without case.
TEST_F(ProblemPanelLoadingTest, ManifestRootAndTypeWithoutCase)
{
    // The first three rows differ only in letter case and load. Each of the others spoils one
    // thing: a different type, an empty type, or a different root tag.
    struct Case
    {
        QByteArray Root, Type, FileTag, FileType;
        bool Loads;
    } cases[] = {
        {"corvpackage", "kvx", "file", "qvkex", true},
        {"CORVPACKAGE", "KVX", "FILE", "QVKEX", true},
        {"CorvPackage", "Kvx", "File", "QvkEx", true},
        {"corvpackage", "zip", "file", "qvkex", false},
        {"corvpackage", "", "file", "qvkex", false},
        {"package", "kvx", "file", "qvkex", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Root.toStdString() + " " + c.Type.toStdString());
        TTestPanel panel;
        panel.LoadFile(Package(Manifest("<" + c.FileTag + " type=\"" + c.FileType + "\" name=\"ex.qvk\"/>", c.Root, c.Type),
                               {{"ex.qvk", Doc("exercise")}}),
                       false, false);
        // A load has exactly one of two outcomes: a problem without the error page, or the error
        // page without a problem.
        EXPECT_EQ(panel.Problem() != nullptr, c.Loads);
        EXPECT_EQ(panel.LoadErrorShown(), !c.Loads);
        if (c.Loads) {
            EXPECT_EQ(panel.Problem()->MetaValue("which"), "exercise");
        }
    }
}

TEST_F(ProblemPanelLoadingTest, FirstFileOfEachTypeWins)
{
    TTestPanel panel;
    // The comment, the unknown tag and the unknown file type ahead of the exercise are skipped,
    // not treated as errors. Neither gs1.qvk nor gs2.qvk is in the archive, and the load still
    // succeeds: only the exercise entry has to be there at this point, the others are merely
    // remembered by name.
    panel.LoadFile(Package(Manifest("<!-- c --><other name=\"x\"/>"
                                    "<file type=\"qvkxx\" name=\"odd.qvk\"/>"
                                    "<file type=\"qvkex\" name=\"first.qvk\"/>"
                                    "<file type=\"qvkgs\" name=\"gs1.qvk\"/>"
                                    "<file type=\"qvkex\" name=\"second.qvk\"/>"
                                    "<file type=\"qvkgs\" name=\"gs2.qvk\"/>"
                                    "<file TYPE=\"qvksp\" name=\"sp.qvk\"/>"),
                           {{"first.qvk", Doc("first")}, {"second.qvk", Doc("second")}}),
                   false, false);
    ASSERT_NE(panel.Problem(), nullptr) << panel.LoadErrorMessage().toStdString();
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "first");
    EXPECT_EQ(panel.ExerciseEntry, "first.qvk");
    EXPECT_EQ(panel.GuidedSolutionEntry, "gs1.qvk");
    // Attribute names are exact: "TYPE" is not "type".
    EXPECT_TRUE(panel.SampleProblemEntry.isEmpty());
}

TEST_F(ProblemPanelLoadingTest, MediaGroupedByContentTypeWithoutBlanksOrCase)
{
    TTestPanel panel;
    panel.LoadFile(FullPackage(), false, false);
    ASSERT_NE(panel.Problem(), nullptr);
    // Blanks are dropped everywhere in the type, also inside words, and case is ignored, so " v i
    // d e o/mp4 " is looked up as video/mp4 and finds both videos.
    for (const char *type : {"video/mp4", "VIDEO/MP4", "Video / MP4", " v i d e o/mp4 "})
        EXPECT_EQ(panel.GetMediaCount(type), 2) << type;
    QString text;
    // The text is the server name, an @ and the address; the title is not part of it. The index
    // counts from zero within the group, in manifest order.
    panel.GetMedia("video/mp4", 0, text);
    EXPECT_EQ(text, "video1@http://m/a.mp4");
    panel.GetMedia("VIDEO/MP4", 1, text);
    EXPECT_EQ(text, "video2@http://m/b.mp4");
    panel.GetMedia("text/html", 0, text);
    EXPECT_EQ(text, "web@http://m/c.htm");
    EXPECT_EQ(panel.MediaGroups.Count(), 2);
    // A group keeps the spelling of the first medium that created it, with the blanks removed but
    // the case untouched: "Video / MP4" becomes "Video/MP4", and the later "video/mp4" does not
    // change it.
    EXPECT_EQ(panel.MediaGroups.Group(0).ContentType, "Video/MP4");

    // An unknown type and a bad index are handled differently. A type without a group counts zero
    // and empties the text, even for index 0, so no stale value survives. In a group that exists,
    // an index outside 0 to count minus one raises EListError; with two videos, 2 is the first
    // that is too high.
    EXPECT_EQ(panel.GetMediaCount("audio/mp3"), 0);
    text = "stale";
    panel.GetMedia("audio/mp3", 0, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(MessageOf([&] { panel.GetMedia("video/mp4", 2, text); }), "List index out of bounds (2)");
    EXPECT_THROW(panel.GetMedia("video/mp4", -1, text), EListError);
}

TEST_F(ProblemPanelLoadingTest, BookReference)
{
    // Book, chapter, section and exercise keep their places and dots even when empty, while the
    // objective is inserted only when it has a value. So objective 7 with an empty exercise gives
    // "5.3.2.7.", and no exercise at all gives "5.3.2.". Attribute names are exact, so BOOKID is
    // not found and the book part stays empty: ".3.2.1".
    struct Case
    {
        QByteArray Attributes;
        QString Expected;
    } cases[] = {
        {R"(bookId="5" chapterId="3" sectionId="2" exerciseId="14")", "5.3.2.14"},
        {R"(bookId="5" chapterId="3" sectionId="2" objectiveId="7" exerciseId="14")", "5.3.2.7.14"},
        {R"(bookId="5" chapterId="3" sectionId="2" objectiveId="7" exerciseId="")", "5.3.2.7."},
        {R"(bookId="5" chapterId="3" sectionId="2")", "5.3.2."},
        {R"(BOOKID="5" chapterId="3" sectionId="2" exerciseId="1")", ".3.2.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Attributes.toStdString());
        TTestPanel panel;
        // Here the bookref comes before the file element, whereas in FullManifest it comes last.
        // The reference reaches the problem either way, so the exercise must not be built until
        // the whole manifest has been read.
        panel.LoadFile(Package(Manifest("<bookref " + c.Attributes + "/><file type=\"qvkex\" name=\"ex.qvk\"/>"),
                               {{"ex.qvk", Doc("exercise")}}),
                       false, false);
        ASSERT_NE(panel.Problem(), nullptr);
        EXPECT_EQ(panel.Problem()->BookRef, c.Expected);
        EXPECT_TRUE(panel.Correlation.isEmpty());
    }
}

// Whatever fails, the load ends on the load-error page: the problem freed,
// the host told that a page was displayed, no temporary file left behind.
TEST_F(ProblemPanelLoadingTest, FailuresShowTheLoadErrorPage)
{
    // Eight megabytes of blanks inside a proper qvk element: the XML is well formed, so it is the
    // size of the entry that this case is about.
    QByteArray bomb(8 * 1024 * 1024, ' ');
    bomb.prepend("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\">");
    bomb.append("</qvk>");
    const QString zipNoManifest = m_Dir.filePath("nomanifest.zip");
    ASSERT_TRUE(WriteZipFixture(zipNoManifest, {{"ex.qvk", Doc("exercise")}}));
    // This package itself loads; it only supplies the bytes for the damaged and truncated cases
    // below.
    const QString good = FullPackage();
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = g.readAll();
    g.close();
    // A local zip header takes 30 bytes and the name _manifest.xml another 13, so the manifest's
    // data begins at about byte 43, and bytes 60 to 89 lie inside it. The exclusive or with 0x33
    // changes every byte it touches, whatever its value was.
    QByteArray damaged = goodBytes;
    // The first local header's data, past the manifest's entry name.
    for (int i = 60; i < 90 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x33);

    // All the files are written before the loop starts, so each package needs a name of its own,
    // or a later one would replace it. Cutting 30 bytes off the end removes the zip's closing
    // directory record, which is at least 22 bytes long. The manifest padded with three megabytes
    // of blanks differs from a working one only in size.
    const std::pair<const char *, QString> cases[] = {
        {"wrong package type read as a document",
         Package(Manifest("<file type=\"qvkex\" name=\"ex.qvk\"/>", "corvpackage", "kvz"), {{"ex.qvk", Doc("x")}},
                 "wrongtype.zip")},
        {"missing exercise entry", Package(Manifest("<file type=\"qvkex\" name=\"gone.qvk\"/>"), {}, "missing.zip")},
        {"no exercise named", Package(Manifest("<file type=\"qvkgs\" name=\"gs.qvk\"/>"), {{"gs.qvk", Doc("gs")}}, "nofile.zip")},
        {"exercise that is not a problem", Package(Manifest("<file type=\"qvkex\" name=\"ex.qvk\"/>"), {{"ex.qvk", "<html/>"}}, "notqvk.zip")},
        {"manifest that does not parse", Package("<corvpackage type=\"kvx\">", {{"ex.qvk", Doc("x")}}, "badxml.zip")},
        {"no manifest", zipNoManifest},
        {"damaged archive", File("damaged.zip", damaged)},
        {"truncated archive", File("truncated.zip", goodBytes.left(goodBytes.size() - 30))},
        {"over-cap exercise entry",
         Package(Manifest("<file type=\"qvkex\" name=\"ex.qvk\"/>"), {{"ex.qvk", bomb}}, "bomb.zip")},
        {"over-cap manifest",
         Package(Manifest(QByteArray(3 * 1024 * 1024, ' ') + "<file type=\"qvkex\" name=\"ex.qvk\"/>"), {{"ex.qvk", Doc("x")}},
                 "bigmanifest.zip")},
        {"empty file", File("empty.qvk", "")},
        {"file that does not exist", m_Dir.filePath("absent.qvk")},
    };
    for (const auto &[what, file] : cases) {
        SCOPED_TRACE(what);
        TTestPanel panel;
        // A new panel already has a problem before anything is loaded, so the null pointer after
        // LoadFile shows that the failed load removed it.
        ASSERT_NE(panel.Problem(), nullptr);
        panel.LoadFile(file, false, false);
        EXPECT_EQ(panel.Problem(), nullptr);
        EXPECT_TRUE(panel.LoadErrorShown());
        EXPECT_FALSE(panel.LoadErrorMessage().isEmpty());
        // The error page counts as a displayed page, exactly once. A host waiting for
        // OnAfterDisplay is therefore told about failed loads as well.
        EXPECT_EQ(panel.Displays, 1);
        EXPECT_EQ(panel.FileName, file);
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
        // The next load starts with a new problem and clears the page.
        panel.LoadFile(File("next.qvk", Doc("next")), false, false);
        ASSERT_NE(panel.Problem(), nullptr);
        EXPECT_FALSE(panel.LoadErrorShown());
        EXPECT_EQ(panel.Problem()->MetaValue("which"), "next");
    }
    EXPECT_TRUE(TQVKProblemPanelBase::LoadErrorText.startsWith(
        "An error occurred while loading this exercise.  Please click below to try loading it again. You can also"));
    EXPECT_TRUE(TQVKProblemPanelBase::LoadErrorText.contains("later.\r\n\r\nIf the exercise does not load"));
    EXPECT_TRUE(TQVKProblemPanelBase::LoadErrorText.endsWith("along with the assignment name and exercise number."));
}

// Entry names are never paths: a package naming its exercise "../x" or an
// absolute path loads it like any other, and nothing appears at that path.
TEST_F(ProblemPanelLoadingTest, EntryNamesAreNeverPaths)
{
    // The folder abs is never created in m_Dir, so the file could only turn up if the entry name
    // had been used as a path and its folder made.
    const QString absolute = m_Dir.filePath("abs/evil.qvk");
    for (const QString &name : {QStringLiteral("../evil.qvk"), absolute, QStringLiteral("../../../../../tmp/evil-ledgerly.qvk")}) {
        SCOPED_TRACE(name.toStdString());
        TTestPanel panel;
        // The same name is used in the manifest and in the archive, and the two are matched as
        // plain text. SourceId then keeps the name unchanged, dots and slashes included.
        panel.LoadFile(Package(Manifest("<file type=\"qvkex\" name=\"" + name.toUtf8() + "\"/>"), {{name, Doc("named")}}),
                       false, false);
        ASSERT_NE(panel.Problem(), nullptr) << panel.LoadErrorMessage().toStdString();
        EXPECT_EQ(panel.Problem()->MetaValue("which"), "named");
        EXPECT_EQ(panel.Problem()->SourceId, name);
        EXPECT_TRUE(TempFiles().isEmpty());
    }
    // These are the places where the names would lead if joined to the temporary folder or the
    // package's folder, or followed up to the root.
    EXPECT_FALSE(QFile::exists(absolute));
    EXPECT_FALSE(QFile::exists(QDir(m_TempDir.path()).filePath("../evil.qvk")));
    EXPECT_FALSE(QFile::exists(QDir(m_Dir.path()).filePath("../evil.qvk")));
    EXPECT_FALSE(QFile::exists("/tmp/evil-ledgerly.qvk"));
}

TEST_F(ProblemPanelLoadingTest, GuidedSolutionInPlaceAndBackToTheExercise)
{
    TTestPanel panel;
    panel.LoadFile(FullPackage(), false, false);
    ASSERT_NE(panel.Problem(), nullptr);

    // With false the solution replaces the exercise as the panel's current problem and counts as a
    // new display; with true it goes to ShowHelpWindow and the exercise stays.
    panel.OpenGuidedSolution(false);
    TQVKProblem *solution = panel.Problem();
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->MetaValue("which"), "solution");
    EXPECT_EQ(solution->ProblemType, qvkGuidedSolution);
    EXPECT_EQ(solution->SourceId, "gs.qvk");
    EXPECT_EQ(solution->BookRef, "5.3.2.14");
    EXPECT_TRUE(panel.GuidedSolutionShown);
    EXPECT_EQ(panel.Displays, 2);
    EXPECT_TRUE(TempFiles().isEmpty());

    // Shown already: nothing happens.
    panel.OpenGuidedSolution(false);
    panel.OpenGuidedSolution(true);
    EXPECT_EQ(panel.Problem(), solution);
    EXPECT_EQ(panel.Displays, 2);
    // Even the request for a separate window is ignored while the solution is shown in place, so
    // no file was handed to the help window.
    EXPECT_TRUE(panel.HelpFile.isEmpty());

    // The way back loads the exercise entry again as a new problem. Its type and SourceId must be
    // those of the exercise once more, and GuidedSolutionShown must be reset, or the next request
    // for the solution would be taken as already done.
    panel.OpenExercise();
    ASSERT_NE(panel.Problem(), nullptr);
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "exercise");
    EXPECT_EQ(panel.Problem()->ProblemType, qvkExercise);
    EXPECT_EQ(panel.Problem()->SourceId, "ex.qvk");
    EXPECT_FALSE(panel.GuidedSolutionShown);
    EXPECT_EQ(panel.Displays, 3);

    // Reload goes back to the package's exercise.
    panel.OpenGuidedSolution(false);
    panel.Reload();
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "exercise");
    EXPECT_FALSE(panel.GuidedSolutionShown);
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(ProblemPanelLoadingTest, GuidedSolutionInWindowAndSampleProblem)
{
    TTestPanel panel;
    panel.LoadFile(FullPackage(), false, false);
    TQVKProblem *exercise = panel.Problem();
    ASSERT_NE(exercise, nullptr);

    panel.OpenGuidedSolution(true);
    EXPECT_EQ(panel.HelpBytes, Doc("solution"));
    // The solution is written to a file whose name starts with "qvk" in the temporary folder,
    // which lasts only as long as the ShowHelpWindow call.
    EXPECT_TRUE(panel.HelpFile.startsWith(QDir(m_TempDir.path()).filePath("qvk")));
    EXPECT_FALSE(QFile::exists(panel.HelpFile));
    EXPECT_EQ(panel.Problem(), exercise);
    EXPECT_FALSE(panel.GuidedSolutionShown);

    // Unlike the solution in a window, the sample is handed over as bytes and not as a file. The
    // comparison of pointers after it shows that the exercise was neither replaced nor reloaded.
    panel.OpenSampleProblem("Sample Problem");
    EXPECT_EQ(panel.SampleBytes, Doc("sample"));
    EXPECT_EQ(panel.SampleTitle, "Sample Problem");
    EXPECT_EQ(panel.Problem(), exercise);
    EXPECT_TRUE(TempFiles().isEmpty());

    // The sample window's inner panel loads what it is given.
    TTestPanel inner;
    inner.LoadStream(panel.SampleBytes, false, -1, -1, false);
    ASSERT_NE(inner.Problem(), nullptr);
    EXPECT_EQ(inner.Problem()->MetaValue("which"), "sample");
    EXPECT_EQ(inner.Displays, 1);
    // The fourth argument arrives as the problem's UsingInitialValues, and the two flags as test
    // mode and homework mode. The same panel takes a second stream without being reset in between.
    inner.LoadStream(Doc("again"), true, 3, int(qvkCustomInitialValues), true);
    EXPECT_EQ(inner.Problem()->UsingInitialValues, qvkCustomInitialValues);
    EXPECT_TRUE(inner.Problem()->TestMode);
    EXPECT_TRUE(inner.Problem()->HomeworkMode);
    EXPECT_TRUE(inner.HomeworkMode);
}

// Files the host downloaded itself; a guided solution that does not load
// leaves the exercise current, and one loaded after a failed load has no
// exercise to take values from.
TEST_F(ProblemPanelLoadingTest, HostDownloadedGuidedSolutionAndSample)
{
    TTestPanel panel;
    panel.LoadFile(File("ex.qvk", Doc("exercise")), false, false);
    TQVKProblem *exercise = panel.Problem();
    // LoadGuidedSolution reports a bad file by throwing, whereas LoadFile catches the failure and
    // shows its error page. The new document must therefore load fully before the current problem
    // is given up.
    EXPECT_THROW(panel.LoadGuidedSolution(File("bad.qvk", "<nope/>")), Exception);
    EXPECT_EQ(panel.Problem(), exercise);
    EXPECT_FALSE(panel.GuidedSolutionShown);

    panel.LoadGuidedSolution(File("gs.qvk", Doc("solution")));
    EXPECT_EQ(panel.Problem()->MetaValue("which"), "solution");
    EXPECT_TRUE(panel.GuidedSolutionShown);

    // The broken file leaves the panel with no problem at all, the state in which the next
    // solution has to load.
    panel.LoadFile(File("broken.qvk", "broken"), false, false);
    ASSERT_EQ(panel.Problem(), nullptr);
    panel.LoadGuidedSolution(File("gs.qvk", Doc("solution")));
    ASSERT_NE(panel.Problem(), nullptr);
    EXPECT_EQ(panel.Problem()->ProblemType, qvkGuidedSolution);

    panel.LoadSampleProblem(File("sp.qvk", Doc("sample")), "T");
    EXPECT_EQ(panel.SampleBytes, Doc("sample"));
    EXPECT_THROW(panel.LoadSampleProblem(m_Dir.filePath("absent.qvk"), "T"), Exception);
}

// The package's other documents are taken from the package file again; when
// it is gone the host method gets the player's own exception.
TEST_F(ProblemPanelLoadingTest, PackageFileGoneAfterTheLoad)
{
    TTestPanel panel;
    const QString file = FullPackage();
    panel.LoadFile(file, false, false);
    ASSERT_NE(panel.Problem(), nullptr);
    TQVKProblem *exercise = panel.Problem();
    ASSERT_TRUE(QFile::remove(file));
    // Both calls throw before anything on the panel has changed: the current problem is still the
    // same object and no temporary file remains.
    EXPECT_THROW(panel.OpenGuidedSolution(false), Exception);
    EXPECT_THROW(panel.OpenSampleProblem("T"), Exception);
    EXPECT_EQ(panel.Problem(), exercise);
    EXPECT_FALSE(panel.GuidedSolutionShown);
    EXPECT_TRUE(TempFiles().isEmpty());
}

// The pictures a problem's rich text names are read from beside it: from the
// package it came in, names taken from its entry's folder there (also once
// the package file is gone), from the folder of a plain document, and from
// nowhere for a document downloaded into the temporary folder, whose other
// files are not its own.
TEST_F(ProblemPanelLoadingTest, PicturesComeFromTheDocumentsPackageOrFolder)
{
    // Three outcomes are kept apart: a document with no source of files at all, a source that
    // refuses or lacks the name, and the bytes of the file.
    const auto read = [](const std::shared_ptr<const TQVKDocumentFiles> &Files, const QString &Name) -> QByteArray {
        if (!Files)
            return "(no files)";
        QByteArray data;
        QString why;
        return Files->Read(Name, data, why) ? data : "(not read)";
    };
    TTestPanel panel;
    // The exercise and the solution lie in the folder cours, the sample at the top of the archive,
    // so the same picture needs a different relative name depending on which document asks.
    const QString package =
        Package(Manifest("<file type=\"qvkex\" name=\"cours/ex.qvk\"/><file type=\"qvkgs\" name=\"cours/gs.qvk\"/>"
                         "<file type=\"qvksp\" name=\"sp.qvk\"/>"),
                {{"cours/ex.qvk", Doc("exercise")},
                 {"cours/gs.qvk", Doc("solution")},
                 {"sp.qvk", Doc("sample")},
                 {QStringLiteral("cours/images/bilan €.bmp"), "bilan"},
                 {"logo.bmp", "logo"}});
    panel.LoadFile(package, false, false);
    ASSERT_NE(panel.Problem(), nullptr) << panel.LoadErrorMessage().toStdString();
    // Names are resolved from the entry's folder, with backslashes accepted as separators:
    // images\bilan €.bmp becomes cours/images/bilan €.bmp. One "../" leads from cours to the top,
    // where logo.bmp lies; a second would leave the archive and is refused, as is a name starting
    // with a slash.
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, QStringLiteral("images\\bilan €.bmp")), "bilan");
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "../logo.bmp"), "logo");
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "../../logo.bmp"), "(not read)");
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "/logo.bmp"), "(not read)");

    panel.OpenSampleProblem("Exemple « corrigé »");
    EXPECT_EQ(read(panel.SampleFiles, "logo.bmp"), "logo");
    panel.OpenGuidedSolution(false);
    ASSERT_TRUE(panel.GuidedSolutionShown);
    // The pointer is copied before the package is deleted. Reading through it afterwards must
    // still work, so it cannot depend on opening the file again.
    const auto solutionFiles = panel.Problem()->DocumentFiles;
    ASSERT_TRUE(QFile::remove(package));
    EXPECT_EQ(read(solutionFiles, QStringLiteral("images/bilan €.bmp")), "bilan");

    panel.LoadFile(File("plain.qvk", Doc("plain")), false, false);
    // The picture is written after the document was loaded and is still found, so a plain
    // document's folder is looked at when a picture is read, not at load time.
    File("logo.bmp", "plain logo");
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "logo.bmp"), "plain logo");

    const QString downloaded = QDir(m_TempDir.path()).filePath("qvk0001.tmp");
    {
        // The inner block closes the file, and so writes out its contents, before the panel opens
        // it.
        QFile f(downloaded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Doc("downloaded"));
    }
    panel.LoadFile(downloaded, false, false);
    ASSERT_NE(panel.Problem(), nullptr);
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "logo.bmp"), "(no files)");
    // A copy of a local file reads beside the original, for that load only.
    panel.DocumentFolder = m_Dir.path();
    panel.LoadFile(downloaded, false, false);
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "logo.bmp"), "plain logo");
    panel.LoadFile(downloaded, false, false);
    EXPECT_EQ(read(panel.Problem()->DocumentFiles, "logo.bmp"), "(no files)");
    QFile::remove(downloaded);
}

// An item's record deletes its package file; media are copied group by
// group, each copy with entries of its own.
TEST_F(ProblemPanelLoadingTest, ProblemInfoRecord)
{
    const QString file = File("item.zip", "bytes");
    TQVKMediaGroups source;
    source.FindOrAdd("video / mp4").Entries << "a@1" << "b@2";
    source.FindOrAdd("text/html").Entries << "c@3";
    {
        // The block ends the record's life before the check that the file is gone, since it is the
        // destructor that deletes FileName.
        TQVKProblemInfo info;
        info.FileName = file;
        info.MediaGroups.FindOrAdd("stale").Entries << "x";
        TQVKProblemInfo::CopyMediaGroups(source, info.MediaGroups);
        // Added to the source after the copy. The copied group must still hold only a@1 and b@2,
        // which shows that the lists are not shared. The copy also replaces what the target held,
        // so "stale" is gone and the count is 2, not 3.
        source.Find("VIDEO/MP4")->Entries << "d@4";
        ASSERT_EQ(info.MediaGroups.Count(), 2);
        EXPECT_EQ(info.MediaGroups.Find("stale"), nullptr);
        EXPECT_EQ(info.MediaGroups.Find("video/mp4")->Entries, QStringList({"a@1", "b@2"}));
        EXPECT_EQ(info.MediaGroups.Find("text/html")->Entries, QStringList({"c@3"}));
    }
    EXPECT_FALSE(QFile::exists(file));
    TQVKProblemInfo noFile; // nothing to delete, nothing happens
}

TEST_F(ProblemPanelLoadingTest, TryAgainIsPostedToTheHost)
{
    // Declared outside the block because the handler refers to it, and it is read again after the
    // panel has been destroyed.
    int reloads = 0;
    {
        TTestPanel panel;
        panel.OnReload = [&] { ++reloads; };
        panel.LoadFile(File("broken.qvk", "broken"), false, false);
        ASSERT_TRUE(panel.LoadErrorShown());
        // The click only queues the request; OnReload runs once the event loop turns, so the count
        // is still 0 here and becomes 1 after processEvents. A request still queued when the panel
        // is destroyed must be dropped, or it would reach a panel that no longer exists.
        panel.TryAgainClicked();
        EXPECT_EQ(reloads, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(reloads, 1);
        panel.TryAgainClicked();
    }
    // The panel went away before the request came round.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
}

// In test or homework mode the host is asked for the item's saved answers;
// a file that reads is deleted, one that does not is reported and kept.
TEST_F(ProblemPanelLoadingTest, SavedAnswersAfterTheLoad)
{
    TScriptedPresenter presenter;
    TTestPanel panel;
    int asked = 0;
    int askedItem = -2;
    QString reviewFile;
    // The handler answers with whatever reviewFile holds at that moment, so the test chooses the
    // next answer by assigning to it before a load.
    panel.OnGetReviewData = [&](int Item, QString &FileName) {
        ++asked;
        askedItem = Item;
        FileName = reviewFile;
    };
    const QString doc = File("ex.qvk", Doc("exercise"));
    panel.LoadFile(doc, false, false);
    EXPECT_EQ(asked, 0);

    TQVKProblem source;
    source.LoadFromStream(Doc("exercise"));
    // The answers come from a separate problem built from the same document, so they fit the
    // exercise the panel is about to load.
    reviewFile = File("review.xml", source.SaveReviewData());
    panel.ItemIndex = 4;
    panel.LoadFile(doc, false, true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedItem, 4);
    EXPECT_TRUE(panel.Problem()->ReviewDataLoaded);
    EXPECT_FALSE(QFile::exists(reviewFile));
    EXPECT_TRUE(presenter.Texts(QStringLiteral("Message")).isEmpty());

    reviewFile = File("review.xml", "not xml");
    // The message has to be announced before the load, because it appears while LoadFile is still
    // running.
    presenter.ExpectMessage();
    panel.LoadFile(doc, true, false);
    EXPECT_EQ(asked, 2);
    const QStringList messages = presenter.Texts(QStringLiteral("Message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error encountered while attempting to read review data.\r\n"));
    // Being longer than the fixed text means that details of this particular failure follow it.
    EXPECT_GT(messages[0].size(), TQVKProblemPanelBase::ReviewDataErrorText.size());
    EXPECT_TRUE(QFile::exists(reviewFile));
    ASSERT_NE(panel.Problem(), nullptr);
    // Unreadable answers do not spoil the load: the exercise stays and the error page is not
    // shown.
    EXPECT_FALSE(panel.LoadErrorShown());
}

TEST_F(ProblemPanelLoadingTest, SettingsReachTheCurrentAndEveryLaterProblem)
{
    TTestPanel panel;
    QObject host;
    panel.SetMathServer("http://math.invalid/");
    panel.SetMathServer("");
    panel.SetHostControl(&host);
    panel.SetRandomInitialValues(false);
    panel.SetAggressiveRecording(true);
    panel.SetSICommaFormatting(true);
    panel.SetSICommaDecimal(true);
    // An empty server is stored but never copied: the current problem keeps
    // the one it had, and later problems get none.
    EXPECT_EQ(panel.Problem()->MathServer, "http://math.invalid/");
    // The assertion returns from the lambda alone when the pointer is null, which keeps the lines
    // after it from using it.
    auto check = [&](TQVKProblem *Problem) {
        ASSERT_NE(Problem, nullptr);
        EXPECT_EQ(Problem->AXControl, &host);
        EXPECT_FALSE(Problem->RandomInitialValues);
        EXPECT_TRUE(Problem->AggressiveRecording);
        EXPECT_TRUE(Problem->SICommaFormatting());
        EXPECT_TRUE(Problem->SICommaDecimal());
        EXPECT_NE(Problem->ReviewFormatter, nullptr);
    };
    check(panel.Problem());
    // The failed load takes away the problem that the setters had reached directly. The next one
    // is new, so its settings can only come from the values the panel stored.
    panel.LoadFile(File("broken.qvk", "broken"), false, false);
    panel.LoadFile(File("ex.qvk", Doc("exercise")), false, false);
    check(panel.Problem());
    EXPECT_TRUE(panel.Problem()->MathServer.isEmpty());
    panel.SetMathServer("http://math2.invalid/");
    EXPECT_EQ(panel.Problem()->MathServer, "http://math2.invalid/");
}

TEST_F(ProblemPanelLoadingTest, HostEntryPoint)
{
    TQVKLoadResult loaded = LoadProblemOrPackage(FullPackage());
    ASSERT_NE(loaded.Problem, nullptr);
    EXPECT_TRUE(loaded.Error.isEmpty());
    // The result's Problem is the very object its panel holds, not a copy.
    EXPECT_EQ(loaded.Problem, loaded.Panel->Problem());
    EXPECT_EQ(loaded.Problem->MetaValue("which"), "exercise");

    // This writes p.zip again, over the package loaded above, which has already been read. A
    // failed load still returns a panel, showing its error page, and Error names the entry that
    // could not be found.
    TQVKLoadResult failed = LoadProblemOrPackage(Package(Manifest("<file type=\"qvkex\" name=\"gone.qvk\"/>")));
    EXPECT_EQ(failed.Problem, nullptr);
    ASSERT_NE(failed.Panel, nullptr);
    EXPECT_TRUE(failed.Panel->LoadErrorShown());
    EXPECT_TRUE(failed.Error.contains("gone.qvk")) << failed.Error.toStdString();
}

} // namespace
