// The view of the rich-text model: line breaking and placing, hosted
// controls on the baseline, symbols through an installed equation factory,
// tables with spans, links, incremental layout and painting, and the text
// a screen reader gets.

#include "platform/richtext/RVView.h"

#include "support/ImageProbe.h"
#include "support/WidgetApp.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace imageprobe;

namespace {

// The width of a piece's text without its trailing spaces, as it draws.
qreal NaturalWidth(const TRVRun &Run, const TRVPiece &Piece)
{
    QTextLayout layout(Run.PieceText(Piece), Run.Font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

// A control that says how far it reaches below its own text baseline.
class BaselineEdit : public QLineEdit, public IRVHostedControl
{
public:
    explicit BaselineEdit(int Descent) : FDescent(Descent) {}
    bool GetBaselineDescent(int &Descent) const override
    {
        if (FDescent < 0)
            return false;
        Descent = FDescent;
        return true;
    }
    int FDescent;
};

// A control that shows a value among the words, as a variable's label does.
class ValueLabel : public QLabel, public IRVHostedControl
{
public:
    explicit ValueLabel(const QString &Text) : QLabel(Text) { resize(sizeHint()); }
    bool GetBaselineDescent(int &) const override { return false; }
    QString LineText() const override { return text(); }
};

// An equation stand-in: a box Width x (Ascent + Descent) filled in the font
// colour, 2 pixels in from its edges.
class BoxEquation : public TRVSymbolEquation
{
public:
    explicit BoxEquation(const QString &Text) : FText(Text) {}
    void SetFont(const TKVEqFont &Font) override { FFont = Font; }
    const TKVEqFont &Font() const override { return FFont; }
    void SetColor(const QColor &Color) override { FFont.Color = Color; }
    // Bad text is the one this fake refuses; "!!ERROR" is 7 letters wide.
    int Width() const override { return FText.size() * FFont.Size; }
    int Height() const override { return 2 * FFont.Size; }
    int Descent() const override { return FFont.Size / 2; }
    void Draw(QPainter &Painter, int X, int Y) override
    {
        Painter.fillRect(QRect(X + 2, Y + 2, Width() - 4, Height() - 4), FFont.Color);
    }
    QString FText;
    TKVEqFont FFont;
};

class RVViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestWidgetApp());
        SetRVSymbolEquationFactory([](const QString &Text) -> std::unique_ptr<TRVSymbolEquation> {
            if (Text == QLatin1String("bad"))
                throw std::runtime_error("not equation text");
            return std::make_unique<BoxEquation>(Text);
        });
        view = std::make_unique<TRVView>();
        view->setFrameStyle(0);
        view->SetStyle(&sheet);
        view->resize(400, 300);
    }
    void TearDown() override
    {
        view.reset();
        SetRVSymbolEquationFactory(nullptr);
    }

    TRVItem &AddText(const QString &Text, int StyleNo = 0, bool NewPara = true)
    {
        auto item = std::make_unique<TRVItem>(StyleNo);
        item->ItemText = Text;
        item->SameAsPrev = !NewPara;
        TRVItem &ref = *item;
        view->Document().Items.Add(std::move(item));
        return ref;
    }
    template <class T> T &Add(std::unique_ptr<T> Item, bool NewPara = false)
    {
        Item->SameAsPrev = !NewPara;
        T &ref = *Item;
        view->Document().Items.Add(std::move(Item));
        return ref;
    }
    // The baseline of the line holding item ItemNo, in document coordinates.
    int BaselineOf(int ItemNo)
    {
        int baseline = -1;
        view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
            if (p.InCell || p.Piece->ItemNo != ItemNo)
                return true;
            baseline = p.Baseline + view->Document().TopMargin;
            return false;
        });
        return baseline;
    }

    TRVStyle sheet;
    std::unique_ptr<TRVView> view;
};

TEST_F(RVViewTest, HostedControlTakesItsTextStyleFontAndColour)
{
    TFontInfo f;
    f.FontName = QStringLiteral("Arial");
    f.Size = 10;
    f.Style = fsBold;
    f.Color = rvcolors::clRed;
    sheet.TextStyles[0] = f;
    auto *edit = new QLineEdit;
    auto &item = Add(std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, &sheet), true);
    EXPECT_EQ(edit->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(edit->font().pointSize(), 10);
    EXPECT_TRUE(edit->font().bold());
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 0, 0));

    // The same number again leaves a font set since alone.
    QFont changed = edit->font();
    changed.setPointSize(30);
    edit->setFont(changed);
    item.SetTextStyleNo(0);
    EXPECT_EQ(edit->font().pointSize(), 30);

    // Renumbering after unused styles go keeps the same font: style 5
    // becomes 3 when 2 of the styles before it are unused.
    for (int i = 1; i <= 5; ++i) {
        TFontInfo s;
        s.Standard = i <= 2; // 1 and 2 stay, 3 and 4 go
        s.Size = 10 + i;
        sheet.AddTextStyle(s);
    }
    item.SetTextStyleNo(5);
    auto &symbol = Add(std::make_unique<TQVKRVSymbolItemInfo>(QStringLiteral("x"), 5, &sheet));
    EXPECT_EQ(edit->font().pointSize(), 15);
    EXPECT_EQ(symbol.Equation()->Font().Size, 15);
    view->Document().DeleteUnusedStyles();
    EXPECT_EQ(item.TextStyleNo(), 3);
    EXPECT_EQ(symbol.TextStyleNo(), 3);
    EXPECT_EQ(edit->font().pointSize(), 15);
    EXPECT_EQ(symbol.Equation()->Font().Size, 15);
    EXPECT_EQ(symbol.Width(), 15);
}

TEST_F(RVViewTest, ControlsStandOnTheTextBaselineLowerByTheDescentTheyReport)
{
    AddText(QStringLiteral("Amount:"));
    auto *plain = new QLineEdit;
    plain->resize(60, 24);
    auto *reporting = new BaselineEdit(4);
    reporting->resize(60, 24);
    auto *silent = new BaselineEdit(-1);
    silent->resize(60, 24);
    Add(std::make_unique<TQVKRVControlItemInfo>(plain, TRVVAlign::Baseline, 0, &sheet));
    Add(std::make_unique<TQVKRVControlItemInfo>(reporting, TRVVAlign::Baseline, 0, &sheet));
    Add(std::make_unique<TQVKRVControlItemInfo>(silent, TRVVAlign::Baseline, 0, &sheet));
    view->Format();

    const int baseline = BaselineOf(0);
    ASSERT_GT(baseline, 0);
    EXPECT_EQ(plain->parentWidget(), view->viewport());
    EXPECT_TRUE(plain->isVisibleTo(view->viewport()));
    // Spacing 1: the control's bottom edge is the baseline.
    EXPECT_NEAR(plain->geometry().bottom() + 1, baseline, 1);
    EXPECT_EQ(silent->y(), plain->y());
    EXPECT_EQ(reporting->y(), plain->y() + 4);
    // The reporting control's own text baseline is the line's.
    EXPECT_NEAR(reporting->geometry().bottom() + 1 - 4, baseline, 1);
    // Left to right in item order.
    EXPECT_LT(plain->x(), reporting->x());
    EXPECT_LT(reporting->x(), silent->x());

    // The text drawn has its baseline where the layout says.
    const QImage image = view->RenderToImage();
    const QRect text = view->GetItemRect(0);
    EXPECT_NEAR(BaselineRow(image, text, 2) + 1, baseline, 1);
}

