// Peak memory of one capped download: serves a body of exactly
// MaxFileReplyBytes from 127.0.0.1 (generated on the fly, so the server holds
// no copy) and reads it with TURL_Loader::LoadAndWait into a memory buffer,
// then prints the process's peak resident size for the download alone.
//
// Not part of the test run (a peak depends on the allocator and the build):
// it is built with the benchmarks; take its figure from an optimised tree
// without sanitizers, as the program ships:
//
//   scripts/setup build-rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target download_peak
//   build-rel/bench/download_peak            # body with Content-Length
//   build-rel/bench/download_peak chunked    # size known only by counting
//
// The peak is reset through /proc/self/clear_refs just before the download,
// so the figure is the download's own (plus the idle process under it).

#include "platform/net/URL_Loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

long StatusKiB(const char *Field)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray Key = QByteArray(Field) + ':';
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(Key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const bool Chunked = argc > 1 && std::strcmp(argv[1], "chunked") == 0;
    constexpr size_t Size = size_t(MaxFileReplyBytes); // a constant: lambdas use it uncaptured
    static const std::string Block(65536, 'p');

    httplib::Server Http;
    Http.Get("/big", [&](const httplib::Request &, httplib::Response &Out) {
        const auto Provide = [](size_t Offset, size_t Length, httplib::DataSink &Sink) {
            Sink.write(Block.data(), std::min(Length, Block.size() - Offset % Block.size()));
            return true;
        };
        if (Chunked) {
            Out.set_chunked_content_provider("application/octet-stream", [Provide](size_t Offset, httplib::DataSink &Sink) {
                if (Offset >= Size) {
                    Sink.done();
                    return true;
                }
                return Provide(Offset, Size - Offset, Sink);
            });
        } else {
            Out.set_content_provider(Size, "application/octet-stream", Provide);
        }
    });
    const int Port = Http.bind_to_any_port("127.0.0.1");
    std::thread Serve([&] { Http.listen_after_bind(); });
    while (!Http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    TURL_Loader Loader;
    Loader.SetURL(QStringLiteral("http://127.0.0.1:%1/big").arg(Port));

    const long Before = StatusKiB("VmRSS");
    QFile Reset(QStringLiteral("/proc/self/clear_refs"));
    if (Reset.open(QIODevice::WriteOnly))
        Reset.write("5");
    Reset.close();
    const quint32 Code = Loader.LoadAndWait(&Stream, 120, false);
    const long Peak = StatusKiB("VmHWM");

    Http.stop();
    Serve.join();
    std::printf("%s body, stop code 0x%08x, %lld bytes received\n", Chunked ? "chunked" : "sized", Code,
                static_cast<long long>(Stream.size()));
    std::printf("resident before: %.1f MiB, peak during download: %.1f MiB (cap %.0f MiB, ratio %.2f)\n",
                Before / 1024.0, Peak / 1024.0, Size / 1048576.0, Peak * 1024.0 / double(Size));
    return Code == 0 && Stream.size() == qint64(Size) ? 0 : 1;
}
