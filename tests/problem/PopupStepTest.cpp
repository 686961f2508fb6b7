// Popup steps and detour links: their XML (defaults and what is written
// when), the URL handed to the host, the control chosen by "ishyperlink"
// and how it looks active and inactive, the popup step window played step
// by step, the rollover window under the control closed by its 100 ms mouse
// check, and the detour link's request. Every dialog goes through the
// scripted presenter.

#include "PageTestSupport.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include "problem/QVKMessage.h"
#include "problem/QVKPopupStep.h"
#include "page/QVKPopupStepWindows.h"
#include "page/QVKFramePanel.h"

#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVLayout.h"
#include "platform/xml/XmlDom.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

QString Steps(const QString &Items)
{
    return QStringLiteral("<window name=\"w\"><step name=\"s\">") + Rvxml(Items)
           + QStringLiteral("</step></window><window name=\"g\">"
                            "<step name=\"g1\">")
           + Rvxml("<text>First note</text>") + QStringLiteral("</step><step name=\"g2\">")
           + Rvxml("<text>Second note</text>") + QStringLiteral("</step><step name=\"g3\">")
           + Rvxml("<text>Third note</text>") + QStringLiteral("</step></window>");
}

class Popups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The popup kinds alone: "var" stays the test kinds' stand-in.
        SetObjectFactories({{"popupstep", ObjectConstructor<TQVKPopupStep>},
                            {"detourlink", ObjectConstructor<TQVKDetourLink>}});
        InstallQVKPage();
        Page.resize(812, 600);
        m_Under = TQVKPopupStepPanel::WidgetUnderMouse;
    }
    void TearDown() override
    {
        TQVKPopupStepPanel::WidgetUnderMouse = m_Under;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One step "s" holding Items, over objects Objects; notes g1..g3.
    void Show(const QString &Objects, const QString &Items, const QString &Type = QStringLiteral("exercise"))
    {
        LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"%1\"/><objects>")
                              .arg(Type)
                          + Objects + QStringLiteral("</objects><windows>") + Steps(Items)
                          + QStringLiteral("</windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                                           "<controller><display step=\"s\"/></controller></qvk>"));
        ASSERT_TRUE(!Problem.LoadMessages || Problem.LoadMessages->isEmpty())
            << Problem.LoadMessages->join('\n').toStdString();
        Problem.Display(&Page);
    }
    TQVKPopupStepPanel *PanelOf(const QString &Name)
    {
        for (auto *panel : Page.findChildren<TQVKPopupStepPanel *>())
            if (panel->PopupStep->Name() == Name)
                return panel;
        return nullptr;
    }
    TQVKPopupStep *Object(const QString &Name) { return dynamic_cast<TQVKPopupStep *>(Problem.FindObject(Name)); }
    static void Click(QWidget *W)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), W->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), W->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(W, &press);
        QApplication::sendEvent(W, &release);
    }

    TTestKinds Kinds;
    TScriptedPresenter Presenter;
    QWidget Page;
    TQVKProblem Problem;

private:
    std::function<QWidget *()> m_Under;
};

// The object's element written back after reading Attrs.
QString RoundTrip(TQVKProblem &Problem, const QString &Element)
{
    LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><objects>") + Element
                          + QStringLiteral("</objects></qvk>"));
    const QString xml = QString::fromUtf8(Problem.SaveToBytes());
    const int start = xml.indexOf(QStringLiteral("<popupstep")) >= 0 ? xml.indexOf(QStringLiteral("<popupstep"))
                                                                     : xml.indexOf(QStringLiteral("<detourlink"));
    const int end = xml.indexOf(QStringLiteral("</objects>"));
    return xml.mid(start, end - start).simplified().replace(QStringLiteral("> <"), QStringLiteral("><"));
}

} // namespace

