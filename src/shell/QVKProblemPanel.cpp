#include "shell/QVKProblemPanel.h"

#include "shell/FrmCalculator.h"
#include "shell/FrmToolPalette.h"

#include "answers/QVKEssay.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "page/QVKFramePanel.h"
#include "page/QVKPopupMsg.h"
#include "platform/ui/EnterPress.h"
#include "platform/ui/FixedSurface.h"
#include "platform/ui/ReaderText.h"
#include "problem/QVKProblem.h"
#include "problem/QVKSocratic.h"
#include "problem/QVKStep.h"
#include "shell/FrmNavigation.h"
#include "shell/FrmTestStats.h"
#include "shell/FrmTestSummary.h"
#include "shell/QVKFactory.h"
#include "shell/ShellDialogs.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"
#include "utils/QVKStrings.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

const QString TQVKProblemPanel::CompleteText = QStringLiteral("This question is complete.");
const QString TQVKProblemPanel::PressContinueText = QStringLiteral("Press Continue to see more.");
const QString TQVKProblemPanel::SelectHintText = QStringLiteral("Please select a hint to continue.");
const QString TQVKProblemPanel::NotCompletedText = QStringLiteral("This exercise has not been completed.");
const QString TQVKProblemPanel::ExternalLinkFormat = QStringLiteral("External link \"%1\" requested\r\n%2");
const QString TQVKProblemPanel::AboutText =
    QStringLiteral("Tallyroom\u2122 Player\nMicrosoft\u00ae ActiveX\u00ae Control used to view algorithmically generated problems. ");
const QString TQVKProblemPanel::HintCostFormat =
    QStringLiteral("Taking the hint \"%1\" costs %2 points. Do you want to take it?");
const QString TQVKProblemPanel::UpdateErrorText =
    QStringLiteral("The following error occurred during the update process.\r\n");

namespace {

// Sets a flag for the length of a call and puts it back on every exit.
class TRestore
{
public:
    explicit TRestore(bool &Flag) : m_Flag(Flag), m_Saved(Flag) {}
    ~TRestore() { m_Flag = m_Saved; }
    TRestore(const TRestore &) = delete;
    TRestore &operator=(const TRestore &) = delete;

private:
    bool &m_Flag;
    bool m_Saved;
};

// The bar under the page is one line of buttons high; the row starts
// RowInset pixels right of the left column, its buttons RowGap apart.
constexpr int BarHeight = 34, RowInset = 15, RowGap = 8;

QColor Rgb(int R, int G, int B) { return QColor(R, G, B); }

void Fill(QWidget *W, const QColor &Colour) { FillFixedSurface(W, Colour); }

// Marks a widget and everything in it for painting afresh.
void RepaintTree(QWidget *W)
{
    W->update();
    for (QWidget *child : W->findChildren<QWidget *>())
        if (child->isVisible())
            child->update();
}

QWidget *MakePanel(QWidget *Parent, const char *Name, const QColor &Colour)
{
    auto *w = new QWidget(Parent);
    w->setObjectName(QString::fromLatin1(Name));
    Fill(w, Colour);
    return w;
}

// A push button of the panel. Enter on it presses it, as Space does: a
// student who moved the keyboard onto Hints or Start Over on purpose wants
// that button, not the form's Enter (which checks the answer or moves on).
class TPanelPushButton : public QAbstractButton
{
public:
    explicit TPanelPushButton(QWidget *Parent) : QAbstractButton(Parent) { PressOnEnter(this); }
};

// A button whose face is a picture of its own: a rounded plate with the
// caption in white, darker while pressed, grey while disabled, with a
// yellow ring while it has the keyboard focus.
class TPictureButton : public TPanelPushButton
{
public:
    TPictureButton(const QString &Caption, QWidget *Parent) : TPanelPushButton(Parent), m_Caption(Caption)
    {
        setAccessibleName(Caption);
        setToolTip(Caption);
        setFocusPolicy(Qt::StrongFocus);
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(12);
        f.setBold(true);
        setFont(f);
        setFixedSize(QFontMetrics(f).horizontalAdvance(Caption) + 24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        if (!isEnabled()) {
            g.setColorAt(0, Rgb(190, 190, 190));
            g.setColorAt(1, Rgb(150, 150, 150));
        } else if (isDown()) {
            g.setColorAt(0, Rgb(28, 65, 126));
            g.setColorAt(1, Rgb(54, 90, 152));
        } else {
            g.setColorAt(0, Rgb(84, 125, 196));
            g.setColorAt(1, Rgb(28, 65, 126));
        }
        p.setBrush(g);
        p.setPen(QPen(hasFocus() ? Rgb(255, 226, 82) : Rgb(18, 45, 90), hasFocus() ? 2 : 1));
        p.drawRoundedRect(r, 6, 6);
        if (hasFocus()) {
            // A dotted ring inside the plate as well: the yellow edge alone
            // is easy to miss against the light bar.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 4, 4);
        }
        p.setPen(isEnabled() ? Qt::white : Rgb(230, 230, 230));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, m_Caption);
    }

private:
    QString m_Caption;
};

// The About entry's hidden gesture needs to know what is held while the
// entry is chosen: Ctrl, the right Shift key (which Qt's modifiers do not
// tell from the left one; the key events' native key does: X11's Shift_R)
// and the right mouse button. One filter on the application follows the
// input events; a focus loss of the application forgets what was held.
class THeldInputWatch : public QObject
{
public:
    static constexpr quint32 RightShiftKeySym = 0xFFE2;

    static THeldInputWatch &Instance()
    {
        static QPointer<THeldInputWatch> watch;
        if (!watch) {
            watch = new THeldInputWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return *watch;
    }
    bool AboutGestureHeld() const { return m_Ctrl && m_RightShift && m_RightButton; }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *k = static_cast<QKeyEvent *>(Event);
            const bool press = Event->type() == QEvent::KeyPress;
            if (k->key() == Qt::Key_Shift && k->nativeVirtualKey() == RightShiftKeySym)
                m_RightShift = press;
            else if (k->key() == Qt::Key_Shift && !press && !(k->modifiers() & Qt::ShiftModifier))
                m_RightShift = false; // no Shift key is held any more
            m_Ctrl = k->key() == Qt::Key_Control ? press : bool(k->modifiers() & Qt::ControlModifier);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto *m = static_cast<QMouseEvent *>(Event);
            m_RightButton = m->buttons().testFlag(Qt::RightButton);
            m_Ctrl = m->modifiers().testFlag(Qt::ControlModifier);
            break;
        }
        case QEvent::ApplicationDeactivate:
            m_Ctrl = m_RightShift = m_RightButton = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    bool m_Ctrl = false;
    bool m_RightShift = false;
    bool m_RightButton = false;
};

// The help button under the page: a round "?".
class THelpButton : public TPanelPushButton
{
public:
    explicit THelpButton(QWidget *Parent) : TPanelPushButton(Parent)
    {
        setAccessibleName(QStringLiteral("Help"));
        setToolTip(QStringLiteral("Help"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(isDown() ? Rgb(28, 65, 126) : Rgb(54, 90, 152));
        p.setPen(hasFocus() ? QPen(Rgb(255, 226, 82), 2) : QPen(Rgb(28, 65, 126)));
        p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
    }
};

// The status line's text: a line too long for the strip under the page ends
// in an ellipsis (the whole line in its tooltip) rather than being cut or
// running under the frame's edge, so the help button beside it stays whole.
class TStatusLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    bool Elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        if (!Elided()) {
            QLabel::paintEvent(Event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    void resizeEvent(QResizeEvent *Event) override
    {
        QLabel::resizeEvent(Event);
        setToolTip(Elided() ? text() : QString());
    }
};

// The five status pictures, 23 by 23: incorrect, correct, changed by the
// publisher, in progress, partly correct.
QPixmap StatusPicture(int Index)
{
    QPixmap pm(23, 23);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    static const std::array<QColor, 5> fills{Rgb(191, 35, 36), Rgb(46, 139, 62), Rgb(54, 90, 152),
                                             Rgb(230, 170, 30), Rgb(230, 120, 30)};
    p.setBrush(fills[std::size_t(Index)]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 21, 21));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (Index) {
    case 0:
        p.drawLine(QPointF(7, 7), QPointF(16, 16));
        p.drawLine(QPointF(16, 7), QPointF(7, 16));
        break;
    case 1:
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(10, 16), QPointF(17, 7)}));
        break;
    case 2:
        p.drawLine(QPointF(11.5, 10), QPointF(11.5, 17));
        p.drawPoint(QPointF(11.5, 6));
        break;
    case 3:
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 11.5), QPointF(11.5, 6));
        p.drawLine(QPointF(11.5, 11.5), QPointF(15.5, 13.5));
        break;
    default:
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(10, 16), QPointF(17, 7)}));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(15, 17), QPointF(19, 17));
        break;
    }
    return pm;
}

// The page the problem is laid out on: its frames follow its size.
class TPanelPage : public QWidget
{
public:
    TPanelPage(TQVKProblemPanel &Panel, QWidget *Parent) : QWidget(Parent), m_Panel(Panel)
    {
        setObjectName(QStringLiteral("pnlMain"));
        setAccessibleName(QStringLiteral("Problem page"));
        Fill(this, Qt::white);
    }

protected:
    void resizeEvent(QResizeEvent *Event) override
    {
        QWidget::resizeEvent(Event);
        // Item pages and the summary page fill the display panel.
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->property("ItemPage").toBool() || w->objectName() == QLatin1String("frmTestSummary"))
                w->setGeometry(rect());
        if (m_Panel.Problem() && !m_Panel.IsLoading())
            m_Panel.Problem()->Relayout();
        // Frames and controls move and rewrap: what was drawn at the old
        // size is stale everywhere on the page, not only where a child's
        // geometry changed.
        RepaintTree(this);
    }

private:
    TQVKProblemPanel &m_Panel;
};

// The input marker: a small yellow arrow pointing right at the answer that
// waits; the problem shows and hides it.
class TArrowMarker : public QWidget
{
public:
    explicit TArrowMarker(QWidget *Parent) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("pnlArrowMarker"));
        setFixedSize(12, 12);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Rgb(28, 65, 126), 1));
        p.setBrush(Rgb(255, 226, 82));
        p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(10.5, 6), QPointF(1.5, 10.5)}));
    }
};

