// The graph-drawing answer on screen: the inline graph taken over for
// drawing, the enlarge button and its marker, the answer hint, the Graph
// Window and its modal flow. This unit sees the graph kit, not the problem.

#include "graphs/QVKSDGrapherControls.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "graphs/QVKSDGrapher.h"
#include "platform/ui/EnterPress.h"
#include "platform/ui/FixedSurface.h"

#include "graphkit/EditableGraphObject.h"
#include "graphkit/GraphManager.h"
#include "graphkit/GraphPalette.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "platform/ui/ReaderFocus.h"
#include "platform/ui/ScreenFit.h"
#include "platform/net/URL_Loader.h"
#include "problem/IQVKProblemHost.h"
#include "utils/HostHooks.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

TKVGraphPart *PartOf(IEditableGraphObject *O) { return O ? dynamic_cast<TKVGraphPart *>(O->GetComponent()) : nullptr; }

QRect AvailableArea(QWidget *W)
{
    QScreen *s = W && W->screen() ? W->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// ---- the graph ----------------------------------------------------------------------

TQVKXYGraphControl *TQVKSDGrapher::GetGraphControl() const
{
    TQVKXYGraph *g = GetXYGraph();
    return g ? g->DisplayControl() : nullptr;
}

QObject *TQVKSDGrapher::EditingGraphControl()
{
    TQVKXYGraphControl *c = GetGraphControl();
    return c && c->Editing() && !Finished ? c : nullptr;
}

QString TQVKSDGrapher::GraphToolPrompt()
{
    TQVKXYGraphControl *c = GetGraphControl();
    if (c && c->Manager() && c->Manager()->ToolIndex() != 0)
        return c->Manager()->GetPrompt();
    return QString();
}

void TQVKSDGrapher::CollectDrawnObjects(TGraphManager *Manager, TQVKEditObjectList &List)
{
    List.clear();
    if (!Manager)
        return;
    for (IEditableGraphObject *o : Manager->GetObjects()) {
        TKVGraphPart *part = PartOf(o);
        if (!part || part->Tag() >= 0)
            continue;
        if (auto e = EditObjectFromDrawn(o, this))
            List.push_back(std::move(e));
    }
}

void TQVKSDGrapher::HandOverDrawing(TGraphManager *Manager)
{
    if (m_Showing || !ProblemAnswersEditable())
        return;
    TQVKEditObjectList drawn;
    CollectDrawnObjects(Manager, drawn);
    TakeDrawing(std::move(drawn));
}

void TQVKSDGrapher::ApplyLabels(TGraphManager *Manager)
{
    QStringList texts = Labels;
    texts.sort();
    std::uint16_t kinds = 0;
    for (const auto &o : RequiredObjects)
        if (o->RequireLabel) {
            if (!o->Label.trimmed().isEmpty())
                texts.append(o->Label.trimmed());
            kinds |= SDObjectKindBits(o->ObjectType);
        }
    Manager->SetLabelList(texts);
    Manager->LabelKinds = kinds;
    Manager->SetFormulaLabels(FormulaLabels);
}

void TQVKSDGrapher::ApplyShowPoints(TGraphManager *Manager)
{
    std::uint16_t kinds = 0;
    for (const auto &o : RequiredObjects)
        if (o->ShowPoints)
            kinds |= SDObjectKindBits(o->ObjectType);
    Manager->ShowPointsKinds = kinds;
}

void TQVKSDGrapher::ShowList(TGraphManager *Manager, const std::vector<TQVKXYGraphEditObject *> &List, int Tag)
{
    if (!Manager)
        return;
    // What is shown here is no change the student made.
    const bool wasShowing = std::exchange(m_Showing, true);
    struct Done
    {
        bool &Flag;
        bool Old;
        ~Done() { Flag = Old; }
    } done{m_Showing, wasShowing};
    Manager->ClearAll();
    Manager->SnapMode = Snap;
    Manager->SnapX = SnapX;
    Manager->SnapY = SnapY;
    Manager->ApplySnap();
    Manager->HidePointValues = HidePointValues;
    ApplyLabels(Manager);
    ApplyShowPoints(Manager);
    for (TQVKXYGraphEditObject *o : List) {
        try {
            IEditableGraphObject *g = o->CreateDrawnObject(Manager);
            if (TKVGraphPart *p = PartOf(g))
                p->SetTag(Tag);
        } catch (const std::exception &e) {
            ProblemLog(QString::fromUtf8(e.what()));
        }
    }
    if (!List.empty() && !ProblemReviewMode())
        Manager->SelectTool(1);
}

void TQVKSDGrapher::ShowObjects(TGraphManager *Manager, TQVKEditObjectList &List, int Tag)
{
    std::vector<TQVKXYGraphEditObject *> items;
    for (const auto &o : List)
        items.push_back(o.get());
    ShowList(Manager, items, Tag);
}

void TQVKSDGrapher::ShowObjectsOnAllControls(TQVKEditObjectList &List)
{
    if (TQVKXYGraphControl *c = GetGraphControl())
        ShowObjects(c->Manager(), List, -1);
}

void TQVKSDGrapher::ShowOnPrintedGraph(TQVKXYGraphControl *C)
{
    if (!C)
        return;
    if (Finished) {
        if (Correct)
            ShowResponses(C);
        else
            ShowOutputs(C);
    } else if (!DrawnObjects.empty()) {
        ShowObjects(C->Manager(), DrawnObjects, -1);
    }
}

void TQVKSDGrapher::Gather(bool Outputs, std::vector<TQVKXYGraphEditObject *> &Shown)
{
    Shown.clear();
    TQVKXYGraph *g = GetXYGraph();
    const auto add = [&Shown](TQVKEditObjectList &L) {
        for (const auto &o : L)
            if (std::find(Shown.begin(), Shown.end(), o.get()) == Shown.end())
                Shown.push_back(o.get());
    };
    bool seenSelf = false;
    for (int i = 0; g && i < g->SDGrapherCount(); ++i) {
        auto *a = dynamic_cast<TQVKSDGrapher *>(g->GetSDGrapher(i));
        if (!a) {
            if (!g->GetSDGrapher(i))
                Shown.clear();
            continue;
        }
        if (Outputs)
            add(a->AnswerObjects);
        else if (a == this || a->Correct)
            add(a->DrawnObjects);
        else
            add(a->AnswerObjects);
        if (a == this) {
            seenSelf = true;
            break;
        }
    }
    // An answer not registered yet (never shown) still shows its own part.
    if (!seenSelf)
        add(Outputs ? AnswerObjects : DrawnObjects);
}

void TQVKSDGrapher::ShowResponses(TQVKXYGraphControl *Control)
{
    if (TQVKXYGraph *g = GetXYGraph())
        g->ConfigureControl(Control, false);
    std::vector<TQVKXYGraphEditObject *> list;
    Gather(false, list);
    ShowList(Control->Manager(), list, -1);
}

void TQVKSDGrapher::ShowOutputs(TQVKXYGraphControl *Control)
{
    if (TQVKXYGraph *g = GetXYGraph())
        g->ConfigureControl(Control, false);
    std::vector<TQVKXYGraphEditObject *> list;
    Gather(true, list);
    ShowList(Control->Manager(), list, -1);
}

void TQVKSDGrapher::LockDrawnParts()
{
    TQVKXYGraphControl *c = GetGraphControl();
    if (!c)
        return;
    for (int i = 0; i < c->GetPartCount(); ++i)
        if (c->GetPart(i)->Tag() == -1)
            c->GetPart(i)->SetTag(1);
    c->GraphChanged();
}

void TQVKSDGrapher::RemoveAnswerParts(TQVKXYGraphControl *Control)
{
    if (!Control)
        return;
    int i = 0;
    while (i < Control->GetPartCount()) {
        TKVGraphPart *p = Control->GetPart(i);
        if (p->Tag() == -1 || p->Tag() == 1)
            delete p;
        else
            ++i;
    }
    Control->GraphChanged();
}

// ---- the controls ---------------------------------------------------------------------

QObject *TQVKSDGrapher::CreateControl(QObject *, const QString &, const QString &PropertyName)
{
    if (!PropertyName.isEmpty()) {
        auto *control = new TQVKXYGraphControl();
        control->PropertyName = PropertyName;
        control->SetColor(0xFFFFFF);
        auto *widget = new TKVGraphWidget(control);
        widget->setAccessibleName(PropertyName == QLatin1String("output") ? QStringLiteral("Correct graph")
                                                                           : QStringLiteral("Your graph"));
        return widget;
    }
    ProblemAddPoints();
    auto *b = new TQVKSDGrapherButton(this);
    Button = b;
    QObject::connect(b, &QAbstractButton::clicked, b, [b] {
        if (b->Grapher && b->Face == 0)
            b->Grapher->EnlargeClick();
    });
    return b;
}

void TQVKSDGrapher::UpdateControl(QObject *, QObject *Control, int &Baseline)
{
    if (auto *b = qobject_cast<TQVKSDGrapherButton *>(Control)) {
        int d = 0;
        b->GetBaselineDescent(d);
        Baseline = d;
        TQVKXYGraph *g = GetXYGraph();
        TQVKXYGraphControl *c = GetGraphControl();
        if (ProblemPrinting() && Finished && c) {
            if (Correct)
                ShowResponses(c);
            else
                ShowOutputs(c);
        }
        if (!g || Finished)
            return;
        if (c) {
            if (auto *w = dynamic_cast<QWidget *>(c->Host())) {
                w->setEnabled(true);
                // The graph drawn on is named with the answer's question.
                SetNamedWithAnswer(b, w);
            }
            if (ClearGraph) {
                RemoveAnswerParts(c);
                g->AddSDGrapher(nullptr);
            }
        }
        if (!ProblemPrinting()) {
            g->CursorAttached = true;
            g->OnEnlarge = [this](TQVKXYGraph *) { OpenGraphWindow(); };
        }
        if (c) {
            c->OnEnterKey = [this](TQVKXYGraphControl *S) { GraphEnterKey(S); };
            TGraphManager *m = c->Manager();
            m->SnapMode = Snap;
            m->SnapX = SnapX;
            m->SnapY = SnapY;
            m->HidePointValues = HidePointValues;
            c->SetEditing(true);
            if (ProblemTestMode())
                c->SetPaletteColor(0x009CA26B);
            c->OnObjectsChanged = [this](TGraphManager *M) {
                if (!ProblemPrinting())
                    SetEmpty(M->GetObjectCount() == 0);
            };
            // The palette stays under the graph, its tools shown disabled,
            // so that the page looks as it did when handed in.
            m->SetReadOnly(ProblemAnswersReadOnly());
            m->EnterHandled = true;
            m->OnPromptChanged = [this](TGraphManager *) { ProblemAnswerChanged(); };
            ApplyLabels(m);
            ApplyShowPoints(m);
            g->AddSDGrapher(this);
            if (c->Palette())
                c->SetToolButtons(ToolButtons.join(QLatin1Char(',')));
        }
        if (!DrawnObjects.empty())
            ShowObjectsOnAllControls(DrawnObjects);
        if (!ProblemPrinting())
            SetEmpty(DrawnObjects.empty());
        // From now on each change of the drawing reaches the answer; not
        // before, so that the taking over above cannot replace a restored
        // drawing by what the control showed until then.
        if (c)
            c->Manager()->OnDrawingChanged = [this](TGraphManager *M) { HandOverDrawing(M); };
        return;
    }
    TQVKXYGraphControl *c = TQVKXYGraph::ControlOf(Control);
    TQVKXYGraph *g = GetXYGraph();
    if (!c || !g)
        return;
    const TXYGraphSize old = g->Size;
    if (!ProblemPrinting())
        g->Size = xyLarge;
    if (c->PropertyName.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0)
        ShowOutputs(c);
    else
        ShowResponses(c);
    g->Size = old;
    c->Manager()->SelectTool(0);
}

void TQVKSDGrapher::CaptureResponse(TQVKControlInfo *)
{
    // The drawing itself is here already: the control hands it over as it
    // changes.
    BuildAvailableObjects();
}

void TQVKSDGrapher::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ShowCorrectAnswer(Info);
    ProblemMarkWrongAnswersShown();
    for (const auto &o : AnswerObjects)
        o->FreezePoints();
    ShowObjectsOnAllControls(AnswerObjects);
}

