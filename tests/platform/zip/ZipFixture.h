#pragma once
// Builds zip archives for tests with libzip: entries by name, deflated or
// stored, written to a file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <list>
#include <utility>
#include <vector>

struct TZipFixtureEntry
{
    QString Name;
    QByteArray Bytes;
    bool Stored = false; // false: deflated
};

// Writes Entries to Path (replacing it); false when libzip refused.
inline bool WriteZipFixture(const QString &Path, const std::vector<TZipFixtureEntry> &Entries)
{
    QFile::remove(Path);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    // The sources read their buffers at zip_close.
    std::list<QByteArray> keep;
    for (const TZipFixtureEntry &entry : Entries) {
        keep.push_back(entry.Bytes);
        zip_source_t *source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!source) {
            zip_discard(archive);
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(archive) == 0;
}