// The white framed page: a rounded frame drawn in the mode's colour.
class TFramePanel : public QWidget
{
public:
    explicit TFramePanel(QWidget *Parent) : QWidget(Parent) { setObjectName(QStringLiteral("pnlMainFrame")); }
    bool TestLook = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(QPen(TestLook ? Rgb(18, 109, 91) : Rgb(156, 174, 204), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The form

class TfrmQVKProblemPanel : public QWidget
{
public:
    TfrmQVKProblemPanel(TQVKProblemPanel &Panel, QWidget *Parent) : QWidget(Parent), m_Panel(Panel)
    {
        setObjectName(QStringLiteral("frmQVKProblemPanel"));
        setAccessibleName(QStringLiteral("Problem panel"));
        Fill(this, Rgb(241, 241, 231));
        resize(882, 522);

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);

        BuildTop(outer);
        BuildMiddle(outer, Panel);
        BuildBottom(outer);
        BuildMenus();
    }
    // The keys kept by a widget that went away go on to the next one.
    void PassKeysOn() { QWidget::focusNextPrevChild(true); }

    QWidget *pnlTopBlueBar, *pnlTopBlueBarSpacer, *pnlTop, *pnlLeft, *pnlRight, *pnlRightBorder, *pnlBottomWhite,
        *pnlBottom;
    TFramePanel *pnlMainFrame;
    QWidget *pnlMain;
    QLabel *lblQuestionTitle, *lblStatus, *imgCorrect, *lblProgress, *lblNavTitle;
    QAbstractButton *btnHelp;
    QProgressBar *mtrProgress;
    QWidget *pnlArrowMarker;
    QPointer<QWidget> LoadErrorPage;
    QPointer<TfrmTestSummary> SummaryPage;
    QHBoxLayout *topRow = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *mnuHints = nullptr;
    // Preferences, Show Variables, Display Log, the separator, About.
    QAction *mnuPreferences = nullptr, *mnuShowVariables = nullptr, *mnuDisplayLog = nullptr, *mnuSeparator = nullptr,
            *mnuAbout = nullptr;
    std::array<QAbstractButton *, TQVKProblemPanel::ButtonCount> Buttons{};

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override
    {
        if (PopupMenu1)
            PopupMenu1->popup(Event->globalPos());
    }
    void keyPressEvent(QKeyEvent *Event) override
    {
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && m_Panel.Problem()) {
            m_Panel.EnterPressed();
            Event->accept();
            return;
        }
        QWidget::keyPressEvent(Event);
    }
    void resizeEvent(QResizeEvent *Event) override
    {
        QWidget::resizeEvent(Event);
        if (!m_Panel.m_Creating && !m_Panel.IsLoading()) {
            m_Panel.LayoutButtons();
            m_Panel.UpdateFrameLook();
            m_Panel.HoldBottomBar();
        }
        if (LoadErrorPage)
            LoadErrorPage->setGeometry(pnlMain->rect());
        RepaintTree(this);
    }
    void showEvent(QShowEvent *Event) override
    {
        QWidget::showEvent(Event);
        if (m_Panel.Problem())
            m_Panel.FocusPage();
    }
    // A widget with the keys that hides passes them on to the next one in
    // the tab order, through here; while the buttons are laid out, the
    // panel places them itself once the layout is done.
    bool focusNextPrevChild(bool Next) override
    {
        if (m_Panel.m_KeepKeysWhileLayingOut)
            return true;
        return QWidget::focusNextPrevChild(Next);
    }

private:
    // The constructor's steps, top to bottom: the blue bars and the title
    // row; the page in its frame between the side columns, with the status
    // line; the button bar; the menus.
    void BuildTop(QVBoxLayout *Outer)
    {
        pnlTopBlueBar = Panel_(Outer, "pnlTopBlueBar", Rgb(54, 90, 152), 22);
        pnlTopBlueBar->hide();
        lblNavTitle = new QLabel(QStringLiteral("  Exercises"), pnlTopBlueBar);
        lblNavTitle->setObjectName(QStringLiteral("lblNavTitle"));
        QFont nf(QStringLiteral("Arial"));
        nf.setPixelSize(15);
        nf.setBold(true);
        lblNavTitle->setFont(nf);
        lblNavTitle->setStyleSheet(QStringLiteral("color: rgb(255,226,82)"));
        lblNavTitle->move(0, 2);
        pnlTopBlueBarSpacer = Panel_(Outer, "pnlTopBlueBarSpacer", Rgb(156, 174, 204), 1);
        pnlTopBlueBarSpacer->hide();
        pnlTop = Panel_(Outer, "pnlTop", Rgb(28, 65, 126), 33);
        topRow = new QHBoxLayout(pnlTop);
        topRow->setContentsMargins(0, 2, 5, 2);
        topRow->addStretch();
        lblQuestionTitle = new QLabel(pnlTop);
        lblQuestionTitle->setObjectName(QStringLiteral("lblQuestionTitle"));
        QFont qt(QStringLiteral("Arial"));
        qt.setPixelSize(13);
        qt.setBold(true);
        qt.setItalic(true);
        lblQuestionTitle->setFont(qt);
        lblQuestionTitle->setStyleSheet(QStringLiteral("color: rgb(255,226,82)"));
        topRow->addWidget(lblQuestionTitle);
        Panel_(Outer, "pnlTopSpacer", Rgb(241, 241, 231), 8);
    }

    void BuildMiddle(QVBoxLayout *Outer, TQVKProblemPanel &Panel)
    {
        auto *middle = new QHBoxLayout;
        middle->setContentsMargins(0, 0, 0, 0);
        middle->setSpacing(0);
        Outer->addLayout(middle, 1);
        auto *leftSpacing = MakePanel(this, "pnlLeftSpacing", Rgb(241, 241, 231));
        leftSpacing->setFixedWidth(10);
        middle->addWidget(leftSpacing);
        pnlLeft = MakePanel(this, "pnlLeft", Rgb(241, 241, 231));
        pnlLeft->setFixedWidth(0);
        middle->addWidget(pnlLeft);
        pnlMainFrame = new TFramePanel(this);
        middle->addWidget(pnlMainFrame, 1);
        pnlRight = MakePanel(this, "pnlRight", Rgb(241, 241, 231));
        pnlRight->setFixedWidth(157);
        middle->addWidget(pnlRight);
        pnlRightBorder = MakePanel(this, "pnlRightBorder", Rgb(241, 241, 231));
        pnlRightBorder->setFixedWidth(12);
        middle->addWidget(pnlRightBorder);

        auto *frame = new QVBoxLayout(pnlMainFrame);
        frame->setContentsMargins(3, 13, 3, 0);
        frame->setSpacing(0);
        pnlMain = new TPanelPage(Panel, pnlMainFrame);
        frame->addWidget(pnlMain, 1);
        pnlArrowMarker = new TArrowMarker(pnlMain);
        pnlBottomWhite = new QWidget(pnlMainFrame);
        pnlBottomWhite->setObjectName(QStringLiteral("pnlBottomWhite"));
        pnlBottomWhite->setFixedHeight(30);
        frame->addWidget(pnlBottomWhite);
        lblStatus = new TStatusLabel(pnlBottomWhite);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        QFont sf(QStringLiteral("Verdana"));
        sf.setPixelSize(11);
        lblStatus->setFont(sf);
        lblStatus->setStyleSheet(QStringLiteral("color: rgb(64,64,64)"));
        imgCorrect = new QLabel(pnlBottomWhite);
        imgCorrect->setObjectName(QStringLiteral("imgCorrect"));
        imgCorrect->setAccessibleName(QStringLiteral("Result"));
        imgCorrect->setFixedSize(23, 23);
        imgCorrect->hide();
        btnHelp = new THelpButton(pnlBottomWhite);
        btnHelp->setObjectName(QStringLiteral("btnHelp"));
        // The text from the left, the help button 5 pixels after it, the
        // result picture at the right: a narrow strip shortens the text and
        // nothing else.
        auto *status = new QHBoxLayout(pnlBottomWhite);
        status->setContentsMargins(12, 4, 6, 3);
        status->setSpacing(5);
        status->addWidget(lblStatus, 0, Qt::AlignVCenter);
        status->addWidget(btnHelp, 0, Qt::AlignVCenter);
        status->addStretch(1);
        status->addWidget(imgCorrect, 0, Qt::AlignVCenter);
        QObject::connect(btnHelp, &QAbstractButton::clicked, this, [this] { m_Panel.DoLearningAide(QStringLiteral("help")); });
    }

    void BuildBottom(QVBoxLayout *Outer)
    {
        pnlBottom = Panel_(Outer, "pnlBottom", Rgb(241, 241, 231), BarHeight);
        for (int i = 0; i < TQVKProblemPanel::ButtonCount; ++i) {
            const auto which = TQVKProblemPanel::TButton(i);
            auto *b = new TPictureButton(TQVKProblemPanel::ButtonCaption(which), pnlBottom);
            b->hide();
            QObject::connect(b, &QAbstractButton::clicked, this, [this, which] { m_Panel.ButtonClicked(which); });
            Buttons[std::size_t(i)] = b;
        }
        lblProgress = new QLabel(QStringLiteral("This is a multipart problem"), pnlBottom);
        lblProgress->setObjectName(QStringLiteral("lblProgress"));
        QFont pf(QStringLiteral("Arial"));
        pf.setPixelSize(12);
        lblProgress->setFont(pf);
        lblProgress->setStyleSheet(QStringLiteral("color: rgb(127,127,127)"));
        lblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mtrProgress = new QProgressBar(pnlBottom);
        mtrProgress->setObjectName(QStringLiteral("mtrProgress"));
        mtrProgress->setAccessibleName(QStringLiteral("Question Progress"));
        mtrProgress->setFixedSize(155, 12);
        mtrProgress->setRange(0, 100);
        mtrProgress->setTextVisible(false);
        mtrProgress->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid rgb(156,174,204); background: white; }"
                                                  "QProgressBar::chunk { background: rgb(170,187,217); }"));
        lblProgress->hide();
        mtrProgress->hide();
    }

    void BuildMenus()
    {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        mnuPreferences = PopupMenu1->addAction(QStringLiteral("Preferences"));
        mnuShowVariables = PopupMenu1->addAction(QStringLiteral("Show Variables"));
        mnuDisplayLog = PopupMenu1->addAction(QStringLiteral("Display Log"));
        mnuSeparator = PopupMenu1->addSeparator();
        mnuAbout = PopupMenu1->addAction(QStringLiteral("About"));
        QObject::connect(mnuPreferences, &QAction::triggered, this, [this] { m_Panel.ShowPreferences(); });
        QObject::connect(mnuShowVariables, &QAction::triggered, this, [this] { m_Panel.ShowVariables(); });
        QObject::connect(mnuDisplayLog, &QAction::triggered, this, [this] {
            if (m_Panel.Problem())
                m_Panel.Problem()->ShowLogWindow(QString());
        });
        THeldInputWatch::Instance();
        QObject::connect(mnuAbout, &QAction::triggered, this, [this] {
            // An author's way to the variables where the menu hides them.
            if (THeldInputWatch::Instance().AboutGestureHeld()) {
                m_Panel.ShowVariables();
                return;
            }
            QString text = TQVKProblemPanel::AboutText;
            if (!m_Panel.VersionText.isEmpty())
                text += QStringLiteral("\nVersion ") + m_Panel.VersionText;
            if (IMessagePresenter *presenter = MessagePresenter())
                presenter->ShowMessageBox(text, TMessageKind::Information);
        });
        for (QAction *a : {mnuPreferences, mnuShowVariables, mnuDisplayLog, mnuSeparator})
            a->setVisible(false);

        mnuHints = new QMenu(this);
        mnuHints->setObjectName(QStringLiteral("mnuHints"));
        mnuHints->setAccessibleName(QStringLiteral("Hints"));
        // Some platforms leave no window active when a popup menu closes:
        // the keys must come back to the page.
        QObject::connect(mnuHints, &QMenu::aboutToHide, this, [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!QApplication::activeWindow() && isVisible())
                        window()->activateWindow();
                },
                Qt::QueuedConnection);
        });
    }

    QWidget *Panel_(QVBoxLayout *Layout, const char *Name, const QColor &Colour, int Height)
    {
        QWidget *w = MakePanel(this, Name, Colour);
        w->setFixedHeight(Height);
        Layout->addWidget(w);
        return w;
    }
    TQVKProblemPanel &m_Panel;
};

