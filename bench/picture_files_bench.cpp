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
// and one row per picture whose decoding work its header does not say,
// each named once:
//   jpeg_scans_N   a grey 5792 x 5792 progressive JPEG (33.5 M pixels, just
//                  within the budget) whose last scan is repeated until it
//                  has N scans: 100 (the most a picture may have) is decoded,
//                  1,000 and 10,000 are refused before decoding (1,000
//                  scans took 25 s of processor time when decoded; 100
//                  take 2.5 s)
//   gif_frames     a GIF of 10,000 frames, each as large as its screen
//   ico_entries    an icon of 255 entries, each a 256 x 256 bitmap
//                  (a GIF and an icon are read to their first picture: a
//                  few milliseconds, however many follow)
//   *_header       a picture whose header says far more pixels than its few
//                  bytes hold (BMP, JPEG, GIF, ICO)
// Goal: each row under 10 s of processor time, its peak resident memory
// (peak_rss_MB, reset before the row) under 1 GB. A file is decoded once
// however often it is named, so every row holds one decoded picture; before,
// each place decoded its own copy (10 places: 5.3 s and 875 MB; 100 places
// did not finish in a minute).

#include "problem/QVKProblem.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include "support/BenchPanel.h"
#include "support/JpegScans.h"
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

// The problem whose one step holds Text, beside its pictures in Dir.
bool WriteProblemText(const QTemporaryDir &Dir, const QByteArray &Text)
{
    QFile out(Dir.filePath(QStringLiteral("pictures.qvk")));
    return out.open(QIODevice::WriteOnly)
           && out.write("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects/><windows><window name=\"w\">"
                        "<step name=\"s\"><rvxml><document>"
                        + Text
                        + "</document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/>"
                          "</layout><controller><display step=\"s\"/></controller></qvk>")
                  > 0;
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
    return WriteProblemText(Dir, text);
}

// ---- pictures whose work their header does not say

QByteArray LittleEndian(std::initializer_list<std::pair<quint32, int>> Fields)
{
    QByteArray bytes;
    for (const auto &[value, size] : Fields)
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A grey progressive JPEG of 5792 x 5792 pixels with Scans scans: its last
// scan repeated. Markers cannot occur inside a scan's data, so the scans are
// found by their start marker alone.
QByteArray JpegOfScans(int Scans)
{
    QImage image(5792, 5792, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar((x + y) / 64);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(60);
    if (!writer.write(image))
        return {};
    return WithScans(buffer.data(), Scans);
}

// A GIF of 10,000 frames, each covering its 1000 x 1000 screen and holding
// one pixel's codes.
QByteArray GifOfFrames()
{
    QByteArray data("GIF89a");
    data += LittleEndian({{1000, 2}, {1000, 2}, {0x80, 1}, {0, 1}, {0, 1}});
    data += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < 10000; ++i) {
        data += char(0x2C);
        data += LittleEndian({{0, 2}, {0, 2}, {1000, 2}, {1000, 2}, {0, 1}});
        data += QByteArray("\x02\x02\x44\x01\x00", 5); // clear, pixel 0, end
    }
    data += char(0x3B);
    return data;
}

// A 32-bit bitmap of an icon entry: its header (twice the height: the mask
// is below) and Side x Side pixels, or only the header when Pixels is false.
QByteArray IconBitmap(quint32 Side, bool Pixels)
{
    QByteArray data = LittleEndian({{40, 4}, {Side, 4}, {Side * 2, 4}, {1, 2}, {32, 2}, {0, 4}, {0, 4},
                                    {0, 4}, {0, 4}, {0, 4}, {0, 4}});
    if (Pixels)
        data += QByteArray(qsizetype(Side) * Side * 4 + qsizetype((Side + 31) / 32 * 4) * Side, '\0');
    return data;
}

// An icon of Entries entries, all naming one bitmap of Side pixels a side
// (the directory says 256 for a side of 256 or more).
QByteArray IconOf(int Entries, quint32 Side, bool Pixels)
{
    const QByteArray bitmap = IconBitmap(Side, Pixels);
    QByteArray data = LittleEndian({{0, 2}, {1, 2}, {quint32(Entries), 2}});
    const quint32 offset = 6 + 16 * quint32(Entries);
    for (int i = 0; i < Entries; ++i)
        data += LittleEndian({{Side >= 256 ? 0 : Side, 1}, {Side >= 256 ? 0 : Side, 1}, {0, 1}, {0, 1}, {1, 2},
                              {32, 2}, {quint32(bitmap.size()), 4}, {offset, 4}});
    return data + bitmap;
}

// A picture of each format whose header says 60,000 x 60,000 pixels (3.6 G,
// far past the budget) over a few bytes.
QByteArray BmpHeader()
{
    return LittleEndian({{'B', 1}, {'M', 1}, {54, 4}, {0, 4}, {54, 4}, {40, 4}, {60000, 4}, {60000, 4}, {1, 2},
                         {24, 2}, {0, 4}, {0, 4}, {2835, 4}, {2835, 4}, {0, 4}, {0, 4}});
}

QByteArray JpegHeader()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_Grayscale8).save(&buffer, "jpeg");
    QByteArray data = buffer.data();
    // The frame header: marker, length, precision, then height and width.
    const qsizetype frame = data.indexOf(QByteArray("\xFF\xC0", 2));
    data[frame + 5] = data[frame + 7] = char(0xEA);
    data[frame + 6] = data[frame + 8] = char(0x60);
    return data;
}