TEST_F(RVViewTest, SymbolsMeasureDrawAndShowErrorsAtTheirTextSize)
{
    sheet.TextStyles[0].Size = 12;
    sheet.TextStyles[0].Color = rvcolors::clBlue;
    AddText(QStringLiteral("Sum "));
    auto &good = Add(std::make_unique<TQVKRVSymbolItemInfo>(QStringLiteral("abc"), 0, &sheet));
    auto &bad = Add(std::make_unique<TQVKRVSymbolItemInfo>(QStringLiteral("bad"), 0, &sheet));
    view->Format();
    EXPECT_EQ(good.Width(), 36);
    EXPECT_EQ(good.Height(), 24);
    EXPECT_EQ(static_cast<BoxEquation *>(bad.Equation())->FText, QStringLiteral("!!ERROR"));
    EXPECT_EQ(bad.Width(), 7 * 12);
    // A symbol sits on the baseline with its descent below it.
    const QRect r = view->GetItemRect(1);
    EXPECT_EQ(r.bottom() + 1, BaselineOf(0) + 6);

    // A new text builds the equation again, with its new size.
    good.SetText(QStringLiteral("ab"));
    EXPECT_EQ(good.Width(), 24);
    view->Format();
    EXPECT_EQ(view->GetItemRect(1).width(), 24);

    // Selected: the box in the selection colour, the symbol in the selected
    // text colour; unselected again: the style's own colour.
    const QColor selColor = RVToQColor(sheet.SelColor), selText = RVToQColor(sheet.SelTextColor);
    const QRect box = view->GetItemRect(1);
    const QPoint corner = box.topLeft() + QPoint(0, 0), inside = box.center();
    view->SetSelection(1, 1);
    QImage image = view->RenderToImage();
    EXPECT_TRUE(Near(image.pixelColor(corner), selColor, 2));
    EXPECT_TRUE(Near(image.pixelColor(inside), selText, 2));
    view->Deselect();
    image = view->RenderToImage();
    EXPECT_TRUE(Near(image.pixelColor(corner), Qt::white, 2));
    EXPECT_TRUE(Near(image.pixelColor(inside), QColor(0, 0, 255), 2));
}

TEST_F(RVViewTest, TextWrapsWithinTheWidthAndFollowsAlignment)
{
    TParaInfo right;
    right.Alignment = TRVAlignment::Right;
    right.RightIndent = 10;
    sheet.AddParaStyle(right);
    AddText(QStringLiteral("Revenue is recognised when the performance obligation is satisfied, "
                           "which may be at a point in time or over time, as the contract says."));
    TRVItem &r = AddText(QStringLiteral("Total"));
    r.ParaNo = 1;
    view->Format();
    const int width = view->TextWidth();
    int lines = 0;
    QString drawn; // the run's pieces, in order, hold its text once
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Piece->ItemNo == 0) {
            ++lines;
            EXPECT_LE(p.Rect.left(), width);
            EXPECT_LE(p.Rect.x() + p.Piece->Width, width + 4); // trailing space may stick out
            drawn += p.Para->Runs[size_t(p.Piece->Run)].PieceText(*p.Piece);
        }
        return true;
    });
    EXPECT_GE(lines, 2);
    EXPECT_EQ(drawn, view->Document().Items.Item(0).ItemText);
    const QRect total = view->GetItemRect(1);
    // Many runs of a few words: a run whose first word does not fit after
    // the pieces before it starts the next line.
    const int first = view->ItemCount();
    for (int i = 0; i < 40; ++i)
        AddText(QStringLiteral("debit%1 credit ").arg(i), 0, i == 0);
    view->Format();
    std::set<int> tops;
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Piece->ItemNo < first)
            return true;
        tops.insert(p.LineRect.top());
        const auto &run = p.Para->Runs[size_t(p.Piece->Run)];
        EXPECT_LE(p.Rect.x() + NaturalWidth(run, *p.Piece), width + 0.5) << p.Piece->ItemNo;
        return true;
    });
    EXPECT_GE(tops.size(), 3u);
    EXPECT_NEAR(total.right() + 1, view->Document().LeftMargin + width - 10, 1);
    EXPECT_GT(total.top(), view->GetItemRect(0).bottom());
}