void TQVKSDGrapher::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    if (TQVKXYGraphControl *c = GetGraphControl())
        c->Manager()->ClearAll();
}

void TQVKSDGrapher::LockAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::LockAnswer(Info);
    if (ProblemReviewMode() && Correct)
        ShowObjectsOnAllControls(DrawnObjects);
    if (TQVKXYGraph *g = GetXYGraph()) {
        g->CursorAttached = false;
        g->OnEnlarge = nullptr;
        if (TQVKXYGraphControl *c = GetGraphControl()) {
            c->OnEnterKey = nullptr;
            c->SetEditing(false);
            TGraphManager *m = c->Manager();
            m->SelectTool(0);
            m->EnterHandled = false;
            m->OnPromptChanged = nullptr;
            m->OnDrawingChanged = nullptr;
        }
    }
    auto *b = qobject_cast<TQVKSDGrapherButton *>(Info ? Info->Control.data() : Button.data());
    if (!b)
        b = qobject_cast<TQVKSDGrapherButton *>(Button.data());
    if (b) {
        b->SetFace(Correct ? 1 : 2);
        b->setVisible(true);
        UpdateControlLayout(b);
    }
    LockDrawnParts();
}

void TQVKSDGrapher::GraphEnterKey(TQVKXYGraphControl *Control)
{
    if (ProblemCheckInProgress() || GraphWindowOpen)
        return;
    if (ProblemAllAnswered())
        ProblemRequestCheck(Control);
    else
        OpenGraphWindow();
}