QByteArray GifHeader()
{
    QByteArray data("GIF89a");
    data += LittleEndian({{60000, 2}, {60000, 2}, {0x80, 1}, {0, 1}, {0, 1}});
    data += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    data += char(0x2C);
    data += LittleEndian({{0, 2}, {0, 2}, {60000, 2}, {60000, 2}, {0, 1}});
    data += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);
    return data;
}

QByteArray IcoHeader() { return IconOf(1, 60000, false); }

// ---- the rows

void RunPanel(benchmark::State &State, const QTemporaryDir &Dir, bool Print)
{
    double peak = 0;
    for (auto _ : State) {
        ResetPeakMemory();
        auto panel = LoadPanel(Dir.filePath(QStringLiteral("pictures.qvk")));
        if (Print) {
            TQVKPrinter &printer = panel->Printer();
            printer.SetDevice(TPrintDevice::CreatePdf(Dir.filePath(QStringLiteral("out.pdf"))));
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

void Run(benchmark::State &State, TNaming Naming, int Count, bool Print)
{
    QTemporaryDir dir;
    if (!WriteProblem(dir, Naming, Count)) {
        State.SkipWithError("cannot write the problem");
        return;
    }
    RunPanel(State, dir, Print);
}

void RunPicture(benchmark::State &State, QByteArray (*Make)(), const char *Name, bool Print)
{
    QTemporaryDir dir;
    const QByteArray picture = Make();
    QFile file(dir.filePath(QLatin1String(Name)));
    if (picture.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()
        || !WriteProblemText(dir, "<image imgsource=\"" + QByteArray(Name) + "\"/>")) {
        State.SkipWithError("cannot write the problem");
        return;
    }
    file.close();
    RunPanel(State, dir, Print);
}

void BM_RenderPictures(benchmark::State &State, TNaming Naming, int Count) { Run(State, Naming, Count, false); }
void BM_PrintPictures(benchmark::State &State, TNaming Naming, int Count) { Run(State, Naming, Count, true); }

QByteArray JpegOf100() { return JpegOfScans(100); }
QByteArray JpegOf1000() { return JpegOfScans(1000); }
QByteArray JpegOf10000() { return JpegOfScans(10000); }
QByteArray IcoOfEntries() { return IconOf(255, 256, true); }

void BM_RenderPicture(benchmark::State &State, QByteArray (*Make)(), const char *Name)
{
    RunPicture(State, Make, Name, false);
}

#define PICTURE_ROWS(BM)                                                                                         \
    BENCHMARK_CAPTURE(BM, once, TNaming::Places, 1)->Iterations(1)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(BM, places_10, TNaming::Places, 10)->Iterations(1)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(BM, places_100, TNaming::Places, 100)->Iterations(1)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(BM, places_10000, TNaming::Places, 10000)->Iterations(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM, cells, TNaming::Cells, 0)->Iterations(1)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(BM, distinct, TNaming::Distinct, 200)->Iterations(1)->Unit(benchmark::kMillisecond)

PICTURE_ROWS(BM_RenderPictures);
PICTURE_ROWS(BM_PrintPictures);

#define DECODER_ROW(NAME, MAKE, FILE)                                                                            \
    BENCHMARK_CAPTURE(BM_RenderPicture, NAME, MAKE, FILE)->Iterations(1)->Unit(benchmark::kMillisecond)
DECODER_ROW(jpeg_scans_100, JpegOf100, "scans.jpg");
DECODER_ROW(jpeg_scans_1000, JpegOf1000, "scans.jpg");
DECODER_ROW(jpeg_scans_10000, JpegOf10000, "scans.jpg");
DECODER_ROW(gif_frames, GifOfFrames, "frames.gif");
DECODER_ROW(ico_entries, IcoOfEntries, "entries.ico");
DECODER_ROW(bmp_header, BmpHeader, "header.bmp");
DECODER_ROW(jpeg_header, JpegHeader, "header.jpg");
DECODER_ROW(gif_header, GifHeader, "header.gif");
DECODER_ROW(ico_header, IcoHeader, "header.ico");

} // namespace