// ---------------------------------------------------------------------------

TQVKProblemPanel::TQVKProblemPanel(QWidget *Parent)
{
    // The line edits of the page's windows and of Qt's dialogs (a print
    // dialog's file name) read whole; a host may start the program before
    // its application exists, when this could not be done.
    InstallLineEditReaderFace();
    m_Form = new TfrmQVKProblemPanel(*this, Parent);
    Page = m_Form->pnlMain;
    m_Printer = std::make_unique<TQVKPrinter>();
    m_Printer->SetLandscape(true);
    // The first problem was made by the base before this class existed:
    // make it again with the panel's own settings.
    SetProblem(CreateProblem());
    CreateToolPalette();
    WatchPageWindows();
    m_Creating = false;
    UpdateAll();
}

TQVKProblemPanel::~TQVKProblemPanel()
{
    // Windows that call back into the panel go before it does.
    FreeCompanionWindows();
    // The tool windows call back into the panel: they go with it even when
    // a host keeps the panel's window.
    delete m_ToolPalette.data();
    delete m_Calculator.data();
    // Every item's problem before the pages their controls live on.
    FreeItemProblems();
    // The problem's controls live on the page: free the problem first, then
    // the window (unless a parent widget owns it).
    SetProblem(nullptr);
    if (m_Form && !m_Form->parentWidget())
        delete m_Form;
}

QWidget *TQVKProblemPanel::Form() const { return m_Form; }
QWidget *TQVKProblemPanel::RightPanel() const { return m_Form->pnlRight; }

QObject *TQVKProblemPanel::DisplayPanel()
{
    if (ProblemSlot() >= 0)
        return SlotPage(ProblemSlot());
    return m_Form->pnlMain;
}

QWidget *TQVKProblemPanel::SlotPage(int Slot)
{
    if (Slot >= int(m_SlotPages.size()))
        m_SlotPages.resize(std::size_t(Slot) + 1);
    QPointer<QWidget> &page = m_SlotPages[std::size_t(Slot)];
    if (!page) {
        page = new QWidget(m_Form->pnlMain);
        page->setObjectName(QStringLiteral("pnlItem%1").arg(Slot + 1));
        page->setProperty("ItemPage", true);
        page->setGeometry(m_Form->pnlMain->rect());
        page->setVisible(!Printing);
        // Below the input marker, which every page shares.
        page->lower();
    }
    return page;
}

void TQVKProblemPanel::ShowItemPage(int Slot)
{
    // A print run loads items out of sight: the page shown stays.
    if (Printing)
        return;
    for (int i = 0; i < int(m_SlotPages.size()); ++i)
        if (QWidget *page = m_SlotPages[std::size_t(i)]) {
            page->setGeometry(m_Form->pnlMain->rect());
            page->setVisible(i == Slot);
        }
    if (Slot >= 0)
        SlotPage(Slot)->show();
    m_Form->pnlArrowMarker->hide();
}

void TQVKProblemPanel::ItemPagesFreed()
{
    for (QPointer<QWidget> &page : m_SlotPages)
        delete page.data();
    m_SlotPages.clear();
}

QAbstractButton *TQVKProblemPanel::Button(TButton Which) const { return m_Form->Buttons[std::size_t(Which)]; }

QString TQVKProblemPanel::ButtonCaption(TButton Which)
{
    static const char *const captions[ButtonCount] = {
        "Check Answer",  "Continue",      "Start Over",     "Similar Exercise",   "Next Exercise", "Next Objective",
        "Back to Exercise", "Skip Ahead", "Done",           "Next Question",      "Previous Question",
        "Review Test",   "Check Answer",  "Reload",         "Show Answer",        "Print Test",    "Print Homework",
        "Print Question", "Show Sample Answer", "Print Summary", "Submit Test",    "Submit Work",   "Close",
        "Hints"};
    return QString::fromLatin1(captions[Which]);
}

std::vector<TQVKProblemPanel::TButton> TQVKProblemPanel::RowButtons() const { return m_Row; }

const TQVKStyleSheet &TQVKProblemPanel::GetStyleSheet() const
{
    if (!m_FactorySheet) {
        // A full copy: the hyperlink's jump and hover colour, the symbol
        // style's protection and the selection colours go with the fonts,
        // or links in the problem's text are not hot.
        const std::unique_ptr<TRVStyle> sheet = QVKFactory().CreateStyleSheet();
        m_FactorySheet = std::make_unique<TQVKStyleSheet>(TQVKStyleSheet::FromViewStyle(*sheet));
        for (TQVKTextStyle &t : m_FactorySheet->TextStyles)
            t.Standard = true;
        for (TQVKParaStyle &p : m_FactorySheet->ParaStyles)
            p.Standard = true;
    }
    return *m_FactorySheet;
}

std::unique_ptr<TQVKProblem> TQVKProblemPanel::CreateProblem()
{
    std::unique_ptr<TQVKProblem> problem = TQVKProblemPanelBase::CreateProblem();
    problem->FrameSeparators = true;
    problem->SeparatorWidth = 2;
    problem->OnCheckAnswerRequest = [this](QObject *) { CheckAnswer(); };
    problem->ActiveBorderColor = RGBColor(255, 226, 82);
    problem->ActiveAccountingColor = RGBColor(255, 226, 82);
    problem->InActiveBorderColor = RGBColor(44, 91, 172);
    if (m_Form)
        problem->InputMarker = m_Form->pnlArrowMarker;
    problem->OnLinkClicked = [this](TQVKProblem *, const QString &Name, const QString &Text) { LinkClicked(Name, Text); };
    return problem;
}

