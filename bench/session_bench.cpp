// The session's navigation lists: reading a long list from a course server
// on loopback into the panel's items, the list's download included.
//
//   BM_ReadNavigationList/N  an exercise list of N items, downloaded and read
//   BM_FindItem/N            the lookup of the last item of N by its id

#include "shell/PlayerActiveForm.h"
#include "support/CourseServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray List(int Items)
{
    QByteArray text = "<navigation>";
    for (int i = 0; i < Items; ++i)
        text += "<ex id=\"" + QByteArray::number(i) + "\" sectionid=\"1\" objectiveid=\"" + QByteArray::number(i % 7)
                + "\" points=\"2\" lastcorrect=\"1\" title=\"Exercise " + QByteArray::number(i) + "\"/>";
    return text + "</navigation>";
}

struct TSession
{
    explicit TSession(int Items)
    {
        QFile file(Root.filePath(QStringLiteral("nav.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(List(Items));
        file.close();
        Server = std::make_unique<TCourseServer>(Root.path());
        Form.GetNavigationListURL = Server->Url(QStringLiteral("/nav.xml"));
    }
    QTemporaryDir Root;
    std::unique_ptr<TCourseServer> Server;
    TPlayerActiveForm Form;
};

void BM_ReadNavigationList(benchmark::State &State)
{
    TSession session(int(State.range(0)));
    for (auto _ : State) {
        session.Form.ReadNavigationList();
        benchmark::DoNotOptimize(session.Form.Panel()->GetItemCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadNavigationList)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindItem(benchmark::State &State)
{
    TSession session(int(State.range(0)));
    session.Form.ReadNavigationList();
    const int last = int(State.range(0)) - 1;
    for (auto _ : State)
        benchmark::DoNotOptimize(session.Form.FindItem(last, -1, 1));
}
BENCHMARK(BM_FindItem)->Arg(100)->Arg(10000);

} // namespace
