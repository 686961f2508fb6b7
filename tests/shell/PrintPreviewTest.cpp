// The print preview and the progress window driven by keys through the real
// windows: paging with Page Up and Page Down and the buttons' states (answer
// pages included), the zoom choices and the fitting scale following a
// resize, printing, Escape and the close button printing nothing, another
// printer's page size; the counter and Cancel of the progress window.
#include "shell/FrmPrintPreview.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"
#include "support/KeyScript.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A key press as a person makes it: to the widget with the focus.
void Key(QWidget *Window, int KeyCode)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != Window)
        target = Window->focusWidget() ? Window->focusWidget() : Window;
    QKeyEvent override(QEvent::ShortcutOverride, KeyCode, Qt::NoModifier);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, KeyCode, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, KeyCode, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    Settle();
}

QPushButton *Button(QWidget *W, const QString &Text)
{
    for (QPushButton *b : W->findChildren<QPushButton *>())
        if (b->text() == Text)
            return b;
    ADD_FAILURE() << "no button " << Text.toStdString();
    return nullptr;
}

// The button's caption has room in it, as its style draws it.
bool CaptionFits(const QPushButton *B)
{
    QStyleOptionButton option;
    option.initFrom(B);
    option.text = B->text();
    const QRect room = B->style()->subElementRect(QStyle::SE_PushButtonContents, &option, B);
    return B->fontMetrics().horizontalAdvance(B->text()) <= room.width()
           && B->fontMetrics().height() <= room.height();
}

// Moves the focus with Tab until it is on W (at most a round of the window).
void TabTo(QWidget *Window, QWidget *W)
{
    for (int i = 0; i < 10 && QApplication::focusWidget() != W; ++i)
        Key(Window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), W);
}

QByteArray LongProblem(int Paragraphs)
{
    QString text;
    for (int i = 1; i <= Paragraphs; ++i)
        text += QStringLiteral("<text>Line %1 of the long problem.</text>").arg(i);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\"><objects>"
                          "<field name=\"ans\" rule=\"numeric\"><solution><expr>42</expr></solution></field></objects>"
                          "<windows><window name=\"w\"><step name=\"s\"><rvxml><document>%1"
                          "<text>Answer: </text><control br=\"0\">ans</control></document></rvxml>"
                          "</step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"s\"/></controller></qvk>")
        .arg(text)
        .toUtf8();
}

class PrintPreview : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }

    // A rendered single-problem job of Paragraphs lines, to a PDF file.
    void Job(int Paragraphs)
    {
        const QString file = Dir.filePath(QStringLiteral("p%1.qvk").arg(++Count));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(LongProblem(Paragraphs));
        f.close();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->LoadFile(file, false, false);
        ASSERT_TRUE(Panel->Problem());
        auto device = TPrintDevice::CreatePdf(Pdf());
        device->SetLandscape(true);
        Printer.SetDevice(std::move(device));
        Printer.SetProblem(Panel->Problem());
        Printer.QuestionLabel = QStringLiteral("1.");
        Printer.Prepare();
    }
    int Pages() const { return Printer.GetPageCount() + Printer.GetAnswerPageCount(); }
    QString Pdf() const { return Dir.filePath(QStringLiteral("out.pdf")); }

    // The preview of the job, shown; the dialog runs outside a modal loop
    // so that the test can drive it.
    std::unique_ptr<TfrmPrintPreview> Open()
    {
        auto w = std::make_unique<TfrmPrintPreview>();
        w->Attach(&Printer);
        w->show();
        w->activateWindow();
        Settle();
        return w;
    }

    QTemporaryDir Dir;
    int Count = 0;
    std::unique_ptr<TQVKProblemPanel> Panel;
    TQVKPrinter Printer;
};

