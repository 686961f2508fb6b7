// The page under a desktop theme: every surface the page fills with a
// colour of its own keeps its texts readable on that fill whatever palette
// the desktop sets, and the popups' buttons keep their captions whole
// whatever font it sets. Read from the pixels the surfaces draw, since a
// surface that paints its own fill (the praise popup) shows no fault in its
// palette roles.
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "page/QVKPopupMsg.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmTestStats.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A dark desktop scheme, in every colour group.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(42, 42, 42), light(Qt::white), disabled(127, 127, 127);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, off ? disabled : light);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, off ? disabled : light);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, off ? disabled : light);
        p.setColor(g, QPalette::Light, QColor(80, 80, 80));
        p.setColor(g, QPalette::Midlight, QColor(66, 66, 66));
        p.setColor(g, QPalette::Mid, QColor(40, 40, 40));
        p.setColor(g, QPalette::Dark, QColor(30, 30, 30));
        p.setColor(g, QPalette::Shadow, QColor(20, 20, 20));
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    return p;
}

double Luminance(const QColor &C)
{
    const auto channel = [](int V) {
        const double s = V / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(C.red()) + 0.7152 * channel(C.green()) + 0.0722 * channel(C.blue());
}

double Contrast(const QColor &A, const QColor &B)
{
    const double a = Luminance(A), b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// What a text area shows: its fill (the commonest colour) and its ink (the
// pixel that stands out most from the fill).
struct TReading
{
    QColor Fill, Ink;
    double Ratio = 1;
};

TReading Read(const QImage &Image, const QRect &Area)
{
    QHash<QRgb, int> counts;
    const QRect a = Area.intersected(Image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            ++counts[Image.pixel(x, y) | 0xFF000000u];
    TReading r;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            r.Fill = QColor::fromRgb(it.key());
        }
    r.Ink = r.Fill;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = Contrast(QColor::fromRgb(it.key()), r.Fill); c > r.Ratio) {
            r.Ratio = c;
            r.Ink = QColor::fromRgb(it.key());
        }
    return r;
}

bool Near(const QColor &A, const QColor &B, int Tolerance)
{
    return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance
           && std::abs(A.blue() - B.blue()) <= Tolerance;
}

std::string Name(const QColor &C) { return C.name().toStdString(); }

void Key(int K, const QString &Text = QString())
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier, Text);
    QApplication::sendEvent(target, &release);
}

template <class T>
T *PlacedControl(TQVKProblemPanel &Panel)
{
    for (const auto &info : Panel.Problem()->ObjectManager->ControlInfos)
        if (auto *c = dynamic_cast<T *>(info->Control.data()))
            return c;
    return nullptr;
}

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

class DesktopTheme : public ::testing::Test
{
public:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Presenter.AnswerPopupsAsRead();
        SavedPalette = QApplication::palette();
        SavedFont = QApplication::font();
    }
    void TearDown() override
    {
        Owned.clear();
        Panel.reset();
        QApplication::setPalette(SavedPalette);
        QApplication::setFont(SavedFont);
    }
    TQVKProblemPanel &NewPanel()
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        QApplication::setActiveWindow(Panel->Form());
        return *Panel;
    }
    template <class T>
    T *Own(T *W)
    {
        Owned.emplace_back(W);
        return W;
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::vector<std::unique_ptr<QWidget>> Owned;
    QPalette SavedPalette;
    QFont SavedFont;
};

// One surface: made in a fixture, it answers the widget whose text is read
// (and the part of it holding the text); the fill and ink are what the
// default palette shows today.
struct TSurface
{
    const char *Name;
    std::function<QWidget *(DesktopTheme &, QRect &Text)> Make;
    QColor Fill, Ink;
    int FillTolerance = 0;
};

const QColor Column(241, 241, 231);