std::unique_ptr<TQVKProblem> TQVKProblemPanel::SetProblem(std::unique_ptr<TQVKProblem> AProblem)
{
    // Another problem: its progress indicator starts visible again.
    if (AProblem)
        m_ProgressHidden = false;
    std::unique_ptr<TQVKProblem> old = TQVKProblemPanelBase::SetProblem(std::move(AProblem));
    // The variable list never keeps a problem that is going.
    ForgetVarListProblem();
    if (Problem() && old && old.get() != Problem() && m_Form && !Parking()) {
        // Another problem takes this one's place on the same page (a guided
        // solution shown in place of its exercise): the frames of the one
        // going point at it and would outlive it. They go now; the new
        // problem builds its own.
        QWidget *page = ProblemSlot() >= 0 ? SlotPage(ProblemSlot()) : m_Form->pnlMain;
        for (TQVKFramePanel *frame : page->findChildren<TQVKFramePanel *>(Qt::FindDirectChildrenOnly))
            if (frame->Problem() == old.get())
                delete frame;
    }
    if (!Problem() && old && m_Form && !Parking()) {
        // No problem follows (a load failed): the old one's frames would
        // stay on the page, painting with the style sheet it owned. Free it
        // here, then the page it leaves behind (an item's own page, or the
        // display panel without the item pages).
        old.reset();
        if (ProblemSlot() >= 0) {
            for (QWidget *w : SlotPage(ProblemSlot())->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                delete w;
        } else {
            for (QWidget *w : m_Form->pnlMain->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w != m_Form->pnlArrowMarker && w != m_Form->LoadErrorPage && !w->property("ItemPage").toBool())
                    delete w;
        }
        m_Form->pnlArrowMarker->hide();
    }
    return old;
}

void TQVKProblemPanel::SetProblemHook() { m_ProgressHidden = false; }

void TQVKProblemPanel::ClearPage()
{
    // The load-error page goes; the problem's own controls go with it.
    delete m_Form->LoadErrorPage.data();
    delete m_Form->SummaryPage.data();
    TQVKProblemPanelBase::ClearPage();
}

void TQVKProblemPanel::ShowLoadError()
{
    // An item that fails to load for a printout prints its own message; the
    // page shown stays.
    if (Printing) {
        TQVKProblemPanelBase::ShowLoadError();
        return;
    }
    // The page says what happened and offers "Try Again", which asks the
    // host to download and load again.
    delete m_Form->LoadErrorPage.data();
    auto *page = new QWidget(m_Form->pnlMain);
    page->setObjectName(QStringLiteral("pnlLoadError"));
    Fill(page, Qt::white);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *text = new QLabel(LoadErrorText, page);
    text->setObjectName(QStringLiteral("lblLoadError"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *button = new TPictureButton(TryAgainCaption, page);
    button->setObjectName(QStringLiteral("btnTryAgain"));
    QObject::connect(button, &QAbstractButton::clicked, page, [this] { TryAgainClicked(); });
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addStretch();
    page->setGeometry(m_Form->pnlMain->rect());
    page->show();
    m_Form->LoadErrorPage = page;
    button->setFocus();
    TQVKProblemPanelBase::ShowLoadError();
}

void TQVKProblemPanel::DisplayHook()
{
    m_ProgressHidden = false;
    m_ShowFocusedAnswer = false;
}

// ---------------------------------------------------------------------------
// Checking

void TQVKProblemPanel::CheckAnswer()
{
    TQVKProblem *problem = Problem();
    if (!problem || m_Busy || RequestRunning() || problem->GraphWindowOpen || ProblemIsHandedInCopy()
        || FlowPopupOpen())
        return;
    {
        TRestore busy(m_Busy);
        m_Busy = true;
        // The problem's own flag is what its answer controls read. A modal
        // message inside the check may let the host load another problem,
        // so it is cleared only on the problem that is still shown.
        struct TProblemBusy {
            TQVKProblemPanel *Panel;
            TQVKProblem *Problem;
            ~TProblemBusy()
            {
                if (Panel->Problem() == Problem)
                    Problem->Busy = Problem->CheckInProgress = false;
            }
        } problemBusy{this, problem};
        problem->Busy = problem->CheckInProgress = true;
        if (!TestMode && problem->CheckAnswers())
            problem->NextStep();
        else
            m_ShowFocusedAnswer = !TestMode && Problem() == problem && problem->State == qvkWaitingInput;
        UpdateButtons();
    }
    WatchPopup();
    FocusPage();
    // A popup the check showed and the student answered waited, up, for
    // the keys to be placed: it goes now, and they land where they were put.
    CloseAnsweredPopups();
}

void TQVKProblemPanel::ForceAnswer()
{
    TQVKProblem *problem = Problem();
    if (!problem || RequestRunning())
        return;
    problem->StoreAnswers();
    problem->ShowCorrectAnswers();
    problem->NextStep();
    UpdateButtons();
    FocusPage();
}

void TQVKProblemPanel::ShowSampleAnswer()
{
    TQVKProblem *problem = Problem();
    if (auto *essay = problem ? dynamic_cast<TQVKEssay *>(problem->FindEssay()) : nullptr)
        ShowEssaySampleAnswer(*essay);
}

void TQVKProblemPanel::CheckTestItem()
{
    TQVKProblem *problem = Problem();
    IMessagePresenter *presenter = MessagePresenter();
    if (!problem)
        return;
    if (PreviewTestItem && problem->HasEssay()) {
        if (presenter)
            presenter->ShowMessageBox(
                QStringLiteral(
                    "Essay questions cannot be checked automatically\n\rClick Show Answer to view a sample answer."),
                TMessageKind::Information);
        return;
    }
    const bool right = problem->AllAnswersCorrect();
    QString text = right ? QStringLiteral("Your input is correct.") : QStringLiteral("Your input is incorrect.");
    if (problem->ProblemType != qvkSocraticEx) {
        const double score =
            problem->TotalAnswerPoints == 0 ? 0.0 : problem->GetEarnedPoints() * 100 / problem->TotalAnswerPoints;
        text += QStringLiteral("\r\nScore: ") + problem->FormatNumber(QStringLiteral("#.--"), score)
                + QLatin1Char('%');
    }
    if (presenter)
        presenter->ShowMessageBox(text, right ? TMessageKind::Information : TMessageKind::Error);
}

void TQVKProblemPanel::StartOver()
{
    if (RequestRunning())
        return;
    if (Problem())
        Problem()->Clear();
    UpdateButtons();
    FocusPage();
}

void TQVKProblemPanel::SimilarExercise()
{
    TQVKProblem *problem = Problem();
    if (!problem || RequestRunning())
        return;
    CloseLeftItemWindows();
    TRestore restarting(m_Restarting);
    m_Restarting = true;
    problem->ReviewMode = false;
    problem->HandedInCopy = false;
    problem->SetUsingInitialValues(qvkRandomValues);
    TRestore similar(SimilarRestart);
    SimilarRestart = true;
    Reload();
    if (TQVKProblem *fresh = Problem()) {
        fresh->Attempted = true;
        if (HomeworkMode) {
            fresh->AllCorrect = false;
            fresh->ReportHomeworkResult();
            fresh->AllCorrect = true;
        }
    }
    FocusPage();
}

void TQVKProblemPanel::LinkClicked(const QString &LinkName, const QString &LinkText)
{
    if (OnLinkClicked)
        OnLinkClicked(LinkName, LinkText);
    else if (IMessagePresenter *presenter = MessagePresenter())
        presenter->ShowMessageBox(ExternalLinkFormat.arg(LinkName, LinkText), TMessageKind::Information);
}

void TQVKProblemPanel::SetEnableDiag(bool Value)
{
    EnableDiag = Value;
    for (QAction *a : {m_Form->mnuPreferences, m_Form->mnuShowVariables, m_Form->mnuDisplayLog, m_Form->mnuSeparator})
        a->setVisible(Value);
}

void TQVKProblemPanel::DoDone()
{
    if (OnDone)
        OnDone();
}

void TQVKProblemPanel::DoLearningAide(const QString &Keyword)
{
    if (Keyword == QLatin1String("guidedsolution"))
        OpenGuidedSolution(true);
    else if (Keyword == QLatin1String("sampleproblem"))
        OpenSampleProblem(QString());
    else if (Keyword == QLatin1String("calculator"))
        OpenCalculator();
    else if (Keyword == QLatin1String("toolpalette"))
        ShowToolPalette();
    else if (OnLearningAide)
        OnLearningAide(Keyword);
}

void TQVKProblemPanel::RequestDetour(const QString &StepName)
{
    // A detour takes away the step's last content, its controls and math
    // images included, which a wait's caller may still be filling in.
    if (RequestRunning())
        return;
    // The detour starts after the event that asked for it has returned, on
    // whatever problem is current then.
    m_PendingDetour = StepName;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QString step = m_PendingDetour;
            m_PendingDetour.clear();
            if (RequestRunning())
                return;
            if (TQVKProblem *problem = Problem())
                problem->StartDetour(step);
            UpdateButtons();
            FocusPage();
        },
        Qt::QueuedConnection);
}

void TQVKProblemPanel::ButtonClicked(TButton Which)
{
    switch (Which) {
    case btnCheckAnswer:
    case btnContinue:
        CheckAnswer();
        break;
    case btnStartOver:
        if (RequestRunning())
            break;
        if (Problem())
            Problem()->ClearAnswers();
        UpdateButtons();
        FocusPage();
        break;
    case btnHints:
        ShowHintsMenu();
        break;
    case btnSimilarExercise:
    case btnBackToEx:
        SimilarExercise();
        break;
    case btnSkipAhead:
        ForceAnswer();
        break;
    case btnDone:
        DoDone();
        break;
    case btnNextExercise:
        DoNextExercise();
        break;
    case btnNextObjective:
        DoNextObjective();
        break;
    case btnNextQuestion:
        NextQuestion();
        KeysAfterQuestionMove(btnNextQuestion);
        break;
    case btnPrevQuestion:
        PrevQuestion();
        KeysAfterQuestionMove(btnPrevQuestion);
        break;
    case btnReviewTest:
        ReviewTest();
        break;
    case btnSubmitTest:
        ConfirmSubmitTest();
        break;
    case btnSubmitWork:
        DoSubmitHomework();
        break;
    case btnShowAnswer:
        // A previewed essay has no answer to force: its sample answer is
        // what there is to show.
        if (PreviewTestItem && Problem() && Problem()->FindEssay())
            ShowSampleAnswer();
        else
            ForceAnswer();
        break;
    case btnShowSampleAnswer:
        ShowSampleAnswer();
        break;
    case btnCheckAnswerTest:
        CheckTestItem();
        break;
    case btnReload:
        Reload();
        break;
    case btnPrintTest:
        DoLearningAide(QStringLiteral("printtest"));
        break;
    case btnPrintHomework:
        DoLearningAide(QStringLiteral("printhomework"));
        break;
    case btnPrintSummary:
        DoLearningAide(QStringLiteral("printsummary"));
        break;
    case btnClose:
        DoLearningAide(QStringLiteral("close"));
        break;
    case btnPrintQuestion:
        DoLearningAide(QApplication::keyboardModifiers() & Qt::ControlModifier ? QStringLiteral("printquestionpreview")
                                                                              : QStringLiteral("printquestion"));
        break;
    default:
        // Show Sample Answer comes with the session.
        break;
    }
}

void TQVKProblemPanel::EnterPressed()
{
    TQVKProblem *problem = Problem();
    if (!problem || FlowPopupOpen())
        return;
    if (problem->State == qvkWaitingHint && Visible(btnHints) && Enabled(btnHints)) {
        ShowHintsMenu();
        return;
    }
    if ((problem->State == qvkWaitingInput || problem->State == qvkPaused)
        && ((Visible(btnContinue) && Enabled(btnContinue)) || (Visible(btnCheckAnswer) && Enabled(btnCheckAnswer)))) {
        CheckAnswer();
    } else if (problem->State == qvkComplete) {
        if (Visible(btnNextExercise) && Enabled(btnNextExercise))
            ButtonClicked(btnNextExercise);
        else if (Visible(btnNextObjective) && Enabled(btnNextObjective))
            ButtonClicked(btnNextObjective);
        else if (Visible(btnSimilarExercise))
            ButtonClicked(btnSimilarExercise);
        else if (Visible(btnBackToEx))
            ButtonClicked(btnBackToEx);
        else if (Visible(btnDone))
            ButtonClicked(btnDone);
    }
}

bool TQVKProblemPanel::Visible(TButton Which) const { return !Button(Which)->isHidden(); }
bool TQVKProblemPanel::Enabled(TButton Which) const { return Button(Which)->isEnabled(); }

bool TQVKProblemPanel::AllAnswered() const { return Problem() && Problem()->AllAnswered(); }
bool TQVKProblemPanel::AnyAnswered() const { return Problem() && Problem()->AnyAnswered(); }

// ---------------------------------------------------------------------------
// Refresh

void TQVKProblemPanel::ProblemChanged()
{
    if (m_Creating || IsLoading() || Printing)
        return;
    UpdateButtons();
    RefreshVariables();
}

void TQVKProblemPanel::UpdateAll()
{
    if (m_Updating || m_Creating || IsLoading() || Printing)
        return;
    TRestore updating(m_Updating);
    m_Updating = true;
    try {
        // The items' scores change as they are left and graded.
        if (TestMode || m_TestStats)
            UpdateTestStats();
        UpdateFrame();
        UpdateHomeworkScore();
        RefreshVariables();
        UpdateButtons();
        FocusPage();
    } catch (const Exception &e) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessageBox(UpdateErrorText + e.Message, TMessageKind::Error);
    }
}