TEST_F(Popups, DefaultsWhenReadAndWhatIsWrittenBack)
{
    LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><objects><popupstep name=\"p\"/></objects></qvk>"));
    TQVKPopupStep *p = Object("p");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->IsHyperlink);
    EXPECT_EQ(p->IconIndex, 0); // missing "iconindex" reads as 0
    EXPECT_FALSE(p->IsWebLink || p->InvisibleInTests || p->Rollover || p->OverrideTooltip || p->NoPrint);
    EXPECT_FALSE(p->HasMessage());
    QString caption;
    p->GetCaption(caption);
    EXPECT_EQ(caption, "More Info");
    EXPECT_FALSE(p->IsAnswerControl(nullptr));

    // A fresh object (never read) has icon index -1 and writes it.
    TQVKObjectHolder holder(nullptr);
    TQVKPopupStep fresh(&holder);
    EXPECT_EQ(fresh.IconIndex, -1);
    EXPECT_FALSE(fresh.InvisibleInTests); // the player's subject is accounting

    const struct
    {
        const char *In;
        const char *Out;
    } cases[] = {
        {"<popupstep name=\"p\"/>", "<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"\" url=\"\"/>"},
        {"<popupstep name=\"p\" iconindex=\"3\" hyperlinktext=\"ignored\" tooltiptext=\"Tip\" url=\"x.htm\"/>",
         "<popupstep name=\"p\" iconindex=\"3\" tooltiptext=\"Tip\" url=\"x.htm\"/>"},
        {"<popupstep name=\"p\" ishyperlink=\"1\" hyperlinktext=\"See ~rate\" iconindex=\"3\"/>",
         "<popupstep name=\"p\" ishyperlink=\"1\" hyperlinktext=\"See ~rate\" tooltiptext=\"\" url=\"\"/>"},
        {"<popupstep name=\"p\" isweblink=\"true\" invisibletest=\"1\" rollover=\"1\" overridetooltip=\"1\" noprint=\"1\"/>",
         "<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"\" url=\"\" isweblink=\"1\" invisibletest=\"1\" "
         "rollover=\"1\" overridetooltip=\"1\" noprint=\"1\"/>"},
        {"<popupstep name=\"p\" rollover=\"0\"><message cw=\"40\" ch=\"0\"/></popupstep>",
         "<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"\" url=\"\"/>"},
        {"<popupstep name=\"p\"><message cw=\"40\" ch=\"0\"><display step=\"g1\"/></message></popupstep>",
         "<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"\" url=\"\"><message cw=\"40\" ch=\"0\">"
         "<display step=\"g1\"/></message></popupstep>"},
        // Only a child named exactly "message" is the message.
        {"<popupstep name=\"p\"><Message cw=\"40\" ch=\"0\"><display step=\"g1\"/></Message></popupstep>",
         "<popupstep name=\"p\" iconindex=\"0\" tooltiptext=\"\" url=\"\"/>"},
        {"<detourlink name=\"d\" comments=\"why\" foo=\"bar\"/>", "<detourlink name=\"d\" comments=\"why\"/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(RoundTrip(Problem, QString::fromUtf8(c.In)), QString::fromUtf8(c.Out));
    }
}

