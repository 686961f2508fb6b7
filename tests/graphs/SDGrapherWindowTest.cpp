// The graph-drawing answer on screen, offscreen: drawing on the inline graph
// with real pointer events, the Graph Window run through the scripted
// presenter (sizes, Enter, OK and Cancel), locking into a marker, and the
// hint beside it.

#include "XYGraphProblem.h"

#include "graphkit/GraphManager.h"
#include "graphkit/GraphPalette.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "platform/richtext/RVRenderer.h"
#include "platform/xml/XmlDom.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "graphkit/EditableGraphObject.h"
#include "graphkit/GraphTextObject.h"
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <climits>

namespace {

QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/break-even-graph.qvk"); }

// The example's step as the page shows it: the graph and the enlarge button.
struct Page
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    TQVKSDGrapher *Answer = nullptr;
    std::unique_ptr<QWidget> GraphWidget;
    std::unique_ptr<TQVKSDGrapherButton> Button;

    Page()
    {
        Graph = P.LoadFile(ExampleFile(), QStringLiteral("cvp"));
        Answer = dynamic_cast<TQVKSDGrapher *>(P.Find(QStringLiteral("draw")));
        GraphWidget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        Button.reset(qobject_cast<TQVKSDGrapherButton *>(Answer->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, GraphWidget.get(), baseline);
        Answer->UpdateControl(nullptr, Button.get(), baseline);
        GraphWidget->show();
    }
    TQVKXYGraphControl *Inline() const { return TQVKXYGraph::ControlOf(GraphWidget.get()); }
    double Var(const char *Name) const { return Answer->EvaluatePointText(QLatin1Char('~') + QLatin1String(Name)); }
};

void Mouse(QWidget *W, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// Clicks the graph widget W at the graph point (X, Y), as the pointer does.
void ClickAt(QWidget *W, TQVKXYGraphControl *C, double X, double Y)
{
    const QPoint at(C->AxisX()->ValueToPixel(X), C->AxisY()->ValueToPixel(Y));
    Mouse(W, QEvent::MouseMove, at, Qt::NoButton);
    Mouse(W, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(W, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void Key(QWidget *W, int Key)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &release);
}

// Draws a point at (X, Y) on the control in W with the point tool.
void DrawPoint(QWidget *W, TQVKXYGraphControl *C, double X, double Y)
{
    C->Manager()->SelectTool(6);
    ClickAt(W, C, X, Y);
}

QString Instruction(TQVKSDGrapher *A)
{
    QString text;
    A->GetInstructionText(nullptr, {}, false, text);
    return text;
}

} // namespace

TEST(SDGrapherScreen, TheInlineGraphIsTakenOverAndDrawnOnWithThePointer)
{
    Page page;
    ASSERT_TRUE(page.Answer && page.Inline());
    TQVKXYGraphControl *c = page.Inline();
    EXPECT_TRUE(c->Editing());
    EXPECT_TRUE(page.Graph->CursorAttached);
    EXPECT_EQ(page.Graph->SDGrapherCount(), 1);
    EXPECT_EQ(page.Answer->EditingGraphControl(), c);
    EXPECT_EQ(page.Button->size(), QSize(114, 46));
    EXPECT_EQ(page.Button->accessibleName(), QLatin1String("Click to enlarge graph"));
    EXPECT_EQ(Instruction(page.Answer), QLatin1String("To pop up your graph, click the Click to enlarge graph button."));
    EXPECT_TRUE(page.Answer->Empty);

    DrawPoint(page.GraphWidget.get(), c, page.Var("bex"), page.Var("bey"));
    EXPECT_EQ(c->Manager()->GetObjectCount(), 1);
    EXPECT_FALSE(page.Answer->Empty);
    EXPECT_EQ(Instruction(page.Answer), c->Manager()->GetPrompt()); // a tool is picked

    TQVKControlInfo info(page.Button.get(), page.Answer, nullptr, QString(), 0, 0);
    EXPECT_EQ(page.Answer->CheckAnswer(&info), 7);
    EXPECT_EQ(info.Message, QLatin1String("Not enough objects have been drawn."));
    ASSERT_EQ(page.Answer->DrawnObjects.size(), 1u);
    EXPECT_EQ(page.Answer->DrawnObjects[0]->TypeWord, QLatin1String("point"));
    EXPECT_NEAR(page.Answer->DrawnObjects[0]->GetNumericPoints().at(0).X, page.Var("bex"), 1e-9);
}

TEST(SDGrapherScreen, TheGraphWindowTakesItsDrawingBackOnOkAndNotOnCancel)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Page page;
        DrawPoint(page.GraphWidget.get(), page.Inline(), 1, 1);
        TScriptedPresenter presenter;
        bool checkedInside = false;
        presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *D) {
            auto *form = qobject_cast<TfrmSDGrapher *>(D);
            EXPECT_TRUE(form);
            if (!form)
                return 2;
            form->show();
            EXPECT_TRUE(page.Answer->GraphWindowOpen);
            EXPECT_EQ(Instruction(page.Answer), QString());
            EXPECT_TRUE(form->pnlButtons->isVisible());
            TGraphManager *m = form->GraphControl->Manager();
            EXPECT_EQ(m->GetObjectCount(), 1); // the inline drawing came along
            EXPECT_EQ(m->ToolIndex(), 1);

            // The size buttons, each keeping the window on the screen.
            const QRect area = form->screen()->availableGeometry();
            form->CaptionButtons[1]->click();
            EXPECT_EQ(form->size(), QSize(525, 570));
            EXPECT_TRUE(area.contains(form->frameGeometry())) << "medium off screen";
            form->CaptionButtons[2]->click();
            EXPECT_EQ(form->size(), QSize(420, 460));
            EXPECT_TRUE(area.contains(form->frameGeometry())) << "normal off screen";
            EXPECT_EQ(form->CaptionButtons[0]->toolTip(), QLatin1String("Maximize Window"));
            EXPECT_EQ(form->CaptionButtons[1]->toolTip(), QLatin1String("Big"));
            // The palette's Help raises the problem's graph help.
            int helps = 0;
            page.P.SetOnGraphHelp([&helps] { ++helps; });
            form->Palette->OnHelpClick(form->Palette);
            EXPECT_EQ(helps, 1);

            DrawPoint(form->GraphWidget, form->GraphControl, 2, 3);
            EXPECT_EQ(m->GetObjectCount(), 2);
            // Enter with a drawing tool picked does not close the window.
            Key(form, Qt::Key_Return);
            EXPECT_EQ(form->result(), 0);
            checkedInside = true;
            if (!ok) {
                form->btnCancel->click();
                return form->result();
            }
            // With the selection tool and nothing selected it is OK.
            m->SelectTool(1);
            Key(form, Qt::Key_Return);
            EXPECT_EQ(form->result(), int(QDialog::Accepted));
            return form->result();
        });
        page.Answer->OpenGraphWindow();
        EXPECT_TRUE(checkedInside);
        EXPECT_FALSE(page.Answer->GraphWindowOpen);
        const size_t expected = ok ? 2 : 1;
        EXPECT_EQ(page.Answer->DrawnObjects.size(), expected);
        EXPECT_EQ(size_t(page.Inline()->Manager()->GetObjectCount()), expected);
        EXPECT_EQ(page.Inline()->Manager()->ToolIndex(), 1);
    }
}

