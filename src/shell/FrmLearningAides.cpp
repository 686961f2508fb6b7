/*
 * Builds a column of aide buttons once, all hidden, and names them from one table indexed by
 * TAide. The owner sets Show, GuidedSolution and ShowSummary and then calls Arrange, since
 * changing those fields moves nothing by itself. A click goes from the button's release handler,
 * which records the modifier keys, through the clicked signal to AideClicked, which hands a
 * keyword to OnClick. An event filter on the parent keeps the column's size, and the resize that
 * follows keeps the score box at the bottom.
 */
#include "shell/FrmLearningAides.h"

#include "platform/ui/EnterPress.h"
#include "platform/ui/FixedSurface.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace {

struct TAideInfo
{
    const char *Name;
    const char *Keyword;
    const char *Caption;
};

// The rows stand in the order of TAide, because Caption, Keyword and the constructor index the
// table with the enum value: laVideo is 6, so row 6 must be the video row. A new aide needs its
// row at the same position.
const TAideInfo Aides[TFrmLearningAides::AideCount] = {
    {"btnToolPalette", "toolpalette", "Tool Palette"},
    {"btnGuidedSolution", "guidedsolution", "Help Me Solve This"},
    {"btnSampleProblem", "sampleproblem", "Sample Problem"},
    {"btnDemoDocs", "demodoc", "Demo Docs"},
    {"btnKeyConcepts", "keyconcepts", "Key Concepts"},
    {"btnStepByStep", "stepbystep", "Step by Step"},
    {"btnVideo", "video", "Video"},
    {"btnTextbook", "text", "Textbook"},
    {"btnCalculator", "calculator", "Calculator"},
    {"btnSampleSpreadsheet", "spreadsheet", "Sample Spreadsheet"},
    {"btnAnimation", "animation", "Animation"},
    {"btnStatExplore", "statexplore", "Stat Explore"},
    {"btnAskMyInstructor", "mail", "Ask My Instructor"},
    {"btnPrint", "print", "Print"},
};

const QColor ColumnColour(241, 241, 231);
const QColor SeparatorColour(176, 176, 167);

// An aide's face: a light plate with a round mark in front of the caption.
// It remembers the modifier keys of the click that triggered it, since the
// application's own modifier state is not reliable once the key event has
// been delivered elsewhere; each click uses them up, so that Enter (which
// holds none) never inherits those of an earlier Ctrl+click.
class TAideButton : public QAbstractButton
{
public:
    TAideButton(const QString &Caption, QWidget *Parent) : QAbstractButton(Parent)
    {
        setText(Caption);
        setAccessibleName(Caption);
        setToolTip(Caption);
        setFocusPolicy(Qt::StrongFocus);
        QFont f(QStringLiteral("Verdana"));
        f.setPixelSize(11);
        f.setBold(true);
        setFont(f);
        setFixedSize(142, 26);
        PressOnEnter(this);
    }
    Qt::KeyboardModifiers Modifiers;

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // Recorded before the base handler runs, because that handler emits clicked and the
        // connected slot reads Modifiers at once.
        Modifiers = Event->modifiers();
        QAbstractButton::mouseReleaseEvent(Event);
    }
    void keyReleaseEvent(QKeyEvent *Event) override
    {
        Modifiers = Event->modifiers();
        QAbstractButton::keyReleaseEvent(Event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
        const bool hot = underMouse() || hasFocus();
        p.setPen(QPen(hasFocus() ? QColor(28, 65, 126) : QColor(190, 190, 178), 1));
        p.setBrush(isDown() ? QColor(214, 222, 236) : hot ? QColor(255, 255, 250) : ColumnColour);
        p.drawRoundedRect(r, 5, 5);
        const QColor ink = isEnabled() ? QColor(28, 65, 126) : QColor(160, 160, 150);
        p.setBrush(isEnabled() ? QColor(255, 226, 82) : QColor(220, 220, 210));
        p.setPen(QPen(ink, 1));
        p.drawEllipse(QRectF(6, r.center().y() - 6, 12, 12));
        p.setPen(ink);
        // A long caption takes a smaller size rather than losing letters.
        const QRect room = rect().adjusted(24, 0, -4, 0);
        QFont f = font();
        // The text has 142 - 24 - 4 = 114 pixels. The font shrinks from 11 pixels and stops at 8,
        // even if the text is still too wide then.
        while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text()) > room.width())
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

QLabel *SummaryLabel(const QString &Text, QWidget *Parent, bool Bold)
{
    auto *l = new QLabel(Text, Parent);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    f.setBold(Bold);
    l->setFont(f);
    return l;
}

} // namespace