TEST_F(Popups, UrlsKeepTheirSchemeAndWebLinksGoToTheHost)
{
    TQVKObjectHolder holder(nullptr);
    TQVKPopupStep p(&holder);
    const struct
    {
        const char *Url;
        const char *Expected;
    } cases[] = {
        {"docs/rates.htm", "http://docs/rates.htm"},
        {"www.example.com", "http://www.example.com"},
        {"HTTP://Example.com/A", "HTTP://Example.com/A"},
        {"https://example.com", "https://example.com"},
        {"mailto:teacher@example.com", "mailto:teacher@example.com"},
        {"example.com:8080/page", "http://example.com:8080/page"},
        {"", "http://"},
    };
    for (const auto &c : cases) {
        p.Url = QString::fromUtf8(c.Url);
        QString url;
        p.GetUrl(url);
        EXPECT_EQ(url, QString::fromUtf8(c.Expected)) << c.Url;
    }

    // The meta data keeps the URL as handed on, and the title when there is one.
    LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><objects>"
                                     "<popupstep name=\"web\" isweblink=\"1\" url=\"example.com\" ishyperlink=\"1\" hyperlinktext=\"Guide\"/>"
                                     "<popupstep name=\"bare\" isweblink=\"1\" url=\"https://a.org\"/>"
                                     "<popupstep name=\"blank\" isweblink=\"1\" url=\"  \"/>"
                                     "<popupstep name=\"local\" url=\"b.org\"/></objects></qvk>"));
    Problem.ObjectManager->StoreMetaData();
    EXPECT_EQ(Problem.MetaValue("url.web"), "http://example.com");
    EXPECT_EQ(Problem.MetaValue("url.web.title"), "Guide");
    EXPECT_EQ(Problem.MetaValue("url.bare"), "https://a.org");
    EXPECT_EQ(Problem.MetaValue("url.bare.title"), "");
    EXPECT_EQ(Problem.MetaValue("url.blank"), "");
    EXPECT_EQ(Problem.MetaValue("url.local"), "");

    // Activation hands the link to the shell's event, else to the host's
    // handler, else the student is told.
    QStringList links;
    Problem.OnLinkClicked = [&](TQVKProblem *, const QString &Name, const QString &Text) { links << Name + "|" + Text; };
    auto *web = dynamic_cast<TQVKPopupStep *>(Problem.FindObject("web"));
    web->Activate(nullptr);
    EXPECT_EQ(links, QStringList{"http://example.com|Guide"});
    Problem.OnLinkClicked = nullptr;
    const TExternalLinkHandler old = SetExternalLinkHandler([&](const QString &L, const QString &) { links << L; });
    web->Activate(nullptr);
    EXPECT_EQ(links.last(), "http://example.com");
    SetExternalLinkHandler(nullptr);
    Presenter.ExpectMessage();
    web->Activate(nullptr);
    EXPECT_EQ(Presenter.Last("Message").Text, "External link \"http://example.com\" requested\r\nGuide");
    SetExternalLinkHandler(old);
}

TEST_F(Popups, LabelOrButtonChosenByIsHyperlink)
{
    Show("<var name=\"rate\" value=\"6%\"/>"
         "<popupstep name=\"link\" ishyperlink=\"1\" hyperlinktext=\"See ~rate\" tooltiptext=\"At ~rate\" invisibletest=\"1\"/>"
         "<popupstep name=\"icon\" iconindex=\"5\" tooltiptext=\"Data\" invisibletest=\"1\"/>"
         "<popupstep name=\"icon3\" iconindex=\"3\"/>",
         "<text>Read </text><control br=\"0\">link</control><control br=\"0\">icon</control><control br=\"0\">icon3</control>");
    TQVKPopupStepPanel *link = PanelOf("link");
    TQVKPopupStepPanel *icon = PanelOf("icon");
    ASSERT_TRUE(link && icon && PanelOf("icon3"));
    ASSERT_TRUE(link->Label());
    EXPECT_FALSE(link->Button());
    EXPECT_EQ(link->Label()->text(), "See 6%");
    EXPECT_EQ(link->Label()->toolTip(), "At 6%");
    EXPECT_EQ(link->Label()->TextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(link->Label()->Underlined());
    EXPECT_EQ(link->size(), link->Label()->size());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    int descent = 0;
    EXPECT_TRUE(link->GetBaselineDescent(descent));
    EXPECT_EQ(descent, QFontMetrics(link->Label()->font()).descent());

    ASSERT_TRUE(icon->Button());
    EXPECT_EQ(icon->Button()->Icon(), 0); // index 5 is past the usable icons
    EXPECT_EQ(PanelOf("icon3")->Button()->Icon(), 3);
    EXPECT_EQ(icon->size(), QSize(25, 25));
    EXPECT_TRUE(icon->GetBaselineDescent(descent));
    EXPECT_EQ(descent, 7);

    // An update to an unusable index keeps the icon; switching the kind
    // swaps the inner control.
    Object("icon3")->IconIndex = 9;
    PanelOf("icon3")->UpdateFromObject();
    EXPECT_EQ(PanelOf("icon3")->Button()->Icon(), 3);
    Object("icon3")->IconIndex = 1;
    PanelOf("icon3")->UpdateFromObject();
    EXPECT_EQ(PanelOf("icon3")->Button()->Icon(), 1);
    Object("icon3")->IsHyperlink = true;
    Object("icon3")->HyperlinkText = "now a link";
    PanelOf("icon3")->UpdateFromObject();
    ASSERT_TRUE(PanelOf("icon3")->Label());
    EXPECT_FALSE(PanelOf("icon3")->Button());

    // In test mode "invisibletest" makes them inactive: a plain label, an
    // icon that takes no room, and clicks that do nothing.
    Problem.TestMode = true;
    link->UpdateFromObject();
    icon->UpdateFromObject();
    EXPECT_NE(link->Label()->TextColor(), QColor(0, 0, 255));
    EXPECT_FALSE(link->Label()->Underlined());
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->Label()->toolTip(), "");
    EXPECT_EQ(icon->size(), QSize(0, 0));
    Click(link->Label()); // no message box: the presenter would fail on it
    EXPECT_TRUE(Presenter.Shown.empty());
}