void TQVKSDGrapher::EnlargeClick()
{
    if (TQVKXYGraph *g = GetXYGraph())
        g->ShowEnlargedFromControl();
}

void TQVKSDGrapher::OpenGraphWindow()
{
    // One window at a time: a second Enter or click while it is open (or a
    // check running) does nothing; nor does one while the page waits for a
    // server, whose caller may be posting this very answer.
    if (GraphWindowOpen || ProblemCheckInProgress() || Finished)
        return;
    if (RunningWaits() > 0)
        return;
    TQVKXYGraph *g = GetXYGraph();
    if (!g)
        return;
    auto *panel = qobject_cast<QWidget *>(ProblemPanel());
    auto *form = new TfrmSDGrapher(panel);
    struct Done {
        TQVKSDGrapher *A;
        TfrmSDGrapher *F;
        ~Done()
        {
            delete F;
            A->SetProblemGraphWindowOpen(false);
        }
    } done{this, form};

    // The window starts from the answer's drawing, which the inline graph
    // has handed over (ending a label's edit there hands over its text).
    TQVKXYGraphControl *inl = GetGraphControl();
    if (inl)
        inl->Manager()->SelectTool(0);
    g->ConfigureControl(form->GraphControl, false);
    if (inl) {
        form->GraphControl->CopyPartsByTag(inl, {1});
        if (auto *w = qobject_cast<QWidget *>(inl->Host() ? dynamic_cast<QObject *>(inl->Host()) : nullptr)) {
            QWidget *parent = w->parentWidget() ? w->parentWidget() : w;
            // As tall as the monitor of its graph allows, not the page's:
            // across the seam the page's middle may lie on a smaller one.
            form->SizeForScreen(ScreenOfPoint(parent, QPoint(0, 0)));
            form->move(parent->mapToGlobal(QPoint(0, 0)));
            // The graph worked on here is the page's: a reader hears the
            // same question ("Graph" only where the page's has no name).
            if (!w->accessibleName().isEmpty())
                form->GraphWidget->setAccessibleName(w->accessibleName());
        }
    }
    FitOnScreen(form);
    form->Palette->SetOnHelpClick([this] { ProblemGraphHelp(); });
    TGraphManager *m = form->GraphControl->Manager();
    // An answer that takes no more drawing (a handed-in copy's) is only
    // looked at here: no tool draws, and OK takes nothing back.
    const bool lookOnly = !ProblemAnswersEditable();
    m->SetReadOnly(lookOnly);
    ShowObjects(m, DrawnObjects, -1);
    form->pnlButtons->show();
    if (!DrawnObjects.empty())
        m->SelectTool(1);
    // OK takes the window's drawing into the answer as the window closes:
    // a hand-in that closes the window inside its modal loop (the time ran
    // out) grades the drawing before the loop returns, and the return then
    // takes nothing again.
    bool taken = false;
    const auto take = [this, m, lookOnly, &taken] {
        if (taken || lookOnly)
            return;
        taken = true;
        BuildAvailableObjects();
        TQVKEditObjectList drawn;
        CollectDrawnObjects(m, drawn);
        TakeDrawing(std::move(drawn));
        ShowObjectsOnAllControls(DrawnObjects);
        SetEmpty(DrawnObjects.empty());
    };
    const QMetaObject::Connection onOk = QObject::connect(form, &QDialog::accepted, form, take);
    SetProblemGraphWindowOpen(true);
    if (IQVKProblemHost *p = ProblemHost())
        p->SetAnswerWindow(form);
    const int result = RunModalDialog(form, QStringLiteral("Graph Window"), QStringLiteral("Graph Window"));
    QObject::disconnect(onOk);
    if (IQVKProblemHost *p = ProblemHost())
        p->SetAnswerWindow(nullptr);
    if (result == QDialog::Accepted)
        take();
    if (inl)
        inl->Manager()->SelectTool(DrawnObjects.empty() ? 0 : 1);
}

