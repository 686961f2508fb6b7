// The essay: what checking gives for what the editor holds, the saved answer
// and its restoring (equations included, and those that do not read), the
// "output" reference with and without a sample answer, locking, the sample
// answer's popup and message, and the properties an essay refuses.

#include "AnswerFixture.h"

#include "answers/QVKEssay.h"
#include "answers/controls/QVKEssayControls.h"
#include "page/QVKFramePanel.h"
#include "platform/xml/XmlDom.h"
#include "utils/Exceptions.h"

#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace {

const char *EssayProblem = R"(<qvk><objects>
  <essay name="e1" points="5"><sampleanswermsg><display step="sample"/></sampleanswermsg></essay>
  <essay name="bare"/>
</objects>
<windows><window name="w">
  <step name="ask"><rvxml><document><text>Explain.</text></document></rvxml></step>
  <step name="sample"><rvxml><document><text>Interest is the cost of the loan.</text></document></rvxml></step>
</window></windows>
<layout type="single"><frame window="w"/></layout>
<controller><display step="ask"/></controller>
</qvk>)";

class Essay : public AnswerObjects
{
protected:
    Essay()
    {
        Problem.LoadFromStream(QByteArray(EssayProblem));
        Host.resize(500, 400);
        Host.SetStyle(&Problem.ViewStyle());
    }
    TQVKEssay *Get(const QString &Name) { return dynamic_cast<TQVKEssay *>(Problem.FindObject(Name)); }

    // The essay's control for a reference with Property, hosted in the
    // view's text as the page does it.
    TQVKEssayControl *Place(TQVKEssay *E, const QString &Property = QString())
    {
        QObject *control = E->MakeControl(&Host, QString(), Property);
        auto item = std::make_unique<TQVKRVControlItemInfo>(control, TRVVAlign::Baseline, 0, Host.Style());
        TQVKRVControlItemInfo *raw = item.get();
        Host.Document().Items.Add(std::move(item));
        E->UpdateControlItem(&Host, raw);
        Host.Format();
        Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(control, E, nullptr, Property, 0, 0));
        Info = Problem.ObjectManager->ControlInfos.back().get();
        return qobject_cast<TQVKEssayControl *>(control);
    }
    static TRVView &Edit(TQVKEssayControl *C) { return *C->RichViewEdit; }

    TRVView Host;
    TQVKControlInfo *Info = nullptr;
};

TEST_F(Essay, CheckingGivesNotGradableOrEmptyAndNeverGrades)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TRVView &)> Fill;
        std::uint8_t Code;
    };
    const std::vector<TCase> cases = {
        {"one empty paragraph", [](TRVView &) {}, qvkAnswerNone},
        {"no item at all", [](TRVView &V) { V.Clear(); }, qvkAnswerNone},
        {"a word", [](TRVView &V) { V.InsertText(QStringLiteral("Because")); }, qvkAnswerNotGradable},
        {"only a space", [](TRVView &V) { V.InsertText(QStringLiteral(" ")); }, qvkAnswerNotGradable},
        {"two empty paragraphs", [](TRVView &V) { V.InsertText(QStringLiteral("\n")); }, qvkAnswerNotGradable},
    };
    TQVKEssay *e = Get(QStringLiteral("e1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->AnswerKind(), TQVKAnswerKind::Essay);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TQVKEssayControl *control = Place(e);
        c.Fill(Edit(control));
        EXPECT_TRUE(e->IsAnswerControl(Info));
        EXPECT_EQ(e->CheckAnswer(Info), c.Code);
        EXPECT_TRUE(e->Checked);
        EXPECT_FALSE(e->Correct);
        EXPECT_EQ(e->EarnedPoints, 0);
        EXPECT_TRUE(e->EssayXml.startsWith(QStringLiteral("<?xml")) || e->EssayXml.contains(QStringLiteral("<rvxml")));
        Host.Clear();
        e->EssayXml.clear();
    }
    // A reference whose control is not an essay control: no answer there.
    TQVKControlInfo other(&Host, e, nullptr, QString(), 0, 0);
    EXPECT_TRUE(e->IsEmpty(&other));
    EXPECT_EQ(e->CheckAnswer(&other), qvkAnswerCorrect);
}