TEST_F(Popups, APopupStepWindowPlaysItsStepsOneAfterAnother)
{
    Show("<popupstep name=\"p\" tooltiptext=\"Notes\"><message cw=\"40\" ch=\"0\"><display step=\"g1\"/>"
         "<display step=\"g2\"/><display step=\"g3\"/></message></popupstep>"
         "<popupstep name=\"one\"><message cw=\"40\" ch=\"0\"><display step=\"nosuch\"/></message></popupstep>"
         "<popupstep name=\"none\"/>",
         "<control>p</control><control>one</control><control>none</control>");
    TQVKPopupStepPanel *panel = PanelOf("p");
    ASSERT_TRUE(panel && panel->Button());
    Click(panel->Button());
    ASSERT_EQ(Presenter.Count("Popup step"), 1);
    EXPECT_FALSE(Presenter.Last("Popup step").Modal);
    TfrmPopupStep *window = panel->PopupStepWindow;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Notes");
    EXPECT_EQ(window->PlainText(), "First note");
    EXPECT_TRUE(window->lblNextStep->isVisibleTo(window));
    int barHeight = 25 + 8 + 13 + 13 + 10;
    EXPECT_GE(window->height(), barHeight);

    // "Next Step" twice shows all three; then it is grey and Enter closes.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window->lblNextStep, &release);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_EQ(window->PlainText(), "First note\nSecond note\nThird note");
    EXPECT_TRUE(window->NextFinished());
    EXPECT_EQ(window->lblNextStep->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QPointer<TfrmPopupStep> guard = window;
    QApplication::sendEvent(window, &enter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(panel->PopupStepWindow);

    // Opening again replaces the window; a missing step says so in place.
    PanelOf("one")->ShowPopup();
    QPointer<TfrmPopupStep> one = PanelOf("one")->PopupStepWindow;
    ASSERT_TRUE(one);
    EXPECT_EQ(one->PlainText(), "Step with the name nosuch can not be found.");
    EXPECT_FALSE(one->lblNextStep->isVisibleTo(one));
    PanelOf("one")->ShowPopup();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(one);
    EXPECT_EQ(Page.findChildren<TfrmPopupStep *>().size(), 1);
    PanelOf("one")->ClosePopups();

    // No steps: a message box and no window.
    Presenter.ExpectMessage();
    PanelOf("none")->ShowPopup();
    EXPECT_EQ(Presenter.Last("Message").Text, "No steps are associated with this popup");
    EXPECT_FALSE(PanelOf("none")->PopupStepWindow);
}

// Next Step shows the next step from its first line, also when it is
// shorter than the one before: the window keeps its height, and the foot of
// the earlier text stays scrolled away above it.
TEST_F(Popups, APopupStepWindowsNextStepStartsAtItsTop)
{
    LoadText(Problem,
             QStringLiteral("<qvk version=\"1.0\"><objects><popupstep name=\"p\" tooltiptext=\"Rapprochement\">"
                            "<message cw=\"40\" ch=\"0\"><display step=\"long\"/><display step=\"short\"/>"
                            "</message></popupstep></objects><windows><window name=\"w\"><step name=\"s\">")
                 + Rvxml("<control>p</control>") + QStringLiteral("</step></window><window name=\"g\"><step name=\"long\">")
                 + Rvxml("<text>Dépôts en transit</text><text>Les dépôts « en route » de 1 250 € que la banque "
                         "n’a pas encore portés au compte.</text><text>Ils s’ajoutent au solde — “relevé” ✓</text>")
                 + QStringLiteral("</step><step name=\"short\">") + Rvxml("<text>Chèques en circulation</text>")
                 + QStringLiteral("</step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                                  "<controller><display step=\"s\"/></controller></qvk>"));
    Problem.Display(&Page);
    TQVKPopupStepPanel *panel = PanelOf("p");
    ASSERT_TRUE(panel);
    panel->ShowPopup();
    QPointer<TfrmPopupStep> window = panel->PopupStepWindow;
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    Settle();
    TRVView *view = window->FramePanel->View();
    const int start = view->ItemCount();
    const int height = window->height();
    Key(Qt::Key_Return); // Next Step
    ASSERT_TRUE(window);
    EXPECT_EQ(window->height(), height);
    EXPECT_GT(view->ItemCount(), start);
    EXPECT_GT(view->GetItemRect(start).top(), 0);
    EXPECT_EQ(view->VScrollPos(), view->GetItemRect(start).top());
    panel->ClosePopups();
}

// The popup step window takes the author's size as the popup message window
// does: max(38, cw) characters wide, ch lines of text high when ch is above
// 0 (else as high as the text), plus its bars and bands, cut to the screen;
// a message without cw is 70 characters wide. Showing sizes it again.
TEST_F(Popups, APopupStepWindowTakesTheMessagesSize)
{
    Show("<popupstep name=\"small\"><message cw=\"30\" ch=\"12\"><display step=\"g1\"/></message></popupstep>"
         "<popupstep name=\"wide\"><message cw=\"90\" ch=\"0\"><display step=\"g1\"/></message></popupstep>"
         "<popupstep name=\"plain\"><message><display step=\"g1\"/><display step=\"g2\"/></message></popupstep>"
         "<popupstep name=\"tall\"><message cw=\"40\" ch=\"5000\"><display step=\"g1\"/></message></popupstep>",
         "<control>small</control><control>wide</control><control>plain</control><control>tall</control>");
    int cw = 0, lh = 0;
    MeasureProblemLine(&Problem, cw, lh);
    ASSERT_GT(cw, 0);
    ASSERT_GT(lh, 0);
    const int bars = 25 + 8 + 13 + 13 + 10;
    const int screen = QGuiApplication::primaryScreen()->geometry().height();
    const struct
    {
        const char *Name;
        int Chars;
        int Lines; // 0: as high as its one line of text
    } cases[] = {{"small", 38, 12}, {"wide", 90, 0}, {"plain", 70, 0}, {"tall", 40, 5000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TQVKPopupStepPanel *panel = PanelOf(c.Name);
        ASSERT_TRUE(panel);
        panel->ShowPopup();
        QPointer<TfrmPopupStep> window = panel->PopupStepWindow;
        ASSERT_TRUE(window);
        const int height = c.Lines > 0 ? std::min(c.Lines * lh + bars, screen) : -1;
        for (int shown = 0; shown < 2; ++shown) {
            EXPECT_EQ(window->width(), c.Chars * cw);
            if (height > 0) {
                EXPECT_EQ(window->height(), height);
            } else {
                EXPECT_GE(window->height(), lh + bars);
                EXPECT_LT(window->height(), 3 * lh + bars);
            }
            window->show();
        }
        panel->ClosePopups();
    }
}

TEST_F(Popups, ARolloverShowsUnderTheControlUntilTheMouseLeaves)
{
    Show("<popupstep name=\"r\" rollover=\"1\" tooltiptext=\"Tip\"><message cw=\"30\" ch=\"0\"><display step=\"g1\"/>"
         "<display step=\"g2\"/></message></popupstep>",
         "<text>Hover </text><control br=\"0\">r</control>");
    Page.show();
    TQVKPopupStepPanel *panel = PanelOf("r");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Button()->toolTip(), ""); // the rollover takes the hint's place
    QWidget *focused = QApplication::focusWidget();

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(panel->Button(), &enter);
    TfrmStepsRollover *rollover = panel->RolloverWindow;
    ASSERT_TRUE(rollover);
    EXPECT_TRUE(rollover->isVisible());
    EXPECT_EQ(rollover->PlainText(), "First note\nSecond note");
    EXPECT_EQ(QApplication::focusWidget(), focused);
    const QPoint origin = panel->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(rollover->pos(), QPoint(origin.x(), origin.y() + panel->height() + 20));
    EXPECT_TRUE(rollover->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(panel->RolloverTimer());
    EXPECT_EQ(panel->RolloverTimer()->interval(), 100);
    EXPECT_TRUE(panel->RolloverTimer()->isActive());

    // The timer's check: the mouse over the control keeps it, anywhere
    // else closes it.
    QWidget *under = panel->Button();
    TQVKPopupStepPanel::WidgetUnderMouse = [&] { return under; };
    panel->CheckMouse();
    EXPECT_TRUE(panel->RolloverWindow);
    under = &Page;
    panel->CheckMouse();
    EXPECT_FALSE(panel->RolloverWindow);
    EXPECT_FALSE(panel->RolloverTimer());

    // Leaving the control closes it at once.
    QApplication::sendEvent(panel->Button(), &enter);
    ASSERT_TRUE(panel->RolloverWindow);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel->Button(), &leave);
    EXPECT_FALSE(panel->RolloverWindow);
    Page.hide();
}

// A rollover opened by keys (Enter or Space on its link or icon, or a
// reader's Press) is no mouse's to close: its mouse check would shut it at
// once. It stays until Escape or Enter, or until the keys leave.
TEST_F(Popups, ARolloverOpenedByKeysStaysUntilTheKeysCloseIt)
{
    const QString link = QStringLiteral("<popupstep name=\"r\" rollover=\"1\" ishyperlink=\"1\" "
                                        "hyperlinktext=\"outstanding checks\"><message><display step=\"g1\"/>"
                                        "</message></popupstep>");
    const QString icon = QStringLiteral("<popupstep name=\"i\" rollover=\"1\" tooltiptext=\"Tip\"><message>"
                                        "<display step=\"g1\"/></message></popupstep>");
    const struct
    {
        const char *Name;
        const char *Object;
        int Open;
        int Close; // 0: the keys leave
    } table[] = {
        {"link, Enter, then Escape", "r", Qt::Key_Return, Qt::Key_Escape},
        {"link, Space, then Enter", "r", Qt::Key_Space, Qt::Key_Return},
        {"icon, Enter, then the keys leave", "i", Qt::Key_Return, 0},
    };
    Show(link + icon, QStringLiteral("<text>Read about the </text><control br=\"0\">r</control><text> and </text>"
                                     "<control br=\"0\">i</control>"));
    auto *other = new QWidget(&Page);
    other->setFocusPolicy(Qt::StrongFocus);
    Page.show();
    Page.activateWindow();
    TQVKPopupStepPanel::WidgetUnderMouse = [this] { return &Page; };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Name);
        TQVKPopupStepPanel *panel = PanelOf(QString::fromLatin1(row.Object));
        ASSERT_TRUE(panel);
        QWidget *inner = panel->Label() ? static_cast<QWidget *>(panel->Label()) : panel->Button();
        inner->setFocus(Qt::TabFocusReason);
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), inner);
        Key(row.Open);
        ASSERT_TRUE(panel->RolloverWindow);
        EXPECT_EQ(panel->RolloverWindow->PlainText(), "First note");
        // The mouse is elsewhere: the check, if any runs, leaves it.
        if (panel->RolloverTimer())
            panel->CheckMouse();
        EXPECT_TRUE(panel->RolloverWindow);
        EXPECT_EQ(QApplication::focusWidget(), inner);
        if (row.Close)
            Key(row.Close);
        else
            other->setFocus(Qt::TabFocusReason);
        Settle();
        EXPECT_FALSE(panel->RolloverWindow);
        EXPECT_EQ(Presenter.Count("Popup step"), 0);
    }
    Page.hide();
}