// A line never breaks inside a number ("$", "2", ",000"), inside a term of
// letters and digits joined by a slash ("n/", "60"), inside a word whose
// parts are in two styles, nor before a closing mark, even where the run
// goes from a text into a control and on into the next text: at every width
// the run starts a line whole or stays whole.
TEST_F(RVViewTest, LinesNeverBreakInsideNumbersTermsOrWordsNorBeforeClosingMarks)
{
    TFontInfo bold;
    bold.Style = fsBold;
    const int boldStyle = sheet.AddTextStyle(bold);
    struct Case
    {
        const char *name;
        // Texts; a part in brackets is a control showing it, "[]" an answer
        // field that shows no text, a part in braces a text in bold.
        QStringList parts;
    };
    const Case cases[] = {
        {"text, value, text",
         {QStringLiteral("Each hundred units sold brings in the selling price: the revenue line rises by $"),
          QStringLiteral("[2]"), QStringLiteral(",000 for each hundred units.")}},
        {"text, value, text with a decimal part",
         {QStringLiteral("Total cost rises by the variable cost of each unit, $"), QStringLiteral("[1]"),
          QStringLiteral(".25 a unit, or $"), QStringLiteral("[12]"), QStringLiteral(",500.75 in the month.")}},
        {"a number across two texts",
         {QStringLiteral("The bank charged a service fee of 1"),
          QStringLiteral(",250.00 dollars for the year ending in December.")}},
        {"payment terms spelled by texts and values",
         {QStringLiteral("The company buys merchandise from its supplier at $"), QStringLiteral("[14]"),
          QStringLiteral(" a unit, on terms "), QStringLiteral("[2]"), QStringLiteral("/"), QStringLiteral("[10]"),
          QStringLiteral(", n/"), QStringLiteral("[60]"),
          QStringLiteral(". It pays the invoice within the discount period, or within n/"), QStringLiteral("[45]"),
          QStringLiteral(".")}},
        {"terms and closing marks within one text",
         {QStringLiteral("Terms of 2/10, n/30 (or n/45) apply; the buyer says \u201Cwe pay in full at n/60\u201D, "
                         "and the seller agrees: 1/15, n/90!")}},
        {"closing marks after an answer field",
         {QStringLiteral("How much interest does the company pay at the end of the second year of the note? "
                         "Interest: "),
          QStringLiteral("[]"), QStringLiteral(". Round it to whole dollars ("), QStringLiteral("[]"),
          QStringLiteral(")?")}},
        {"a word and a term in two styles",
         {QStringLiteral("The journal shows every entry with its debit"), QStringLiteral("{/credit}"),
          QStringLiteral(" columns side by side, and the accountant checks the totals of each recon"),
          QStringLiteral("{ciliation}"), QStringLiteral(" at the month's end.")}},
    };
    auto isClosing = [](QChar C) { return QStringLiteral(".,;:!?)]\"'\u2019\u201D\u00BB\u203A").contains(C); };
    for (const Case &c : cases) {
        view->Clear();
        QString expected;
        for (int i = 0; i < c.parts.size(); ++i) {
            const QString &part = c.parts[i];
            if (part == QLatin1String("[]")) {
                auto *field = new QLineEdit;
                field->resize(50, 20);
                Add(std::make_unique<TQVKRVControlItemInfo>(field, TRVVAlign::Baseline, 0, &sheet));
                expected += QLatin1Char('#');
            } else if (part.startsWith(QLatin1Char('['))) {
                Add(std::make_unique<TQVKRVControlItemInfo>(new ValueLabel(part.mid(1, part.size() - 2)),
                                                            TRVVAlign::Baseline, 0, &sheet));
                expected += part.mid(1, part.size() - 2);
            } else if (part.startsWith(QLatin1Char('{'))) {
                AddText(part.mid(1, part.size() - 2), boldStyle, i == 0);
                expected += part.mid(1, part.size() - 2);
            } else {
                AddText(part, 0, i == 0);
                expected += part;
            }
        }
        int broken = 0;
        for (int width = 120; width <= 460; width += 3) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            view->resize(width, 300);
            view->Format();
            // Each line's text, a control's shown in it ("#" for a field).
            std::map<int, QString> lines;
            std::map<int, int> rights;
            view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
                QString &line = lines[p.LineRect.top()];
                if (p.Piece->Kind == TRVPiece::pkText)
                    line += p.Para->Runs[size_t(p.Piece->Run)].PieceText(*p.Piece);
                else if (p.Item->StyleNo == rvsQVKControl) {
                    QObject *control = static_cast<TQVKRVControlItemInfo *>(p.Item)->Control();
                    if (auto *label = qobject_cast<QLabel *>(control))
                        line += label->text();
                    else
                        line += QLatin1Char('#');
                }
                rights[p.LineRect.top()] = qMax(rights[p.LineRect.top()], p.Rect.x() + p.Piece->Width);
                return true;
            });
            QString all;
            QString previous;
            for (const auto &[top, line] : lines) {
                all += line;
                if (!previous.isEmpty()) {
                    ++broken;
                    const QChar l = previous.back(), r = line.front();
                    const std::string split =
                        "split: \"" + previous.toStdString() + "\" / \"" + line.toStdString() + "\"";
                    EXPECT_FALSE(
                        (l.isDigit() || l == QLatin1Char(',') || l == QLatin1Char('.') || l == QLatin1Char('$'))
                        && r.isDigit())
                        << split;
                    EXPECT_FALSE(l.isDigit() && (r == QLatin1Char(',') || r == QLatin1Char('.'))) << split;
                    EXPECT_FALSE((l == QLatin1Char('/') && r.isLetterOrNumber())
                                 || (l.isLetterOrNumber() && r == QLatin1Char('/')))
                        << split;
                    EXPECT_FALSE(l.isLetterOrNumber() && r.isLetterOrNumber()) << split;
                    EXPECT_FALSE(!l.isSpace() && isClosing(r)) << split;
                }
                previous = line;
                // Trailing spaces may reach past the edge, nothing else.
                EXPECT_LE(rights[top], view->TextWidth() + 8) << line.toStdString();
            }
            EXPECT_EQ(all, expected);
        }
        EXPECT_GT(broken, 0) << c.name << ": no width broke the text";
    }
}

TEST_F(RVViewTest, TablesPlaceSpanningCells)
{
    AddText(QStringLiteral("Ledger"));
    auto table = std::make_unique<TRVTableItemInfo>(3, 3);
    table->BestWidth = 300;
    table->CellBorderWidth = 1;
    table->BorderWidth = 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->Cell(r, c)->Items.Item(0).ItemText = QStringLiteral("%1%2").arg(r).arg(c);
    table->MergeCells(0, 0, 2, 1);
    table->MergeCells(1, 2, 1, 2);
    TRVTableItemInfo &t = Add(std::move(table), true);
    view->Format();

    const TRVTableLayout *layout = nullptr;
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Piece->Kind == TRVPiece::pkTable)
            layout = p.Para->Tables[size_t(p.Piece->Table)].get();
        return !layout;
    });
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Width, 300);
    QRect cell[3][3];
    for (const TRVCellLayout &c : layout->Cells)
        cell[c.Row][c.Col] = c.Rect;
    EXPECT_EQ(layout->Cells.size(), size_t(9 - 2));
    // The spanning cell covers two columns and the spacing between them.
    EXPECT_EQ(cell[0][0].left(), cell[1][0].left());
    EXPECT_EQ(cell[0][0].right(), cell[1][1].right());
    EXPECT_EQ(cell[0][2].left(), cell[1][2].left());
    // The tall cell covers rows 1 and 2.
    EXPECT_EQ(cell[1][2].top(), cell[1][0].top());
    EXPECT_EQ(cell[1][2].bottom(), cell[2][0].bottom());
    EXPECT_GT(cell[2][0].top(), cell[1][0].bottom());
    // Cell text is laid out inside its cell, below the text before the table.
    const QRect tableBox = view->GetItemRect(1);
    EXPECT_GT(tableBox.top(), view->GetItemRect(0).bottom());
    int found = 0;
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (!p.InCell)
            return true;
        ++found;
        EXPECT_EQ(p.TopItemNo, 1);
        EXPECT_TRUE(tableBox.adjusted(-view->Document().LeftMargin, -view->Document().TopMargin, 0, 0)
                        .translated(0, 0)
                        .contains(p.Rect.topLeft()));
        return true;
    });
    EXPECT_EQ(found, 7);
    Q_UNUSED(t);
}

TEST_F(RVViewTest, LinksReportJumpsNumberedFromTheFirstJumpNumber)
{
    TFontInfo link;
    link.Jump = true;
    link.Color = rvcolors::clBlue;
    sheet.AddTextStyle(link);
    AddText(QStringLiteral("See "));
    AddText(QStringLiteral("the first note"), 1, false);
    AddText(QStringLiteral(" and "), 0, false);
    AddText(QStringLiteral("the second"), 1, false);
    view->FirstJumpNo = 100;
    view->Format();
    std::vector<int> jumps;
    QObject::connect(view.get(), &TRVView::Jump, [&](int No) { jumps.push_back(No); });
    const auto click = [&](int ItemNo) {
        const QRect r = view->GetItemRect(ItemNo);
        const QPointF at = QPointF(r.center()) - QPointF(0, view->VScrollPos());
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &release);
    };
    click(3);
    click(0); // not a link
    click(1);
    EXPECT_EQ(jumps, (std::vector<int>{101, 100}));
    int itemNo = -1;
    EXPECT_EQ(view->GetJumpItem(101, nullptr, &itemNo)->ItemText, QStringLiteral("the second"));
    EXPECT_EQ(itemNo, 3);
    EXPECT_EQ(view->GetJumpItem(102), nullptr);
}