int TQVKProblemPanel::CurrentItemOrdinal() const
{
    if (ItemIndex < 0 || ItemIndex >= int(Items.size()))
        return -1;
    return Items[std::size_t(ItemIndex)]->Ordinal;
}

void TQVKProblemPanel::UpdateFrame()
{
    UpdateLearningAides();
    UpdateFrameLook();
    const int count = int(Items.size());
    if (ItemIndex >= 0 && ItemIndex < count) {
        const QString word = HomeworkMode || TestMode || UseOrdinals ? QStringLiteral("Question")
                                                                     : QStringLiteral("Exercise");
        m_Form->lblNavTitle->setText(QStringLiteral("  ") + word + QLatin1Char('s'));
        m_Form->lblNavTitle->adjustSize();
        m_Form->lblQuestionTitle->setText(TestMode ? QString()
                                                   : word + QLatin1Char(' ') + Items[std::size_t(ItemIndex)]->GetShortName());
        if (m_Navigation) {
            m_Navigation->ReviewMode = ReviewMode;
            m_Navigation->show();
            m_Navigation->SetCurrent(ItemIndex);
        }
        if (HomeworkMode || TestMode) {
            EnableNextExercise = ItemIndex < count - 1;
            EnableNextObjective = false;
        } else {
            const TQVKExerciseInfo &item = *Items[std::size_t(ItemIndex)];
            // The item's ordinal against count - 2: the second-to-last item
            // and the ones after it offer neither.
            if (item.Ordinal < count - 2 && ItemIndex + 1 < count) {
                const bool same = Items[std::size_t(ItemIndex + 1)]->ObjectiveId == item.ObjectiveId;
                EnableNextExercise = same;
                EnableNextObjective = !same;
            } else {
                EnableNextExercise = false;
                EnableNextObjective = false;
            }
        }
        if (m_TestStats)
            m_TestStats->SetToolButtonVisible(Problem() && Problem()->ShowToolButtons);
    } else {
        m_Form->lblNavTitle->clear();
        m_Form->lblQuestionTitle->clear();
        if (m_Navigation)
            m_Navigation->hide();
    }
}

void TQVKProblemPanel::UpdateFrameLook()
{
    m_Form->pnlMainFrame->TestLook = TestMode;
    m_Form->pnlMainFrame->update();
    m_Form->pnlLeft->setVisible(true);
    Fill(m_Form->pnlTop, TestMode ? Rgb(18, 109, 91) : Rgb(28, 65, 126));
    m_Form->pnlTop->setVisible(!HideExtraPanels && (TestMode || !HelpPanel));
    m_Form->pnlRight->setVisible(!HideExtraPanels);
    if (m_Navigation)
        Fill(m_Navigation, TestMode ? Rgb(18, 109, 91) : Rgb(28, 65, 126));
    if (!TestMode && Problem()) {
        m_Form->lblProgress->adjustSize();
        int x = m_Form->pnlBottom->width() - m_Form->mtrProgress->width() - 13;
        if (!m_Form->pnlRight->isHidden())
            x -= m_Form->pnlRight->width() + m_Form->pnlRightBorder->width();
        if (ShowPrintHomework)
            x -= Button(btnPrintHomework)->width() - 5;
        const int y = (m_Form->pnlBottom->height() - m_Form->mtrProgress->height()) / 2;
        m_Form->mtrProgress->move(x, y);
        m_Form->lblProgress->move(x - m_Form->lblProgress->width() - 5,
                                  (m_Form->pnlBottom->height() - m_Form->lblProgress->height()) / 2);
    } else {
        m_Form->lblProgress->hide();
        m_Form->mtrProgress->hide();
    }
}

void TQVKProblemPanel::UpdateButtons()
{
    {
        TRestore keep(m_KeepKeysWhileLayingOut);
        m_KeepKeysWhileLayingOut = true;
        LayoutButtons();
    }
    UpdateStatusLine();
    UpdateProgress();
    NameAnswerFields();
    // A control that just went away or was locked leaves the keyboard
    // nowhere: hand it on. A control that still works keeps it, so typing
    // in the second field is never pulled back to the first.
    QWidget *focus = m_Form->window()->focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled() || focus->focusPolicy() == Qt::NoFocus) {
        FocusPage();
        // The page placed them nowhere (a popup holds it): the keys a
        // button kept as it went away go on as they would have.
        if (QWidget *now = m_Form->window()->focusWidget(); now && now == focus && !now->isVisible())
            m_Form->PassKeysOn();
    }
}

TQVKProblemPanel::TBarGeometry TQVKProblemPanel::BarGeometry() const
{
    TBarGeometry g;
    QWidget *bar = m_Form->pnlBottom;
    g.Width = bar->width();
    g.RightShown = !m_Form->pnlRight->isHidden();
    g.RightWidth = g.RightShown ? m_Form->pnlRight->width() : 0;
    g.RightBorder = m_Form->pnlRightBorder->isHidden() ? 0 : m_Form->pnlRightBorder->width();
    g.Top = (bar->height() - Button(btnPrintTest)->height()) / 2;
    return g;
}

std::vector<TQVKProblemPanel::TButton> TQVKProblemPanel::TestModeRow(TQVKProblem *Problem)
{
    std::vector<TButton> row;
    const int slotCount = GetItemProblemCount();
    auto questionArrows = [&] {
        row.push_back(btnPrevQuestion);
        Button(btnPrevQuestion)->setEnabled(ItemIndex > 0);
        row.push_back(btnNextQuestion);
        Button(btnNextQuestion)->setEnabled(ItemIndex < slotCount - 1);
    };
    if (Problem) {
        if (Problem->State != qvkNotStarted) {
            if (slotCount > 0) {
                questionArrows();
            } else if (PreviewTestItem) {
                for (TButton b : {btnCheckAnswerTest, btnReload, btnShowAnswer}) {
                    row.push_back(b);
                    if (!Problem->HasEssay())
                        Button(b)->setEnabled(true);
                }
            }
        }
    } else {
        if (slotCount == 0 || ItemIndex < 0) {
            if (AllowReview && ItemIndex < 0)
                row.push_back(btnReviewTest);
            Button(btnPrintSummary)->setVisible(!ServerHandedIn);
        } else {
            questionArrows();
        }
        m_Form->pnlArrowMarker->hide();
    }
    return row;
}

void TQVKProblemPanel::PlaceTestPrintButtons(const TBarGeometry &G)
{
    QAbstractButton *printTest = Button(btnPrintTest);
    QAbstractButton *printQuestion = Button(btnPrintQuestion);
    if (ShowPrintTest) {
        printTest->move(G.Width - printTest->width() - G.RightWidth - G.RightBorder, G.Top);
        printTest->show();
    } else {
        printTest->hide();
    }
    printQuestion->setVisible(ShowPrint);
    if (ShowPrint) {
        int x;
        if (!printTest->isHidden())
            x = printTest->x() - printQuestion->width() - 8;
        else if (G.RightShown)
            x = G.Width - (printQuestion->width() + G.RightWidth) / 2 - G.RightBorder;
        else
            x = G.Width - printQuestion->width() - 8 - G.RightBorder;
        printQuestion->move(x, G.Top);
    }
    Button(btnPrintHomework)->hide();
}

std::vector<TQVKProblemPanel::TButton> TQVKProblemPanel::ProblemRow(const TQVKProblem &Problem)
{
    std::vector<TButton> row;
    const bool handedIn = ProblemIsHandedInCopy();
    const bool inPlace = Problem.ProblemType == qvkGuidedSolution && GuidedSolutionShown;
    if (Problem.State == qvkPaused && !Problem.ReviewMode && !handedIn) {
        row.push_back(btnContinue);
    } else if (Problem.State == qvkComplete || Problem.ReviewMode || handedIn) {
        if (Problem.ProblemType == qvkExercise) {
            if (EnableNextExercise)
                row.push_back(btnNextExercise);
            if (EnableNextObjective)
                row.push_back(btnNextObjective);
            if (Problem.IsAlgorithmic || !HomeworkMode)
                row.push_back(btnSimilarExercise);
        } else if (inPlace) {
            if (!HelpPanel)
                row.push_back(btnBackToEx);
            row.push_back(btnSkipAhead);
        }
    } else {
        if (Problem.State == qvkWaitingInput)
            row.push_back(btnCheckAnswer);
        if (Problem.ProblemType == qvkExercise)
            row.push_back(btnStartOver);
        else if (inPlace) {
            if (!HelpPanel)
                row.push_back(btnBackToEx);
            row.push_back(btnSkipAhead);
        }
        if (!OfferedHints().empty())
            row.push_back(btnHints);
    }
    if (Problem.ProblemType == qvkSampleProblem)
        row.push_back(btnDone);
    return row;
}

bool TQVKProblemPanel::RowHeldByGraphWindow() const { return Problem() && Problem()->GraphWindowOpen; }

bool TQVKProblemPanel::HasOwnEnabledRule(TButton Which)
{
    // Check Answer and Start Over follow the answers, the question arrows
    // the item, Skip Ahead the progress: each is set where its rule lives.
    switch (Which) {
    case btnCheckAnswer:
    case btnStartOver:
    case btnPrevQuestion:
    case btnNextQuestion:
    case btnSkipAhead:
        return true;
    default:
        return false;
    }
}