TEST_F(PrintPreview, TheWindowIsLaidOutWithItsControlsNamed)
{
    Job(3);
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_EQ(w->size(), QSize(709, 581));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // At its design place and size, or as wide as its caption needs.
    const QRect select = Button(w.get(), QStringLiteral("Select Printer..."))->geometry();
    EXPECT_EQ(select.topLeft(), QPoint(8, 8));
    EXPECT_EQ(select.height(), 25);
    EXPECT_GE(select.width(), 97);
    auto *zoom = w->findChild<QComboBox *>();
    ASSERT_TRUE(zoom);
    QStringList items;
    for (int i = 0; i < zoom->count(); ++i)
        items << zoom->itemText(i);
    EXPECT_EQ(items, (QStringList{"100%", "75%", "50%", "25%", "Fit to Screen"}));
    EXPECT_EQ(zoom->currentIndex(), 0);
    for (QWidget *c : w->findChildren<QWidget *>())
        if (c->focusPolicy() & Qt::TabFocus) {
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->metaObject()->className();
        }
    // The right-hand controls keep their distance to the right edge.
    QPushButton *print = Button(w.get(), QStringLiteral("Print"));
    const int gap = w->width() - print->geometry().right();
    w->resize(900, 600);
    Settle();
    EXPECT_EQ(w->width() - print->geometry().right(), gap);
    EXPECT_EQ(w->findChild<QScrollArea *>()->geometry(), QRect(0, 41, 900, 600 - 41));
}

// "Zoom" shows whole beside its drop-down, also after a resize, the
// drop-down shows its longest choice whole, and the
// page's edges show against the dark background at 100% (where the page is
// larger than the window) as at Fit to Screen.
TEST_F(PrintPreview, TheZoomLabelIsWholeAndThePagesEdgeShowsAtEveryZoom)
{
    Job(3);
    auto w = Open();
    auto *zoom = w->findChild<QComboBox *>();
    QLabel *label = nullptr;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->text() == QLatin1String("Zoom"))
            label = l;
    ASSERT_TRUE(label);
    for (const QSize size : {QSize(709, 581), QSize(1000, 700)}) {
        w->resize(size);
        Settle();
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LT(label->geometry().right(), zoom->geometry().left());
        // "Fit to Screen" shows whole in the drop-down, clear of Previous.
        EXPECT_GE(zoom->width(), zoom->sizeHint().width());
        EXPECT_LT(zoom->geometry().right(), Button(w.get(), QStringLiteral("Previous"))->geometry().left());
    }
    const QString dir = qEnvironmentVariable("LEDGERLY_SHOT_DIR");
    auto *scroll = w->findChild<QScrollArea *>();
    for (int index : {0, 4}) {
        SCOPED_TRACE(index);
        zoom->setCurrentIndex(index);
        Settle();
        const QImage shot = scroll->viewport()->grab().toImage();
        if (!dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/print-preview-zoom%1.png").arg(index));
        // Where the page picture starts, seen in the viewport: the pixel
        // before it is the background, the picture's own first pixel the
        // page's darker edge, the next one the paper.
        const QPoint at = w->Image()->mapTo(scroll->viewport(), QPoint(0, 0));
        ASSERT_GE(at.x(), 1);
        ASSERT_GE(at.y(), 1);
        const int y = at.y() + 40;
        EXPECT_NE(shot.pixelColor(at.x() - 1, y), QColor(Qt::white));
        EXPECT_LT(shot.pixelColor(at.x(), y).lightness(), 160);
        EXPECT_EQ(shot.pixelColor(at.x() + 2, y), QColor(Qt::white));
    }
}

// Page Down to the end and Page Up back, checking the buttons on each page.
// The answer sheet comes with a batch, whose pages exist only while it is
// shown: that case is walked from inside the engine's preview.
TEST_F(PrintPreview, PageKeysWalkEveryPageAndTheButtonsFollow)
{
    struct TCase
    {
        const char *Name;
        int Paragraphs;
        bool AnswerSheet;
    };
    for (const TCase &c : {TCase{"one page", 3, false}, TCase{"several pages", 110, false},
                           TCase{"a batch with its answer sheet", 110, true}}) {
        SCOPED_TRACE(c.Name);
        Printer.ResetPages();
        Job(c.Paragraphs);
        int walked = 0;
        auto walk = [&] {
            const int n = Pages();
            ASSERT_GE(n, 1);
            walked = n;
            auto w = Open();
            QPushButton *prev = Button(w.get(), QStringLiteral("Previous"));
            QPushButton *next = Button(w.get(), QStringLiteral("Next"));
            // The drop-down has the keyboard: the page keys still turn pages.
            w->findChild<QComboBox *>()->setFocus();
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(w->PageIndex(), i);
                EXPECT_EQ(prev->isEnabled(), i > 0) << i;
                EXPECT_EQ(next->isEnabled(), i < n - 1) << i;
                Key(w.get(), Qt::Key_PageDown);
            }
            EXPECT_EQ(w->PageIndex(), n - 1) << "Page Down on the last page stays";
            EXPECT_EQ(w->findChild<QComboBox *>()->currentIndex(), 0) << "the zoom did not move";
            for (int i = n - 1; i > 0; --i)
                Key(w.get(), Qt::Key_PageUp);
            EXPECT_EQ(w->PageIndex(), 0);
            Key(w.get(), Qt::Key_PageUp);
            EXPECT_EQ(w->PageIndex(), 0);
            if (n > 1) {
                next->click();
                EXPECT_EQ(w->PageIndex(), 1);
                prev->click();
                EXPECT_EQ(w->PageIndex(), 0);
            }
        };
        if (c.AnswerSheet) {
            Printer.AnswerSheet = true;
            Printer.OnPreview = [&](TQVKPrinter &P) {
                EXPECT_GE(P.GetAnswerPageCount(), 1);
                walk();
            };
            Printer.PrintProblems({Panel->Problem(), Panel->Problem()}, nullptr, true);
            Printer.OnPreview = nullptr;
            Printer.AnswerSheet = false;
        } else
            walk();
        EXPECT_GE(walked, c.Paragraphs > 3 ? 2 : 1);
    }
}

