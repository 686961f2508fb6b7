// Grading an accounting table the size of a real journal: 50 rows of 25
// two-line entries, each row a date, an account chosen from a drop-down
// list (the two lines of an entry form a group, answered in swapped order so
// that the matching has work to do) and debit and credit amounts typed into
// number cells linked to the account, the amounts drawn from variables.
// Every cell is answered, rightly.
//
// BM_CheckJournal: the whole check (matching, every cell parsed, evaluated,
// rounded and compared). Goal: under 5 ms in an optimised build.
// BM_DisplayJournal: the display text of every cell, which is what one full
// paint of the grid computes. BM_MatchGroups: the group matching alone.
// BM_CheckJournalRows: the whole check of journals of 10, 100 and 1,000
// rows, per row. Goal: linear, the cost of a row at 1,000 rows within 1.3x
// of that at 10.
//
// The same journal placed in its grid in a window offscreen:
// BM_GridKeyInNumberCell: a digit typed into an amount cell's editor and
// taken back with Backspace, each from the key event to the repainted cell
// and editor (the cell's new text, the problem's change notification and
// the paint of what changed). Goal: under 4 ms a key.
// BM_GridFullPaint: the whole grid painted. Goal: under 8 ms.

#include "answers/AnswerKinds.h"
#include "answers/QVKAccountingTable.h"
#include "answers/controls/AnswerControls.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "utils/KVStrUtils.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <memory>
#include <stdexcept>