std::vector<TSurface> Surfaces()
{
    return {
        {"learning-aide column's score",
         [](DesktopTheme &F, QRect &) -> QWidget * {
             auto &panel = F.NewPanel();
             auto *aides = new TFrmLearningAides(panel.Form()->findChild<QWidget *>(QStringLiteral("pnlRight")));
             aides->ShowSummary = true;
             aides->Arrange();
             aides->show();
             aides->lblExercisePoints->setText(QStringLiteral("0 of 2 pts"));
             return aides->lblExercisePoints;
         },
         Column, Qt::black},
        {"test status panel's time remaining",
         [](DesktopTheme &F, QRect &) -> QWidget * {
             auto &panel = F.NewPanel();
             QWidget *column = panel.Form()->findChild<QWidget *>(QStringLiteral("pnlRight"));
             // A test has no learning aides beside it.
             qDeleteAll(column->findChildren<TFrmLearningAides *>(Qt::FindDirectChildrenOnly));
             auto *stats = new TfrmTestStats(column);
             stats->move(0, 11);
             stats->TimeLimit = 3600;
             stats->TimeSpent = 125;
             stats->SetShowTime(true);
             stats->ShowTimeInfo();
             stats->show();
             return stats->Label("lblTimeRow");
         },
         Column, Qt::black},
        {"praise popup",
         [](DesktopTheme &F, QRect &Text) -> QWidget * {
             auto *popup = F.Own(new TfrmPopupCorrect(nullptr));
             popup->show();
             // Inside the green border.
             Text = popup->imgMessage->rect().adjusted(12, 0, -12, 0);
             return popup->imgMessage;
         },
         QColor(232, 246, 226), Qt::black},
        {"wrong-answer popup's Done",
         [](DesktopTheme &F, QRect &Text) -> QWidget * {
             auto &panel = F.NewPanel();
             panel.LoadFile(Example("interest.qvk"), false, false);
             auto *popup = F.Own(TfrmPopupMsg::CreateForText(panel.Form(), panel.Problem(),
                                                             QStringLiteral("<text>Again.</text>"), false, 40));
             popup->show();
             // The caption, inside the button's frame.
             Text = popup->btnDone->rect().adjusted(4, 4, -4, -4);
             return popup->btnDone;
         },
         // The style shades the face of the default button.
         QApplication::style()->standardPalette().color(QPalette::Button), Qt::black, 24},
        {"load-error page",
         [](DesktopTheme &F, QRect &) -> QWidget * {
             auto &panel = F.NewPanel();
             static QTemporaryDir dir;
             const QString bad = dir.filePath(QStringLiteral("bad.qvk"));
             QFile file(bad);
             if (file.open(QIODevice::WriteOnly))
                 file.write("<qvk><objects>");
             file.close();
             panel.LoadFile(bad, false, false);
             return panel.Form()->findChild<QLabel *>(QStringLiteral("lblLoadError"));
         },
         Qt::white, Qt::black},
        {"multiple choice's letters",
         [](DesktopTheme &F, QRect &Text) -> QWidget * {
             auto &panel = F.NewPanel();
             panel.LoadFile(Example("account-classification.qvk"), false, false);
             auto *choice = panel.Problem() ? PlacedControl<TQVKMCControl>(panel) : nullptr;
             auto *letter = choice ? choice->findChild<TQVKMCButton *>() : nullptr;
             // Right of the choice mark.
             if (letter)
                 Text = QRect(16, 0, letter->width() - 16, letter->height());
             return letter;
         },
         Qt::white, Qt::black},
        {"journal grid's cell being edited",
         [](DesktopTheme &F, QRect &) -> QWidget * {
             auto &panel = F.NewPanel();
             panel.LoadFile(Example("journal-entries.qvk"), false, false);
             auto *grid = panel.Problem() ? PlacedControl<TQVKAccountingGrid>(panel) : nullptr;
             if (!grid)
                 return nullptr;
             grid->setFocus(Qt::TabFocusReason);
             QApplication::processEvents();
             Key(Qt::Key_Tab);
             for (QChar c : QStringLiteral("500"))
                 Key(Qt::Key_0 + (c.unicode() - u'0'), QString(c));
             return grid->Editor();
         },
         Qt::white, Qt::black},
    };
}

} // namespace

TEST_F(DesktopTheme, EveryFixedSurfaceKeepsItsTextReadableUnderADarkPalette)
{
    for (const bool dark : {false, true}) {
        for (const TSurface &s : Surfaces()) {
            SCOPED_TRACE(std::string(s.Name) + (dark ? ", dark palette" : ", default palette"));
            QApplication::setPalette(dark ? DarkPalette() : SavedPalette);
            QRect text;
            QWidget *shown = s.Make(*this, text);
            ASSERT_TRUE(shown);
            if (text.isNull())
                text = shown->rect();
            QWidget *window = shown->window();
            QApplication::processEvents();
            const QImage image = window->grab().toImage();
            const TReading r = Read(image, text.translated(shown->mapTo(window, QPoint(0, 0))));
            EXPECT_TRUE(Near(r.Fill, s.Fill, s.FillTolerance))
                << "fill " << Name(r.Fill) << ", wanted " << Name(s.Fill);
            EXPECT_GE(r.Ratio, 4.5) << "ink " << Name(r.Ink) << " on " << Name(r.Fill);
            EXPECT_TRUE(Near(r.Ink, s.Ink, 60)) << "ink " << Name(r.Ink) << ", wanted " << Name(s.Ink);
            TearDown();
        }
    }
}

TEST_F(DesktopTheme, PopupButtonCaptionsFitTheirFacesUnderALargeDesktopFont)
{
    QFont large = QApplication::font();
    large.setPointSize(14);
    QApplication::setFont(large);
    TQVKProblemPanel &panel = NewPanel();
    panel.LoadFile(Example("interest.qvk"), false, false);
    ASSERT_TRUE(panel.Problem());
    auto *message =
        Own(TfrmPopupMsg::CreateForText(panel.Form(), panel.Problem(), QStringLiteral("<text>x</text>"), false, 40));
    auto *correct = Own(new TfrmPopupCorrect(panel.Form()));
    auto *hint = Own(new TfrmHintConfirmation(panel.Form(), panel.Problem(), QStringLiteral("<text>x</text>"), 40));
    auto button = [](QWidget *Popup, const char *Caption) {
        for (auto *b : Popup->findChildren<QPushButton *>())
            if (b->text() == QLatin1String(Caption))
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    const struct
    {
        QWidget *Popup;
        const char *Caption;
    } cases[] = {{message, "Continue"}, {message, "Done"}, {message, "Need Help"},
                 {correct, "OK"},       {hint, "OK"},      {hint, "Cancel"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caption);
        QPushButton *b = button(c.Popup, c.Caption);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width(), 92);
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), 92 - 2 * margin);
    }
}
