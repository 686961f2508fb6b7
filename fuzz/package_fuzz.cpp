// Arbitrary bytes as a problem package, loaded by the panel the way the host
// loads a downloaded file. Input that starts with "PK" is the archive itself;
// any other input is a manifest and a problem document separated by the
// first NUL byte, packed here as "_manifest.xml" with the document under the
// names "ex.qvk", "gs.qvk" and "sp.qvk", so that the manifest reader and the
// package's other documents are reached without getting past the deflater
// first.
//
// Every outcome the panel defines is fine (a loaded problem, the load-error
// page, an Exception from opening the package's other documents). A crash, a hang, a leak, a foreign exception, or a temporary
// file left behind is a fault.

#include "shell/QVKProblemPanelBase.h"
#include "utils/Exceptions.h"
#include "utils/KVMath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <list>

namespace {

QTemporaryDir *TempDir()
{
    static QTemporaryDir dir;
    static const bool installed = [] {
        // The panel's temporary files go here, where leftovers can be seen.
        qputenv("TMPDIR", dir.path().toUtf8());
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
        return true;
    }();
    (void)installed;
    return &dir;
}

bool WritePackage(const QString &Path, const QByteArray &Manifest, const QByteArray &Document)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    std::list<QByteArray> keep{Manifest, Document};
    const char *names[] = {"_manifest.xml", "ex.qvk", "gs.qvk", "sp.qvk"};
    for (const char *name : names) {
        const QByteArray &bytes = name == names[0] ? keep.front() : keep.back();
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name, source, 0) < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The same draws for the same input at every run, so that a finding
    // replays.
    RandomSeed(1);
    const QString inputDir = TempDir()->path() + QStringLiteral("/input");
    QDir().mkpath(inputDir);
    const QString path = inputDir + QStringLiteral("/package.bin");
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    if (bytes.startsWith("PK")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
        file.close();
    } else {
        const qsizetype nul = bytes.indexOf('\0');
        const QByteArray manifest = nul < 0 ? bytes : bytes.left(nul);
        const QByteArray document = nul < 0 ? QByteArray() : bytes.mid(nul + 1);
        if (!WritePackage(path, manifest, document))
            return 0;
    }

    {
        TQVKProblemPanelBase panel;
        panel.LoadFile(path, false, false);
        if (!panel.Problem() && !panel.LoadErrorShown())
            __builtin_trap(); // neither a problem nor the error page
        QString text;
        for (const QString &type : {QStringLiteral("video/mp4"), QStringLiteral("text/html")})
            for (int i = 0; i < panel.GetMediaCount(type); ++i)
                panel.GetMedia(type, i, text);
        try {
            panel.OpenSampleProblem(QStringLiteral("Sample"));
            panel.OpenGuidedSolution(false);
            panel.OpenExercise();
        } catch (const Exception &) {
        }
    }
    QFile::remove(path);
    // Every entry went through a temporary file; none may outlive the load.
    if (!QDir(TempDir()->path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        __builtin_trap();
    return 0;
}
