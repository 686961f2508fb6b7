// The zip layer: entries by name, damaged archives and entries, the size and
// ratio caps counted while inflating, and temporary files that never outlive
// their owner.
#include "platform/zip/ZipFixture.h"
#include "platform/zip/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        // Temporary files of the layer go to a folder of this test alone, so
        // that leftovers can be counted.
        m_SavedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(m_TempDir.isValid());
        qputenv("TMPDIR", m_TempDir.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_SavedTmp); }

    QString Path(const QString &Name) const { return m_Dir.filePath(Name); }
    QStringList TempFiles() const { return QDir(m_TempDir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_Dir;
    QTemporaryDir m_TempDir;
    QByteArray m_SavedTmp;
};

TEST_F(ZipArchiveTest, EntriesByExactNameInDirectoryOrder)
{
    const QString file = Path("a.zip");
    ASSERT_TRUE(WriteZipFixture(file, {{"_manifest.xml", "<m/>"}, {"dir/Ex.xml", "exercise", true}, {"ex.xml", "other"}}));
    TZipArchive zip;
    zip.Open(file);
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.EntryName(1), "dir/Ex.xml");
    EXPECT_EQ(zip.IndexOf("ex.xml"), 2);
    EXPECT_EQ(zip.IndexOf("EX.XML"), -1);
    EXPECT_EQ(zip.Extract("dir/Ex.xml"), QByteArray("exercise"));
    EXPECT_EQ(zip.Extract("_manifest.xml"), QByteArray("<m/>"));
    try {
        zip.Extract("missing.xml");
        FAIL() << "a missing entry extracted";
    } catch (const EZipError &e) {
        EXPECT_TRUE(e.Message.contains("missing.xml"));
    }
}

TEST_F(ZipArchiveTest, FilesThatAreNotArchivesDoNotOpen)
{
    const QString text = Path("doc.qvk");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<qvk/>");
    f.close();
    const QString empty = Path("empty.zip");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    for (const QString &name : {text, empty, Path("absent.zip")}) {
        TZipArchive zip;
        EXPECT_THROW(zip.Open(name), EZipError) << name.toStdString();
        EXPECT_FALSE(zip.IsOpen());
        EXPECT_EQ(zip.Count(), 0);
    }
    // Only a document that was read and has no directory record is surely
    // no archive; an empty or unreadable file is left to Open's own error.
    const QString archive = Path("a.zip");
    ASSERT_TRUE(WriteZipFixture(archive, {{"ex.xml", "exercise"}}));
    EXPECT_TRUE(TZipArchive::SurelyNoArchive(text));
    EXPECT_FALSE(TZipArchive::SurelyNoArchive(empty));
    EXPECT_FALSE(TZipArchive::SurelyNoArchive(Path("absent.zip")));
    EXPECT_FALSE(TZipArchive::SurelyNoArchive(archive));
}

// A flipped byte inside the deflated data, or an archive cut short, fails
// as EZipError (never a crash, never bytes handed on as good).
TEST_F(ZipArchiveTest, DamagedArchivesAndEntriesAreRefused)
{
    const QString file = Path("d.zip");
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += QByteArray::number(i * 7919) + ' ';
    ASSERT_TRUE(WriteZipFixture(file, {{"entry.xml", text}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    QByteArray flipped = good;
    flipped[30 + 9 + 200] = char(flipped[30 + 9 + 200] ^ 0x5a); // inside the data after the local header
    const QString flippedFile = Path("flipped.zip");
    QFile g(flippedFile);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(flipped);
    g.close();
    TZipArchive zip;
    zip.Open(flippedFile);
    EXPECT_THROW(zip.Extract("entry.xml"), EZipError);

    const QString cutFile = Path("cut.zip");
    QFile c(cutFile);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(good.left(good.size() / 2));
    c.close();
    TZipArchive cut;
    EXPECT_THROW(cut.Open(cutFile), EZipError);
}

// The caps are counted on the bytes that come out, whatever the headers
// say: a regular text inflating far beyond its compressed size is refused
// once past RatioFreeBytes; below that any ratio is fine; an entry stored
// without compression is refused past MaxEntryBytes.
TEST_F(ZipArchiveTest, SizeAndRatioCapsWhileInflating)
{
    const QString file = Path("caps.zip");
    ASSERT_TRUE(WriteZipFixture(file, {{"small.xml", QByteArray(RatioFreeBytes, ' ')},
                                       {"bomb.xml", QByteArray(2 * RatioFreeBytes, ' ')},
                                       {"plain.xml", QByteArray(3 * RatioFreeBytes, 'x'), true}}));
    TZipArchive zip;
    zip.Open(file);
    EXPECT_EQ(zip.Extract("small.xml").size(), RatioFreeBytes);
    EXPECT_EQ(zip.Extract("plain.xml").size(), 3 * RatioFreeBytes);
    try {
        zip.Extract("bomb.xml");
        FAIL() << "a zip bomb inflated";
    } catch (const EZipError &e) {
        EXPECT_TRUE(e.Message.contains("bomb.xml"));
    }
    EXPECT_THROW(zip.ExtractToTemporaryFile("bomb.xml", "qvk"), EZipError);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();

    const QString big = Path("big.zip");
    ASSERT_TRUE(WriteZipFixture(big, {{"huge.xml", QByteArray(MaxEntryBytes + 1, 'x'), true},
                                      {"limit.xml", QByteArray(MaxEntryBytes, 'x'), true}}));
    TZipArchive bigZip;
    bigZip.Open(big);
    EXPECT_THROW(bigZip.Extract("huge.xml"), EZipError);
    EXPECT_EQ(bigZip.Extract("limit.xml").size(), MaxEntryBytes);
}

// Entry names are names, never paths: whatever they say, the bytes land in a
// fresh temporary file of the system's temporary folder, which is gone once
// its owner is.
TEST_F(ZipArchiveTest, EntriesGoToFreshTemporaryFilesOnly)
{
    const QString absolute = m_Dir.filePath("abs/evil.xml");
    const QString file = Path("names.zip");
    ASSERT_TRUE(WriteZipFixture(file, {{"../evil.xml", "up"}, {absolute, "abs"}, {"../../../../tmp/evil2.xml", "deep"}}));
    TZipArchive zip;
    zip.Open(file);
    for (const QString &name : {QStringLiteral("../evil.xml"), absolute, QStringLiteral("../../../../tmp/evil2.xml")}) {
        QString path;
        {
            const std::unique_ptr<QTemporaryFile> temp = zip.ExtractToTemporaryFile(name, "qvk");
            path = temp->fileName();
            EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_TempDir.path()).absolutePath());
            EXPECT_TRUE(QFileInfo(path).fileName().startsWith("qvk"));
            EXPECT_TRUE(path.endsWith(".tmp"));
            QFile read(path);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            EXPECT_FALSE(read.readAll().isEmpty());
        }
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(absolute));
    EXPECT_FALSE(QFile::exists(QDir(m_TempDir.path()).filePath("../evil.xml")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("../evil.xml")));
    EXPECT_FALSE(QFile::exists("/tmp/evil2.xml"));
    EXPECT_TRUE(TempFiles().isEmpty());
}

} // namespace