// ---- the enlarge button -----------------------------------------------------------------

TQVKSDGrapherButton::TQVKSDGrapherButton(TQVKSDGrapher *AGrapher) : Grapher(AGrapher)
{
    setAccessibleName(QStringLiteral("Click to enlarge graph"));
    setToolTip(QStringLiteral("Click to enlarge graph"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // A verdict's mark is no button: Enter there is the page's.
    PressOnEnter(this, [this] { return Face == 0; });
    resize(114, 46);
}

TQVKSDGrapherButton::~TQVKSDGrapherButton() { delete m_hint; }

void TQVKSDGrapherButton::SetFace(int AFace)
{
    Face = AFace;
    if (Face == 0) {
        resize(114, 46);
        setAccessibleName(QStringLiteral("Click to enlarge graph"));
    } else {
        resize(29, 27);
        setAccessibleName(Face == 1 ? QStringLiteral("Correct") : QStringLiteral("Incorrect"));
        setToolTip(QString());
    }
    update();
}

QSize TQVKSDGrapherButton::sizeHint() const { return Face == 0 ? QSize(114, 46) : QSize(29, 27); }

bool TQVKSDGrapherButton::GetBaselineDescent(int &Descent) const
{
    Descent = int(std::nearbyint(height() / 4.0));
    return true;
}

void TQVKSDGrapherButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (Face == 0) {
        const bool down = isDown();
        const bool hover = underMouse();
        p.setPen(QColor(64, 84, 128));
        p.setBrush(down ? QColor(170, 190, 225) : hover ? QColor(225, 235, 250) : QColor(205, 218, 240));
        p.drawRoundedRect(r, 6, 6);
        // A small graph with a magnifier.
        const QRectF icon(8, 9, 28, 28);
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(Qt::white);
        p.drawRect(icon);
        p.drawLine(QPointF(icon.left(), icon.center().y()), QPointF(icon.right(), icon.center().y()));
        p.drawLine(QPointF(icon.center().x(), icon.top()), QPointF(icon.center().x(), icon.bottom()));
        p.setPen(QPen(QColor(60, 112, 224), 2));
        p.drawLine(QPointF(icon.left() + 3, icon.bottom() - 4), QPointF(icon.right() - 3, icon.top() + 4));
        p.setPen(QPen(QColor(32, 32, 32), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(icon.right() - 3, icon.bottom() - 3), 5, 5);
        p.drawLine(QPointF(icon.right() + 1, icon.bottom() + 1), QPointF(icon.right() + 5, icon.bottom() + 5));
        // The words in the button's font, bold, 11 pixels where they fit
        // beside the picture: a font with taller lines or wider letters (a
        // desktop's, or the same font measured for a printer) is set smaller,
        // in fewer lines if they then fit, until every line lies whole in
        // the box, its letters' ink and its line's height both, rather than
        // being cut at the face's edge.
        const QRectF box(42, 4, 68, 38);
        const QString words = QStringLiteral("Click to enlarge graph");
        QFont f = font();
        f.setBold(true);
        QTextOption wrap(Qt::AlignHCenter);
        wrap.setWrapMode(QTextOption::WordWrap);
        QTextLayout layout(words, f, p.device());
        layout.setTextOption(wrap);
        qreal top = box.top();
        for (int px = 11; px >= 6; --px) {
            f.setPixelSize(px);
            layout.setFont(f);
            layout.beginLayout();
            qreal height = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(box.width());
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            top = box.top() + (box.height() - height) / 2;
            const QFontMetricsF metrics(f, p.device());
            bool fits = height <= box.height();
            for (int i = 0; fits && i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                const QString text = words.mid(line.textStart(), line.textLength()).trimmed();
                const QRectF ink = metrics.tightBoundingRect(text).translated(
                    box.left() + line.x() + (box.width() - line.naturalTextWidth()) / 2, top + line.y() + line.ascent());
                fits = line.naturalTextWidth() <= box.width() && box.contains(ink);
            }
            if (fits)
                break;
        }
        p.setPen(QColor(32, 48, 96));
        layout.draw(&p, QPointF(box.left(), top));
        if (hasFocus()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 4, 4);
        }
        return;
    }
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    if (Face == 1) {
        p.setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(7, 14);
        tick.lineTo(12, 20);
        tick.lineTo(22, 7);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(191, 35, 36), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 7), QPointF(21, 20));
        p.drawLine(QPointF(21, 7), QPointF(8, 20));
    }
}