TEST_F(PrintPreview, ZoomChoicesRenderThePageAtTheirScale)
{
    Job(20);
    auto w = Open();
    auto *zoom = w->findChild<QComboBox *>();
    zoom->setFocus();
    const double expected[] = {1.0, 0.75, 0.5, 0.25};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zoom->currentIndex(), i);
        EXPECT_DOUBLE_EQ(w->Zoom(), expected[i]);
        EXPECT_DOUBLE_EQ(w->Scale(), expected[i]);
        // The picture's size from the page's size at the screen's resolution.
        const QSize size(qRound(Printer.PhysicalWidth() * expected[i] * 96 / Printer.DpiX()),
                         qRound(Printer.PhysicalHeight() * expected[i] * 96 / Printer.DpiY()));
        EXPECT_EQ(w->Image()->size(), size);
        EXPECT_EQ(w->Image()->pixmap().size(), size);
        Key(w.get(), Qt::Key_Down);
    }
    EXPECT_EQ(zoom->currentIndex(), 4);
    EXPECT_DOUBLE_EQ(w->Zoom(), 0.0);
}

TEST_F(PrintPreview, FitToScreenFollowsTheScrollAreaWhenTheWindowIsResized)
{
    Job(20);
    auto w = Open();
    w->findChild<QComboBox *>()->setCurrentIndex(4);
    Settle();
    auto *scroll = w->findChild<QScrollArea *>();
    const double first = w->Scale();
    EXPECT_DOUBLE_EQ(first, Printer.FitScale(scroll->width() - 5, scroll->height() - 5));
    EXPECT_LE(w->Image()->width(), scroll->width());
    EXPECT_LE(w->Image()->height(), scroll->height());
    // With LEDGERLY_SHOT_DIR set, keeps a picture of the window looked at.
    if (const QString dir = qEnvironmentVariable("LEDGERLY_SHOT_DIR"); !dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/print-preview-fit.png"));
    w->resize(1200, 900);
    Settle();
    EXPECT_GT(w->Scale(), first);
    EXPECT_DOUBLE_EQ(w->Scale(), Printer.FitScale(scroll->width() - 5, scroll->height() - 5));
    EXPECT_EQ(w->Image()->width(), qRound(Printer.PhysicalWidth() * w->Scale() * 96 / Printer.DpiX()));
    w->resize(400, 300);
    Settle();
    EXPECT_LT(w->Scale(), first);
}

TEST_F(PrintPreview, FitScaleAndBitmapSizesFollowTheirFormulas)
{
    struct TCase
    {
        int W, H, Dpi;
        int BoxW, BoxH;
        double Scale;
    };
    // Letter landscape at 300 dpi is 3300 x 2550: the height decides in a
    // wide box, the width in a tall one; no page size gives 1.0.
    for (const TCase &c : {TCase{3300, 2550, 300, 1000, 400, 400.0 * 300 / (2550 * 96)},
                           TCase{3300, 2550, 300, 400, 1000, 400.0 * 300 / (3300 * 96)},
                           TCase{0, 0, 300, 400, 1000, 1.0}, TCase{0, 2550, 300, 400, 1000, 1.0},
                           TCase{3300, 0, 300, 400, 1000, 400.0 * 300 / (3300 * 96)}}) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " in " << c.BoxW << "x" << c.BoxH);
        TQVKPrinter p;
        p.SetFixedMetrics(c.W, c.H, c.Dpi, c.Dpi);
        EXPECT_DOUBLE_EQ(p.FitScale(c.BoxW, c.BoxH), c.Scale);
    }
    TQVKPrinter p;
    p.SetFixedMetrics(3300, 2550, 300, 300);
    for (double scale : {1.0, 0.5, 0.25}) {
        QImage bitmap;
        p.RenderPageBitmap(bitmap, 0, scale);
        EXPECT_EQ(bitmap.size(), QSize(qRound(3300 * scale * 96 / 300), qRound(2550 * scale * 96 / 300))) << scale;
    }
}

