// course-server: serves a folder as a course server on 127.0.0.1.
//
//   course-server [ROOT]
//
// ROOT (the current folder by default) holds navigation lists, pages and
// problem files; "item" and "results" requests are answered from the
// navigation list the request names (see tests/support/CourseServer.h).
// The server picks a free port and prints its address on the first line of
// its output, then serves until it is interrupted or terminated. Every post
// (records, grades, graph images) is printed decoded, one line per
// parameter, so that what the player sent can be read as it happens.

#include "support/CourseServer.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fputs("usage: course-server [ROOT]\n", stderr);
        return 2;
    }
    const QString root = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    if (!QFileInfo(root).isDir()) {
        std::fprintf(stderr, "course-server: not a folder: %s\n", qPrintable(root));
        return 1;
    }
    // Wait for the end on the signals themselves: the server's threads
    // never see them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    TCourseServer server(root);
    server.OnRequest = [](const TCourseServer::TRequest &R) {
        if (R.Method != "POST")
            return;
        std::printf("POST %s%s\n", R.Path.c_str(), R.Scrambled ? " (scrambled)" : "");
        if (R.Path.size() >= 6 && R.Path.compare(R.Path.size() - 6, 6, "/graph") == 0) {
            std::printf("  image: %zu bytes\n", R.Body.size());
        } else {
            for (const auto &P : R.Params) {
                // Saved answers are long: their start is enough to follow.
                const std::string Value = P.second.size() > 120 ? P.second.substr(0, 120) + "..." : P.second;
                std::printf("  %s = %s\n", P.first.c_str(), Value.c_str());
            }
        }
        std::fflush(stdout);
    };
    std::printf("%s\n", qPrintable(server.Url()));
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
