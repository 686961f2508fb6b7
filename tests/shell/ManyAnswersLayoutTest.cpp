// A step of many essays and formulas with answer boxes, shown through the
// real panel. Each control takes its size while the step's text is placed;
// the page is laid out once for them all, not once for each (thousands of
// them made showing the step take minutes). Once shown, a control that grows
// as the student types still moves what follows it.
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "figures/QVKEqControls.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Count essays, each followed by a formula with an answer box, on one step.
QByteArray Step(int Count)
{
    QString objects, text;
    for (int i = 0; i < Count; ++i) {
        objects += QStringLiteral("<essay name=\"e%1\"/><field name=\"a%1\" rule=\"numeric\"><solution><expr>%1"
                                  "</expr></solution></field><formula name=\"f%1\"><expr>x=@INPUT{a%1}</expr></formula>")
                       .arg(i);
        text += QStringLiteral("<text>Question %1</text><control>e%1</control><control>f%1</control>").arg(i);
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>%1</objects>"
                          "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>%2</document></rvxml></step>"
                          "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/></controller></qvk>")
        .arg(objects, text)
        .toUtf8();
}

// The page's controls of one kind, top to bottom.
template <typename T> std::vector<T *> TopToBottom(QWidget *Page)
{
    QList<T *> found = Page->findChildren<T *>();
    std::vector<T *> controls(found.begin(), found.end());
    std::erase_if(controls, [](T *c) { return !c->isVisible(); });
    std::sort(controls.begin(), controls.end(), [](T *a, T *b) { return a->y() < b->y(); });
    return controls;
}

// The formulas' editors (not the answer boxes inside them), top to bottom.
std::vector<QWidget *> Formulas(QWidget *Page)
{
    std::vector<QWidget *> editors = TopToBottom<QWidget>(Page);
    std::erase_if(editors, [](QWidget *w) {
        return !dynamic_cast<TQVKEqEditor *>(w) || dynamic_cast<TQVKEqEditorField *>(w)
               || !dynamic_cast<TRVView *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
    });
    return editors;
}

class ManyAnswersLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        TQVKLayoutManager::PageHooks.Layout = SavedLayout;
        Panel.reset();
        Settle();
    }
    // Opens the step of Count essays and formulas and says how often the
    // page's frames were laid out to show it.
    int Open(int Count)
    {
        Panel.reset();
        Settle();
        int layouts = 0;
        TQVKLayoutManager::PageHooks.Layout = [this, &layouts](TQVKLayoutManager &M, QObject *Page) {
            ++layouts;
            SavedLayout(M, Page);
        };
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Panel->LoadStream(Step(Count), false, -1, -1, false);
        Settle();
        TQVKLayoutManager::PageHooks.Layout = SavedLayout;
        return layouts;
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    const std::function<void(TQVKLayoutManager &, QObject *)> SavedLayout = TQVKLayoutManager::PageHooks.Layout;
};

// The layouts to show the step do not grow with the number of controls, and
// every control is placed at its own size below the one before it.
TEST_F(ManyAnswersLayout, AStepOfManyControlsIsLaidOutOnceForThemAll)
{
    std::vector<int> layouts;
    for (int count : {12, 24, 48}) {
        layouts.push_back(Open(count));
        ASSERT_TRUE(Panel->Problem()) << count;
        const std::vector<TQVKEssayControl *> essays = TopToBottom<TQVKEssayControl>(Panel->Form());
        const std::vector<QWidget *> formulas = Formulas(Panel->Form());
        ASSERT_EQ(int(essays.size()), count);
        ASSERT_EQ(int(formulas.size()), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(essays[i]->height(), TQVKEssayControl::MinHeight) << count << " essay " << i;
            EXPECT_GT(formulas[i]->width(), 20) << count << " formula " << i;
            // Question i: its essay, then its formula, then the next question.
            EXPECT_GE(formulas[i]->y(), essays[i]->y() + essays[i]->height()) << count << " formula " << i;
            if (i + 1 < count) {
                EXPECT_GE(essays[i + 1]->y(), formulas[i]->y() + formulas[i]->height()) << count << " essay " << i + 1;
            }
        }
    }
    EXPECT_EQ(layouts[1], layouts[0]);
    EXPECT_EQ(layouts[2], layouts[0]);
}

// Lines typed into the first essay make it taller: the page is laid out
// again at once and the controls after it move down by as much.
TEST_F(ManyAnswersLayout, AnEssayGrowingAsTheStudentTypesMovesWhatFollows)
{
    Open(3);
    std::vector<TQVKEssayControl *> essays = TopToBottom<TQVKEssayControl>(Panel->Form());
    ASSERT_EQ(essays.size(), 3u);
    TQVKEssayControl *first = essays[0];
    const int height = first->height();
    const int formulaY = Formulas(Panel->Form())[0]->y();
    const int secondY = essays[1]->y();
    first->RichViewEdit->setFocus(Qt::OtherFocusReason);
    Settle();
    for (int line = 0; line < 12; ++line) {
        Type(QStringLiteral("Because"));
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    const int grown = first->height() - height;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(Formulas(Panel->Form())[0]->y(), formulaY + grown);
    EXPECT_EQ(TopToBottom<TQVKEssayControl>(Panel->Form())[1]->y(), secondY + grown);
}

} // namespace