// How the window ends, and whether anything was printed.
TEST_F(PrintPreview, PrintPrintsAndClosesWithOkWhileEscapeAndTheCloseButtonPrintNothing)
{
    struct TCase
    {
        const char *Name;
        int Result;
        bool Printed;
        std::function<void(TfrmPrintPreview &)> Act;
    };
    const TCase cases[] = {
        {"Print by the keyboard", QDialog::Accepted, true,
         [](TfrmPrintPreview &w) {
             TabTo(&w, Button(&w, QStringLiteral("Print")));
             Key(&w, Qt::Key_Space);
         }},
        {"Escape", QDialog::Rejected, false, [](TfrmPrintPreview &w) { Key(&w, Qt::Key_Escape); }},
        {"the close button", QDialog::Rejected, false, [](TfrmPrintPreview &w) { w.close(); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Pdf());
        Printer.ResetPages();
        Job(110);
        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
            auto *w = qobject_cast<TfrmPrintPreview *>(Dialog);
            EXPECT_TRUE(w);
            w->show();
            Settle();
            c.Act(*w);
            return w->result();
        });
        EXPECT_EQ(Printer.ShowPreview(), c.Result);
        EXPECT_EQ(QFile::exists(Pdf()), c.Printed);
    }
}

TEST_F(PrintPreview, AnotherPrintersPageSizeRendersTheJobAgainAndKeepsThePageInside)
{
    Job(110);
    auto w = Open();
    const int before = Pages();
    ASSERT_GE(before, 3);
    for (int i = 1; i < before; ++i)
        Key(w.get(), Qt::Key_PageDown);
    ASSERT_EQ(w->PageIndex(), before - 1);
    TScriptedPresenter presenter;
    presenter.Expect(QStringLiteral("Printer setup"), [&](QObject *Dialog) {
        auto *d = qobject_cast<QPrintDialog *>(Dialog);
        EXPECT_TRUE(d);
        // A much taller page holds the problem on fewer pages.
        d->printer()->setPageSize(QPageSize(QPageSize::A3));
        d->printer()->setPageOrientation(QPageLayout::Portrait);
        d->printer()->setOutputFileName(Pdf());
        return int(QDialog::Accepted);
    });
    Button(w.get(), QStringLiteral("Select Printer..."))->click();
    Settle();
    const int after = Pages();
    EXPECT_LT(after, before);
    EXPECT_EQ(w->PageIndex(), after - 1);
    EXPECT_FALSE(Button(w.get(), QStringLiteral("Next"))->isEnabled());
    EXPECT_GT(Printer.PhysicalHeight(), Printer.PhysicalWidth());
}