void TQVKSDGrapherButton::enterEvent(QEnterEvent *Event)
{
    QAbstractButton::enterEvent(Event);
    ShowHint();
}

void TQVKSDGrapherButton::leaveEvent(QEvent *Event)
{
    QAbstractButton::leaveEvent(Event);
    HideHint();
}

void TQVKSDGrapherButton::ShowHint()
{
    if (!Grapher || !Grapher->Finished)
        return;
    if (!m_hint)
        m_hint = new TQVKSDGrapherHint(this, Grapher);
    QPoint pos = mapToGlobal(QPoint(5, height() + 5));
    const QRect area = AvailableArea(this);
    if (pos.y() + m_hint->height() > area.bottom() + 1)
        pos.ry() -= m_hint->height() + height() + 5;
    if (pos.x() + m_hint->width() > area.right() + 1)
        pos.setX(area.right() + 1 - m_hint->width());
    pos.setX(std::max(pos.x(), area.left()));
    pos.setY(std::max(pos.y(), area.top()));
    m_hint->move(pos);
    m_hint->show();
}

void TQVKSDGrapherButton::HideHint()
{
    if (m_hint)
        m_hint->hide();
}

// ---- the answer hint -----------------------------------------------------------------------

TQVKSDGrapherHint::TQVKSDGrapherHint(QWidget *Button, TQVKSDGrapher *AGrapher)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      Grapher(AGrapher)
{
    (void)Button;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("SDGrapherHint"));
    FillFixedSurface(this, QColor(255, 255, 217));
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(13);
    setFont(f);

    const auto makeGraph = [this](TQVKXYGraphControl *&Control) {
        Control = new TQVKXYGraphControl();
        Control->SetColor(0xD9FFFF);
        auto *w = new TKVGraphWidget(Control, this);
        return w;
    };
    TKVGraphWidget *out = makeGraph(OutputGraph);
    TKVGraphWidget *resp = makeGraph(ResponseGraph);
    Grapher->ShowResponses(ResponseGraph);
    Grapher->ShowOutputs(OutputGraph);
    out->resize(OutputGraph->Width(), OutputGraph->Height());
    resp->resize(ResponseGraph->Width(), ResponseGraph->Height());
    lblStatic1 = new QLabel(Grapher->SampleAnswer ? QStringLiteral("A sample correct answer:")
                                                   : QStringLiteral("Correct answer:"),
                            this);
    lblStatic2 = new QLabel(QStringLiteral("Your answer:"), this);
    lblStatic1->adjustSize();
    lblStatic2->adjustSize();
    const int top = 5 + lblStatic1->height();
    out->move(5, top);
    resp->move(5 + out->width() + 5, top);
    lblStatic1->move(15, 4);
    lblStatic2->move(resp->x() + 10, 4);
    const int w = out->width() + resp->width() + 15;
    const int h = out->height() + 10 + lblStatic1->height();
    resize(w, h);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w + 1, h + 1), Corner - 2, Corner - 2);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TQVKSDGrapherHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), Corner / 2.0, Corner / 2.0);
}