void TQVKProblemPanel::PlaceRow(const std::vector<TButton> &Row, int Top, bool Disabled)
{
    int x = m_Form->pnlLeft->width() + RowInset;
    static const std::array<TButton, 16> rowButtons{btnCheckAnswer,  btnContinue,       btnStartOver,
                                                    btnSimilarExercise, btnNextExercise, btnNextObjective,
                                                    btnBackToEx,     btnSkipAhead,      btnDone,
                                                    btnNextQuestion, btnPrevQuestion,   btnReviewTest,
                                                    btnCheckAnswerTest, btnReload,      btnShowAnswer,
                                                    btnHints};
    for (TButton b : Row) {
        QAbstractButton *button = Button(b);
        button->move(x, Top);
        button->show();
        // A button without a rule of its own works whenever the row does:
        // one greyed while a Graph Window was open comes back with it.
        if (Disabled)
            button->setEnabled(false);
        else if (!HasOwnEnabledRule(b))
            button->setEnabled(true);
        x += button->width() + RowGap;
    }
    for (TButton b : rowButtons)
        if (std::find(Row.begin(), Row.end(), b) == Row.end())
            Button(b)->hide();
}

void TQVKProblemPanel::PlaceRightButtons(TQVKProblem *Problem, const TBarGeometry &G)
{
    QAbstractButton *printTest = Button(btnPrintTest);
    QAbstractButton *printQuestion = Button(btnPrintQuestion);
    QAbstractButton *printSummary = Button(btnPrintSummary);
    const int top = G.Top;
    // Handed in: the panel says so once submitted, the problem when the host
    // shows a handed-in item.
    const bool review = ReviewMode || (Problem && Problem->ReviewMode);
    Button(btnSubmitTest)->setVisible(TestMode && !review && !PreviewTestItem);
    Button(btnSubmitWork)->setVisible(HomeworkMode && !Items.empty() && !review);
    QAbstractButton *sample = Button(btnShowSampleAnswer);
    // The model answer never reaches a student still answering the test;
    // beside Show Answer it would be offered twice.
    sample->setVisible(TestMode && Problem && Problem->HasEssay() && (PreviewTestItem || review)
                       && Button(btnShowAnswer)->isHidden());
    Button(btnClose)->setVisible(HelpPanel
                                 || (Button(btnSubmitTest)->isHidden() && Button(btnSubmitWork)->isHidden()
                                     && !Items.empty()));
    // Submitting and closing sit at the bar's right edge, under the side
    // column, right to left.
    int right = G.Width - 8;
    for (TButton b : {btnClose, btnSubmitWork, btnSubmitTest}) {
        QAbstractButton *button = Button(b);
        if (button->isHidden())
            continue;
        right -= button->width();
        button->move(right, top);
        right -= 8;
    }
    // The print buttons sit under the side column's middle (Print Homework
    // at the bar's right edge); one that would run under Submit or Close
    // moves left of it.
    for (QAbstractButton *print : {printTest, Button(btnPrintHomework), printQuestion})
        if (!print->isHidden() && print->x() + print->width() > right) {
            print->move(right - print->width(), top);
            right = print->x() - 8;
        }
    // Print Summary belongs to the row's right side as the other print
    // buttons do: left of those shown and of Submit or Close.
    if (!printSummary->isHidden()) {
        int x = right - printSummary->width();
        for (QAbstractButton *b : {printTest, printQuestion})
            if (!b->isHidden())
                x = qMin(x, b->x() - printSummary->width() - 8);
        printSummary->move(x, top);
    }
    if (!sample->isHidden()) {
        QAbstractButton *anchor = !printTest->isHidden() ? printTest : !printQuestion->isHidden() ? printQuestion : nullptr;
        if (anchor)
            sample->move(anchor->x() - sample->width() - 8, top);
    }
}

void TQVKProblemPanel::SetRowTabOrder(const std::vector<TButton> &Row)
{
    // Tab goes from the page's last control along the row in its order,
    // and then to the help button (a student's way to help comes after the
    // work, not between the answers and Check Answer).
    QWidget *previous = nullptr;
    for (QWidget *w = m_Form->pnlMain->nextInFocusChain(); w && m_Form->pnlMain->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (w != m_Form->btnHelp)
            previous = w;
    for (TButton b : Row) {
        if (previous)
            QWidget::setTabOrder(previous, Button(b));
        previous = Button(b);
    }
    if (previous)
        QWidget::setTabOrder(previous, m_Form->btnHelp);
}

void TQVKProblemPanel::LayoutButtons()
{
    TQVKProblem *problem = Problem();
    const TBarGeometry g = BarGeometry();
    Button(btnPrintSummary)->hide();
    Button(btnPrintQuestion)->hide();
    std::vector<TButton> row;
    if (TestMode) {
        row = TestModeRow(problem);
        PlaceTestPrintButtons(g);
    } else if (problem) {
        Button(btnPrintTest)->hide();
        QAbstractButton *printHomework = Button(btnPrintHomework);
        if (ShowPrintHomework) {
            printHomework->move(g.Width - printHomework->width(), g.Top);
            printHomework->show();
        } else {
            printHomework->hide();
        }
        row = ProblemRow(*problem);
    }
    if (problem) {
        Button(btnCheckAnswer)->setEnabled(AllAnswered());
        Button(btnStartOver)->setEnabled(AnyAnswered());
    }
    // Only the modal Graph Window holds the row; a tool window beside the
    // page (Graph Interactions, the Data Grapher), open or hidden, does not.
    PlaceRow(row, g.Top, RowHeldByGraphWindow());
    PlaceRightButtons(problem, g);
    m_Row = row;
    SetRowTabOrder(row);
}

void TQVKProblemPanel::HoldBottomBar()
{
    // The row is placed from the bar's left edge, everything else at a
    // fixed distance from its right edge (even while the bar is too narrow),
    // once the row and the progress are placed for the bar's width. Making
    // the panel wider lays it out again, with the same result.
    if (m_HoldingBottomBar)
        return;
    TRestore restore(m_HoldingBottomBar);
    m_HoldingBottomBar = true;
    QWidget *bar = m_Form->pnlBottom;
    std::vector<QWidget *> row, others;
    int rowRight = 0, othersLeft = 0;
    const auto look = [&] {
        row.clear();
        others.clear();
        rowRight = 0;
        othersLeft = bar->width();
        for (TButton b : m_Row)
            if (!Button(b)->isHidden())
                row.push_back(Button(b));
        for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden())
                continue;
            if (std::find(row.begin(), row.end(), w) != row.end()) {
                rowRight = std::max(rowRight, w->x() + w->width());
            } else {
                othersLeft = std::min(othersLeft, w->x());
                others.push_back(w);
            }
        }
    };
    // Where the row would meet what stands at the right, it closes up:
    // nearer the side column, its buttons nearer each other. Where even
    // that would meet it (a laptop at 200 % has 640 pixels across), the
    // buttons that find no room go on in a line of their own below the
    // first, and the bar grows to hold them, what stands at the right in its
    // middle as before. The panel is never narrower than its widest button
    // beside what stands at the right.
    constexpr int gap = 12, tightInset = 4, tightGap = 3, tightEnd = 4, lineGap = 3;
    const int rowLeft = m_Form->pnlLeft->width() + tightInset;
    look();
    int widest = 0;
    for (QWidget *w : row)
        widest = std::max(widest, w->width());
    const int need = rowLeft + widest + tightEnd + bar->width() - othersLeft;
    // Setting the smallest width can resize the panel, which lays the bar
    // out again (the row spread, as for a wide bar): the row is placed after.
    m_Form->setMinimumWidth(std::max(need, m_Form->layout()->minimumSize().width()));
    look();
    int rowHeight = 0;
    for (QWidget *w : row)
        rowHeight = std::max(rowHeight, w->height());
    int lines = 1;
    const bool spread = !row.empty() && row.front()->x() == m_Form->pnlLeft->width() + RowInset;
    if (!spread || rowRight + gap > othersLeft) {
        int x = rowLeft;
        for (QWidget *w : row) {
            if (x > rowLeft && x + w->width() + tightEnd > othersLeft) {
                ++lines;
                x = rowLeft;
            }
            w->move(x, (BarHeight - w->height()) / 2 + (lines - 1) * (rowHeight + lineGap));
            x += w->width() + tightGap;
        }
    } else {
        for (QWidget *w : row)
            w->move(w->x(), (BarHeight - w->height()) / 2);
    }
    const int height = BarHeight + (lines - 1) * (rowHeight + lineGap);
    if (bar->height() != height || bar->minimumHeight() != height) {
        bar->setFixedHeight(height);
        for (QWidget *w : others)
            w->move(w->x(), (height - w->height()) / 2);
    }
}

void TQVKProblemPanel::UpdateProgress()
{
    if (Printing)
        return;
    TQVKProblem *problem = Problem();
    if (!problem || (TestMode && problem->State != qvkNotStarted))
        m_ProgressHidden = true;
    else if (problem->State == qvkWaitingInput && !problem->AllAnswered() && problem->GetProgressPercent() == 100)
        m_ProgressHidden = true;
    if (problem && problem->State != qvkNotStarted && !m_ProgressHidden) {
        const int progress = std::clamp(problem->GetProgressPercent(), 0, 100);
        m_Form->lblProgress->setText(QStringLiteral("Question Progress"));
        m_Form->lblProgress->adjustSize();
        m_Form->mtrProgress->setValue(progress);
        UpdateFrameLook();
        m_Form->lblProgress->show();
        m_Form->mtrProgress->show();
        Button(btnSkipAhead)->setEnabled(progress < 100 && !RowHeldByGraphWindow());
    } else {
        m_Form->lblProgress->hide();
        m_Form->mtrProgress->hide();
        Button(btnSkipAhead)->setEnabled(!RowHeldByGraphWindow());
    }
    HoldBottomBar();
}

void TQVKProblemPanel::UpdateStatusLine()
{
    // The strip's layout puts the help button 5 pixels after the text.
    UpdateStatus(m_Form->lblStatus, m_Form->imgCorrect);
    // A new text asks for new room at once: the strip is laid out again now,
    // not at the next resize, so a long text is shortened before the button.
    m_Form->pnlBottomWhite->layout()->invalidate();
    m_Form->pnlBottomWhite->layout()->activate();
}