// Enter in the Graph Window is the window's before it is the graph's: with
// a line selected the first Enter drops the selection and the window stays
// open, the next one closes it with OK; with a point's handle focused Enter
// selects the point anew and the window stays open.
TEST(SDGrapherScreen, EnterInTheGraphWindowDropsASelectionBeforeItCloses)
{
    for (const bool point : {false, true}) {
        SCOPED_TRACE(point ? "a point's handle focused" : "a line selected");
        Page page;
        TScriptedPresenter presenter;
        bool checkedInside = false;
        presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *D) {
            auto *form = qobject_cast<TfrmSDGrapher *>(D);
            if (!form)
                return 2;
            form->show();
            form->activateWindow();
            Settle();
            TGraphManager *m = form->GraphControl->Manager();
            if (point) {
                DrawPoint(form->GraphWidget, form->GraphControl, 2, 3);
            } else {
                m->SelectTool(2);
                ClickAt(form->GraphWidget, form->GraphControl, 0, 0);
                ClickAt(form->GraphWidget, form->GraphControl, 5, 5);
            }
            EXPECT_EQ(m->ToolIndex(), 1);
            IEditableGraphObject *drawn = m->GetSelectedObject();
            EXPECT_TRUE(drawn) << "what was drawn ends selected";
            EXPECT_EQ(QApplication::focusWidget(), form->GraphWidget);
            EXPECT_EQ(form->GraphControl->FocusedBlob != nullptr, point);

            Key(Qt::Key_Return);
            EXPECT_EQ(form->result(), 0) << "the window closed on a selection";
            EXPECT_TRUE(form->isVisible());
            if (point) {
                EXPECT_EQ(m->GetSelectedObject(), drawn) << "the point is selected anew";
                Key(Qt::Key_Return);
                EXPECT_EQ(form->result(), 0);
                m->SelectObject(nullptr);
            } else {
                EXPECT_FALSE(m->GetSelectedObject());
                EXPECT_EQ(form->lblPrompt->text(), QLatin1String("Click a line or a point to select it."));
            }
            // Nothing selected: Enter is OK.
            Key(Qt::Key_Return);
            EXPECT_EQ(form->result(), int(QDialog::Accepted));
            checkedInside = true;
            return form->result();
        });
        page.Answer->OpenGraphWindow();
        EXPECT_TRUE(checkedInside);
        EXPECT_EQ(page.Answer->DrawnObjects.size(), 1u) << "OK took the drawing back";
    }
}