// ---- the Graph Window ------------------------------------------------------------------------

namespace {

// The frame strips above and below the drawing: our own gradient bands.
constexpr int PaletteColumnWidth = 49;

class TFrameStrip : public QWidget
{
public:
    explicit TFrameStrip(QWidget *Parent, int Height) : QWidget(Parent) { setFixedHeight(Height); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(150, 172, 212));
        g.setColorAt(1, QColor(120, 147, 195));
        p.fillRect(rect(), g);
    }
};

} // namespace

TfrmSDGrapher::TfrmSDGrapher(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Graph Window"));
    setObjectName(QStringLiteral("frmSDGrapher"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    FillFixedSurface(this, QColor(120, 147, 195));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The top strip, right of the palette's column, is a row of the window
    // of its own: where the window is too small for the screen and its
    // graph scrolls, the size buttons stay in sight.
    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    headRow->addSpacing(PaletteColumnWidth);
    auto *top = new TFrameStrip(head, 16);
    headRow->addWidget(top, 1);
    KeepInSight(head);
    outer->addWidget(head);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row, 1);

    pnlPalette = new QWidget(this);
    pnlPalette->setFixedWidth(PaletteColumnWidth);
    row->addWidget(pnlPalette);

    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    row->addLayout(main, 1);
    // The size buttons sit in the top strip's right end.
    auto *capRow = new QHBoxLayout(top);
    capRow->setContentsMargins(0, 0, 2, 0);
    capRow->setSpacing(2);
    capRow->addStretch(1);
    const char *caps[3] = {"Maximize", "Medium", "Normal"};
    const char *hints[3] = {"Maximize Window", "Big", "Normal"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(top);
        b->setText(QLatin1String(caps[i]));
        b->setToolTip(QLatin1String(hints[i]));
        b->setAccessibleName(QLatin1String(caps[i]));
        // A reader says a button's hint after its name: "Medium" said "Big"
        // would leave a listener unsure which it is.
        if (i == 1)
            b->setAccessibleDescription(QStringLiteral("Makes the window bigger"));
        b->setFixedHeight(15);
        b->setFocusPolicy(Qt::TabFocus);
        QFont f = b->font();
        f.setPixelSize(10);
        b->setFont(f);
        connect(b, &QToolButton::clicked, this, [this, i] { CaptionButtonClick(i); });
        capRow->addWidget(b);
        CaptionButtons[i] = b;
    }

    auto *prompt = new QWidget(this);
    prompt->setAutoFillBackground(true);
    QPalette white = prompt->palette();
    white.setColor(QPalette::Window, Qt::white);
    prompt->setPalette(white);
    auto *promptRow = new QHBoxLayout(prompt);
    promptRow->setContentsMargins(20, 0, 9, 0);
    lblPrompt = new QLabel(prompt);
    QFont pf(QStringLiteral("Liberation Sans"));
    pf.setPixelSize(12);
    lblPrompt->setFont(pf);
    lblPrompt->setWordWrap(true);
    promptRow->addWidget(lblPrompt, 1);
    // The strip holds the longest prompt (three lines) whatever the prompt
    // of the moment: a strip that followed the prompt's length would move
    // the graph under the student's pointer as the tools change it.
    prompt->setFixedHeight(std::max(31, 3 * QFontMetrics(pf).lineSpacing() + 4));
    lblPos = new QLabel(QStringLiteral("(0,0)"), prompt);
    QFont bf(QStringLiteral("Liberation Sans"));
    bf.setPixelSize(13);
    bf.setBold(true);
    lblPos->setFont(bf);
    lblPos->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lblPos->setMinimumWidth(80);
    promptRow->addWidget(lblPos);
    main->addWidget(prompt);

    GraphControl = new TQVKXYGraphControl();
    GraphControl->SetColor(0xFFFFFF);
    GraphControl->Enlarged = true;
    GraphWidget = new TKVGraphWidget(GraphControl, this);
    GraphWidget->setMinimumSize(316, 300);
    GraphWidget->setAccessibleName(QStringLiteral("Graph"));
    main->addWidget(GraphWidget, 1);
    main->addWidget(new TFrameStrip(this, 16));

    auto *palette = new TfrmGraphPalette(this);
    Palette = palette;
    palette->SetVertical(true);
    palette->SetManager(GraphControl->Manager());
    palette->setParent(pnlPalette);
    // 20 pixels below the window's top, under the strip.
    palette->move(std::max(0, PaletteColumnWidth - palette->ClientWidth()), 20 - top->height());
    palette->ShowPalette();
    palette->OnCursorTextChanged = [this](TGraphManager *M) {
        lblPos->setText(M->GetCursorText());
        lblPos->repaint();
        // The graph has the keys: a reader hears the point where the
        // focus is, alone (the question was said as the keys came).
        GraphWidget->setAccessibleDescription(M->GetCursorText());
        if (!M->GetCursorText().isEmpty())
            SayFocusAnewAs(GraphWidget, QString());
    };
    TGraphManager *m = GraphControl->Manager();
    m->SelectTool(0);
    m->OnPromptChanged = [this](TGraphManager *M) { ShowPrompt(M->GetPrompt()); };
    m->OnObjectsChanged = [palette](TGraphManager *) { palette->UpdateButtons(); };
    lblPrompt->setText(m->GetPrompt());

    pnlButtons = new QWidget(this);
    KeepInSight(pnlButtons);
    pnlButtons->setFixedHeight(37);
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(PaletteColumnWidth, 6, 0, 6);
    buttons->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setFixedSize(92, 25);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setFixedSize(93, 25);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnCancel);
    buttons->addSpacing(60);
    buttons->addWidget(btnOK);
    buttons->addStretch(1);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    pnlButtons->hide();
    outer->addWidget(pnlButtons);

    SizeForScreen(nullptr);
    GraphWidget->installEventFilter(this);
    GraphWidget->setFocus();
}