TEST_F(Essay, TheSavedAnswerRestoresTheEssay)
{
    TQVKEssay *e = Get(QStringLiteral("e1"));
    TQVKEssayControl *control = Place(e);
    Edit(control).InsertText(QStringLiteral("Interest accrues\nmonthly"));
    ASSERT_EQ(e->CheckAnswer(Info), qvkAnswerNotGradable);

    TXmlDocument doc;
    doc.SetDocumentElement(doc.CreateElement(QStringLiteral("review")));
    TXmlNode data = e->SaveResponse(doc.DocumentElement());
    ASSERT_FALSE(data.IsNull());
    EXPECT_EQ(data.Name(), QStringLiteral("data"));
    ASSERT_TRUE(data.FirstChild().IsElement());
    EXPECT_EQ(data.FirstChild().Name(), QStringLiteral("rvxml"));

    // Another run of the problem: the restored answer fills a new control.
    const QString saved = data.ToXml();
    Host.Clear();
    e->ClearResponse();
    EXPECT_TRUE(e->EssayXml.isEmpty());
    TXmlDocument back;
    back.SetDocumentElement(back.ImportXml(saved));
    e->LoadResponse(back.DocumentElement());
    TQVKEssayControl *again = Place(e);
    EXPECT_EQ(Edit(again).LinearText(), QStringLiteral("Interest accrues\nmonthly"));
    EXPECT_FALSE(again->Locked());
}

TEST_F(Essay, SavingSkipsAnEssayThatDoesNotParseAndLoadingTakesRvxmlInAnyCase)
{
    TQVKEssay *e = Get(QStringLiteral("e1"));
    TXmlDocument doc;
    doc.SetDocumentElement(doc.CreateElement(QStringLiteral("review")));
    for (const char *bad : {"", "not xml", "<rvxml><document>"}) {
        SCOPED_TRACE(bad);
        e->EssayXml = QString::fromUtf8(bad);
        EXPECT_TRUE(e->SaveResponse(doc.DocumentElement()).IsNull());
    }
    TXmlDocument in;
    in.SetDocumentElement(in.ImportXml(QStringLiteral(
        "<data name=\"e1\"><other/><RVXML><document><text>Kept</text></document></RVXML></data>")));
    e->LoadResponse(in.DocumentElement());
    EXPECT_TRUE(e->EssayXml.startsWith(QStringLiteral("<RVXML>")));
    TQVKEssayControl *control = Place(e);
    EXPECT_EQ(Edit(control).LinearText(), QStringLiteral("Kept"));
}