TEST_F(RVViewTest, AppendingLaysOutOnlyTheNewParagraphAndKeepsEarlierPlaces)
{
    for (int i = 0; i < 30; ++i)
        AddText(QStringLiteral("Paragraph %1 of the step, long enough to wrap onto a second line here.").arg(i));
    auto *edit = new QLineEdit;
    edit->resize(50, 20);
    Add(std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, &sheet));
    view->Format();
    EXPECT_EQ(view->LastFormatted(), 30);
    std::vector<QRect> before;
    for (int i = 0; i < view->ItemCount(); ++i)
        before.push_back(view->GetItemRect(i));
    const QPoint editAt = edit->pos();
    const int height = view->DocumentHeight();

    const int start = view->ItemCount();
    AddText(QStringLiteral("The new step."));
    view->Format();
    EXPECT_EQ(view->LastFormatted(), 1);
    for (int i = 0; i < start; ++i)
        EXPECT_EQ(view->GetItemRect(i), before[size_t(i)]) << i;
    EXPECT_EQ(edit->pos(), editAt);
    EXPECT_GT(view->DocumentHeight(), height);

    // Taking the new content away again: the earlier items stay as they were.
    view->DeleteItems(start);
    EXPECT_EQ(view->ItemCount(), start);
    EXPECT_EQ(view->LastFormatted(), 0);
    EXPECT_EQ(view->DocumentHeight(), height);

    // A changed style lays everything out again.
    sheet.TextStyles[0].Size = 14;
    view->Format();
    EXPECT_EQ(view->LastFormatted(), 30);
}

TEST_F(RVViewTest, ScrollingMovesTextAndControlsTogether)
{
    view->Document().VScrollVisible = true;
    for (int i = 0; i < 40; ++i)
        AddText(QStringLiteral("Line %1").arg(i));
    auto *edit = new QLineEdit;
    edit->resize(50, 20);
    Add(std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, &sheet));
    view->SetVSmallStep(1);
    view->Format();
    ASSERT_GT(view->DocumentHeight(), view->viewport()->height());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), view->DocumentHeight() - view->viewport()->height());
    const int y = edit->y();
    view->SetVScrollPos(37);
    EXPECT_EQ(view->VScrollPos(), 37);
    EXPECT_EQ(edit->y(), y - 37);
    view->ScrollToItem(40);
    EXPECT_EQ(edit->y(), view->GetItemRect(40).top() - view->VScrollPos() + 1);
}

TEST_F(RVViewTest, ListMarkersCountPerLevel)
{
    TRVListInfo list;
    TRVListLevel level;
    level.ListType = TRVListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    level.MarkerIndent = 0;
    level.FirstIndent = 30;
    level.LeftIndent = 30;
    list.Levels.append(level);
    sheet.AddListStyle(list);
    for (int i = 0; i < 3; ++i) {
        auto marker = std::make_unique<TRVMarkerItemInfo>();
        marker->ListNo = 0;
        Add(std::move(marker), true);
        AddText(QStringLiteral("Entry"), 0, false);
    }
    view->Format();
    QStringList markers;
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Item->StyleNo == rvsListMarker && p.Piece->Kind == TRVPiece::pkText) {
            const TRVRun &run = p.Para->Runs[size_t(p.Piece->Run)];
            markers << run.PieceText(*p.Piece);
        }
        if (p.Item->IsText()) {
            EXPECT_EQ(p.Rect.x(), 30);
        }
        return true;
    });
    EXPECT_EQ(markers, (QStringList{"1.", "2.", "3."}));
}

} // namespace