// The "?" of the palette under the inline graph asks for the graph's help,
// as the Graph Window's does.
TEST(SDGrapherScreen, TheInlinePalettesHelpAsksForTheGraphsHelp)
{
    Page page;
    auto *palette = dynamic_cast<TfrmGraphPalette *>(page.Inline()->Palette());
    ASSERT_TRUE(palette);
    int helps = 0;
    page.P.SetOnGraphHelp([&helps] { ++helps; });
    palette->btnHelp->click();
    EXPECT_EQ(helps, 1);
}

TEST(SDGrapherScreen, EnterAndTheButtonOpenTheWindowOnceAndCancelKeepsAll)
{
    Page page;
    TScriptedPresenter presenter;
    int opened = 0;
    presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *D) {
        ++opened;
        // Hammering Enter or the button while the window is open opens nothing more.
        page.Answer->GraphEnterKey(page.Inline());
        page.Button->click();
        return qobject_cast<QDialog *>(D)->result();
    });
    page.Button->setFocus();
    Key(page.Button.get(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(page.Answer->DrawnObjects.empty());
}

TEST(SDGrapherScreen, LockingTurnsTheButtonIntoAMarkerWhoseHintShowsBothAnswers)
{
    for (bool sample : {false, true}) {
        Page page;
        page.Answer->SampleAnswer = sample;
        DrawPoint(page.GraphWidget.get(), page.Inline(), 1, 1);
        TQVKControlInfo info(page.Button.get(), page.Answer, nullptr, QString(), 0, 0);
        page.Answer->CheckAnswer(&info);
        page.Answer->ShowCorrectAnswer(&info);
        page.Answer->LockAnswer(&info);
        EXPECT_EQ(page.Button->size(), QSize(29, 27));
        EXPECT_EQ(page.Button->accessibleName(), QLatin1String("Incorrect"));
        EXPECT_FALSE(page.Inline()->Editing());
        EXPECT_FALSE(page.Graph->CursorAttached);
        EXPECT_FALSE(page.Graph->OnEnlarge);
        EXPECT_EQ(page.Inline()->Manager()->GetObjectCount(), 0); // locked parts are no one's drawing
        EXPECT_EQ(page.Answer->EditingGraphControl(), nullptr);

        // Near the bottom right of the screen the hint stays on it.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        page.Button->move(area.right() - 30, area.bottom() - 30);
        page.Button->show();
        page.Button->ShowHint();
        QWidget *hint = page.Button->Hint();
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(area.contains(hint->geometry())) << "hint off screen";
        EXPECT_LT(hint->geometry().bottom(), page.Button->geometry().top()); // above the button
        EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(hint->testAttribute(Qt::WA_ShowWithoutActivating));
        auto *h = static_cast<TQVKSDGrapherHint *>(hint);
        EXPECT_EQ(h->lblStatic1->text(), sample ? QLatin1String("A sample correct answer:") : QLatin1String("Correct answer:"));
        EXPECT_EQ(h->lblStatic2->text(), QLatin1String("Your answer:"));
        // The author's two lines, their two labels and the point.
        EXPECT_EQ(h->OutputGraph->Manager()->GetObjectCount(), 5);
        // Taken back as a drawing, the labels stay with their lines.
        TQVKEditObjectList back;
        page.Answer->CollectDrawnObjects(h->OutputGraph->Manager(), back);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0]->Label, QLatin1String("Total revenue"));
        EXPECT_EQ(h->ResponseGraph->Manager()->GetObjectCount(), 1); // the student's point
        page.Button->HideHint();
        EXPECT_FALSE(hint->isVisible());
    }
}

TEST(SDGrapherScreen, TheButtonSitsAQuarterOfItsHeightBelowTheBaseline)
{
    TQVKSDGrapherButton b(nullptr);
    const std::pair<int, int> cases[] = {{46, 12}, {27, 7}, {30, 8}, {26, 6}, {10, 2}, {0, 0}};
    for (auto [height, descent] : cases) {
        b.resize(20, height);
        int d = -1;
        EXPECT_TRUE(b.GetBaselineDescent(d));
        EXPECT_EQ(d, descent) << height;
    }
}