// What the saved answer state holds is plain XML: a euro sign typed in a
// code-page run is the euro sign there, never the control character 128, and
// a saved state that holds character 128 in such a run reads back as the
// euro sign.
TEST_F(Essay, TheSavedEssayMeansTheSameCharactersAsTheEditor)
{
    TQVKEssay *e = Get(QStringLiteral("e1"));
    TQVKEssayControl *control = Place(e);
    const QString typed = QString::fromUtf8("5 \xE2\x82\xAC, caf\xC3\xA9");
    Edit(control).InsertText(typed);
    ASSERT_EQ(e->CheckAnswer(Info), qvkAnswerNotGradable);
    TXmlDocument doc;
    doc.SetDocumentElement(doc.CreateElement(QStringLiteral("review")));
    TXmlNode data = e->SaveResponse(doc.DocumentElement());
    ASSERT_FALSE(data.IsNull());
    EXPECT_TRUE(data.TextContent().contains(typed)) << data.ToXml().toStdString();

    const struct
    {
        const char *Name;
        QString Saved;
    } cases[] = {
        {"as saved now", data.ToXml()},
        {"character 128 in a code-page run",
         QStringLiteral("<data><rvxml><document><text>5 \u0080</text></document></rvxml></data>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TXmlDocument back;
        back.SetDocumentElement(back.ImportXml(c.Saved));
        e->ClearResponse();
        e->LoadResponse(back.DocumentElement());
        TQVKEssayControl *again = Place(e);
        EXPECT_TRUE(Edit(again).LinearText().startsWith(QStringLiteral("5 \u20AC"))) << Edit(again).LinearText().toStdString();
    }
}

TEST_F(Essay, EquationsRoundTripAsTheirTextEvenWhenTheyDoNotRead)
{
    struct TCase
    {
        const char *Name;
        const char *Equation;
    };
    for (const TCase &c : {TCase{"an equation", "x+1"}, TCase{"text that is no equation", "((1+"}}) {
        SCOPED_TRACE(c.Name);
        TQVKEssay *e = Get(QStringLiteral("e1"));
        e->EssayXml = QStringLiteral("<rvxml><document><text>Before </text><control br=\"0\" data=\"%1\">$EQ</control>"
                                     "<text br=\"0\"> after</text></document></rvxml>")
                          .arg(QString::fromUtf8(c.Equation).toHtmlEscaped());
        TQVKEssayControl *control = Place(e);
        EXPECT_EQ(Edit(control).LinearText(), QStringLiteral("Before \uFFFC after"));
        auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&Edit(control).Document().Items.Item(1));
        ASSERT_NE(item, nullptr);
        auto *eq = dynamic_cast<TQVKEssayEquation *>(item->Control());
        ASSERT_NE(eq, nullptr);
        EXPECT_EQ(eq->EquationText(), QString::fromUtf8(c.Equation));
        EXPECT_EQ(e->CheckAnswer(Info), qvkAnswerNotGradable);
        EXPECT_TRUE(e->EssayXml.contains(QStringLiteral("data=\"%1\"").arg(QString::fromUtf8(c.Equation).toHtmlEscaped())))
            << e->EssayXml.toStdString();
        EXPECT_EQ(eq->EqDocument()->NumberCOlor, QColor(0, 0, 255));
        EXPECT_EQ(eq->EqDocument()->VarCOlor, QColor(255, 0, 255));
        Host.Clear();
    }
}

TEST_F(Essay, AnEquationTakesTheFocusLookWhileEdited)
{
    TQVKEssay *e = Get(QStringLiteral("e1"));
    e->EssayXml = QStringLiteral(
        "<rvxml><document><text>See </text><control br=\"0\" data=\"a+b\">$EQ</control></document></rvxml>");
    Host.show();
    TQVKEssayControl *control = Place(e);
    auto *eq = dynamic_cast<TQVKEssayEquation *>(
        static_cast<TQVKRVControlItemInfo &>(Edit(control).Document().Items.Item(1)).Control());
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->palette().color(QPalette::Base), QColor(Qt::white));
    eq->setFocus();
    if (eq->hasFocus()) {
        EXPECT_EQ(eq->palette().color(QPalette::Base), TQVKEssayEquation::FocusedBackground);
        EXPECT_EQ(control->FocusedEq, eq);
        Edit(control).setFocus();
        EXPECT_EQ(eq->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(control->FocusedEq, nullptr);
    }
}

TEST_F(Essay, OutputShowsTheSampleAnswerLockedOrNothing)
{
    struct TCase
    {
        const char *Essay;
        const char *Text;
    };
    for (const TCase &c : {TCase{"e1", "Interest is the cost of the loan."}, TCase{"bare", ""}}) {
        SCOPED_TRACE(c.Essay);
        TQVKEssayControl *control = Place(Get(QString::fromLatin1(c.Essay)), QStringLiteral("Output"));
        EXPECT_EQ(Edit(control).LinearText(), QString::fromUtf8(c.Text));
        EXPECT_TRUE(control->Locked());
        EXPECT_TRUE(Edit(control).ReadOnly());
        EXPECT_EQ(control->BorderColor(), QColor(128, 128, 128));
        EXPECT_EQ(control->height(), TQVKEssayControl::MinHeight);
        // Checking the sample answer's reference leaves the student's essay.
        Get(QString::fromLatin1(c.Essay))->EssayXml = QStringLiteral("<rvxml><document/></rvxml>");
        EXPECT_EQ(Get(QString::fromLatin1(c.Essay))->CheckAnswer(Info), qvkAnswerCorrect);
        EXPECT_EQ(Get(QString::fromLatin1(c.Essay))->EssayXml, QStringLiteral("<rvxml><document/></rvxml>"));
        Host.Clear();
    }
}

TEST_F(Essay, ReviewModeLocksTheEssayInGrey)
{
    for (bool review : {false, true}) {
        SCOPED_TRACE(review ? "review" : "playing");
        Problem.ReviewMode = review;
        TQVKEssay *e = Get(QStringLiteral("e1"));
        e->EssayXml = QStringLiteral("<rvxml><document><text>Mine</text></document></rvxml>");
        TQVKEssayControl *control = Place(e);
        EXPECT_EQ(Edit(control).LinearText(), QStringLiteral("Mine"));
        EXPECT_EQ(control->Locked(), review);
        EXPECT_EQ(Edit(control).ReadOnly(), review);
        EXPECT_EQ(control->BorderColor(),
                  review ? QColor(128, 128, 128) : RVToQColor(Problem.ActiveBorderColor, Qt::black));
        EXPECT_EQ(control->BorderWidth(), 1);
        Host.Clear();
    }
}

TEST_F(Essay, TheHeightFollowsTheText)
{
    Host.show();
    TQVKEssayControl *control = Place(Get(QStringLiteral("e1")));
    EXPECT_EQ(control->height(), TQVKEssayControl::MinHeight);
    EXPECT_EQ(control->width(), Host.TextWidth() - 2);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Line %1\n").arg(i);
    Edit(control).InsertText(text);
    const int needed = Edit(control).DocumentHeight() + Edit(control).verticalScrollBar()->singleStep();
    EXPECT_EQ(control->height(), needed + 2);
    EXPECT_EQ(Edit(control).VScrollPos(), 0);
    Edit(control).SelectAll();
    Edit(control).DeleteSelection();
    EXPECT_EQ(control->height(), TQVKEssayControl::MinHeight);
}

TEST_F(Essay, ShowSampleAnswerOpensThePopupOrSaysThereIsNone)
{
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    ShowEssaySampleAnswer(*Get(QStringLiteral("bare")));
    EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Text,
              QStringLiteral("Sample answer is not provided for essay bare"));

    presenter.Expect(QStringLiteral("Popup message"), 2);
    ShowEssaySampleAnswer(*Get(QStringLiteral("e1")));
    EXPECT_TRUE(presenter.Last(QStringLiteral("Popup message")).Text.contains(
        QStringLiteral("Interest is the cost of the loan.")));
}