namespace {

// Whatever Format kept from before, the page looks as a fresh layout of the
// same items draws it.
TEST_F(RVViewTest, AppendedContentPaintsAsAFreshLayoutDoes)
{
    TFontInfo bold;
    bold.Style = fsBold;
    sheet.AddTextStyle(bold);
    const auto fill = [&](TRVView &v, int Paragraphs) {
        for (int i = 0; i < Paragraphs; ++i) {
            auto a = std::make_unique<TRVItem>(0);
            a->ItemText = QStringLiteral("Step %1: the adjusting entry for accrued wages is ").arg(i);
            v.Document().Items.Add(std::move(a));
            auto b = std::make_unique<TRVItem>(1);
            b->ItemText = QStringLiteral("debit wages expense");
            b->SameAsPrev = true;
            v.Document().Items.Add(std::move(b));
        }
    };
    fill(*view, 6);
    view->Format();
    view->DeleteItems(8);
    fill(*view, 2);
    view->Format();
    EXPECT_LE(view->LastFormatted(), 2);

    TRVView fresh;
    fresh.setFrameStyle(0);
    fresh.SetStyle(&sheet);
    fresh.resize(400, 300);
    fill(fresh, 4);
    fill(fresh, 2);
    fresh.Format();
    EXPECT_TRUE(SameImage(view->RenderToImage(), fresh.RenderToImage(), 0, 0,
                          QStringLiteral(LEDGERLY_BUILD_DIR "/rvview_append_diff.png")));
}

// A word no line can break stays one piece as wide as the word; drawing
// it shapes only the part that can be seen, in parts when it is long.
// Painted whole into a picture as wide as the word, every stretch of it
// shows ink up to its end, whether it is drawn in one part or many; in
// the view, the part in sight draws as a short word's does, and the line
// after it is drawn.
TEST_F(RVViewTest, WordsWiderThanTheViewDrawAlongTheirWholeWidth)
{
    struct Case
    {
        const char *What;
        int Letters;
    } cases[] = {{"drawn at once", 3000}, {"drawn in parts", 12000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        view->Clear();
        AddText(QString(c.Letters, QLatin1Char('m')));
        AddText(QStringLiteral("Total"));
        view->Format();
        const QRect word = view->GetItemRect(0);
        ASSERT_GT(word.width(), c.Letters * 3);
        QImage whole(word.right() + 20, word.bottom() + 5, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            view->PaintDocument(painter, QPoint(view->Document().LeftMargin, view->Document().TopMargin), QRect(),
                                false);
        }
        for (int x = word.left(); x + 500 <= word.right(); x += 500)
            ASSERT_GT(Ink(whole, QRect(x, word.top(), 500, word.height())), 100) << x;
        EXPECT_NEAR(InkBounds(whole, QRect(0, word.top(), whole.width(), word.height())).right(), word.right(), 4);

        const QImage shown = view->RenderToImage();
        const QRect band(0, word.top(), shown.width(), word.height());
        view->Clear();
        AddText(QString(100, QLatin1Char('m')));
        AddText(QStringLiteral("Total"));
        view->Format();
        EXPECT_TRUE(SameImage(shown.copy(band), view->RenderToImage().copy(band), 0, 0,
                              QStringLiteral(LEDGERLY_BUILD_DIR "/rvview_wide_word_diff.png")));
        EXPECT_GT(Ink(shown, view->GetItemRect(1)), 20);
    }
}

// A tab stop's leader, however far the stop: the layout keeps one copy of
// the leader and how many copies the tab's width holds, for a line that does
// not wrap, a tab that starts a wrapping line, and stops of every alignment.
TEST_F(RVViewTest, ALeaderCostsTheLayoutOneCopyHoweverWideItsTab)
{
    constexpr int Stop = 1'000'000;
    struct Case
    {
        const char *What;
        bool NoWrap;
        bool TabFirst;
        TRVTabAlign Align;
        const char *Leader;
    } const cases[] = {
        {"left stop, no wrap", true, false, TRVTabAlign::Left, "."},
        {"right stop, no wrap", true, false, TRVTabAlign::Right, ". "},
        {"centre stop, no wrap", true, false, TRVTabAlign::Center, "–"},
        {"a tab starting a wrapping line", false, true, TRVTabAlign::Left, "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        view->Clear();
        sheet.ParaStyles.resize(1);
        TParaInfo para;
        para.Options = c.NoWrap ? rvpaoNoWrap : 0u;
        para.Tabs.append({Stop, c.Align, QString::fromUtf8(c.Leader)});
        const int paraNo = sheet.AddParaStyle(para);
        if (!c.TabFirst)
            AddText(QStringLiteral("Umsatzerlöse")).ParaNo = paraNo;
        auto tab = std::make_unique<TRVTabItemInfo>();
        tab->ParaNo = paraNo;
        Add(std::move(tab), c.TabFirst);
        AddText(QStringLiteral("1 250,00 €"), 0, false);
        view->Format();
        int tabs = 0;
        view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
            if (p.Item->StyleNo != rvsTab)
                return true;
            ++tabs;
            const TRVPiece &piece = *p.Piece;
            EXPECT_GT(piece.Width, Stop / 2);
            if (piece.Run < 0) {
                ADD_FAILURE() << "the tab has no leader";
                return true;
            }
            const TRVRun &leader = p.Para->Runs[size_t(piece.Run)];
            EXPECT_EQ(leader.Text, QString::fromUtf8(c.Leader));
            // Whole copies fill the tab to within one copy.
            EXPECT_GT(leader.CopyWidth, 1);
            EXPECT_LE(leader.Copies * leader.CopyWidth, piece.Width);
            EXPECT_GT((leader.Copies + 1) * leader.CopyWidth, piece.Width);
            return true;
        });
        EXPECT_EQ(tabs, 1);
    }
}

// A leader scrolled along, in a line that does not wrap and reaches a box
// far to the right: the view shows its dots wherever it is scrolled to,
// each where it stands in the whole row, and a page painted far along the
// tab draws only the dots it shows, as one at the tab's start does.
TEST_F(RVViewTest, ALeaderScrolledAlongShowsItsDotsAndDrawsOnlyThoseInSight)
{
    TParaInfo para;
    para.Options = rvpaoNoWrap;
    para.Tabs.append({1'000'000, TRVTabAlign::Left, QStringLiteral(".")});
    const int paraNo = sheet.AddParaStyle(para);
    AddText(QStringLiteral("Kasse")).ParaNo = paraNo;
    auto tab = std::make_unique<TRVTabItemInfo>();
    tab->ParaNo = paraNo;
    Add(std::move(tab));
    auto *far = new QLineEdit;
    far->resize(80, 20);
    Add(std::make_unique<TQVKRVControlItemInfo>(far, TRVVAlign::Baseline, 0, &sheet));
    view->SetWideScroll(true);
    view->show();
    view->Format();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 900'000);
    const QRect tabRect = view->GetItemRect(1);
    qreal copy = 0; // the width of one dot
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Item->StyleNo == rvsTab && p.Piece->Run >= 0)
            copy = QFontMetricsF(p.Para->Runs[size_t(p.Piece->Run)].Font).horizontalAdvance(QStringLiteral("."));
        return true;
    });
    ASSERT_GT(copy, 1);
    // The dots of the line's band in the viewport scrolled to Pos.
    const auto dots = [&](int Pos) {
        view->SetHScrollPos(Pos);
        const QImage shown = view->viewport()->grab().toImage();
        return shown.copy(0, tabRect.top() - view->VScrollPos(), shown.width(), tabRect.height());
    };
    const QImage near = dots(2000);
    const int width = near.width();
    ASSERT_GT(width, 200);
    // A dot in every stretch three dots wide.
    for (int x = 0; x + 3 * copy < width; x += int(3 * copy))
        ASSERT_GT(Ink(near, QRect(x, 0, int(3 * copy) + 1, near.height())), 0) << x;
    // 64 copies span whole pixels: scrolled by a multiple of that, the view
    // shows the same dots, far along the tab as near its start.
    const int period = int(64 * copy);
    ASSERT_EQ(period, 64 * copy);
    const int farPos = 2000 + (600'000 / period) * period;
    EXPECT_TRUE(SameImage(dots(farPos), near, 0, 0, QStringLiteral(LEDGERLY_BUILD_DIR "/rvview_leader_diff.png")));

    // What a page 400 pixels wide records of the line, near the tab's start
    // and far along it: the same dots, so about as much.
    const auto recorded = [&](int Left) {
        QPicture page;
        page.setBoundingRect(QRect(0, 0, 400, 100));
        QPainter painter(&page);
        const QRect window(Left, 0, 400, 100);
        view->PaintDocument(painter, -window.topLeft(), window, false);
        painter.end();
        return page.size();
    };
    const uint atStart = recorded(tabRect.left() + 100), along = recorded(tabRect.left() + 600'000);
    EXPECT_GT(atStart, 0u);
    EXPECT_LT(along, 2 * atStart);
}

TEST(ImageProbeTest, DifferencesBeyondTheToleranceFailAndAreSaved)
{
    QImage a(20, 10, QImage::Format_ARGB32), b(20, 10, QImage::Format_ARGB32);
    a.fill(Qt::white);
    b.fill(QColor(250, 250, 250));
    const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/imageprobe_diff.png");
    QFile::remove(file);
    EXPECT_TRUE(SameImage(a, b, 5, 0, file));
    b.setPixelColor(3, 4, Qt::black);
    b.setPixelColor(4, 4, Qt::black);
    EXPECT_TRUE(SameImage(a, b, 5, 2, file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(SameImage(a, b, 5, 1, file));
    const QImage diff(file);
    ASSERT_FALSE(diff.isNull());
    EXPECT_EQ(diff.pixelColor(3, 4), QColor(255, 0, 0));
    EXPECT_NE(diff.pixelColor(5, 4), QColor(255, 0, 0));
    EXPECT_FALSE(SameImage(a, a.scaled(10, 10), 5, 0, file));
}

// Appending with FormatFrom lays out only what was appended (and the
// paragraph an appended item continues, or one whose control was resized
// or replaced meanwhile), and the result is the layout a full Format of the
// same items gives: every piece where it was, the same height and width,
// links and hosted controls included.
TEST_F(RVViewTest, FormatFromAfterAppendingEqualsAFullLayout)
{
    TFontInfo link;
    link.Jump = true;
    link.Style = fsUnderline;
    const int linkStyle = sheet.AddTextStyle(link);
    struct TStep
    {
        const char *What;
        int Laid; // paragraphs FormatFrom lays out
        std::function<void(TRVItemContainer &, std::vector<QLineEdit *> &)> Append;
    };
    const auto text = [](TRVItemContainer &Items, const QString &Text, int Style, bool NewPara, bool Break = false) {
        auto item = std::make_unique<TRVItem>(Style);
        item->ItemText = Text;
        item->SameAsPrev = !NewPara;
        item->BR = Break;
        Items.Add(std::move(item));
    };
    const auto control = [&](TRVItemContainer &Items, std::vector<QLineEdit *> &Edits) {
        auto *edit = new QLineEdit;
        edit->resize(60, 20);
        Edits.push_back(edit);
        auto item = std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, &sheet);
        item->SameAsPrev = true;
        Items.Add(std::move(item));
    };
    const std::vector<TStep> steps = {
        {"the text before", 6,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &Edits) {
             for (int i = 0; i < 5; ++i) {
                 text(Items, QStringLiteral("Paragraph %1 of the step, long enough to wrap onto a second line.").arg(i),
                      0, true);
                 if (i == 2)
                     control(Items, Edits);
             }
             text(Items, QStringLiteral("see the rule"), linkStyle, true);
         }},
        {"a paragraph", 1,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &) {
             text(Items, QStringLiteral("Record the accrued interest."), 0, true);
         }},
        {"a run continuing the last paragraph", 1,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &) {
             text(Items, QStringLiteral(" It is owed at the end of the period, and the entry debits expense."), 0,
                  false);
         }},
        {"a line break in the last paragraph", 1,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &) {
             text(Items, QStringLiteral("Next line"), 0, false, true);
         }},
        {"a table", 1,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &) {
             auto table = std::make_unique<TRVTableItemInfo>(2, 2);
             for (int r = 0; r < 2; ++r)
                 for (int c = 0; c < 2; ++c)
                     table->Cell(r, c)->Items.Item(0).ItemText = QStringLiteral("Cell %1 %2").arg(r).arg(c);
             Items.Add(std::move(table));
         }},
        {"a paragraph with a link after the table", 1,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &) {
             text(Items, QStringLiteral("Then "), 0, true);
             text(Items, QStringLiteral("the closing entries"), linkStyle, false);
         }},
        // Refreshing a page's controls can resize one in a paragraph laid
        // out before: that paragraph is laid out again with the new one.
        {"a paragraph after a control above grew", 2,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &Edits) {
             Edits.front()->resize(180, 34);
             text(Items, QStringLiteral("Post the adjusting entry."), 0, true);
         }},
        {"a control above replaced", 2,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &Edits) {
             auto *edit = new QLineEdit;
             edit->resize(90, 26);
             Edits.front() = edit;
             for (int i = 0; i < Items.Count(); ++i)
                 if (auto *c = dynamic_cast<TQVKRVControlItemInfo *>(&Items.Item(i))) {
                     c->SetControl(edit);
                     break;
                 }
             text(Items, QStringLiteral("Close the period."), 0, true);
         }},
        {"a paragraph with a control", 2,
         [&](TRVItemContainer &Items, std::vector<QLineEdit *> &Edits) {
             text(Items, QStringLiteral("Amount:"), 0, true);
             control(Items, Edits);
             text(Items, QStringLiteral("Done."), 0, true);
         }},
        {"nothing", 0, [](TRVItemContainer &, std::vector<QLineEdit *> &) {}},
    };

    view->Document().VScrollVisible = false;
    std::vector<QLineEdit *> incEdits;
    TRVItemContainer &items = view->Document().Items;
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(steps[k].What);
        const int start = items.Count();
        steps[k].Append(items, incEdits);
        if (k == 0)
            view->Format();
        else
            view->FormatFrom(start);
        EXPECT_EQ(view->LastFormatted(), steps[k].Laid);

        // The same items laid out at once.
        TRVView full;
        full.setFrameStyle(0);
        full.SetStyle(&sheet);
        full.resize(400, 300);
        full.Document().VScrollVisible = false;
        std::vector<QLineEdit *> fullEdits;
        for (size_t j = 0; j <= k; ++j)
            steps[j].Append(full.Document().Items, fullEdits);
        full.Format();

        ASSERT_EQ(full.ItemCount(), view->ItemCount());
        EXPECT_EQ(view->DocumentHeight(), full.DocumentHeight());
        EXPECT_EQ(view->Layout().ContentWidth(), full.Layout().ContentWidth());
        const auto pieces = [](const TRVView &V) {
            std::vector<std::tuple<int, int, bool, QRect, QRect, int>> out;
            V.Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
                out.emplace_back(p.Piece->ItemNo, p.TopItemNo, p.InCell, p.Rect, p.LineRect, p.Baseline);
                return true;
            });
            return out;
        };
        EXPECT_EQ(pieces(*view), pieces(full));
        const auto jumps = [](const TRVView &V) {
            std::vector<std::pair<int, int>> out;
            for (const auto &hit : V.Layout().Jumps())
                out.emplace_back(hit.ItemNo, hit.TopItemNo);
            return out;
        };
        EXPECT_EQ(jumps(*view), jumps(full));
        for (int i = 0; i < view->ItemCount(); ++i)
            EXPECT_EQ(view->Layout().JumpIndexOf(&items.Item(i)),
                      full.Layout().JumpIndexOf(&full.Document().Items.Item(i)))
                << i;
        ASSERT_EQ(incEdits.size(), fullEdits.size());
        for (size_t e = 0; e < incEdits.size(); ++e)
            EXPECT_EQ(incEdits[e]->pos(), fullEdits[e]->pos()) << e;
    }

    // Taking the last steps away again keeps the rest as a full layout has it.
    const int height = view->DocumentHeight();
    items.Delete(items.Count() - 3, 3);
    view->FormatFrom(items.Count());
    EXPECT_EQ(view->LastFormatted(), 0);
    EXPECT_LT(view->DocumentHeight(), height);
    EXPECT_EQ(int(view->Layout().Jumps().size()), 2);
}

} // namespace

