// The pagination of a problem's pieces, with reports of fixed line heights
// that record nothing themselves: the engine's trace says what went where
// (report, page, position) and which edges each box got. The page is 1100 x
// 850 pixels at 100 pixels per inch: content 975 x 675, indent 75, gap 13.
#include "shell/QVKPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <set>

namespace {

// Lines of fixed heights; a page takes the lines that fit, at least one.
class TFakeReport : public IRVReport
{
public:
    explicit TFakeReport(std::vector<int> Lines) : FLines(std::move(Lines)) {}
    // Count lines of Height pixels each.
    TFakeReport(int Count, int Height) : FLines(size_t(Count), Height) {}

    bool FormatNextPage(int MaxHeight) override
    {
        size_t i = FPages.empty() ? 0 : FPages.back().second;
        if (i >= FLines.size())
            return false;
        int h = FLines[i++];
        while (i < FLines.size() && h + FLines[i] <= MaxHeight)
            h += FLines[i++];
        FPages.push_back({h, i});
        return true;
    }
    bool Finished() const override { return (FPages.empty() ? 0 : FPages.back().second) >= FLines.size(); }
    int LastPageHeight() const override { return FPages.empty() ? 0 : FPages.back().first; }
    int PagesCount() const override { return int(FPages.size()); }
    void DrawPageAt(int X, int Y, int PageNo, QPainter &Canvas, bool, int Height) override
    {
        Canvas.fillRect(QRect(X, Y, 10, qMin(Height, FPages[size_t(PageNo - 1)].first)), Qt::black);
    }
    void UndoLastPage() override { FPages.pop_back(); }
    void Reset() override { FPages.clear(); }

private:
    std::vector<int> FLines;
    std::vector<std::pair<int, size_t>> FPages; // height, next line
};

// One problem's pieces for the engine, owning its fake reports.
struct TFakeProblem
{
    TQVKLayoutType Type = qvkLayoutFull;
    std::vector<std::unique_ptr<TFakeReport>> Frames;
    std::unique_ptr<TFakeReport> Header;
    std::unique_ptr<TFakeReport> Extras;
    bool ExtrasUsed = false;

    TQVKPrintBlock Block() const
    {
        TQVKPrintBlock b;
        b.LayoutType = Type;
        for (const auto &f : Frames) {
            b.Frames.push_back(f.get());
            b.FrameWidths.push_back(300);
        }
        b.QuestionHeader = Header.get();
        b.Extras = Extras.get();
        b.BorderColor = QColor(1, 2, 3);
        return b;
    }
};

TFakeProblem Make(TQVKLayoutType Type, std::vector<std::pair<int, int>> Frames, std::pair<int, int> Header = {0, 0},
                  std::pair<int, int> Extras = {0, 0})
{
    TFakeProblem p;
    p.Type = Type;
    for (auto [count, height] : Frames)
        p.Frames.push_back(std::make_unique<TFakeReport>(count, height));
    if (Header.first > 0)
        p.Header = std::make_unique<TFakeReport>(Header.first, Header.second);
    p.Extras = std::make_unique<TFakeReport>(Extras.first > 0 ? Extras.first : 1, Extras.first > 0 ? Extras.second : 10);
    p.ExtrasUsed = Extras.first > 0;
    return p;
}

class Pagination : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Printer.SetFixedMetrics(1100, 850, 100, 100);
        Printer.Tracing = true;
        Printer.BeginPagination();
    }
    void Place(const TFakeProblem &P, const QString &Label = QStringLiteral("1."))
    {
        Printer.QuestionLabel = Label;
        Printer.AnswerTableUsed = P.ExtrasUsed;
        Printer.PopupContentUsed = false;
        Printer.PlaceProblem(P.Block(), false);
    }
    // The trace in short: "frame0@0:75,0#1" (report at page:x,y as its page
    // number), "box@0:75,0+675[TLR]", "cont@1" for a "(cont.)" label,
    // "line@0:125" for a separator; plain labels are left out.
    QStringList Marks() const
    {
        QStringList out;
        for (const TQVKPrintMark &m : Printer.Trace) {
            switch (m.Kind) {
            case TQVKPrintMark::mkReport:
                out << QStringLiteral("%1@%2:%3,%4#%5").arg(m.Name).arg(m.Page).arg(m.Rect.x()).arg(m.Rect.y()).arg(m.PageNo);
                break;
            case TQVKPrintMark::mkBox: {
                QString e;
                if (m.Edges & TQVKPrintMark::beTop)
                    e += QLatin1Char('T');
                if (m.Edges & TQVKPrintMark::beLeft)
                    e += QLatin1Char('L');
                if (m.Edges & TQVKPrintMark::beBottom)
                    e += QLatin1Char('B');
                if (m.Edges & TQVKPrintMark::beRight)
                    e += QLatin1Char('R');
                out << QStringLiteral("box@%1:%2,%3+%4[%5]").arg(m.Page).arg(m.Rect.x()).arg(m.Rect.y()).arg(m.Rect.height()).arg(e);
                break;
            }
            case TQVKPrintMark::mkLabel:
                if (m.Text == QLatin1String("(cont.)"))
                    out << QStringLiteral("cont@%1").arg(m.Page);
                break;
            case TQVKPrintMark::mkSeparator: out << QStringLiteral("line@%1:%2").arg(m.Page).arg(m.Rect.y()); break;
            }
        }
        return out;
    }
    TQVKPrinter Printer;
};