TEST_F(Essay, ItsValueAndItsResponseAndOutputAreNoProperties)
{
    TQVKEssay *e = Get(QStringLiteral("e1"));
    for (const char *name : {"response", "Output", ""}) {
        SCOPED_TRACE(name);
        TQVKValue value;
        EXPECT_FALSE(e->HasProperty(QString::fromLatin1(name)));
        try {
            e->GetProperty(QString::fromLatin1(name), value);
            ADD_FAILURE() << "no error";
        } catch (const Exception &x) {
            EXPECT_TRUE(x.Message.endsWith(QStringLiteral(" is not a property of object e1.")))
                << x.Message.toStdString();
        }
    }
    EXPECT_TRUE(e->HasProperty(QStringLiteral("correct")));
}

TEST_F(Essay, TheElementKeepsItsSampleAnswer)
{
    const QString xml = QString::fromUtf8(Get(QStringLiteral("e1"))->SaveToStream());
    EXPECT_TRUE(xml.contains(QStringLiteral("<sampleanswermsg "))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("step=\"sample\""))) << xml.toStdString();
    EXPECT_FALSE(QString::fromUtf8(Get(QStringLiteral("bare"))->SaveToStream()).contains(
        QStringLiteral("sampleanswermsg")));
    // The tag is compared exactly: another case is no sample answer.
    Problem.LoadFromStream(QByteArray(
        "<qvk><objects><essay name=\"e2\"><SampleAnswerMsg><display step=\"x\"/></SampleAnswerMsg></essay>"
        "</objects></qvk>"));
    EXPECT_FALSE(Get(QStringLiteral("e2"))->HasSampleAnswer());
}

} // namespace

TEST_F(Essay, OnlyAnEditTellsTheProblemOfAnAnswer)
{
    // A page of many essays lays each out and resizes it; were that news to
    // the problem, each would ask every answer whether it is empty.
    int told = 0;
    Problem.OnChange = [&told](TQVKProblem *) { ++told; };
    Host.show();
    TQVKEssayControl *first = Place(Get(QStringLiteral("e1")));
    TQVKEssayControl *second = Place(Get(QStringLiteral("bare")));
    for (int width : {300, 420}) {
        first->SetShareWidth(width);
        second->SetShareWidth(width);
    }
    first->FitHeight();
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(Problem.Answered);
    Edit(second).InsertText(QStringLiteral("Because the balance falls."));
    EXPECT_GE(told, 1);
    EXPECT_TRUE(Problem.Answered);
}

