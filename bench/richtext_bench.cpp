// Speed of the rich-text view on a long step: 200 paragraphs of mixed
// styles (a bold run in every fifth, a link in every tenth), 20 hosted line
// edits on the text's baseline and a 6 x 4 table with a spanning cell, in a
// view 800 pixels wide (offscreen platform).
//
//   Layout          every paragraph laid out again (QTextLayout shaping and
//                   line breaking, table, control placement)
//   Repaint         one screenful (800 x 600) of the laid-out view painted
//                   into an image, as a scroll or an expose repaints it
//   PaintDocument   the whole document painted into one tall image (the
//                   hosted controls are widgets and paint themselves)
//   Append/N        one paragraph appended and formatted in a view of N
//                   paragraphs, as appending a step does (FormatFrom: the
//                   earlier paragraphs are neither laid out nor looked at);
//                   the paragraph is removed again (FormatFrom too)
//                   outside the timing.
//                   Goal: the cost does not grow with N (within 1.3x from
//                   200 to 12,800 paragraphs)
//   LargeText/K     a text at the size limits a problem may hold, laid out
//                   from scratch and its first screenful painted, as showing
//                   such a step does (it is laid out twice there: once when
//                   appended, once more when the scroll bar appears):
//                     0  100,000 paragraphs of one letter
//                     1  100,000 paragraphs of nine letters (1,000,000 in all)
//                     2  one run of 1,000,000 characters in words
//                     3  one run of 1,000,000 letters with no break
//                   Goal: well under 2.5 s an iteration (a step under 5 s).

#include "platform/richtext/RVView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "richtext_bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

const char *const Sentences[] = {
    "Accrued interest on the note payable is recorded at the end of each period, ",
    "and the adjusting entry debits interest expense and credits interest payable. ",
    "Depreciation allocates the cost of equipment over its useful life; ",
    "the straight-line method charges the same amount to every period. ",
};

struct Step
{
    TRVStyle Sheet;
    std::unique_ptr<TRVView> View;

    explicit Step(int Paragraphs, bool WithTable = true)
    {
        App();
        TFontInfo bold;
        bold.Style = fsBold;
        Sheet.AddTextStyle(bold);
        TFontInfo link;
        link.Jump = true;
        link.Color = rvcolors::clBlue;
        link.Style = fsUnderline;
        Sheet.AddTextStyle(link);
        TParaInfo indented;
        indented.LeftIndent = 20;
        indented.SpaceAfter = 4;
        Sheet.AddParaStyle(indented);
        View = std::make_unique<TRVView>();
        View->setFrameStyle(0);
        View->SetStyle(&Sheet);
        View->resize(800, 600);
        View->Document().VScrollVisible = false;
        TRVItemContainer &items = View->Document().Items;
        int controls = 0;
        for (int p = 0; p < Paragraphs; ++p) {
            AddParagraph(items, p, controls < 20 && p % (Paragraphs / 20 > 0 ? Paragraphs / 20 : 1) == 3);
            if (controls < 20 && p % (Paragraphs / 20 > 0 ? Paragraphs / 20 : 1) == 3)
                ++controls;
            if (WithTable && p == Paragraphs / 2)
                AddTable(items);
        }
        View->Format();
    }

    static void AddText(TRVItemContainer &Items, const QString &Text, int Style, bool NewPara, int Para = 0)
    {
        auto item = std::make_unique<TRVItem>(Style);
        item->ItemText = Text;
        item->SameAsPrev = !NewPara;
        item->ParaNo = Para;
        Items.Add(std::move(item));
    }