struct TLayoutCase
{
    const char *Name;
    TQVKLayoutType Type;
    std::vector<std::pair<int, int>> Frames; // lines, line height
    std::pair<int, int> Header;
    std::pair<int, int> Extras;
    const char *Expected;
};

TEST_F(Pagination, EachLayoutPlacesItsFramesAndBoxesAsTheRulesSay)
{
    const TLayoutCase cases[] = {
        // A frame longer than a page goes on below "(cont.)", its box open
        // at the bottom of the first page and at the top of the next.
        {"full over two pages", qvkLayoutFull, {{100, 10}}, {}, {},
         "frame0@0:75,0#1 box@0:75,0+675[TLR] cont@1 frame0@1:75,0#2 box@1:75,0+330[LBR]"},
        // Under a question header the first frame continues at the same
        // distance from the top.
        {"full under a header", qvkLayoutFull, {{100, 10}}, {1, 40}, {},
         "header@0:0,0#1 frame0@0:75,53#1 box@0:75,53+622[TLR] cont@1 frame0@1:75,53#2 box@1:75,53+380[LBR]"},
        // The second frame of top-bottom continues at the top.
        {"top-bottom", qvkLayoutTopBottom, {{5, 10}, {100, 10}}, {}, {},
         "frame0@0:75,0#1 box@0:75,0+50[TLBR] frame1@0:75,63#1 box@0:75,63+612[TLR] cont@1 frame1@1:75,0#2 "
         "box@1:75,0+390[LBR]"},
        // Side by side under a header: both continue at the header's depth;
        // the frame that ended is neither drawn nor boxed again.
        {"left-right", qvkLayoutLeftRight, {{100, 10}, {3, 10}}, {1, 40}, {},
         "header@0:0,0#1 frame0@0:75,53#1 box@0:75,53+622[TLR] frame1@0:388,53#1 box@0:388,53+30[TLBR] cont@1 "
         "frame0@1:75,53#2 box@1:75,53+380[LBR]"},
        // Split-top: the ended frame keeps its empty box beside the other,
        // both boxes as deep as the deeper frame; the lower frame below.
        {"split-top", qvkLayoutSplitTop, {{100, 10}, {3, 10}, {2, 10}}, {}, {},
         "frame0@0:75,0#1 frame1@0:388,0#1 box@0:75,0+675[TLR] box@0:388,0+675[TLR] cont@1 frame0@1:75,0#2 "
         "box@1:75,0+330[LBR] box@1:388,0+330[LBR] frame2@1:75,343#1 box@1:75,343+20[TLBR]"},
        // Split-left: frame 2 below frame 0 in the left column; the right
        // column continues at the top of the next page.
        {"split-left", qvkLayoutSplitLeft, {{5, 10}, {100, 10}, {3, 10}}, {}, {},
         "frame0@0:75,0#1 box@0:75,0+50[TLBR] frame2@0:75,63#1 box@0:75,63+30[TLBR] frame1@0:388,0#1 "
         "box@0:388,0+675[TLR] cont@1 frame1@1:388,0#2 box@1:388,0+330[LBR]"},
        // Split-right: frame 2 below frame 1 in the right column.
        {"split-right", qvkLayoutSplitRight, {{100, 10}, {5, 10}, {3, 10}}, {}, {},
         "frame0@0:75,0#1 box@0:75,0+675[TLR] frame1@0:388,0#1 box@0:388,0+50[TLBR] frame2@0:388,63#1 "
         "box@0:388,63+30[TLBR] cont@1 frame0@1:75,0#2 box@1:75,0+330[LBR]"},
        // Split-bottom: frames 1 and 2 below frame 0, boxed to the same depth.
        {"split-bottom", qvkLayoutSplitBottom, {{3, 10}, {100, 10}, {2, 10}}, {}, {},
         "frame0@0:75,0#1 box@0:75,0+30[TLBR] frame1@0:75,43#1 frame2@0:388,43#1 box@0:75,43+632[TLR] "
         "box@0:388,43+632[TLR] cont@1 frame1@1:75,0#2 box@1:75,0+370[LBR] box@1:388,0+370[LBR]"},
        // Extras that fit on a page of their own move there whole, without
        // "(cont.)"; a second extras page has it.
        {"extras moved whole", qvkLayoutFull, {{60, 10}}, {}, {10, 10},
         "frame0@0:75,0#1 box@0:75,0+600[TLBR] extras@1:75,0#1"},
        {"extras over two pages", qvkLayoutFull, {{60, 10}}, {}, {80, 10},
         "frame0@0:75,0#1 box@0:75,0+600[TLBR] extras@1:75,0#1 cont@2 extras@2:75,0#2"},
        {"extras below the frame", qvkLayoutFull, {{10, 10}}, {}, {3, 10},
         "frame0@0:75,0#1 box@0:75,0+100[TLBR] extras@0:75,113#1"},
    };
    for (const TLayoutCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        const TFakeProblem p = Make(c.Type, c.Frames, c.Header, c.Extras);
        Place(p);
        EXPECT_EQ(Marks().join(QLatin1Char(' ')).toStdString(), c.Expected);
    }
}