TFrmLearningAides::TFrmLearningAides(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FrmLearningAides"));
    setAccessibleName(QStringLiteral("Learning aides"));
    FillFixedSurface(this, ColumnColour);
    resize(158, 391);
    for (int i = 0; i < AideCount; ++i) {
        const auto aide = TAide(i);
        auto *b = new TAideButton(Caption(aide), this);
        b->setObjectName(QString::fromLatin1(Aides[i].Name));
        b->hide();
        // std::exchange empties Modifiers while the argument is built, before AideClicked runs, so
        // the button is not touched again once the handler has started.
        QObject::connect(b, &QAbstractButton::clicked, this, [this, aide, b] { AideClicked(aide, std::exchange(b->Modifiers, {})); });
        // A click on the calculator or the palette must leave the focus in
        // the answer they serve; the keyboard still reaches them by Tab.
        if (aide == laCalculator || aide == laToolPalette)
            b->setFocusPolicy(Qt::TabFocus);
        m_Buttons[std::size_t(i)] = b;
    }
    for (int i = 0; i < 3; ++i) {
        auto *s = new QWidget(this);
        s->setObjectName(QStringLiteral("shpSeparator%1").arg(i + 1));
        FillFixedSurface(s, SeparatorColour);
        s->hide();
        m_Separators[std::size_t(i)] = s;
    }
    // The score notebook: one page, two rows of caption and value.
    m_Summary = new QWidget(this);
    m_Summary->setObjectName(QStringLiteral("nbSummary"));
    m_Summary->setAccessibleName(QStringLiteral("Test"));
    auto *column = new QVBoxLayout(m_Summary);
    column->setContentsMargins(8, 4, 4, 6);
    column->setSpacing(1);
    column->addWidget(SummaryLabel(QStringLiteral("Exercise Score:"), m_Summary, true));
    lblExercisePoints = SummaryLabel(QString(), m_Summary, false);
    lblExercisePoints->setObjectName(QStringLiteral("lblExercisePoints"));
    column->addWidget(lblExercisePoints);
    column->addWidget(SummaryLabel(QStringLiteral("Homework Score:"), m_Summary, true));
    lblHomeworkScore = SummaryLabel(QString(), m_Summary, false);
    lblHomeworkScore->setObjectName(QStringLiteral("lblHomeworkScore"));
    column->addWidget(lblHomeworkScore);
    // The height is measured once, here, with both value labels still empty; a text set later does
    // not make the box grow.
    m_Summary->setFixedSize(150, m_Summary->sizeHint().height());
    m_Summary->hide();
    if (Parent) {
        Parent->installEventFilter(this);
        FollowParent();
    }
}

QString TFrmLearningAides::Keyword(TAide Aide) { return QString::fromLatin1(Aides[Aide].Keyword); }
QString TFrmLearningAides::Caption(TAide Aide) { return QString::fromLatin1(Aides[Aide].Caption); }

// y is the running top edge that the lambdas share; place advances it only for a shown button, so
// hidden aides leave no gap, while separator leaves it to the caller. With the tool palette,
// guided solution and video shown, the palette sits at 12, separator 1 at 53, guided solution at
// 63, separator 2 at 94 and video at 101.
void TFrmLearningAides::Arrange()
{
    const int x = 8;
    int y = 12;
    auto place = [&](TAide Aide) {
        QAbstractButton *b = Button(Aide);
        if (Show[std::size_t(Aide)] && Aide != laSampleProblem) {
            b->move(x, y);
            b->show();
            y += b->height();
        } else {
            b->hide();
        }
    };
    auto separator = [&](int Number, int Height) {
        QWidget *s = Separator(Number);
        s->setGeometry(11, y, Button(laGuidedSolution)->width() - 9, Height);
        s->show();
    };

    place(laToolPalette);
    y += Show[laToolPalette] ? 15 : 3;
    separator(1, 3);
    y += 10;

    for (TAide a : {laGuidedSolution, laSampleProblem, laDemoDocs, laKeyConcepts, laStepByStep})
        place(a);
    // The sample problem is left out of the test because place never shows it. Separator 2 has to
    // be hidden when the group is empty, since an earlier call may have shown it.
    if (Show[laGuidedSolution] || Show[laDemoDocs] || Show[laKeyConcepts] || Show[laStepByStep]) {
        y += 5;
        separator(2, 2);
        y += 7;
    } else {
        Separator(2)->hide();
    }

    for (TAide a : {laVideo, laTextbook, laCalculator, laSampleSpreadsheet, laAnimation, laStatExplore,
                    laAskMyInstructor, laPrint})
        place(a);
    y += 6;
    separator(3, 3);

    // Disabled, not hidden, so it keeps its place; setting it both ways lets a later call enable
    // it again.
    Button(laGuidedSolution)->setEnabled(!GuidedSolution);

    if (ShowSummary) {
        m_Summary->move(4, height() - m_Summary->height());
        m_Summary->show();
    } else {
        m_Summary->hide();
    }
}

// Only the print aide looks at the modifiers, and by the bit test Ctrl+Shift counts as Ctrl too.
// Without an OnClick a click does nothing.
void TFrmLearningAides::AideClicked(TAide Aide, Qt::KeyboardModifiers Modifiers)
{
    if (Aide == laCalculator) {
        OpenCalculator();
        return;
    }
    if (Aide == laToolPalette) {
        ShowToolPalette();
        return;
    }
    QString keyword = Keyword(Aide);
    if (Aide == laPrint && (Modifiers & Qt::ControlModifier))
        keyword = QStringLiteral("printpreview");
    if (OnClick)
        OnClick(keyword);
}

// Qt sends the resize event once the parent already has its new size, so FollowParent can read it
// straight away. The parent still gets the event itself.
bool TFrmLearningAides::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == parent() && Event->type() == QEvent::Resize)
        FollowParent();
    return QWidget::eventFilter(Watched, Event);
}

void TFrmLearningAides::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // isHidden asks whether the box itself was hidden, not whether it is on screen, so it is moved
    // also while the column is not yet visible.
    if (!m_Summary->isHidden())
        m_Summary->move(4, height() - m_Summary->height());
}

// Needs a parent widget, as p is not checked. A parent 400 high gives a column 389 high; one under
// 11 high gives 0.
void TFrmLearningAides::FollowParent()
{
    const QWidget *p = parentWidget();
    setGeometry(0, 11, p->width(), std::max(0, p->height() - 11));
}

// The calculator and the symbol palette are the panel's windows: the column
// asks the panel for them by their keywords.
void TFrmLearningAides::OpenCalculator()
{
    if (OnClick)
        OnClick(QStringLiteral("calculator"));
}

void TFrmLearningAides::ShowToolPalette()
{
    if (OnClick)
        OnClick(QStringLiteral("toolpalette"));
}