namespace {

constexpr int JournalEntries = 25;

QByteArray JournalProblem(int Entries)
{
    QByteArray xml = "<qvk><objects>";
    for (int e = 0; e < Entries; ++e)
        xml += "<var name=\"a" + QByteArray::number(e) + "\" type=\"int\"><constraint><incl><expr>"
               + QByteArray::number((e + 1) * 1250) + "</expr></incl></constraint></var>";
    xml += "<acctable name=\"journal\" format=\"(#,###)\" allowdollar=\"1\" allownegparen=\"1\"><lists><list "
           "name=\"accounts\">";
    for (int i = 0; i < 2 * Entries; ++i)
        xml += "<item text=\"Account " + QByteArray::number(i) + "\"/>";
    xml += "</list></lists><columns><col widthm=\"6\"/><col widthm=\"20\"/><col/><col/></columns><rows>";
    for (int e = 0; e < Entries; ++e) {
        const QByteArray var = "~a" + QByteArray::number(e);
        const QByteArray group = " group=\"entry" + QByteArray::number(e) + "\"";
        for (int line = 0; line < 2; ++line) {
            const int row = 2 * e + line + 1;
            const QByteArray r = QByteArray::number(row);
            xml += "<row><cell text=\"Jan " + QByteArray::number(e + 1) + "\"/>";
            xml += "<cell type=\"inputlist\" list=\"accounts\" listitem=\"" + QByteArray::number(2 * e + line) + "\""
                   + group + " links=\"C" + r + ",D" + r + "\"/>";
            xml += "<cell type=\"inputfield\"" + (line == 0 ? " text=\"" + var + "\"" : QByteArray()) + "/>";
            xml += "<cell type=\"inputfield\"" + (line == 1 ? " text=\"" + var + "\"" : QByteArray()) + "/>";
            xml += "</row>";
        }
    }
    xml += "</rows></acctable></objects></qvk>";
    return xml;
}

struct Journal
{
    explicit Journal(int Entries = JournalEntries)
    {
        RegisterProblemObjectKinds();
        RegisterAnswerObjectKinds();
        RegisterAnswerControlKinds();
        Problem.LoadFromStream(JournalProblem(Entries));
        Problem.ObjectManager->EvaluateAll();
        Table = dynamic_cast<TQVKAccountingTable *>(Problem.FindObject(QStringLiteral("journal")));
        if (!Table)
            throw std::runtime_error("the journal did not load");
        // Each entry answered with its lines swapped: the credit line's
        // account first, and the amounts with it.
        for (int e = 0; e < Entries; ++e) {
            const int first = 2 * e, second = 2 * e + 1;
            const QString amount = QString::number((e + 1) * 1250);
            Table->GetCell(1, first)->Choice = second;
            Table->GetCell(1, second)->Choice = first;
            Table->GetCell(3, first)->Response = FormatNumberText(QStringLiteral("#,###"), currDollar, (e + 1) * 1250);
            Table->GetCell(2, second)->Response = amount;
        }
        TQVKControlInfo info(nullptr, Table, nullptr, QString(), 0, 0);
        if (Table->CheckAnswer(&info) != qvkAnswerCorrect)
            throw std::runtime_error("the journal's answers are not right");
    }
    TQVKProblem Problem;
    TQVKAccountingTable *Table = nullptr;
};

Journal &TheJournal()
{
    static Journal journal;
    return journal;
}

void BM_CheckJournal(benchmark::State &state)
{
    Journal &j = TheJournal();
    TQVKControlInfo info(nullptr, j.Table, nullptr, QString(), 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(j.Table->CheckAnswer(&info));
    state.SetItemsProcessed(state.iterations() * j.Table->GetCellCount());
}
BENCHMARK(BM_CheckJournal)->Unit(benchmark::kMillisecond);

void BM_DisplayJournal(benchmark::State &state)
{
    Journal &j = TheJournal();
    for (auto _ : state)
        for (int r = 0; r < j.Table->GetRowCount(); ++r)
            for (int c = 0; c < j.Table->GetColCount(); ++c)
                benchmark::DoNotOptimize(j.Table->GetCellDisplay(c, r, TQVKAcctDisplayMode::Interactive));
    state.SetItemsProcessed(state.iterations() * j.Table->GetCellCount());
}
BENCHMARK(BM_DisplayJournal)->Unit(benchmark::kMillisecond);

void BM_MatchGroups(benchmark::State &state)
{
    Journal &j = TheJournal();
    for (auto _ : state)
        j.Table->MatchGroups();
    state.SetItemsProcessed(state.iterations() * j.Table->GetCellCount());
}
BENCHMARK(BM_MatchGroups)->Unit(benchmark::kMicrosecond);

// The whole check of journals of 10, 100 and 1,000 rows, per row: the cost
// of a row must not grow with the table (within 1.3x from the smallest to
// the largest). Each entry is a group of its own, so the group matching
// alone would grow with the square of the rows if it read every grouped
// cell once per group.
void BM_CheckJournalRows(benchmark::State &state)
{
    Journal j(int(state.range(0)) / 2);
    TQVKControlInfo info(nullptr, j.Table, nullptr, QString(), 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(j.Table->CheckAnswer(&info));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckJournalRows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The journal's grid in a window, with the editor on the debit cell of the
// 13th entry, registered with the page as the rich text registers it.
struct PlacedGrid
{
    PlacedGrid()
    {
        Journal &j = TheJournal();
        Grid = dynamic_cast<TQVKAccountingGrid *>(j.Table->MakeControl(nullptr, QString(), QString()));
        Grid->setParent(&Window);
        j.Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(Grid, j.Table, nullptr, QString(), 0, 0));
        int baseline = 0;
        j.Table->UpdateControl(nullptr, Grid, baseline);
        Window.resize(Grid->size() + QSize(20, 20));
        Window.show();
        QApplication::setActiveWindow(&Window);
        Grid->setFocus(Qt::TabFocusReason);
        Grid->ShowCellEditor(2, 24);
        QApplication::processEvents();
        Editor = Grid->Editor();
        if (!Editor || !Editor->hasFocus())
            throw std::runtime_error("the editor did not take the focus");
    }
    QWidget Window;
    TQVKAccountingGrid *Grid = nullptr;
    QWidget *Editor = nullptr;
};

// Made on first use and freed by main while the application object still
// exists: widgets must not outlive it.
std::unique_ptr<PlacedGrid> Placed;

PlacedGrid &ThePlacedGrid()
{
    if (!Placed)
        Placed = std::make_unique<PlacedGrid>();
    return *Placed;
}

void SendKey(QWidget *Target, int Key, const QString &Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &release);
}

void BM_GridKeyInNumberCell(benchmark::State &state)
{
    PlacedGrid &g = ThePlacedGrid();
    for (auto _ : state) {
        SendKey(g.Editor, Qt::Key_5, QStringLiteral("5"));
        QApplication::processEvents(); // the repaint of the cell and editor
        SendKey(g.Editor, Qt::Key_Backspace, QString());
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GridKeyInNumberCell)->Unit(benchmark::kMillisecond);

void BM_GridFullPaint(benchmark::State &state)
{
    PlacedGrid &g = ThePlacedGrid();
    QImage image(g.Grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        g.Grid->PaintGrid(p, QRect(QPoint(0, 0), g.Grid->size()));
    }
}
BENCHMARK(BM_GridFullPaint)->Unit(benchmark::kMillisecond);

// The grid kept placed across the runs goes while its application does.
[[maybe_unused]] const bool Hooked = SetBenchHooks({.After = [] { Placed.reset(); }});

} // namespace
