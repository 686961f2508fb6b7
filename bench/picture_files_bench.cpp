// A problem whose rich text names a large picture file in many places, or
// many large files, played as the player's --render and --print play it:
// loaded into a panel beside its files, the panel painted into a picture
// (BM_RenderPictures) or the problem printed to a PDF file
// (BM_PrintPictures). The picture is a 24-bit bitmap of 4472 x 4472 pixels
// (60 MB, black: written as a sparse file, so that 200 of them cost no
// disk). One row per way a document names it:
//   once       one picture item
//   places_N   N picture items naming the same file (10, 100, 10,000)
//   cells      the background of every cell of a 100 x 100 table
//   distinct   200 files, each named once: past the first, the problem's
//              picture budget and then the bytes its files may read in all
//              leave them out
// Goal: each row under 10 s of processor time, its peak resident memory
// (peak_rss_MB, reset before the row) under 1 GB. A file is decoded once
// however often it is named, so every row holds one decoded picture; before,
// each place decoded its own copy (10 places: 5.3 s and 875 MB; 100 places
// did not finish in a minute).

#include "problem/QVKProblem.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/BenchPanel.h"
#include "support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Side = 4472;

// A 24-bit bitmap of Side x Side black pixels: its header, then a hole.
bool WriteBitmap(const QString &Path)
{
    const quint32 row = (Side * 3 + 3) & ~3u;
    const quint32 pixels = row * Side;
    QByteArray header;
    QDataStream s(&header, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint8('B') << quint8('M') << quint32(54 + pixels) << quint32(0) << quint32(54);
    s << quint32(40) << qint32(Side) << qint32(Side) << quint16(1) << quint16(24) << quint32(0) << pixels
      << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(54 + pixels);
}

enum class TNaming { Places, Cells, Distinct };

// The problem and its pictures in Dir; false when they cannot be written.
bool WriteProblem(const QTemporaryDir &Dir, TNaming Naming, int Count)
{
    QByteArray text;
    if (Naming == TNaming::Cells) {
        text += "<table rows=\"100\" cols=\"100\">";
        for (int r = 0; r < 100; ++r) {
            text += "<row>";
            for (int c = 0; c < 100; ++c)
                text += "<cell backimgsource=\"picture.bmp\" backstyle=\"stretch\"><text>" + QByteArray::number(c)
                        + "</text></cell>";
            text += "</row>";
        }
        text += "</table>";
    } else {
        for (int i = 0; i < Count; ++i)
            text += "<image imgsource=\"picture"
                    + (Naming == TNaming::Distinct ? QByteArray::number(i) : QByteArray()) + ".bmp\"/>";
    }
    const int files = Naming == TNaming::Distinct ? Count : 1;
    for (int i = 0; i < files; ++i)
        if (!WriteBitmap(Dir.filePath(QStringLiteral("picture%1.bmp")
                                          .arg(Naming == TNaming::Distinct ? QString::number(i) : QString()))))
            return false;
    QFile out(Dir.filePath(QStringLiteral("pictures.qvk")));
    return out.open(QIODevice::WriteOnly)
           && out.write("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects/><windows><window name=\"w\">"
                        "<step name=\"s\"><rvxml><document>"
                        + text
                        + "</document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/>"
                          "</layout><controller><display step=\"s\"/></controller></qvk>")
                  > 0;
}

void Run(benchmark::State &State, TNaming Naming, int Count, bool Print)
{
    QTemporaryDir dir;
    if (!WriteProblem(dir, Naming, Count)) {
        State.SkipWithError("cannot write the problem");
        return;
    }
    double peak = 0;
    for (auto _ : State) {
        ResetPeakMemory();
        auto panel = LoadPanel(dir.filePath(QStringLiteral("pictures.qvk")));
        if (Print) {
            TQVKPrinter &printer = panel->Printer();
            printer.SetDevice(TPrintDevice::CreatePdf(dir.filePath(QStringLiteral("out.pdf"))));
            printer.SetLandscape(true);
            printer.SetProblem(panel->Problem());
            try {
                printer.PrintProblem();
            } catch (const Exception &) {
                // A printout past its page limit is refused with its message.
            }
        } else {
            benchmark::DoNotOptimize(panel->Form()->grab().toImage());
        }
        peak = std::max(peak, PeakMemoryMB());
    }
    State.counters["peak_rss_MB"] = peak;
}

void BM_RenderPictures(benchmark::State &State, TNaming Naming, int Count) { Run(State, Naming, Count, false); }
void BM_PrintPictures(benchmark::State &State, TNaming Naming, int Count) { Run(State, Naming, Count, true); }

#define PICTURE_ROWS(BM)                                                                                         \
    BENCHMARK_CAPTURE(BM, once, TNaming::Places, 1)->Iterations(1)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(BM, places_10, TNaming::Places, 10)->Iterations(1)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(BM, places_100, TNaming::Places, 100)->Iterations(1)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(BM, places_10000, TNaming::Places, 10000)->Iterations(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM, cells, TNaming::Cells, 0)->Iterations(1)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(BM, distinct, TNaming::Distinct, 200)->Iterations(1)->Unit(benchmark::kMillisecond)

PICTURE_ROWS(BM_RenderPictures);
PICTURE_ROWS(BM_PrintPictures);

} // namespace