namespace {

// Where each run of text is drawn: its line (from its font's ascent to its
// descent), its letters' ink and the clip it is drawn in, all in the
// device's coordinates. Nothing else is drawn.
class TTextRecorder : public QPaintDevice
{
public:
    struct TRun
    {
        QString Text;
        QRectF Line, Ink, Clip;
    };
    std::vector<TRun> Runs;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
        case PdmHeight: return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class TEngine : public QPaintEngine
    {
    public:
        explicit TEngine(TTextRecorder &Device) : QPaintEngine(AllFeatures), m_device(Device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        Type type() const override { return User; }
        void drawTextItem(const QPointF &At, const QTextItem &Item) override
        {
            const QTransform toDevice = painter()->combinedTransform();
            const QRectF line(At.x(), At.y() - Item.ascent(), Item.width(), Item.ascent() + Item.descent());
            const QRectF ink = QFontMetricsF(Item.font()).tightBoundingRect(Item.text()).translated(At);
            const QRectF clip = painter()->hasClipping() ? painter()->clipBoundingRect() : QRectF(-1e6, -1e6, 2e6, 2e6);
            m_device.Runs.push_back({Item.text(), toDevice.mapRect(line), toDevice.mapRect(ink), toDevice.mapRect(clip)});
        }

    private:
        TTextRecorder &m_device;
    };
    mutable TEngine m_engine{*this};
};

// A face that cuts the words of the enlarge button as it drew them at first
// (its lines taller than the desktop fonts the tests use), loaded by file as
// a desktop has it; none for the tests' own font.
struct TDesktopFace
{
    const char *Name;
    QStringList Files;
};

void PrintTo(const TDesktopFace &Face, std::ostream *Out) { *Out << Face.Name; }

class SDGrapherButtonWords : public ::testing::TestWithParam<TDesktopFace>
{
};

} // namespace

// The enlarge button's words lie whole within its face (114 x 46) in
// whatever font the desktop gives it, drawn on screen and on paper: no line
// runs past the face, no letter past the clip it is drawn in.
TEST_P(SDGrapherButtonWords, LieWholeWithinTheFace)
{
    TQVKSDGrapherButton button(nullptr);
    ASSERT_EQ(button.size(), QSize(114, 46));
    if (!GetParam().Files.isEmpty()) {
        QString family;
        for (const QString &file : GetParam().Files) {
            if (!QFileInfo::exists(file))
                GTEST_SKIP() << file.toStdString() << " is not installed (Debian packages fonts-noto-core, "
                             << "fonts-urw-base35): the words are not tried in " << GetParam().Name;
            const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
            ASSERT_FALSE(families.isEmpty()) << file.toStdString();
            family = families.first();
        }
        button.setFont(QFont(family));
        ASSERT_EQ(QFontInfo(button.font()).family(), family);
    }
    // On paper the button is drawn at the printer's resolution, through the
    // page's own drawing of a control.
    for (const qreal scale : {1.0, 600.0 / 96}) {
        SCOPED_TRACE(scale == 1 ? "on screen" : "on paper");
        TTextRecorder device;
        {
            QPainter painter(&device);
            if (scale == 1) {
                button.render(&painter);
            } else {
                painter.scale(scale, scale);
                RVPaintWidget(painter, button, QPoint(0, 0));
            }
        }
        const QRectF face(QPointF(0, 0), QSizeF(button.size()) * scale);
        QString words;
        for (const TTextRecorder::TRun &run : device.Runs) {
            words += run.Text.trimmed() + QLatin1Char(' ');
            const QRectF inside = face & run.Clip;
            const auto text = [](const QRectF &R) {
                return QStringLiteral("(%1,%2 %3x%4)").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
            };
            EXPECT_TRUE(face.contains(run.Line)) << run.Text.toStdString() << ": its line at " << text(run.Line)
                                                 << " runs past the face " << text(face);
            EXPECT_TRUE(inside.contains(run.Ink)) << run.Text.toStdString() << ": its letters at " << text(run.Ink)
                                                  << " are cut at " << text(inside);
        }
        EXPECT_EQ(words.simplified(), QLatin1String("Click to enlarge graph"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    InDesktopFonts, SDGrapherButtonWords,
    ::testing::Values(TDesktopFace{"the tests' font", {}},
                      TDesktopFace{"Noto Sans",
                                   {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                                    QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf")}},
                      TDesktopFace{"Nimbus Sans",
                                   {QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"),
                                    QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf")}}),
    [](const ::testing::TestParamInfo<TDesktopFace> &Info) {
        return std::string(Info.index == 0 ? "TestsFont" : Info.index == 1 ? "NotoSans" : "NimbusSans");
    });

namespace {

// Parts of the inline graph carrying Tag.
int PartsTagged(TQVKXYGraphControl *C, int Tag)
{
    int n = 0;
    for (int i = 0; i < C->GetPartCount(); ++i)
        n += C->GetPart(i)->Tag() == Tag;
    return n;
}

} // namespace

// Two answers drawing on one graph, one step after the other: the second
// shows the first one's locked drawing unless it clears the graph, and its
// response view shows the first one's drawing when that was correct, else
// the first one's correct answer.
TEST(SDGrapherScreen, ASecondAnswerOnTheSameGraphSeesOrClearsTheFirst)
{
    struct Case
    {
        bool Clear;
        bool FirstCorrect;
        int LockedParts;   // tag-1 parts once the second answer takes the graph
        int ResponseItems; // objects in the second answer's response view
    };
    // The first answer wants one point at (1,1); its correct answer is two
    // points, so the response view tells the two apart.
    const Case cases[] = {{false, true, 1, 2}, {false, false, 1, 3}, {true, true, 0, 1}, {true, false, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("clear %1, first correct %2").arg(c.Clear).arg(c.FirstCorrect).toStdString());
        XYGraphProblem p;
        TQVKXYGraph *g = p.Load(QStringLiteral("<xaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>"
                                               "<yaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>"),
                                QString(),
                                QStringLiteral("<sdgrapher name=\"a1\" graph=\"g\"><reqobject name=\"p\" type=\"point\"/>"
                                               "<rule><expr>@p.HasPoint(1,1)</expr></rule><answer>"
                                               "<object type=\"point\"><point x=\"1\" y=\"1\"/></object>"
                                               "<object type=\"point\"><point x=\"5\" y=\"5\"/></object>"
                                               "</answer></sdgrapher>"
                                               "<sdgrapher name=\"a2\" graph=\"g\" clear=\"%1\"/>")
                                    .arg(c.Clear));
        auto *a1 = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("a1")));
        auto *a2 = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("a2")));
        ASSERT_TRUE(g && a1 && a2);
        std::unique_ptr<QWidget> gw(qobject_cast<QWidget *>(g->MakeControl(nullptr, QString(), QString())));
        std::unique_ptr<QObject> b1(a1->MakeControl(nullptr, QString(), QString()));
        int base = 0;
        g->UpdateControl(nullptr, gw.get(), base);
        a1->UpdateControl(nullptr, b1.get(), base);
        TQVKXYGraphControl *inl = TQVKXYGraph::ControlOf(gw.get());
        gw->show();
        DrawPoint(gw.get(), inl, c.FirstCorrect ? 1 : 2, 1);
        TQVKControlInfo info(b1.get(), a1, nullptr, QString(), 0, 0);
        EXPECT_EQ(a1->CheckAnswer(&info), c.FirstCorrect ? 0 : 5);
        a1->LockAnswer(&info);
        EXPECT_EQ(PartsTagged(inl, 1), 1);

        std::unique_ptr<QObject> b2(a2->MakeControl(nullptr, QString(), QString()));
        a2->UpdateControl(nullptr, b2.get(), base);
        EXPECT_EQ(PartsTagged(inl, 1), c.LockedParts);
        EXPECT_EQ(g->SDGrapherCount(), c.Clear ? 3 : 2);
        EXPECT_EQ(inl->Manager()->GetObjectCount(), 0); // the first drawing is no one's to edit
        DrawPoint(gw.get(), inl, -3, -3);
        TQVKControlInfo info2(b2.get(), a2, nullptr, QString(), 0, 0);
        a2->CaptureResponse(&info2);
        ASSERT_EQ(a2->DrawnObjects.size(), 1u);

        std::unique_ptr<QWidget> response(qobject_cast<QWidget *>(a2->MakeControl(nullptr, QString(), "response")));
        a2->UpdateControl(nullptr, response.get(), base);
        EXPECT_EQ(TQVKXYGraph::ControlOf(response.get())->Manager()->GetObjectCount(), c.ResponseItems);
        EXPECT_EQ(TQVKXYGraph::ControlOf(response.get())->Manager()->ToolIndex(), 0);
    }
}

namespace {

// Runs Script once the popup menu is open (the menu's own loop runs it).
void WhenMenuOpens(std::function<void()> Script)
{
    QTimer::singleShot(0, [Script] {
        if (QApplication::activePopupWidget())
            Script();
        else
            WhenMenuOpens(Script);
    });
}

void KeyToPopup(int Code) { Key(QApplication::activePopupWidget(), Code); }

} // namespace

// The example's right answer drawn as a student draws it: the two lines and
// the point with pointer clicks, each line's label picked from its menu with
// the keys; then a slope one too steep gives that rule's feedback.
TEST(SDGrapherScreen, TheExampleDrawnWithThePointerAndLabelledWithKeysIsRight)
{
    for (bool right : {true, false}) {
        Page page;
        TQVKXYGraphControl *c = page.Inline();
        QWidget *w = page.GraphWidget.get();
        TGraphManager *m = c->Manager();
        const double price = page.Var("price") + (right ? 0 : 1), fixed = page.Var("fixed"), vc = page.Var("vc");
        // The menu lists the sorted labels, then the required ones.
        const auto line = [&](double Y0, double X1, double Y1, int Downs) {
            m->SelectTool(2);
            ClickAt(w, c, 0, Y0);
            ClickAt(w, c, X1, Y1);
            // The line just drawn: the last object that carries a label.
            IEditableGraphObject *o = nullptr;
            for (int i = 0; i < m->GetObjectCount(); ++i)
                if (m->GetObject(i)->GetLabel())
                    o = m->GetObject(i);
            ASSERT_TRUE(o) << "the line has no label to pick";
            WhenMenuOpens([Downs] {
                for (int i = 0; i < Downs; ++i)
                    KeyToPopup(Qt::Key_Down);
                KeyToPopup(Qt::Key_Return);
            });
            o->GetLabel()->Click(m, 0, 0);
            Settle();
        };
        ASSERT_NO_FATAL_FAILURE(line(0, 5, price * 5, 2));              // "Total revenue"
        ASSERT_NO_FATAL_FAILURE(line(fixed, 10, fixed + vc * 10, 1));   // "Total cost"
        DrawPoint(w, c, page.Var("bex"), page.Var("bey"));
        TQVKControlInfo info(page.Button.get(), page.Answer, nullptr, QString(), 0, 0);
        const int code = page.Answer->CheckAnswer(&info);
        QStringList labels;
        for (const auto &o : page.Answer->DrawnObjects)
            labels << o->Label;
        EXPECT_EQ(labels, QStringList({"Total revenue", "Total cost", ""}));
        if (right) {
            EXPECT_EQ(code, 0);
        } else {
            EXPECT_EQ(code, 5);
            ASSERT_TRUE(page.Answer->FailedRule);
            EXPECT_EQ(page.Answer->FailedRule->Message->Steps.value(0), QLatin1String("fb_rev_slope"));
        }
    }
}

TEST(SDGrapherScreen, TheDockedPaletteOutlivesTheGraphsOwnUpdates)
{
    Page page;
    TQVKXYGraphControl *c = page.Inline();
    ASSERT_TRUE(c);
    for (int pass = 0; pass < 3; ++pass) {
        auto *palette = dynamic_cast<TfrmGraphPalette *>(c->Palette());
        ASSERT_TRUE(palette) << pass;
        EXPECT_TRUE(palette->isVisible()) << pass;
        EXPECT_EQ(palette->parentWidget(), page.GraphWidget.get()) << pass;
        // Docked under the plot, inside the widget.
        EXPECT_EQ(palette->y() + palette->height(), page.GraphWidget->height()) << pass;
        EXPECT_EQ(c->Height(), page.GraphWidget->height()) << pass;
        int baseline = 0;
        page.Graph->UpdateControl(nullptr, page.GraphWidget.get(), baseline);
        page.Answer->UpdateControl(nullptr, page.Button.get(), baseline);
    }
}

namespace {

// The answer's own copy of the drawing, an entry per object: its kind, its
// label and whether it is dashed.
QStringList Drawn(TQVKSDGrapher *A)
{
    QStringList d;
    for (const auto &o : A->DrawnObjects)
        d << QStringLiteral("%1 '%2'%3").arg(o->TypeWord, o->Label, o->LineStyle == 1 ? " dashed" : "");
    return d;
}

// Drags with the left button from graph point (X0, Y0) to (X1, Y1).
void DragAt(QWidget *W, TQVKXYGraphControl *C, double X0, double Y0, double X1, double Y1)
{
    const auto at = [C](double X, double Y) { return QPoint(C->AxisX()->ValueToPixel(X), C->AxisY()->ValueToPixel(Y)); };
    Mouse(W, QEvent::MouseMove, at(X0, Y0), Qt::NoButton);
    Mouse(W, QEvent::MouseButtonPress, at(X0, Y0), Qt::LeftButton);
    Mouse(W, QEvent::MouseMove, at((X0 + X1) / 2, (Y0 + Y1) / 2), Qt::LeftButton);
    Mouse(W, QEvent::MouseMove, at(X1, Y1), Qt::LeftButton);
    Mouse(W, QEvent::MouseButtonRelease, at(X1, Y1), Qt::NoButton);
}

} // namespace

// Each step of a drawing reaches the answer as the student takes it, with
// no check and no capture in between: what the answer would save or grade
// is what the graph shows. What the answer shows itself (the correct
// answer) is never taken for the student's drawing.
TEST(SDGrapherScreen, EachStepOfTheDrawingReachesTheAnswerWithoutACheck)
{
    Page page;
    TQVKXYGraphControl *c = page.Inline();
    QWidget *w = page.GraphWidget.get();
    TGraphManager *m = c->Manager();
    auto *palette = dynamic_cast<TfrmGraphPalette *>(c->Palette());
    ASSERT_TRUE(palette);

    DrawPoint(w, c, 2, 3);
    EXPECT_EQ(Drawn(page.Answer), QStringList({"point ''"}));

    m->SelectTool(2);
    ClickAt(w, c, 0, 0);
    ClickAt(w, c, 5, 20);
    EXPECT_EQ(Drawn(page.Answer), QStringList({"point ''", "line ''"}));

    IEditableGraphObject *line = m->GetObject(1);
    ASSERT_TRUE(line && line->GetLabel());
    WhenMenuOpens([] {
        KeyToPopup(Qt::Key_Down);
        KeyToPopup(Qt::Key_Down);
        KeyToPopup(Qt::Key_Return);
    });
    line->GetLabel()->Click(m, 0, 0);
    Settle();
    EXPECT_EQ(Drawn(page.Answer), QStringList({"point ''", "line 'Total revenue'"}));

    m->SelectObject(line);
    palette->btnDashed->click();
    EXPECT_EQ(Drawn(page.Answer), QStringList({"point ''", "line 'Total revenue' dashed"}));

    m->SelectTool(1);
    DragAt(w, c, 2, 3, 4, 6);
    ASSERT_EQ(page.Answer->DrawnObjects.size(), 2u);
    EXPECT_NEAR(page.Answer->DrawnObjects[0]->GetNumericPoints().at(0).X, 4, 0.2);
    EXPECT_NEAR(page.Answer->DrawnObjects[0]->GetNumericPoints().at(0).Y, 6, 0.5);

    ASSERT_EQ(m->GetSelectedObject(), m->GetObject(0)) << "the drag did not select the point";
    palette->btnDelete->click();
    EXPECT_EQ(Drawn(page.Answer), QStringList({"line 'Total revenue' dashed"}));
    EXPECT_FALSE(page.Answer->Checked);

    TQVKControlInfo info(page.Button.get(), page.Answer, nullptr, QString(), 0, 0);
    page.Answer->ShowCorrectAnswer(&info);
    EXPECT_EQ(m->GetObjectCount(), 5); // the author's lines, their labels and the point
    EXPECT_EQ(Drawn(page.Answer), QStringList({"line 'Total revenue' dashed"}));
}

// A saved drawing is graded as it was restored, whether or not the graph
// was ever put on the screen: the check reads the answer's copy, never a
// control.
TEST(SDGrapherScreen, ARestoredDrawingIsGradedWithOrWithoutTheGraphOnScreen)
{
    for (bool onScreen : {false, true})
        for (bool right : {true, false}) {
            SCOPED_TRACE(QStringLiteral("on screen %1, right %2").arg(onScreen).arg(right).toStdString());
            XYGraphProblem p;
            TQVKXYGraph *g = p.LoadFile(ExampleFile(), QStringLiteral("cvp"));
            auto *a = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("draw")));
            ASSERT_TRUE(g && a);
            const auto var = [a](const char *Name) { return a->EvaluatePointText(QLatin1Char('~') + QLatin1String(Name)); };
            const auto pt = [](double X, double Y) { return QStringLiteral("<point x=\"%1\" y=\"%2\"/>").arg(X, 0, 'g', 17).arg(Y, 0, 'g', 17); };
            const double price = var("price") + (right ? 0 : 1);
            const QString saved =
                QStringLiteral("<data><object type=\"line\" label=\"Total revenue\">%1%2</object>"
                               "<object type=\"line\" label=\"Total cost\">%3%4</object>"
                               "<object type=\"point\">%5</object></data>")
                    .arg(pt(0, 0), pt(5, price * 5), pt(0, var("fixed")), pt(10, var("fixed") + var("vc") * 10),
                         pt(var("bex"), var("bey")));
            TXmlDocument doc;
            a->LoadResponse(doc.ImportXml(saved));

            std::unique_ptr<QWidget> gw;
            std::unique_ptr<QObject> button;
            if (onScreen) {
                gw.reset(qobject_cast<QWidget *>(g->MakeControl(nullptr, QString(), QString())));
                button.reset(a->MakeControl(nullptr, QString(), QString()));
                int baseline = 0;
                g->UpdateControl(nullptr, gw.get(), baseline);
                a->UpdateControl(nullptr, button.get(), baseline);
                EXPECT_EQ(TQVKXYGraph::ControlOf(gw.get())->Manager()->GetObjectCount(), 5); // shown, with labels
            } else {
                EXPECT_EQ(a->GetGraphControl(), nullptr);
            }
            TQVKControlInfo info(button.get(), a, nullptr, QString(), 0, 0);
            EXPECT_EQ(a->CheckAnswer(&info), right ? 0 : 5);
            EXPECT_EQ(Drawn(a), QStringList({"line 'Total revenue'", "line 'Total cost'", "point ''"}));
            if (!right) {
                ASSERT_TRUE(a->FailedRule);
                EXPECT_EQ(a->FailedRule->Message->Steps.value(0), QLatin1String("fb_rev_slope"));
            }
        }
}

// The graph's own update (a new layout of the page) puts the author's
// objects on afresh; the student's drawing is no part of that and stays
// the answer's, to be shown again by the answer's own update.
TEST(SDGrapherScreen, TheGraphsOwnUpdateLeavesTheStudentsDrawingWithTheAnswer)
{
    XYGraphProblem p;
    TQVKXYGraph *g = p.Load(QStringLiteral("<xaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>"
                                           "<yaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>"
                                           "<drawobjects><object type=\"point\"><point x=\"5\" y=\"5\"/></object>"
                                           "</drawobjects>"),
                            QString(), QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"/>"));
    auto *a = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("a")));
    ASSERT_TRUE(g && a);
    std::unique_ptr<QWidget> gw(qobject_cast<QWidget *>(g->MakeControl(nullptr, QString(), QString())));
    std::unique_ptr<QObject> button(a->MakeControl(nullptr, QString(), QString()));
    int baseline = 0;
    g->UpdateControl(nullptr, gw.get(), baseline);
    a->UpdateControl(nullptr, button.get(), baseline);
    TQVKXYGraphControl *c = TQVKXYGraph::ControlOf(gw.get());
    gw->show();
    DrawPoint(gw.get(), c, -3, -3);
    ASSERT_EQ(Drawn(a), QStringList({"point ''"}));