// A layout with fewer frames than it places prints the frames it has as the
// page arranges them: what a two-frame type or a three-frame type makes of
// one frame is "full", what a three-frame type makes of two is
// "topbottom"; frames past those a type places are left out. Every frame
// differs in length, so each arrangement leaves its own trace.
TEST_F(Pagination, EachLayoutPrintsTheFramesItHasAsThePageArrangesThem)
{
    const std::vector<std::pair<int, int>> frames = {{3, 10}, {4, 10}, {5, 10}, {6, 10}};
    const auto trace = [&](TQVKLayoutType Type, size_t Count) {
        SetUp();
        const TFakeProblem p = Make(Type, std::vector(frames.begin(), frames.begin() + long(Count)), {}, {2, 10});
        Place(p);
        return Marks().join(QLatin1Char(' ')).toStdString();
    };
    struct TCase
    {
        TQVKLayoutType Type;
        TQVKLayoutType As[5]; // with 0 to 4 frames
    };
    const TQVKLayoutType full = qvkLayoutFull, tb = qvkLayoutTopBottom;
    const TCase cases[] = {
        {qvkLayoutFull, {full, full, full, full, full}},
        {qvkLayoutTopBottom, {full, full, tb, tb, tb}},
        {qvkLayoutLeftRight, {full, full, qvkLayoutLeftRight, qvkLayoutLeftRight, qvkLayoutLeftRight}},
        {qvkLayoutSplitTop, {full, full, tb, qvkLayoutSplitTop, qvkLayoutSplitTop}},
        {qvkLayoutSplitLeft, {full, full, tb, qvkLayoutSplitLeft, qvkLayoutSplitLeft}},
        {qvkLayoutSplitRight, {full, full, tb, qvkLayoutSplitRight, qvkLayoutSplitRight}},
        {qvkLayoutSplitBottom, {full, full, tb, qvkLayoutSplitBottom, qvkLayoutSplitBottom}},
    };
    const auto placed = [](TQVKLayoutType Type) -> size_t {
        return Type == qvkLayoutFull ? 1 : Type <= qvkLayoutLeftRight ? 2 : 3;
    };
    // Without frames only the message is printed, whatever the type.
    const std::string none = trace(qvkLayoutFull, 0);
    EXPECT_EQ(none, "extras@0:75,0#1");
    for (const TCase &c : cases)
        for (size_t n = 0; n <= 4; ++n) {
            SCOPED_TRACE(LayoutTypeNames().value(c.Type).toStdString() + " with " + std::to_string(n) + " frames");
            const std::string expected = n == 0 ? none : trace(c.As[n], std::min(n, placed(c.As[n])));
            EXPECT_EQ(trace(c.Type, n), expected);
        }
    // The fallbacks differ from what the types place side by side.
    EXPECT_NE(trace(qvkLayoutTopBottom, 2), trace(qvkLayoutLeftRight, 2));
}

