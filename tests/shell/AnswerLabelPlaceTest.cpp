// The labels that show an answer in the text (a formula, and the "output"
// and "response" of a field, a multiple choice and a fill-in blank) take
// the size of their text, and the line keeps a place of that size for each:
// in the first step, in a step shown after it, and in the message that
// gives the right answer after the last try. A label the line keeps at its
// first size stands over the text around it, or shows nothing at all.
#include "figures/QVKEqControls.h"
#include "page/QVKFramePanel.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QDialog>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const char *const Document = R"(<?xml version="1.0"?>
<qvk version="1.0"><objects>
  <field name="f1" rule="numeric" tol="0.01"><solution><expr>42</expr></solution></field>
  <multchoice name="mc">
    <answer fixed="1"><rvxml><document><text>one</text></document></rvxml></answer>
    <answer fixed="1" correct="1"><rvxml><document><text>two</text></document></rvxml></answer>
  </multchoice>
  <multchoice name="none" multianswers="1">
    <answer fixed="1"><rvxml><document><text>one</text></document></rvxml></answer>
  </multchoice>
  <fillin name="blank" correct="1" maxtries="1"><choice value="Cash"/><choice value="Supplies"/></fillin>
  <formula name="half"><expr>1/2+3</expr></formula>
</objects><windows><window name="main">
  <step name="ask"><rvxml><document>
    <text>First: formula=[</text><control br="0">half</control><text br="0">] mc.output=[</text><control br="0">mc.output</control><text br="0">] none.output=[</text><control br="0">none.output</control><text br="0">]</text>
    <text>Which account? </text><control br="0">blank</control>
  </document></rvxml></step>
  <step name="later"><rvxml><document>
    <text>Second: formula=[</text><control br="0">half</control><text br="0">] f1.output=[</text><control br="0">f1.output</control><text br="0">] mc.output=[</text><control br="0">mc.output</control><text br="0">] none.output=[</text><control br="0">none.output</control><text br="0">]</text>
    <text>blank.output=[</text><control br="0">blank.output</control><text br="0">] blank.response=[</text><control br="0">blank.response</control><text br="0">] mc.response=[</text><control br="0">mc.response</control><text br="0">]</text>
    <text>The line below.</text>
  </document></rvxml></step>
</window></windows>
<layout type="full"><frame window="main"/></layout>
<controller><display step="ask"/><display step="later"/></controller></qvk>)";

// One answer label as the view shows it.
struct TLabelPlace
{
    QRect Place;    // the room its line keeps for it, in the view's viewport
    QRect Geometry; // where the label is
    QSize Text;     // the size of its text
    bool AutoSize = false;
    int Ink = 0; // dark pixels drawn inside its place
};

// The answer labels View shows, by "object.property" (a formula by its
// name), with what View paints.
std::map<QString, TLabelPlace> LabelsOf(TRVView &View, TQVKProblem &Problem)
{
    const QImage shot = View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin(View.Document().LeftMargin - View.HScrollPos(), View.Document().TopMargin - View.VScrollPos());
    std::map<QString, TLabelPlace> labels;
    View.Layout().ForEachControlPiece([&](const TRVPlacedPiece &Piece) {
        auto *item = dynamic_cast<TQVKRVControlItemInfo *>(Piece.Item);
        auto *label = item ? dynamic_cast<TQVKEqLabel *>(item->Control()) : nullptr;
        TQVKControlInfo *info = label ? Problem.ObjectManager->FindControlInfo(label) : nullptr;
        if (!info || !info->Object)
            return true;
        const QString name =
            info->Object->Name() + (info->PropertyName.isEmpty() ? QString() : QLatin1Char('.') + info->PropertyName);
        const int s = qMax(0, item->Spacing);
        TLabelPlace place;
        place.Place = Piece.Rect.translated(origin).adjusted(s, s, -s, -s);
        place.Geometry = label->geometry();
        place.Text = label->GetContentSize();
        place.AutoSize = label->AutoSize();
        for (int y = place.Place.top(); y <= place.Place.bottom(); ++y)
            for (int x = place.Place.left(); x <= place.Place.right(); ++x)
                if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 128)
                    ++place.Ink;
        labels[name] = place;
        return true;
    });
    return labels;
}

// Every label of Names shows its text in a place of the text's size on its
// line; "none.output" has no text and takes no room.
void ExpectOnTheirLines(const std::map<QString, TLabelPlace> &Labels, const QStringList &Names)
{
    for (const QString &name : Names) {
        SCOPED_TRACE(name.toStdString());
        const auto found = Labels.find(name);
        ASSERT_NE(found, Labels.end());
        const TLabelPlace &l = found->second;
        if (name == QLatin1String("none.output")) {
            EXPECT_FALSE(l.AutoSize);
            EXPECT_EQ(l.Geometry.size(), QSize(0, 0));
            EXPECT_EQ(l.Place.size(), QSize(0, 0));
            continue;
        }
        EXPECT_TRUE(l.AutoSize);
        EXPECT_GT(l.Text.width(), 5);
        EXPECT_EQ(l.Geometry.size(), l.Text);
        EXPECT_EQ(l.Place, l.Geometry);
        EXPECT_GT(l.Ink, 5) << "nothing drawn in its place";
    }
}

TRVView *PageView(TQVKProblem &Problem)
{
    auto *frame = qobject_cast<TQVKFramePanel *>(Problem.LayoutManager->GetFrame(0)->PanelObject.data());
    return frame ? frame->View() : nullptr;
}

class AnswerLabelPlace : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    TScriptedPresenter Presenter;
};

} // namespace

TEST_F(AnswerLabelPlace, LabelsStandOnTheirLinesInEveryStepAndInTheFinalMessage)
{
    TQVKProblemPanel panel;
    ShowAsThePlayerOpens(*panel.Form());
    panel.LoadStream(Document, false, -1, -1, false);
    TQVKProblem *problem = panel.Problem();
    ASSERT_TRUE(problem);
    Settle();
    TRVView *view = PageView(*problem);
    ASSERT_TRUE(view);
    ExpectOnTheirLines(LabelsOf(*view, *problem), {"half", "mc.output", "none.output"});

    // The one try goes to the wrong entry: the message after it gives the
    // right entry and the student's, each in its place on its line.
    std::map<QString, TLabelPlace> message;
    Presenter.Expect(QStringLiteral("Popup message"), [&](QObject *Dialog) {
        auto *popup = qobject_cast<QDialog *>(Dialog);
        EXPECT_TRUE(popup);
        if (!popup)
            return 2;
        popup->show();
        Settle();
        if (TRVView *v = popup->findChild<TRVView *>())
            message = LabelsOf(*v, *problem);
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    auto *blank = problem->FindObject(QStringLiteral("blank"));
    ASSERT_TRUE(blank);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    Settle();
    EXPECT_EQ(problem->CurrentStep->Name, QLatin1String("later"));
    ExpectOnTheirLines(message, {"blank.output", "blank.response"});

    // The step after it: each label where its line keeps room for it.
    ExpectOnTheirLines(LabelsOf(*view, *problem), {"half", "f1.output", "mc.output", "none.output", "blank.output",
                                                   "blank.response", "mc.response"});
}