TfrmSDGrapher::~TfrmSDGrapher() = default;

void TfrmSDGrapher::SizeForScreen(QScreen *Screen)
{
    setMaximumHeight(Screen ? Screen->availableGeometry().height() : AvailableArea(this).height());
    resize(420, 460);
}

void TfrmSDGrapher::ShowPrompt(const QString &Prompt)
{
    if (Prompt == lblPrompt->text())
        return;
    lblPrompt->setText(Prompt);
    // What the keys did on the graph (a point plotted and selected, the
    // selection dropped) shows only in the prompt: a reader hears it, and
    // the point after it.
    if (!Prompt.isEmpty())
        SayFocusAnewAs(GraphWidget, Prompt);
}

void TfrmSDGrapher::CaptionButtonClick(int Index)
{
    if (Index == 0) {
        showMaximized();
        return;
    }
    if (Index != 1 && Index != 2)
        return;
    showNormal();
    if (Index == 1)
        resize(525, 570);
    else
        resize(420, 460);
    FitOnScreen(this);
}

bool TfrmSDGrapher::EnterCloses() const
{
    TGraphManager *m = GraphControl->Manager();
    // A graph that may not change keeps no tool but the empty one and
    // selects nothing: Enter is the OK of a window that only shows.
    return (m->ReadOnly() || m->ToolIndex() == 1) && !m->GetSelectedObject();
}

bool TfrmSDGrapher::eventFilter(QObject *Watched, QEvent *Event)
{
    // The window sees Enter before the graph does, and decides by the
    // selection as it was when the key came: the graph drops its selection
    // on that same Enter, and a window asking after it would close at the
    // first press instead of the second.
    if (Watched == GraphWidget && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            key->accept();
            if (EnterCloses()) {
                accept();
                return true;
            }
            // The graph's own Enter, which goes no further. It may drop the
            // selection without a word to the prompt, which would go on
            // saying that an object is selected.
            static_cast<QObject *>(GraphWidget)->event(Event);
            key->accept();
            ShowPrompt(GraphControl->Manager()->GetPrompt());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmSDGrapher::keyPressEvent(QKeyEvent *Event)
{
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (enter) {
        Event->accept();
        if (EnterCloses())
            accept();
        return; // Enter never presses a button here: the drawing tools use it
    }
    QDialog::keyPressEvent(Event);
}
