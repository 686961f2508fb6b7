// The panel's calculator and symbol palette on a real problem: the example
// with tool buttons opens its palette only from the panel's command (the
// accounting subject), the palette follows the focused answer field and
// inserts into it, the calculator computes and sends into the focused
// field, and both survive the page they serve being rebuilt.
#include "answers/QVKInputField.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "page/QVKFramePanel.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmToolPalette.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "shell/ToolCaptionBar.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

struct TSubject
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
    ~TSubject() { TQVKProblem::Subject = Saved; }
};

class PanelToolWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        QApplication::setActiveWindow(Panel->Form());
    }
    void TearDown() override { Panel.reset(); }

    TQVKProblem &P() { return *Panel->Problem(); }
    TQVKEqEditorField *Field(const QString &Name)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                if (auto *e = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                    return e;
        return nullptr;
    }
    double Number(const char *Name)
    {
        auto *var = dynamic_cast<TQVKVariable *>(P().FindObject(QLatin1String(Name)));
        if (!var)
            return qQNaN();
        TQVKValue v;
        var->GetValue(v);
        return v.ToReal();
    }
    void Focus(QWidget *W)
    {
        QApplication::setActiveWindow(W->window());
        W->setFocus();
        QApplication::processEvents();
    }
    static void Click(QWidget *Button)
    {
        QWidget *top = Button->window();
        const QPointF local = Button->mapTo(top, QPoint(Button->width() / 2, Button->height() / 2));
        const QPointF global = Button->mapToGlobal(QPoint(Button->width() / 2, Button->height() / 2));
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(top->windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(top->windowHandle(), &release);
        QApplication::processEvents();
    }
    static TSymbolPaletteButton *Symbol(TfrmToolPalette *Palette, const QString &Keyword)
    {
        for (TSymbolPaletteButton *b : Palette->SymbolButtons())
            if (b->Keyword() == Keyword)
                return b;
        return nullptr;
    }
    static void Type(QWidget *W, const QString &Keys)
    {
        for (QChar c : Keys) {
            int key = c.unicode(); // digits: the key codes are their characters
            if (c == '/')
                key = Qt::Key_Slash;
            else if (c == '=')
                key = Qt::Key_Equal;
            else if (c == '.')
                key = Qt::Key_Period;
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(W, &e);
        }
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

// Accounting: the palette never shows by itself; the panel's command
// shows it at the top right of the page, attached to the focused field.
TEST_F(PanelToolWindows, TheToolPaletteOpensFromItsCommandAndInsertsIntoTheField)
{
    TSubject accounting(qvkSubjectAccounting);
    Panel->LoadFile(Example("current-ratio-toolbuttons.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    ASSERT_EQ(P().State, qvkWaitingInput);
    TfrmToolPalette *palette = Panel->ToolPalette();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(Panel->HasToolButtons());
    EXPECT_FALSE(palette->isVisible());
    QStringList shown;
    for (TSymbolPaletteButton *b : palette->SymbolButtons())
        shown << b->Keyword();
    EXPECT_EQ(shown, QStringList({"over", "mnum", "super", "sqrt"}));

    TQVKEqEditorField *field = Field("current");
    ASSERT_TRUE(field);
    Focus(field);
    EXPECT_FALSE(palette->isVisible()); // focus changes do not show it either

    Panel->DoLearningAide("toolpalette");
    QApplication::processEvents();
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->Editor(), field);
    QWidget *page = Panel->Form()->findChild<QWidget *>("pnlMain");
    ASSERT_TRUE(page);
    EXPECT_EQ(palette->pos(), page->mapToGlobal(QPoint(page->width() - palette->width() - 10, 10)));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // A fraction from the palette, then the keyboard fills it in.
    Click(Symbol(palette, "over"));
    EXPECT_EQ(field->GetText(), "@DIV{;}");
    ASSERT_EQ(QApplication::focusWidget(), field);
    Type(field, "7");
    EXPECT_EQ(field->GetText(), "@DIV{7;}");

    // The focus leaves the answers: the palette lets go of the field.
    Panel->Button(TQVKProblemPanel::btnCheckAnswer)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(palette->Editor(), nullptr);
    Click(Symbol(palette, "sqrt"));
    EXPECT_EQ(field->GetText(), "@DIV{7;}");
    Focus(field);
    EXPECT_EQ(palette->Editor(), field);

    // The fraction's boxes are filled from the keyboard (Tab to the next).
    field->Clear();
    Click(Symbol(palette, "over"));
    Type(field, QString::number(qint64(Number("ca_amt"))));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field, &tab);
    Type(field, QString::number(qint64(Number("cl_amt"))));
    EXPECT_EQ(field->GetText(), QStringLiteral("@DIV{%1;%2}").arg(qint64(Number("ca_amt"))).arg(qint64(Number("cl_amt"))));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // The page is rebuilt: the old field is gone, and the palette follows
    // the focus to the new page's field.
    QPointer<TQVKEqEditorField> old(field);
    Panel->LoadFile(Example("current-ratio-toolbuttons.qvk"), false, false);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(palette->Editor() == nullptr || palette->Editor() == Field("current"));
    palette->ButtonClick("over");
}

// Subjects other than accounting show the palette after each display of
// a problem with tool buttons; a problem without them hides it.
TEST_F(PanelToolWindows, SetupAfterDisplayFollowsTheSubjectAndTheProblem)
{
    const struct
    {
        TQVKSubject Subject;
        const char *File;
        bool TestMode;
        bool Visible;
    } cases[] = {
        {qvkSubjectAccounting, "current-ratio-toolbuttons.qvk", false, false},
        {qvkSubjectFinance, "current-ratio-toolbuttons.qvk", false, true},
        {qvkSubjectFinance, "current-ratio-toolbuttons.qvk", true, true},
        {qvkSubjectFinance, "interest.qvk", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.File) + " subject " + std::to_string(c.Subject) + (c.TestMode ? " test" : ""));
        TSubject subject(c.Subject);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->show();
        Panel->LoadFile(Example(c.File), c.TestMode, false);
        ASSERT_TRUE(Panel->Problem());
        EXPECT_EQ(Panel->ToolPalette()->isVisible(), c.Visible);
        EXPECT_EQ(Panel->HasToolButtons(), QLatin1String(c.File) != QLatin1String("interest.qvk"));
        if (c.Visible) {
            EXPECT_EQ(Panel->ToolPalette()->Colour(), c.TestMode ? QColor(165, 195, 189) : QColor(179, 196, 227));
        }
    }
}

TEST_F(PanelToolWindows, MoreButtonsAndHelpReachThePalette)
{
    TfrmToolPalette *palette = Panel->ToolPalette();
    ASSERT_TRUE(palette);
    Panel->SetMoreButtons("alpha, beta,\"pi\"");
    EXPECT_EQ(palette->MoreList(), QStringList({"alpha", "beta", "pi"}));
    Panel->SetMoreButtons("");
    EXPECT_TRUE(palette->MoreList().isEmpty());

    int helped = 0;
    Panel->OnPaletteHelp = [&] { ++helped; };
    palette->HelpClick();
    EXPECT_EQ(helped, 1);
}

// The calculator from the panel: it takes the focused field as its target,
// computes from the keyboard and sends the result, which is graded right.
TEST_F(PanelToolWindows, TheCalculatorComputesAndSendsIntoTheFocusedField)
{
    TSubject accounting(qvkSubjectAccounting);
    Panel->LoadFile(Example("current-ratio-toolbuttons.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    TQVKEqEditorField *field = Field("current");
    ASSERT_TRUE(field);
    Focus(field);

    Panel->DoLearningAide("calculator");
    QApplication::processEvents();
    TfrmCalculator *calc = Panel->Calculator();
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->isVisible());
    EXPECT_EQ(calc->Target(), field);
    EXPECT_EQ(QApplication::focusWidget(), calc);
    // Next to the field.
    const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
    EXPECT_TRUE(calc->y() == at.bottom() + 1 || calc->y() + calc->height() == at.top()) << calc->y();

    const QString ca = QString::number(qint64(Number("ca_amt")));
    const QString cl = QString::number(qint64(Number("cl_amt")));
    Type(calc, ca + "/" + cl + "=");
    EXPECT_EQ(calc->DisplayText(), TfrmCalculator::FormatNumber(Number("ca_amt") / Number("cl_amt")));
    calc->Button("send")->click();
    EXPECT_EQ(field->GetText(), calc->DisplayText());

    auto *object = dynamic_cast<TQVKInputField *>(P().FindObject("current"));
    ASSERT_TRUE(object);
    Focus(field);
    Presenter.Expect("Correct popup", 1);
    Panel->CheckAnswer();
    EXPECT_TRUE(object->IsCorrect()) << object->Response.toStdString();

    // Opening again shows the same window; "X" deletes it and the next
    // command makes a new one.
    Panel->OpenCalculator();
    EXPECT_EQ(Panel->Calculator(), calc);
    calc->CaptionBar()->CloseButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Panel->Calculator(), nullptr);
    Panel->OpenCalculator();
    ASSERT_TRUE(Panel->Calculator());

    // The problem is reloaded: the old field is gone, and sending is safe.
    QPointer<TQVKEqEditorField> old(Field("quickratio") ? Field("quickratio") : field);
    Panel->Calculator()->SetTarget(old);
    Panel->LoadFile(Example("interest.qvk"), false, false);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    Panel->Calculator()->SetTarget(old);
    EXPECT_EQ(Panel->Calculator()->Target(), nullptr);
    Panel->Calculator()->SendToTarget();
}

// A host that keeps the panel's window after the panel is gone: the tool
// windows went with the panel, and focus changes reach nothing stale.
TEST_F(PanelToolWindows, ToolWindowsGoWithThePanel)
{
    TSubject finance(qvkSubjectFinance);
    QWidget host;
    auto *edit = new QLineEdit(&host);
    auto panel = std::make_unique<TQVKProblemPanel>(&host);
    host.show();
    panel->LoadFile(Example("current-ratio-toolbuttons.qvk"), false, false);
    QPointer<TfrmToolPalette> palette(panel->ToolPalette());
    ASSERT_TRUE(palette && palette->isVisible()); // finance shows it by itself
    panel->OpenCalculator();
    QPointer<TfrmCalculator> calc(panel->Calculator());
    panel.reset();
    EXPECT_TRUE(palette.isNull());
    EXPECT_TRUE(calc.isNull());
    QApplication::setActiveWindow(&host);
    edit->setFocus();
    QApplication::processEvents();
}

// The palette's essay mode, outside accounting: while the student writes in
// an essay's text a palette button first puts a new equation at the caret,
// which the button then acts on and the keyboard fills in; once an equation
// has the focus the palette works on it as on a field. Accounting offers no
// essay mode, and economics attaches only to an essay's equations.
TEST_F(PanelToolWindows, InEssayModeThePaletteInsertsEquationsIntoTheEssay)
{
    QFile in(Example("explain-interest.qvk"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("<objects>"), QStringLiteral("<toolbuttons names=\"over,sqrt\" show=\"1\"/><objects>"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("essay-tools.qvk"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const auto essayOnPage = [this]() -> TQVKEssayControl * {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (auto *e = dynamic_cast<TQVKEssayControl *>(info->Control.data()))
                return e;
        return nullptr;
    };
    const auto typeInto = [](QWidget *W, const QString &Keys) {
        for (QChar c : Keys) {
            QKeyEvent e(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : c.toUpper().unicode(),
                        Qt::NoModifier, QString(c));
            QApplication::sendEvent(W, &e);
        }
    };

    for (TQVKSubject subject : {qvkSubjectFinance, qvkSubjectEcon, qvkSubjectAccounting}) {
        SCOPED_TRACE(int(subject));
        TSubject s(subject);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        QApplication::setActiveWindow(Panel->Form());
        Panel->LoadFile(file, false, false);
        ASSERT_TRUE(Panel->Problem());
        TfrmToolPalette *palette = Panel->ToolPalette();
        TQVKEssayControl *essay = essayOnPage();
        ASSERT_TRUE(palette && essay);
        if (subject == qvkSubjectAccounting)
            Panel->DoLearningAide("toolpalette");
        QApplication::processEvents();
        ASSERT_TRUE(palette->isVisible());

        Focus(essay->RichViewEdit);
        typeInto(essay->RichViewEdit, QStringLiteral("Rate "));
        if (subject == qvkSubjectAccounting) {
            EXPECT_EQ(palette->Essay(), nullptr);
            EXPECT_FALSE(Symbol(palette, "over")->isEnabled());
            Click(Symbol(palette, "over"));
            EXPECT_FALSE(essay->GetXml().contains(TQVKEssayControl::EquationName));
            continue;
        }
        ASSERT_EQ(palette->Essay(), essay);
        EXPECT_EQ(palette->Editor(), nullptr);
        EXPECT_TRUE(Symbol(palette, "over")->isEnabled());

        Click(Symbol(palette, "over"));
        auto *eq = dynamic_cast<TQVKEssayEquation *>(QApplication::focusWidget());
        ASSERT_TRUE(eq) << "the new equation has the focus";
        EXPECT_TRUE(essay->isAncestorOf(eq));
        EXPECT_EQ(eq->EquationText(), "@DIV{;}");
        typeInto(eq, QStringLiteral("1"));
        QApplication::processEvents();
        EXPECT_EQ(eq->EquationText(), "@DIV{1;}");
        // The equation has the focus now: the palette works on it, and the
        // essay mode is off until the student is back in the text.
        EXPECT_EQ(palette->Editor(), eq);
        EXPECT_EQ(palette->Essay(), nullptr);
        Click(Symbol(palette, "sqrt"));
        EXPECT_TRUE(eq->EquationText().contains(QStringLiteral("@RT{"))) << eq->EquationText().toStdString();
        // The essay keeps it: its saved text holds the equation after the
        // words typed before it.
        const QString xml = essay->GetXml();
        EXPECT_TRUE(xml.contains(TQVKEssayControl::EquationName)) << xml.toStdString();
        EXPECT_LT(xml.indexOf(QStringLiteral("Rate")), xml.indexOf(TQVKEssayControl::EquationName));
        EXPECT_FALSE(essay->IsEditorEmpty());

        if (subject == qvkSubjectFinance) {
            QImage shot = Panel->Form()->grab().toImage();
            QPainter(&shot).drawPixmap(palette->mapToGlobal(QPoint(0, 0)) - Panel->Form()->mapToGlobal(QPoint(0, 0)),
                                       palette->grab());
            EXPECT_TRUE(shot.save(QStringLiteral(LEDGERLY_BUILD_DIR "/essay-equation.png")));
        }
    }
}