TEST_F(Popups, ADetourLinkRequestsItsStepsDetour)
{
    Show("<detourlink name=\"d\"/>", "<text>Stuck? </text><control br=\"0\">d</control>", "guided");
    auto *control = Page.findChild<TQVKDetourLinkControl *>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->toolTip(), "Click here to get more detailed help on answering this.");
    EXPECT_EQ(control->size(), QSize(69, 25));
    QStringList requests;
    Problem.OnDetourRequest = [&](TQVKProblem *, const QString &Step) { requests << Step; };
    control->click();
    control->click();
    EXPECT_EQ(requests, (QStringList{"s", "s"}));

    // Locked with the answers, or printed: it takes no room.
    TQVKControlInfo *info = Problem.ObjectManager->FindControlInfo(control);
    ASSERT_TRUE(info);
    info->Object->LockAnswer(info);
    EXPECT_EQ(control->size(), QSize(0, 0));
    EXPECT_TRUE(control->isHidden());
}

// The button is taller than its line of text: it is centred on the text,
// a little raised, and reaches below the baseline, rather than standing on
// the baseline above the text.
TEST_F(Popups, ADetourLinkSitsOnItsLine)
{
    Show("<detourlink name=\"d\"/>", "<text>Stuck? </text><control br=\"0\">d</control>", "guided");
    auto *frame = Page.findChild<TQVKFramePanel *>();
    ASSERT_TRUE(frame);
    QRect link;
    int baseline = -1;
    frame->View()->Layout().ForEachPiece([&](const TRVPlacedPiece &P) {
        if (P.Item->StyleNo == rvsQVKControl) {
            link = P.Rect;
            baseline = P.Baseline; // of the line it stands in
        }
        return true;
    });
    ASSERT_GE(link.height(), 25); // the button and its spacing
    ASSERT_GE(baseline, 0);
    EXPECT_GT(link.bottom(), baseline + 1) << "the button stands on the baseline";
    const int raised = baseline - link.center().y();
    EXPECT_GE(raised, 4);
    EXPECT_LE(raised, 10);
}

TEST_F(Popups, PrintingHidesDetourLinks)
{
    Show("<detourlink name=\"d\"/>", "<control>d</control>", "guided");
    auto *control = Page.findChild<TQVKDetourLinkControl *>();
    ASSERT_TRUE(control);
    Problem.Printing = true;
    int baseline = 0;
    Problem.FindObject("d")->UpdateControl(nullptr, control, baseline);
    EXPECT_EQ(control->size(), QSize(0, 0));
}