TEST_F(Pagination, ABatchPlacesProblemsBelowEachOtherOrOnANewPage)
{
    Printer.BatchMode = true;
    // The second problem fits: a quarter inch lower, a grey line halfway.
    const TFakeProblem first = Make(qvkLayoutFull, {{10, 10}});
    const TFakeProblem second = Make(qvkLayoutFull, {{10, 10}});
    Place(first);
    Place(second, QStringLiteral("2."));
    EXPECT_EQ(Marks().join(QLatin1Char(' ')).toStdString(),
              "frame0@0:75,0#1 box@0:75,0+100[TLBR] line@0:125 frame0@0:75,138#1 box@0:75,138+100[TLBR]");

    // With a question header there is no line.
    SetUp();
    Printer.BatchMode = true;
    const TFakeProblem headed = Make(qvkLayoutFull, {{10, 10}}, {1, 20});
    Place(first);
    Place(headed, QStringLiteral("2."));
    EXPECT_FALSE(Marks().join(QLatin1Char(' ')).contains(QStringLiteral("line@")));

    // A problem that does not fit in the rest starts a page of its own.
    SetUp();
    Printer.BatchMode = true;
    const TFakeProblem tall = Make(qvkLayoutFull, {{50, 10}});
    const TFakeProblem next = Make(qvkLayoutFull, {{30, 10}});
    Place(tall);
    Place(next, QStringLiteral("2."));
    EXPECT_EQ(Marks().join(QLatin1Char(' ')).toStdString(),
              "frame0@0:75,0#1 box@0:75,0+500[TLBR] frame0@1:75,0#1 box@1:75,0+300[TLBR]");
}

TEST_F(Pagination, ABatchNeverStartsWithAnEmptyPage)
{
    // Not even when its first problem is longer than a page, nor when a
    // problem that fills a page whole follows a page ended at its bottom.
    Printer.BatchMode = true;
    const TFakeProblem tall = Make(qvkLayoutFull, {{100, 10}});
    const TFakeProblem again = Make(qvkLayoutFull, {{100, 10}});
    Place(tall);
    Place(again, QStringLiteral("2."));
    const QStringList marks = Marks();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_TRUE(marks.first().startsWith(QStringLiteral("frame0@0:")));
    std::set<int> pages;
    for (const TQVKPrintMark &m : Printer.Trace)
        pages.insert(m.Page);
    // Every page from the first to the last holds something.
    EXPECT_EQ(int(pages.size()), *pages.rbegin() + 1);
}

TEST_F(Pagination, APieceOfMoreThanFortyPagesAborts)
{
    struct TCase
    {
        const char *Name;
        TQVKLayoutType Type;
        std::vector<std::pair<int, int>> Frames;
        bool Aborts;
    };
    // One line per page (a line as tall as the content).
    const TCase cases[] = {
        {"full, 40 pages", qvkLayoutFull, {{40, 675}}, false},
        {"full, 41 pages", qvkLayoutFull, {{41, 675}}, true},
        {"top frame of top-bottom, 41 pages", qvkLayoutTopBottom, {{41, 675}, {1, 10}}, false},
        {"top frame of top-bottom, 42 pages", qvkLayoutTopBottom, {{42, 675}, {1, 10}}, true},
        {"lower frame of top-bottom, 41 pages", qvkLayoutTopBottom, {{1, 10}, {41, 675}}, true},
        {"top frame of split-bottom, 41 pages", qvkLayoutSplitBottom, {{41, 675}, {1, 10}, {1, 10}}, false},
        {"top frame of split-bottom, 42 pages", qvkLayoutSplitBottom, {{42, 675}, {1, 10}, {1, 10}}, true},
        {"left-right, 41 pages", qvkLayoutLeftRight, {{41, 675}, {1, 10}}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        const TFakeProblem p = Make(c.Type, c.Frames);
        if (c.Aborts) {
            try {
                Place(p);
                ADD_FAILURE() << "no abort";
            } catch (const TQVKPrinterAbortException &e) {
                EXPECT_EQ(e.Message, QStringLiteral("We're sorry. This item cannot be printed."));
            }
        } else {
            EXPECT_NO_THROW(Place(p));
        }
    }
}

TEST_F(Pagination, AFrameWithNothingLeftStillEnds)
{
    // A line taller than the content height still makes a page, so every
    // loop ends; so does a frame placed at the very bottom.
    const TFakeProblem p = Make(qvkLayoutTopBottom, {{1, 675}, {2, 900}});
    EXPECT_NO_THROW(Place(p));
    EXPECT_GE(Printer.PagesInMemory(), 3);
}

} // namespace
