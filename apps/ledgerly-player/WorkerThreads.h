#pragma once
// Painting converts large images on Qt's global thread pool. Its threads are
// detached: once the pool is done they still take a moment to end, and one
// still ending as main returns can crash the leak checker's tracer at exit.
// A run that paints without a window (a picture, a printout, a printed
// course page) therefore waits for the work and then for the threads
// themselves, back to the count it started with.

#include <QDir>
#include <QThread>
#include <QThreadPool>

// The threads the process runs now (Linux lists each under /proc/self/task).
inline int LiveThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Waits for the pool's work, then (for at most two seconds) for the thread
// count to fall back to Baseline. Baseline -1 waits for the work only, as a
// window's session may have threads of its own, such as the network's, that
// end with the application.
inline void EndWorkerThreads(int Baseline)
{
    QThreadPool::globalInstance()->waitForDone();
    for (int waited = 0; Baseline >= 0 && waited < 2000 && LiveThreadCount() > Baseline; ++waited)
        QThread::msleep(1);
}