    void AddParagraph(TRVItemContainer &Items, int P, bool WithControl)
    {
        AddText(Items, QString::fromLatin1(Sentences[P % 4]), 0, true, P % 7 == 0 ? 1 : 0);
        if (P % 5 == 0)
            AddText(Items, QStringLiteral("Closing entries"), 1, false);
        AddText(Items, QString::fromLatin1(Sentences[(P + 1) % 4]), 0, false);
        if (P % 10 == 0)
            AddText(Items, QStringLiteral("see the rule"), 2, false);
        if (WithControl) {
            auto *edit = new QLineEdit;
            edit->resize(80, 22);
            auto item = std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, &Sheet);
            item->SameAsPrev = true;
            Items.Add(std::move(item));
            AddText(Items, QStringLiteral(" dollars."), 0, false);
        }
    }

    static void AddTable(TRVItemContainer &Items)
    {
        auto table = std::make_unique<TRVTableItemInfo>(6, 4);
        table->CellBorderWidth = 1;
        table->BorderWidth = 1;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                if (TRVTableCellData *cell = table->Cell(r, c))
                    cell->Items.Item(0).ItemText = c == 0 ? QStringLiteral("Account %1").arg(r)
                                                          : QString::number(1250.5 * (r + 1) * (c + 1), 'f', 2);
        table->MergeCells(0, 0, 4, 1);
        Items.Add(std::move(table));
    }
};

void Layout(benchmark::State &State)
{
    Step step(200);
    for (auto _ : State) {
        step.View->Reformat();
        benchmark::DoNotOptimize(step.View->DocumentHeight());
    }
    State.counters["height"] = step.View->DocumentHeight();
    State.counters["paragraphs"] = step.View->LastFormatted();
}
BENCHMARK(Layout)->Unit(benchmark::kMillisecond);

void Repaint(benchmark::State &State)
{
    Step step(200);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    int offset = 0;
    for (auto _ : State) {
        // A different screenful each time, as scrolling paints them.
        offset = (offset + 577) % qMax(1, step.View->DocumentHeight() - 600);
        image.fill(Qt::white);
        QPainter painter(&image);
        step.View->PaintDocument(painter, QPoint(5, 5 - offset), QRect(0, offset - 5, 800, 600), false);
    }
}
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);

void PaintDocument(benchmark::State &State)
{
    Step step(200);
    QImage image(800, step.View->DocumentHeight(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        image.fill(Qt::white);
        QPainter painter(&image);
        step.View->PaintDocument(painter, QPoint(5, 5), QRect(), false);
    }
}
BENCHMARK(PaintDocument)->Unit(benchmark::kMillisecond);

void Append(benchmark::State &State)
{
    Step step(int(State.range(0)));
    TRVItemContainer &items = step.View->Document().Items;
    const int start = items.Count();
    int formatted = 0;
    for (auto _ : State) {
        Step::AddText(items, QString::fromLatin1(Sentences[1]), 0, true);
        step.View->FormatFrom(start);
        formatted = step.View->LastFormatted();
        // Taken away the same way, so that no walk over the whole text
        // between the timings leaves the caches cold for the next append.
        State.PauseTiming();
        items.Delete(start, items.Count() - start);
        step.View->FormatFrom(start);
        State.ResumeTiming();
    }
    State.counters["formatted"] = formatted;
}
BENCHMARK(Append)->Arg(200)->Arg(800)->Arg(3200)->Arg(12800)->Unit(benchmark::kMicrosecond);

void LargeText(benchmark::State &State)
{
    App();
    TRVStyle sheet;
    TRVView view;
    view.setFrameStyle(0);
    view.SetStyle(&sheet);
    view.resize(800, 600);
    view.Document().VScrollVisible = false;
    TRVItemContainer &items = view.Document().Items;
    const int chars = 1000000;
    switch (State.range(0)) {
    case 0:
    case 1:
        for (int p = 0; p < 100000; ++p)
            Step::AddText(items, State.range(0) == 0 ? QStringLiteral("a") : QStringLiteral("abcd efgh"), 0, true);
        break;
    case 2: {
        QString text;
        text.reserve(chars + 100);
        for (int w = 0; text.size() < chars; ++w)
            text += QLatin1String(Sentences[w % 4]);
        text.truncate(chars);
        Step::AddText(items, text, 0, true);
        break;
    }
    default: Step::AddText(items, QString(chars, QLatin1Char('x')), 0, true); break;
    }
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        view.Reformat();
        image.fill(Qt::white);
        QPainter painter(&image);
        view.PaintDocument(painter, QPoint(5, 5), QRect(0, 0, 800, 600), false);
    }
    State.counters["height"] = view.DocumentHeight();
}
BENCHMARK(LargeText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