QString TQVKProblemPanel::StatusText() const { return m_Form->lblStatus->text(); }

void TQVKProblemPanel::GetCompleteText(QString &Text) const
{
    Text.clear();
    TQVKProblem *problem = Problem();
    if (!problem)
        return;
    // Only a problem whose wrong answers have had their correct answers
    // shown beside them has red indicators to point at; an essay kept for
    // its grade leaves the problem not all correct but shows none.
    if (problem->AllCorrect || !problem->WrongAnswersShown) {
        Text = CompleteText;
    } else if (problem->ReviewMode) {
        if (problem->HasEssay())
            Text = QStringLiteral("Click Show Sample Answer to view a possible answer for this essay question.");
        else if (problem->HasAccountingTable())
            Text = QStringLiteral("Roll your mouse over the cells with red arrows to see incorrect answers.");
        else
            Text = QStringLiteral("Roll your mouse over the red indicators to see incorrect answers.");
    } else if (problem->HasAccountingTable()) {
        Text = QStringLiteral(
            "This question is complete. Roll your mouse over the cells with red arrows to see incorrect answers.");
    } else {
        Text = QStringLiteral("The question is complete. Roll your mouse over the red indicators to see incorrect answers.");
    }
}

void TQVKProblemPanel::UpdateStatus(QLabel *Label, QLabel *Image)
{
    if (Printing)
        return;
    TQVKProblem *problem = Problem();
    auto showImage = [&](int Index) {
        m_StatusImage = Index;
        if (Index < 0) {
            Image->hide();
        } else {
            Image->setPixmap(StatusPicture(Index));
            Image->show();
        }
    };
    if (!Items.empty() && CurrentItemOrdinal() < 0) {
        Label->clear();
        showImage(-1);
        return;
    }
    const TQVKExerciseInfo *item = ItemIndex >= 0 && ItemIndex < int(Items.size()) ? Items[std::size_t(ItemIndex)].get()
                                                                                   : nullptr;
    QString text;
    Image->setToolTip(QString());
    if (!problem || problem->ReviewMode) {
        GetCompleteText(text);
        if (problem && problem->ProblemType == qvkSocraticEx) {
            showImage(-1);
        } else if (problem && TestMode && item && item->Essay) {
            // A test's essay item shows its grade, or nothing until graded.
            if (!item->Graded)
                showImage(-1);
            else if (item->LastCorrect <= 0)
                showImage(0);
            else
                showImage(item->IsFullScore() ? 1 : 4);
        } else if (problem) {
            const double earned = problem->GetEarnedPoints();
            int image;
            if (HomeworkMode && problem->State != qvkComplete)
                image = 3;
            else if (problem->AllCorrect)
                image = 1;
            else if (std::abs(earned) < 1e-12 || !PartialCredit)
                image = 0;
            else
                image = 4;
            // A test item kept in its slot, or graded before the problem
            // changed, may disagree with the score it was given: the score
            // the gradebook holds decides.
            if (TestMode && item && item->IsFullScore() != problem->AllCorrect) {
                if (item->IsFullScore()) {
                    image = 1;
                } else if (ProfView) {
                    image = 2;
                    Image->setToolTip(LoadQVKString(sqvkPanelUpdatedByPublisher));
                } else {
                    image = item->IsPartialScore() && PartialCredit ? 4 : 0;
                }
            }
            showImage(image);
        } else {
            showImage(-1);
        }
    } else {
        if (ProblemIsHandedInCopy() && problem->State != qvkComplete) {
            text = NotCompletedText;
        } else {
            switch (problem->State) {
            case qvkNotStarted:
                break;
            case qvkWaitingInput:
                problem->GetInstructionText(text);
                break;
            case qvkPaused:
                text = PressContinueText;
                break;
            case qvkComplete:
                GetCompleteText(text);
                break;
            case qvkWaitingHint:
                text = SelectHintText;
                break;
            }
        }
        showImage(-1);
    }
    // A homework opened for review with nowhere to post (an instructor
    // looking at a student's list) shows each item's recorded result: the
    // problem itself may be a copy that was never completed here.
    if (item && IsHomeworkReview() && !HasSubmitURL && problem->ProblemType != qvkSocraticEx) {
        if (item->IsFullScore())
            showImage(1);
        else if (item->IsPartialScore() && PartialCredit)
            showImage(4);
        else if (item->IsZeroScore())
            showImage(0);
        else if (item->InProgress == 1)
            showImage(3);
        else
            showImage(-1);
    }
    Label->setText(text);
    Label->adjustSize();
}

// ---------------------------------------------------------------------------
// Focus

bool TQVKProblemPanel::FlowPopupOpen() const
{
    // A modal dialog that does not hold the panel itself (the panel may live
    // in a modal window of its own); one answered and only waiting to close
    // leaves the keys to the page.
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && modal != m_Form->window() && !modal->isAncestorOf(m_Form) && !PopupAnswered(modal))
        return true;
    if (TQVKProblem *problem = Problem())
        if (auto *popup = qobject_cast<QWidget *>(problem->PopupMessage.data()); popup && popup->isVisible())
            return true;
    return false;
}

void TQVKProblemPanel::WatchPopup()
{
    TQVKProblem *problem = Problem();
    QObject *popup = problem ? problem->PopupMessage.data() : nullptr;
    if (!popup || popup == m_WatchedPopup)
        return;
    m_WatchedPopup = popup;
    // The popup frees itself when it closes; the page takes the keyboard
    // back once it is gone (and not at all if another popup replaced it).
    QObject::connect(popup, &QObject::destroyed, m_Form, [this] {
        QMetaObject::invokeMethod(
            m_Form,
            [this] {
                if (FlowPopupOpen())
                    return;
                if (m_Form->isVisible())
                    m_Form->window()->activateWindow();
                FocusPage();
            },
            Qt::QueuedConnection);
    });
}