// System colours are 0x80000000 plus the index, as problem documents write
// them; a value with a top byte of FF resolves by its index alike, and the
// special values still give the fallback.
TEST(RVColor, SystemColoursInEitherFormResolveAlike)
{
    EXPECT_EQ(rvcolors::clWindow, TColor(0x80000005u));
    EXPECT_EQ(rvcolors::clBtnFace, TColor(0x8000000Fu));
    for (unsigned index : {5u, 8u, 13u, 15u})
        EXPECT_EQ(RVToQColor(TColor(0x80000000u | index)), RVToQColor(TColor(0xFF000000u | index))) << index;
    EXPECT_EQ(RVToQColor(TColor(0x80000005u)), QColor(Qt::white));
    EXPECT_EQ(RVToQColor(rvcolors::clNone, Qt::red), QColor(Qt::red));
    EXPECT_EQ(RVToQColor(0x0000FF), QColor(Qt::red));
}

// A screen reader reads the view's text, not just its name: text items as
// they stand, a value label by its value, an answer field by its name, a
// line feed between paragraphs; read-only, any range clamped to the text.
TEST_F(RVViewTest, ScreenReadersGetTheDocumentsText)
{
    AddText(QStringLiteral("Cost of goods sold"));
    AddText(QStringLiteral("Inventory of "));
    auto *value = new QLabel(QStringLiteral("$4,200"));
    value->setAccessibleName(QStringLiteral("Value"));
    Add(std::make_unique<TQVKRVControlItemInfo>(value, TRVVAlign::Baseline, 0, &sheet));
    AddText(QStringLiteral(" at the start. Answer: "), 0, false);
    auto *answer = new QLineEdit;
    answer->setAccessibleName(QStringLiteral("Answer 1"));
    Add(std::make_unique<TQVKRVControlItemInfo>(answer, TRVVAlign::Baseline, 0, &sheet));
    view->Format();

    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(reader);
    QAccessibleTextInterface *text = reader->textInterface();
    ASSERT_TRUE(text);
    const QString all = QStringLiteral("Cost of goods sold\nInventory of $4,200 at the start. Answer: Answer 1");
    EXPECT_EQ(text->characterCount(), all.size());
    EXPECT_EQ(text->text(0, text->characterCount()), all);
    EXPECT_EQ(text->text(8, 13), "goods");
    EXPECT_EQ(text->text(-5, 4), "Cost");
    EXPECT_EQ(text->text(all.size() - 8, all.size() + 50), "Answer 1");
    EXPECT_EQ(text->text(10, 3), "");
    EXPECT_TRUE(reader->state().readOnly);
    EXPECT_EQ(reader->text(QAccessible::Name), "");

    // The text follows the document.
    AddText(QStringLiteral("More."));
    view->Format();
    EXPECT_TRUE(text->text(0, -1).endsWith("Answer 1\nMore.")) << text->text(0, -1).toStdString();
}