// Under the default font and under a larger desktop font every caption of
// the preview is whole, its controls each clear of the next, the printer's
// name cut with "…" where there is no room and whole in its tooltip; and
// "Building Printout" shows its text and its counter whole.
TEST_F(PrintPreview, EveryCaptionIsWholeUnderALargerDesktopFont)
{
    const QFont desktop = QApplication::font();
    for (const int points : {0, 12, 14, 18}) {
        SCOPED_TRACE(points);
        QFont font = desktop;
        if (points > 0)
            font.setPointSize(points);
        QApplication::setFont(font);
        Job(3);
        auto w = Open();
        for (const QSize size : {QSize(709, 581), QSize(1000, 700)}) {
            w->resize(size);
            Settle();
            const auto whole = [](QWidget *C) {
                if (auto *b = qobject_cast<QPushButton *>(C)) {
                    EXPECT_TRUE(CaptionFits(b)) << b->text().toStdString();
                } else {
                    EXPECT_GE(C->width(), C->sizeHint().width()) << C->accessibleName().toStdString();
                }
                EXPECT_GE(C->height(), C->sizeHint().height()) << C->accessibleName().toStdString();
            };
            QLabel *zoomLabel = nullptr, *printer = nullptr;
            for (QLabel *l : w->findChild<QWidget *>(QStringLiteral("TopBar"))->findChildren<QLabel *>())
                (l->text() == QLatin1String("Zoom") ? zoomLabel : printer) = l;
            ASSERT_TRUE(zoomLabel && printer);
            auto *zoom = w->findChild<QComboBox *>();
            QWidget *row[] = {Button(w.get(), QStringLiteral("Select Printer...")), printer, zoomLabel, zoom,
                              Button(w.get(), QStringLiteral("Previous")), Button(w.get(), QStringLiteral("Next")),
                              Button(w.get(), QStringLiteral("Print"))};
            for (QWidget *c : row)
                if (c != printer)
                    whole(c);
            for (std::size_t i = 1; i < std::size(row); ++i)
                EXPECT_LE(row[i - 1]->geometry().right(), row[i]->x()) << row[i]->accessibleName().toStdString();
            EXPECT_LE(row[std::size(row) - 1]->geometry().right(), w->width());
            // The zoom list's entries whole in the drop-down (its list opens
            // at least as wide).
            for (int i = 0; i < zoom->count(); ++i)
                EXPECT_LT(zoom->fontMetrics().horizontalAdvance(zoom->itemText(i)), zoom->width());
            const QString name = printer->toolTip();
            EXPECT_FALSE(name.isEmpty()) << "the printer's name has no tooltip";
            EXPECT_TRUE(printer->text() == name || printer->text().endsWith(QChar(0x2026))) << printer->text().toStdString();
            EXPECT_LE(printer->fontMetrics().horizontalAdvance(printer->text()), printer->width());
        }
        w.reset();

        TfrmPrintLoadProgress progress;
        progress.SetProgress(20, 20);
        QLabel *text = nullptr;
        for (QLabel *l : progress.findChildren<QLabel *>())
            if (l != progress.Counter())
                text = l;
        ASSERT_TRUE(text);
        EXPECT_TRUE(CaptionFits(progress.findChild<QPushButton *>()));
        for (QLabel *l : {text, progress.Counter()}) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
            EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString();
            EXPECT_LE(l->geometry().right(), progress.width()) << l->text().toStdString();
        }
        EXPECT_LT(text->geometry().right(), progress.Counter()->x()) << "the counter covers the text";
        EXPECT_GE(progress.width(), 312);
        EXPECT_LE(progress.Bar()->geometry().bottom(), progress.findChild<QPushButton *>()->y());
    }
    QApplication::setFont(desktop);
}

TEST(PrintLoadProgress, CountsAndCancelOnlySetsTheFlag)
{
    StartLedgerly();
    TfrmPrintLoadProgress w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Building Printout"));
    // 312 wide, or wider where the font needs it.
    EXPECT_GE(w.width(), 312);
    EXPECT_EQ(w.height(), 104);
    bool text = false;
    for (QLabel *l : w.findChildren<QLabel *>())
        text |= l->text() == QStringLiteral("Loading question data.  Please Wait.");
    EXPECT_TRUE(text);
    w.show();
    Settle();
    for (auto [value, max] : {std::pair{0, 4}, std::pair{3, 4}, std::pair{4, 4}, std::pair{1, 1}}) {
        w.SetProgress(value, max);
        EXPECT_EQ(w.Counter()->text(), QStringLiteral("%1 of %2").arg(value).arg(max));
        EXPECT_EQ(w.Bar()->maximum(), max);
        EXPECT_EQ(w.Bar()->value(), value);
    }
    EXPECT_FALSE(w.Cancelled);
    // Escape cancels as the button does, and neither closes the window.
    w.activateWindow();
    Key(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.Cancelled);
    EXPECT_TRUE(w.isVisible());
    w.Cancelled = false;
    Button(&w, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(w.Cancelled);
    EXPECT_TRUE(w.isVisible());
}

} // namespace