void TQVKProblemPanel::FocusPage()
{
    if (m_Creating || IsLoading() || Printing || FlowPopupOpen())
        return;
    // The test's summary: the student hears the result first.
    if (m_Form->SummaryPage && m_Form->SummaryPage->isVisible()) {
        m_Form->SummaryPage->Result()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (FocusTryAgain())
        return;
    TQVKProblem *problem = Problem();
    const bool showAnswer = std::exchange(m_ShowFocusedAnswer, false);
    if (problem && problem->State == qvkWaitingInput && !problem->ReviewMode) {
        problem->FocusFirstAnswer();
        QWidget *focus = m_Form->window()->focusWidget();
        if (focus && focus->isVisible() && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus
            && FocusOnAnswer(focus)) {
            // After a wrong answer the student goes back to work on it:
            // its frame shows it, though a question given the keys as it
            // opens stays at its top.
            if (showAnswer)
                for (QWidget *w = focus; w; w = w->parentWidget())
                    if (auto *frame = qobject_cast<TQVKFramePanel *>(w)) {
                        frame->FollowFocus(focus);
                        break;
                    }
            return;
        }
    }
    // No answer waits: the first working button of the row, which is the
    // one the status line names (Continue, Hints, the next exercise). It
    // carries the status line as its description, so that a reader says
    // what happened ("The question is complete.") with the button.
    for (TButton b : m_Row) {
        QAbstractButton *button = Button(b);
        if (button->isVisibleTo(m_Form) && button->isEnabled()) {
            for (TButton other : m_Row) {
                const QString said = other == b && m_Form->lblStatus->isVisible() ? m_Form->lblStatus->text() : QString();
                if (Button(other)->accessibleDescription() != said)
                    Button(other)->setAccessibleDescription(said);
            }
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (m_Form->LoadErrorPage)
        return;
    // Nothing to press: the status line (the question is complete) has the
    // focus, so a reader says it; Enter goes on to the form, which keeps
    // it.
    if (m_Form->lblStatus->isVisible() && !m_Form->lblStatus->text().isEmpty()) {
        m_Form->lblStatus->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_Form->setFocus(Qt::OtherFocusReason);
}

bool TQVKProblemPanel::FocusTryAgain()
{
    // An item that did not load: Enter and Space try it again, and a reader
    // says so; the row's first button would be Next Question, which in a
    // test starts the next item's time.
    if (!m_Form->LoadErrorPage || !m_Form->LoadErrorPage->isVisibleTo(m_Form))
        return false;
    if (auto *tryAgain = m_Form->LoadErrorPage->findChild<QAbstractButton *>(QStringLiteral("btnTryAgain")))
        tryAgain->setFocus(Qt::OtherFocusReason);
    return true;
}

void TQVKProblemPanel::KeysAfterQuestionMove(TButton Pressed)
{
    // The item moved to did not load: the arrow would move on past it.
    if (!m_Form->isVisible() || FocusTryAgain() || FocusOnAnswer(m_Form->window()->focusWidget()))
        return;
    // Nothing to answer here (a review, a finished item): the keys stay
    // on the arrow that was pressed, so that Enter goes on the same way
    // through the items; at the end of the list, on the other arrow. The
    // first button of the row would be Previous Question, and Enter would
    // go back and forth between two items.
    const TButton other = Pressed == btnNextQuestion ? btnPrevQuestion : btnNextQuestion;
    for (TButton b : {Pressed, other}) {
        QAbstractButton *button = Button(b);
        if (button->isVisibleTo(m_Form) && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool TQVKProblemPanel::FocusOnAnswer(const QWidget *Focus) const
{
    TQVKProblem *problem = Problem();
    if (!problem || !Focus || !m_Form->pnlMain->isAncestorOf(Focus))
        return false;
    // The keys may sit in a part of the answer control (a choice's button,
    // a grid's cell editor) or in the widget it hands them to (a number
    // line).
    for (const auto &info : problem->ObjectManager->ControlInfos) {
        auto *control = qobject_cast<QWidget *>(info->Control.data());
        if (control && problem->ObjectManager->IsAnswerInfo(info.get())
            && (AnswerFocusTarget(control) == Focus || control->isAncestorOf(Focus)))
            return true;
    }
    return false;
}

void TQVKProblemPanel::NameAnswerFields()
{
    if (TQVKProblem *problem = Problem())
        NameAnswerControls(problem);
}

// ---------------------------------------------------------------------------
// Socratic hints

std::vector<TQVKSocraticHint *> TQVKProblemPanel::OfferedHints() const
{
    std::vector<TQVKSocraticHint *> hints;
    TQVKProblem *problem = Problem();
    if (!problem || problem->ReviewMode || TestMode
        || (problem->State != qvkWaitingInput && problem->State != qvkWaitingHint))
        return hints;
    auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep);
    if (!step || !step->Socratic)
        return hints;
    const TQVKSocraticStep &socratic = *step->Socratic;
    for (const auto &h : socratic.Hints)
        hints.push_back(h.get());
    for (const auto &h : socratic.IncHints)
        hints.push_back(h.get());
    // The solution hint leads somewhere only when the step names its
    // solution. The restart hint is not offered here: new numbers are the
    // Similar Exercise button's business once the problem is over.
    if (!socratic.SolutionHint->Target.isEmpty() && socratic.GetSolutionStep())
        hints.push_back(socratic.SolutionHint.get());
    return hints;
}

QMenu *TQVKProblemPanel::HintsMenu() const { return m_Form->mnuHints; }

void TQVKProblemPanel::ShowHintsMenu()
{
    // A hint shows the step's controls again, and its price is asked in a
    // modal question: neither may happen inside a wait.
    if (FlowPopupOpen() || RequestRunning())
        return;
    QMenu *menu = m_Form->mnuHints;
    menu->clear();
    QAction *first = nullptr;
    for (TQVKSocraticHint *hint : OfferedHints()) {
        const int points = hint->GetPointValue();
        QString text = hint->GetText();
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(points == 1 ? text + QStringLiteral(" (1 point)")
                                                      : text + QStringLiteral(" (%1 points)").arg(points));
        // A link already added to the page cannot be bought twice.
        action->setEnabled(!(hint->Link && hint->Taken));
        // The confirmation is a modal dialog: it runs after the menu has
        // closed, not inside the menu's own event handling.
        QObject::connect(action, &QAction::triggered, m_Form, [this, hint] {
            QMetaObject::invokeMethod(m_Form, [this, hint] { TakeHint(hint); }, Qt::QueuedConnection);
        });
        if (!first && action->isEnabled())
            first = action;
    }
    if (menu->isEmpty())
        return;
    QAbstractButton *button = Button(btnHints);
    const QPoint at = button->isVisible() ? button->mapToGlobal(QPoint(0, 0)) : m_Form->mapToGlobal(QPoint(0, 0));
    // Above the button: it sits at the bottom of the window.
    menu->popup(QPoint(at.x(), at.y() - menu->sizeHint().height()));
    if (first)
        menu->setActiveAction(first);
}

bool TQVKProblemPanel::TakeHint(TQVKSocraticHint *Hint)
{
    TQVKProblem *problem = Problem();
    const std::vector<TQVKSocraticHint *> offered = OfferedHints();
    // Also a choice made in a menu opened before a wait began.
    if (!problem || std::find(offered.begin(), offered.end(), Hint) == offered.end() || FlowPopupOpen()
        || RequestRunning())
        return false;
    if (Hint->Link && Hint->Taken)
        return false;
    const int points = Hint->GetPointValue();
    if (points > 0) {
        const QString text = HintCostFormat.arg(Hint->GetText()).arg(points);
        // Element text of rich-text XML: a quotation mark stands for itself
        // there ("&quot;" is read only in attribute values).
        QString escaped = text;
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        if (problem->ConfirmHint(QStringLiteral("<text>") + escaped + QStringLiteral("</text>"), 0) != qvkModalOK) {
            FocusPage();
            return false;
        }
    }
    try {
        Hint->Select();
    } catch (const Exception &e) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(e.Message);
    }
    UpdateButtons();
    FocusPage();
    return true;
}

// ---------------------------------------------------------------------------
// The assignment around the problem

void TQVKProblemPanel::CloseQuestion()
{
    if (m_Question)
        m_Question->done(QMessageBox::No);
}

void TQVKProblemPanel::CloseItemWindows() { ClosePageWindows(false); }

void TQVKProblemPanel::CloseLeftItemWindows() { ClosePageWindows(true); }

void TQVKProblemPanel::ClosePageWindows(bool KeepTools)
{
    // The innermost first: what the student did in a window of the help
    // window's problem is taken before the help window goes.
    if (HelpWindowPanel && HelpWindowPanel != this)
        HelpWindowPanel->CloseItemWindows();
    TQVKProblemPanelBase::CloseItemWindows();
    // Then every other window the page opened (the calculator, the
    // palette, the help and sample windows, an author's lists), deepest
    // first: none stays over the summary, live on an item handed in, nor
    // over the next item, where it would answer for this one. The
    // calculator and the palette serve whichever item is shown: a move
    // keeps them.
    std::vector<std::pair<int, QPointer<QWidget>>> opened;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (KeepTools && (w == m_Calculator || w == m_ToolPalette))
            continue;
        int depth = 0;
        bool fromPage = false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            depth += p->isWindow();
            fromPage = fromPage || p == m_Form;
        }
        if (fromPage)
            opened.emplace_back(depth, w);
    }
    std::stable_sort(opened.begin(), opened.end(), [](const auto &A, const auto &B) { return A.first > B.first; });
    for (const auto &[depth, window] : opened) {
        if (!window || !window->isVisible())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->reject();
        else
            window->close();
    }
}

TfrmTestSummary *TQVKProblemPanel::TestSummary() const { return m_Form->SummaryPage; }
TfrmTestStats *TQVKProblemPanel::TestStats() const { return m_TestStats; }

bool TQVKProblemPanel::AskYesNo(const QString &Kind, const QString &Text, TYesNo BackOut)
{
    const bool yes = AskYesNoBox(m_Form, Kind, Text, BackOut, &m_Question);
    // The keys go back to the page, not to the button that asked: an Enter
    // on an item button would only ask again, and a student who stays on
    // the item goes on with what it waits for. A move that follows the
    // answer focuses the page it shows.
    if (m_Form->isVisible())
        m_Form->window()->activateWindow();
    FocusPage();
    return yes;
}

void TQVKProblemPanel::BuildNavigation()
{
    if (!m_Navigation) {
        m_Navigation = new TFrmNavigation(m_Form->pnlTop);
        m_Form->topRow->insertWidget(0, m_Navigation, 1);
        m_Navigation->OnItemClick = [this](TNavButton *Button, TQVKExerciseInfo *Info) { NavButtonClick(Button, Info); };
        m_Navigation->OnBeyondLast = [this] { DoNextObjective(); };
        m_Navigation->OnBeforeFirst = [this] { DoPrevObjective(); };
    }
    // The faces follow the mode the panel is in now: a bar made for an
    // exercise list would otherwise show a later test with the wrong faces,
    // and a test's scores would stay hidden after hand-in.
    m_Navigation->TestMode = TestMode;
    m_Navigation->ReviewMode = ReviewMode;
    Fill(m_Navigation, TestMode ? Rgb(18, 109, 91) : Rgb(28, 65, 126));
    m_Navigation->UseOrdinals = HomeworkMode || TestMode || UseOrdinals;
    m_Navigation->Clear();
    m_Navigation->MoreBefore = false;
    m_Navigation->MoreAfter = false;
    for (const auto &item : Items) {
        if (ObjectiveId < 0 || item->ObjectiveId == ObjectiveId) {
            m_Navigation->AddItem(item.get());
        } else if (item->ObjectiveId < ObjectiveId) {
            m_Navigation->MoreBefore = true;
        } else {
            m_Navigation->MoreAfter = true;
            break;
        }
    }
    m_Navigation->Layout();
    m_Navigation->show();
}

void TQVKProblemPanel::UpdateScores()
{
    UpdateHomeworkScore();
    UpdateTestStats();
    if (m_Navigation) {
        m_Navigation->ReviewMode = ReviewMode;
        m_Navigation->update();
    }
}

void TQVKProblemPanel::UpdateTestStats()
{
    if (!TestMode) {
        delete m_TestStats.data();
        return;
    }
    if (!m_TestStats) {
        m_TestStats = new TfrmTestStats(m_Form->pnlRight);
        m_TestStats->setGeometry(0, 11, m_TestStats->width(), 330);
        m_TestStats->OnSubmitGrade = [this](double Grade) { return SubmitGrade(Grade); };
        m_TestStats->OnToolPalette = [this] { DoLearningAide(QStringLiteral("toolpalette")); };
        m_TestStats->SetShowTime(ShowTime);
        m_TestStats->show();
    }
    TfrmTestStats &stats = *m_TestStats;
    stats.ItemCount = GetItemProblemCount();
    stats.AttemptedCount = GetAttemptedCount();
    const TQVKExerciseInfo *item = GetCurrentItem();
    stats.Points = item ? item->Points : 0;
    stats.Grade = item ? item->LastCorrect : -1;
    stats.GradeEntry = GradeEssay && item && item->Essay;
    stats.HasQuestion = item != nullptr;
    stats.TimeLimit = TimeLimit;
    stats.TimeSpent = TimeSpent;
    if (stats.ShowTime() != ShowTime)
        stats.SetShowTime(ShowTime);
    if (ReviewMode)
        stats.ShowReview(ReviewSummary());
    else
        stats.ShowProgress();
    stats.ShowTimeInfo();
}

void TQVKProblemPanel::UpdateTime()
{
    if (!m_TestStats)
        return;
    m_TestStats->TimeSpent = TimeSpent;
    m_TestStats->ShowTimeInfo();
}

bool TQVKProblemPanel::LeaveItem()
{
    const bool result = TQVKProblemPanelBase::LeaveItem();
    if (m_TestStats)
        m_TestStats->ConfirmPendingGrade();
    return result;
}

void TQVKProblemPanel::ShowSummaryPage()
{
    delete m_Form->SummaryPage.data();
    auto *page = new TfrmTestSummary(m_Form->pnlMain);
    page->setGeometry(m_Form->pnlMain->rect());
    if (ServerHandedIn)
        page->ShowHandedInError();
    else
        page->ShowSummary(ReviewSummary());
    page->show();
    m_Form->SummaryPage = page;
    FocusPage();
}