// A view that scrolls sideways takes a horizontal range only for a box
// wider than it, as far as the box reaches; text keeps wrapping at the
// view's width; Shift with the wheel and EnsureVisible reach the far end,
// and the controls move with the text.
TEST_F(RVViewTest, ABoxWiderThanTheViewScrollsSidewaysWhileTextWrapsAtItsWidth)
{
    view->SetWideScroll(true);
    view->show();
    const QString words = QStringLiteral("many words that wrap many times within the view ").repeated(8);
    AddText(words);
    view->Format();
    const int textLines = int(view->Layout().Root().Paras.front()->Lines.size());
    ASSERT_GT(textLines, 2);
    // Text alone, however long, gives no range.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    auto *wide = new QLineEdit;
    wide->resize(1500, 20);
    auto *far = new QLineEdit(wide);
    far->setGeometry(1400, 0, 90, 20);
    Add(std::make_unique<TQVKRVControlItemInfo>(wide, TRVVAlign::Baseline, 0, &sheet), true);
    view->Format();
    const TRVDocument &doc = view->Document();
    EXPECT_GE(view->Layout().BoxWidth(), 1500); // with the item's spacing
    EXPECT_EQ(view->ScrollWidth(), doc.LeftMargin + view->Layout().BoxWidth() + doc.RightMargin);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), view->ScrollWidth() - view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(int(view->Layout().Root().Paras.front()->Lines.size()), textLines) << "the text wraps as before";
    EXPECT_EQ(view->TextWidth(), view->viewport()->width() - doc.LeftMargin - doc.RightMargin);

    // Shift with the wheel moves sideways, text and control together.
    const int x = wide->x();
    QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_GT(view->HScrollPos(), 0);
    EXPECT_EQ(wide->x(), x - view->HScrollPos());
    EXPECT_EQ(view->VScrollPos(), 0);

    // A widget at the far end is brought in, and back at the start.
    view->EnsureWidgetVisible(far);
    const QRect shown(far->mapTo(view->viewport(), QPoint(0, 0)), far->size());
    EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.x();
    EXPECT_GT(view->HScrollPos(), 1000);
    // The document's left edge.
    view->EnsureVisible(QRect(-view->HScrollPos(), 0, 5, 5));
    EXPECT_EQ(view->HScrollPos(), 0);

    // A view that does not scroll sideways keeps no range.
    view->SetWideScroll(false);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// Pictures as authors make them: a logo drawn on a magenta ground, marked
