// The answers of multiple choices (one and several), fill-in blanks and the
// fields of a formula survive the saved answer state: a new problem loaded
// from the same document and given the saved state shows the same orders
// and choices.

#include "AnswerFixture.h"

#include "answers/QVKFillIn.h"
#include "answers/QVKMultChoice.h"

namespace {

const char *const Objects =
    "<multchoice name=\"one\"><answer><rvxml><document><text>a</text></document></rvxml></answer>"
    "<answer correct=\"1\"><rvxml><document><text>b</text></document></rvxml></answer>"
    "<answer><rvxml><document><text>c</text></document></rvxml></answer></multchoice>"
    "<multchoice name=\"many\" multianswers=\"1\"><answer correct=\"1\"><rvxml><document><text>a</text>"
    "</document></rvxml></answer><answer><rvxml><document><text>b</text></document></rvxml></answer>"
    "<answer correct=\"1\"><rvxml><document><text>c</text></document></rvxml></answer></multchoice>"
    "<fillin name=\"blank\" shuffle=\"1\"><choice value=\"x\"/><choice value=\"y\"/><choice value=\"z\"/>"
    "<choice value=\"w\"/></fillin>"
    "<field name=\"box\"><solution><expr>4</expr></solution></field>"
    "<formula name=\"eq\"><expr>@INPUT{box}+1</expr></formula>";

} // namespace

using ChoiceReview = AnswerObjects;

TEST_F(ChoiceReview, AnswersOfEveryChoiceKindRoundTrip)
{
    Load(QString::fromLatin1(Objects));
    auto *one = dynamic_cast<TQVKMultChoice *>(Problem.FindObject(QStringLiteral("one")));
    auto *many = dynamic_cast<TQVKMultChoice *>(Problem.FindObject(QStringLiteral("many")));
    auto *blank = dynamic_cast<TQVKFillIn *>(Problem.FindObject(QStringLiteral("blank")));
    ASSERT_TRUE(one && many && blank);
    one->Order = {2, 0, 1};
    one->Selected = 2;
    many->Order = {1, 2, 0};
    many->GetAnswer(0)->Chosen = many->GetAnswer(2)->Chosen = true;
    blank->Order = {3, 1, 0, 2};
    blank->ChosenIndex = 1;
    Field(QStringLiteral("box"))->Response = QStringLiteral("4");
    const QByteArray saved = Problem.SaveReviewData();

    TQVKProblem restored;
    restored.LoadFromStream((QStringLiteral("<qvk><objects>") + QString::fromLatin1(Objects) +
                             QStringLiteral("</objects></qvk>"))
                                .toUtf8());
    restored.LoadReviewDataFromStream(saved);
    restored.ObjectManager->EvaluateAll(); // a drawing keeps the restored orders
    auto *one2 = dynamic_cast<TQVKMultChoice *>(restored.FindObject(QStringLiteral("one")));
    auto *many2 = dynamic_cast<TQVKMultChoice *>(restored.FindObject(QStringLiteral("many")));
    auto *blank2 = dynamic_cast<TQVKFillIn *>(restored.FindObject(QStringLiteral("blank")));
    EXPECT_EQ(one2->Order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(one2->Selected, 2);
    EXPECT_EQ(many2->Order, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(many2->MultiResponsesText(), "0,2");
    EXPECT_EQ(blank2->Order, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(blank2->ChosenIndex, 1);
    EXPECT_EQ(dynamic_cast<TQVKInputField *>(restored.FindObject(QStringLiteral("box")))->Response, "4");
    // What a restored problem shows: the response label of the restored pick.
    EXPECT_EQ(one2->LabelText(QStringLiteral("response")), "A");
    // c shows second and a third: the labels go by position.
    EXPECT_EQ(many2->LabelText(QStringLiteral("response")), "B, C");
}