    g->UpdateControl(nullptr, gw.get(), baseline);
    EXPECT_EQ(Drawn(a), QStringList({"point ''"}));
    a->UpdateControl(nullptr, button.get(), baseline);
    EXPECT_EQ(c->Manager()->GetObjectCount(), 1);
    EXPECT_EQ(Drawn(a), QStringList({"point ''"}));
}

// The Graph Window's plot stays where it is while the prompt above it
// changes with the tools, each prompt shown whole, at the window's normal
// and medium sizes and at the smallest it can be made: a click aimed before
// a prompt of another length lands where it was aimed.
TEST(SDGrapherScreen, TheGraphWindowsPlotHoldsStillWhateverThePromptSays)
{
    Page page;
    TScriptedPresenter presenter;
    bool checked = false;
    presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *D) {
        auto *form = qobject_cast<TfrmSDGrapher *>(D);
        EXPECT_TRUE(form);
        if (!form)
            return 2;
        form->show();
        TfrmGraphPalette *palette = form->Palette;
        TGraphManager *m = form->GraphControl->Manager();
        QWidget *graph = form->GraphWidget;
        const std::function<void()> sizes[] = {[&] { form->CaptionButtons[2]->click(); },
                                               [&] { form->CaptionButtons[1]->click(); },
                                               [&] { form->resize(form->minimumSize()); }};
        for (const auto &size : sizes) {
            size();
            Settle();
            const QRect plot = graph->geometry();
            QStringList prompts;
            // Each step a student takes, the prompt it leaves.
            const auto look = [&](const char *Step) {
                Settle();
                SCOPED_TRACE(Step);
                prompts << form->lblPrompt->text();
                EXPECT_EQ(graph->geometry(), plot) << form->lblPrompt->text().toStdString();
                EXPECT_LE(form->lblPrompt->heightForWidth(form->lblPrompt->width()), form->lblPrompt->height())
                    << "cut: " << form->lblPrompt->text().toStdString() << " at " << form->width();
            };
            palette->btnLine->click();
            look("line tool");
            ClickAt(graph, form->GraphControl, 1, 1);
            look("first point of the line");
            ClickAt(graph, form->GraphControl, 4, 2);
            look("line drawn");
            palette->btnCircle->click();
            look("circle tool");
            palette->btnFill->click();
            look("fill tool");
            palette->btnPoint->click();
            look("point tool");
            palette->btnSelect->click();
            look("selection tool");
            ClickAt(graph, form->GraphControl, 1, 1);
            look("line selected");
            palette->btnDelete->click();
            look("line deleted");
            m->SelectTool(0);
            look("no tool");
            // The steps went through prompts of every length.
            prompts.removeDuplicates();
            EXPECT_GE(prompts.size(), 6) << prompts.join('\n').toStdString();
        }
        checked = true;
        form->btnCancel->click();
        return form->result();
    });
    page.Answer->OpenGraphWindow();
    EXPECT_TRUE(checked);
}
