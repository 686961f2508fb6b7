// Speed of one arrow-key move of the XY cursor on the break-even plotting
// example: the key event on the graph widget, the snap to the tick grid,
// the moved event with the field's new (x,y) text, the cursor's own layer
// painted again and the graph's layers composed on screen (the graph and
// the field repainted at once). The cursor walks right and back so that
// every step moves it.
// Goal: under 4 ms a move in an optimised build, so that a held arrow key
// (about 30 repeats a second) never falls behind.

#include "../tests/graphs/XYGraphProblem.h"

#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ArrowKeyMove(benchmark::State &State)
{
    XYGraphProblem problem;
    TQVKXYGraph *graph =
        problem.LoadFile(QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/plot-break-even.qvk"), QStringLiteral("cvp"));
    auto *answer = dynamic_cast<TQVKXYCursor *>(problem.Find(QStringLiteral("be")));
    if (!graph || !answer) {
        State.SkipWithError("example not loaded");
        return;
    }
    // The page holds the two controls at their own sizes, as the text does.
    QWidget window;
    auto *graphWidget = qobject_cast<QWidget *>(graph->MakeControl(nullptr, QString(), QString()));
    auto *field = qobject_cast<QWidget *>(answer->MakeControl(nullptr, QString(), QString()));
    graphWidget->setParent(&window);
    field->setParent(&window);
    int baseline = 0;
    graph->UpdateControl(nullptr, graphWidget, baseline);
    answer->UpdateControl(nullptr, field, baseline);
    field->move(graphWidget->width() + 8, 0);
    window.resize(graphWidget->width() + field->width() + 16, graphWidget->height());
    window.show();
    QApplication::processEvents();
    if (!answer->Cursor) {
        State.SkipWithError("no cursor on the graph");
        return;
    }
    int step = 0;
    for (auto _ : State) {
        // Five steps right, five back: the cursor always moves.
        const int key = (step++ / 5) % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(graphWidget, &press);
        if (State.range(0) >= 1)
            graphWidget->repaint();
        if (State.range(0) >= 2)
            field->repaint();
    }
    if (answer->Cursor->LocationX() < 0 || answer->Cursor->LocationX() > 5)
        State.SkipWithError("the cursor left its walk");
}
// 0: the move with the field's text and the cursor's layer; 1: the graph's
// layers composed on screen too; 2: the field painted too (the whole move).
BENCHMARK(BM_ArrowKeyMove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