namespace {

// An essay no one has used has no editor; making one (as anything that uses
// it does) changes neither what it saves nor what it shows. Whatever asks
// for the editor, or the focus coming to the essay, makes it, and Tab then
// reaches it right after the essay.
TEST_F(Essay, TheEditorIsMadeWhenUsedAndAnUnusedEssaySavesAndShowsAsAnEmptyOne)
{
    Host.show();
    Host.activateWindow();
    Settle();
    TQVKEssay *e = Get(QStringLiteral("e1"));
    struct TCase
    {
        const char *Name;
        std::function<void(TQVKEssayControl *)> Use;
        bool StaysEmpty;
    };
    const std::vector<TCase> cases = {
        {"the editor asked for", [](TQVKEssayControl *C) { (void)C->Editor(); }, true},
        {"the focus given", [](TQVKEssayControl *C) { C->setFocus(Qt::TabFocusReason); }, true},
        {"an equation put in", [](TQVKEssayControl *C) { C->InsertEquation(); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TQVKEssayControl *control = Place(e);
        ASSERT_EQ(control->RichViewEdit.IfMade(), nullptr);
        EXPECT_TRUE(control->findChildren<TRVView *>().isEmpty());
        EXPECT_TRUE(control->IsEditorEmpty());
        EXPECT_EQ(control->height(), TQVKEssayControl::MinHeight);
        const QString xml = control->GetXml();
        const QImage look = control->grab().toImage();

        c.Use(control);
        Settle();
        TQVKRichViewEdit *edit = control->RichViewEdit.IfMade();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(control->findChildren<TRVView *>().first(), edit);
        EXPECT_EQ(control->focusProxy(), edit);
        EXPECT_EQ(control->nextInFocusChain(), edit);
        EXPECT_EQ(edit->geometry(), control->rect().adjusted(1, 1, -1, -1));
        EXPECT_FALSE(edit->ReadOnly());
        EXPECT_EQ(edit->Style(), Host.Style());
        if (QApplication::focusWidget() == edit || QApplication::focusWidget() == control) {
            EXPECT_EQ(QApplication::focusWidget(), edit);
        }
        if (c.StaysEmpty) {
            EXPECT_TRUE(control->IsEditorEmpty());
            EXPECT_EQ(control->GetXml(), xml);
            if (!edit->hasFocus()) {
                EXPECT_EQ(control->grab().toImage(), look);
            }
        }
        Host.Clear();
    }
}

// Editors made one after another (a page's saved essays restored, say): Tab
// goes from each essay's editor to the next essay's, both ways. Qt places
// each new editor in the tab order by stepping back over the widgets that
// take no focus before it, so no editor may leave a run of such widgets for
// the next to step over: the step would pass all editors made before it.
TEST_F(Essay, EditorsMadeOneAfterAnotherKeepTheTabOrderAndLeaveNothingToStepBackOver)
{
    Host.show();
    Host.activateWindow();
    Settle();
    TQVKEssay *e = Get(QStringLiteral("e1"));
    std::vector<TQVKEssayControl *> controls;
    for (int i = 0; i < 30; ++i)
        controls.push_back(Place(e));
    for (TQVKEssayControl *c : controls)
        (void)c->Editor();
    int longest = 0, run = 0;
    QWidget *window = Host.window();
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        run = w->focusPolicy() == Qt::NoFocus ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 8);

    controls.front()->setFocus(Qt::TabFocusReason);
    Settle();
    for (size_t i = 1; i < controls.size(); ++i) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), controls[i]->RichViewEdit.IfMade()) << i;
    }
    for (size_t i = controls.size() - 1; i-- > 0;) {
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), controls[i]->RichViewEdit.IfMade()) << i;
    }
}

// Locked before its editor is made, the essay's editor comes read-only.
TEST_F(Essay, AnEditorMadeLateTakesTheLockOfItsEssay)
{
    Problem.ReviewMode = true;
    TQVKEssayControl *control = Place(Get(QStringLiteral("e1")));
    ASSERT_EQ(control->RichViewEdit.IfMade(), nullptr);
    EXPECT_TRUE(control->Locked());
    EXPECT_TRUE(control->RichViewEdit->ReadOnly());
    EXPECT_EQ(control->InsertEquation(), nullptr);
}

} // namespace
