// course-server: serves a folder as a course server on 127.0.0.1.
//
//   course-server [ROOT]
//
// ROOT (the current folder by default) holds navigation lists, pages and
// problem files; "item" and "results" requests are answered from the
// navigation list the request names (see tests/support/CourseServer.h).
// The server picks a free port and prints its address on the first line of
// its output, then serves until it is interrupted or terminated.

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
    std::printf("%s\n", qPrintable(server.Url()));
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