// transparent so that only the logo shows on the page, and a hot spot that
// lights up while the mouse is over it and goes back when it leaves.
TEST_F(RVViewTest, TransparentBitmapsLeaveOutTheirColourAndHotSpotsLightUnderTheMouse)
{
    const QRgb ground = qRgb(255, 0, 255), logoInk = qRgb(0, 100, 0);
    QImage logo(6, 6, QImage::Format_RGB32);
    logo.fill(ground);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            logo.setPixel(x, y, logoInk);
    struct Case
    {
        const char *What;
        bool Transparent;
        bool Fixed;
        TColor Colour;
        bool GroundShows;
    } cases[] = {
        {"opaque", false, false, 0, true},
        {"transparent, colour from its own pixels", true, false, 0, false},
        {"transparent, fixed magenta", true, true, TColor(0x00FF00FF), false},
        {"transparent, fixed black: the ground stays", true, true, 0, true},
    };
    for (const Case &c : cases) {
        auto picture = std::make_unique<TRVGraphicItemInfo>();
        picture->Picture = TRVPicture::FromImage(logo);
        picture->Picture.Transparent = c.Transparent;
        picture->Picture.TransparentModeFixed = c.Fixed;
        picture->Picture.TransparentColor = c.Colour;
        Add(std::move(picture));
    }
    QImage red(6, 6, QImage::Format_RGB32), blue(6, 6, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    blue.fill(qRgb(0, 0, 220));
    auto hotspot = std::make_unique<TRVBulletItemInfo>(rvsHotspot);
    hotspot->ImageList = std::make_shared<TRVImageList>(6, 6);
    hotspot->ImageList->Add(red);
    hotspot->HotImageIndex = hotspot->ImageList->Add(blue);
    hotspot->ItemText = QStringLiteral("Réponse « détaillée »");
    const int hot = int(std::size(cases));
    Add(std::move(hotspot), true);
    view->Format();

    QImage shown = view->RenderToImage();
    for (int i = 0; i < hot; ++i) {
        SCOPED_TRACE(cases[i].What);
        const QRect r = view->GetItemRect(i);
        const QPoint corner = r.topLeft() + QPoint(1, 1); // inside the spacing
        EXPECT_EQ(shown.pixel(r.center()), logoInk);
        EXPECT_EQ(shown.pixel(corner) == ground, cases[i].GroundShows);
        if (!cases[i].GroundShows) {
            EXPECT_EQ(shown.pixel(corner), qRgb(255, 255, 255));
        }
    }

    const QRect spot = view->GetItemRect(hot);
    EXPECT_EQ(shown.pixel(spot.center()), red.pixel(0, 0));
    const QPointF at = QPointF(spot.center()) - QPointF(0, view->VScrollPos());
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(view->RenderToImage().pixel(spot.center()), blue.pixel(0, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(view->RenderToImage().pixel(spot.center()), red.pixel(0, 0));
}

// A background picture of four 4 x 4 quadrants: red, green / blue, yellow.
constexpr QRgb QRed = qRgb(220, 0, 0), QGreen = qRgb(0, 160, 0), QBlue = qRgb(0, 0, 220), QYellow = qRgb(240, 220, 0);
TRVPicture Quadrants()
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, y < 4 ? (x < 4 ? QRed : QGreen) : (x < 4 ? QBlue : QYellow));
    return TRVPicture::FromImage(image);
}

// The view's own background picture: stretched over the window, tiled from
// the window's corner ("fixedtile": stays put while the text scrolls) or
// from the document's ("tile": goes with the text), centred on the
// document's colour, or none at all when the style is the colour's.
TEST_F(RVViewTest, TheViewsBackgroundPictureIsStretchedTiledOrCentred)
{
    const QRgb paper = qRgb(200, 200, 190);
    TRVDocument &doc = view->Document();
    doc.Color = TColor(0x00BEC8C8); // 00BBGGRR
    doc.BackgroundBitmap = Quadrants();
    doc.LeftMargin = 40;
    // Blank lines: long enough to scroll, with nothing drawn over the ground.
    for (int i = 0; i < 60; ++i)
        AddText(QStringLiteral("  "));
    view->show();
    view->Format();
    const QSize window = view->viewport()->size();
    ASSERT_GT(view->DocumentHeight(), window.height() + 10);
    const int w = window.width(), h = window.height();
    const QPoint mid(w / 2, h / 2);
    struct Probe
    {
        QPoint At;
        QRgb Colour;
    };
    struct Case
    {
        const char *What;
        TRVBackgroundStyle Style;
        int Scroll;
        std::vector<Probe> Probes;
        bool RedClear = false; // the bitmap is transparent, red left out
    } cases[] = {
        {"colour only", TRVBackgroundStyle::NoBitmap, 0, {{{1, 1}, paper}, {mid, paper}}},
        {"stretched",
         TRVBackgroundStyle::Stretched,
         0,
         {{{w / 4, h / 4}, QRed}, {{3 * w / 4, h / 4}, QGreen}, {{w / 4, 3 * h / 4}, QBlue}, {{3 * w / 4, 3 * h / 4}, QYellow}}},
        {"stretched, scrolled: stays over the window", TRVBackgroundStyle::Stretched, 6, {{{w / 4, h / 4}, QRed}, {{w / 4, 3 * h / 4}, QBlue}}},
        {"centred", TRVBackgroundStyle::Centered, 0,
         {{mid + QPoint(-2, -2), QRed}, {mid + QPoint(1, 1), QYellow}, {mid + QPoint(-6, 0), paper}, {{1, 1}, paper}}},
        {"fixed tiles", TRVBackgroundStyle::Tiled, 0,
         {{{1, 1}, QRed}, {{5, 1}, QGreen}, {{1, 5}, QBlue}, {{9, 9}, QRed}, {{13, 21}, QYellow}}},
        {"fixed tiles, scrolled: stay", TRVBackgroundStyle::Tiled, 6, {{{1, 1}, QRed}, {{1, 5}, QBlue}, {{13, 21}, QYellow}}},
        {"scrolling tiles", TRVBackgroundStyle::TiledAndScrolled, 0, {{{1, 1}, QRed}, {{5, 5}, QYellow}, {{9, 9}, QRed}}},
        {"scrolling tiles, scrolled by 6: move up with the text", TRVBackgroundStyle::TiledAndScrolled, 6,
         {{{1, 0}, QBlue}, {{1, 1}, QBlue}, {{5, 1}, QYellow}, {{1, 2}, QRed}, {{5, 2}, QGreen}}},
        {"stretched, transparent: the colour shows where red was", TRVBackgroundStyle::Stretched, 0,
         {{{w / 4, h / 4}, paper}, {{3 * w / 4, h / 4}, QGreen}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        doc.BackgroundStyle = c.Style;
        doc.BackgroundBitmap.Transparent = c.RedClear;
        doc.BackgroundBitmap.TransparentModeFixed = true;
        doc.BackgroundBitmap.TransparentColor = TColor(0x000000DC);
        view->SetVScrollPos(c.Scroll);
        ASSERT_EQ(view->VScrollPos(), c.Scroll);
        const QImage shown = view->viewport()->grab().toImage();
        ASSERT_EQ(shown.size(), window);
        for (const Probe &p : c.Probes)
            EXPECT_EQ(QColor(shown.pixel(p.At)), QColor(p.Colour)) << p.At.x() << "," << p.At.y();
    }
}

// A table's picture lies over the table under its cells, a cell's over the
// cell under its text; each follows its own style. A cell whose style is
// the colour's shows no picture of its own even when it keeps one.
TEST_F(RVViewTest, TablesAndCellsPaintTheirBackgroundPictures)
{
    AddText(QStringLiteral("Bilan « simplifié » — 1 250 €"));
    auto table = std::make_unique<TRVTableItemInfo>(2, 2);
    table->BestWidth = 200;
    table->BackgroundStyle = TRVItemBackgroundStyle::Stretch;
    table->BackgroundImage = Quadrants();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            table->Cell(r, c)->BestHeight = 40;
            table->Cell(r, c)->Items.Item(0).ItemText = QString();
        }
    TRVTableCellData &centred = *table->Cell(0, 0);
    centred.Color = TColor(0x00FFFF80); // light cyan
    centred.BackgroundStyle = TRVItemBackgroundStyle::Center;
    centred.BackgroundImage = Quadrants();
    TRVTableCellData &tiled = *table->Cell(1, 1);
    tiled.BackgroundStyle = TRVItemBackgroundStyle::Tile;
    tiled.BackgroundImage = Quadrants();
    table->Cell(1, 0)->BackgroundImage = Quadrants(); // style "color": not shown
    Add(std::move(table), true);
    view->Format();

    const TRVTableLayout *layout = nullptr;
    view->Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Piece->Kind == TRVPiece::pkTable)
            layout = p.Para->Tables[size_t(p.Piece->Table)].get();
        return !layout;
    });
    ASSERT_NE(layout, nullptr);
    const QRect box = view->GetItemRect(1);
    QRect cell[2][2];
    for (const TRVCellLayout &c : layout->Cells)
        cell[c.Row][c.Col] = c.Rect.translated(box.topLeft());
    ASSERT_GT(cell[0][0].height(), 20);

    const QImage shown = view->RenderToImage();
    const QPoint centre = cell[0][0].center();
    const struct
    {
        const char *What;
        QPoint At;
        QRgb Colour;
    } probes[] = {
        {"table, over the top-right cell", cell[0][1].center(), QGreen},
        {"table, over the cell whose style is the colour", cell[1][0].center(), QBlue},
        {"centred in its cell", centre + QPoint(-2, -2), QRed},
        {"centred in its cell", centre + QPoint(1, 1), QYellow},
        {"the cell's colour round its centred picture", cell[0][0].topLeft() + QPoint(2, 2), qRgb(0x80, 0xFF, 0xFF)},
        {"tiled from the cell's corner", cell[1][1].topLeft() + QPoint(1, 1), QRed},
        {"tiled from the cell's corner", cell[1][1].topLeft() + QPoint(5, 1), QGreen},
        {"tiled from the cell's corner", cell[1][1].topLeft() + QPoint(9, 13), QBlue},
    };
    for (const auto &p : probes) {
        SCOPED_TRACE(p.What);
        EXPECT_EQ(QColor(shown.pixel(p.At)), QColor(p.Colour)) << p.At.x() << "," << p.At.y();
    }
}
