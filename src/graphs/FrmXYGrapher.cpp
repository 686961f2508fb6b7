#include "graphs/FrmXYGrapher.h"

#include "graphs/QVKXYPointCursor.h"
#include "platform/ui/FixedSurface.h"

#include "equation/EqLabelWidget.h"
#include "graphkit/KVFormatFloat.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "utils/KVStrUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor FormColor(120, 147, 195);
const QColor StatusInk(154, 154, 154);

// A border of the window: our own frame picture, a gradient from the form's
// blue to a lighter one along the strip's short side, lighter towards the
// graph.
class TFramePanel : public QWidget
{
public:
    TFramePanel(QWidget *Parent, Qt::Orientation Across, bool LightInside)
        : QWidget(Parent), m_across(Across), m_lightInside(LightInside)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool vertical = m_across == Qt::Vertical;
        QLinearGradient g(0, 0, vertical ? 0 : width(), vertical ? height() : 0);
        const QColor light(168, 186, 220);
        g.setColorAt(m_lightInside ? 0 : 1, FormColor);
        g.setColorAt(m_lightInside ? 1 : 0, light);
        p.fillRect(rect(), g);
    }

private:
    Qt::Orientation m_across;
    bool m_lightInside;
};

} // namespace

TFrmXYGrapher::TFrmXYGrapher(QWidget *Parent) : QDialog(Parent)
{
    // FormCreate
    setObjectName(QStringLiteral("FrmXYGrapher"));
    setWindowTitle(QStringLiteral("Graph"));
    FillFixedSurface(this, FormColor);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row, 1);

    pnlLeft = new TFramePanel(this, Qt::Horizontal, true);
    pnlLeft->setFixedWidth(11);
    row->addWidget(pnlLeft);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    row->addLayout(middle, 1);
    pnlRight = new TFramePanel(this, Qt::Horizontal, false);
    pnlRight->setFixedWidth(9);
    row->addWidget(pnlRight);

    pnlTop = new TFramePanel(this, Qt::Vertical, true);
    pnlTop->setFixedHeight(16);
    middle->addWidget(pnlTop);

    pnlGraph = new QWidget(this);
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    pnlGraph->setMinimumSize(316, 300);
    pnlGraph->setAutoFillBackground(true);
    QPalette white = pnlGraph->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlGraph->setPalette(white);
    middle->addWidget(pnlGraph, 1);
    auto *graphColumn = new QVBoxLayout(pnlGraph);
    graphColumn->setContentsMargins(0, 0, 0, 0);
    graphColumn->setSpacing(0);

    GraphControl = new TQVKXYGraphControl();
    GraphControl->SetColor(0xFFFFFF);
    GraphWidget = new TKVGraphWidget(GraphControl, pnlGraph);
    GraphWidget->setAccessibleName(QStringLiteral("Graph"));
    graphColumn->addWidget(GraphWidget, 1);
    // The press that plots a moving cursor is seen before the graph acts on
    // it (a press on the cursor would otherwise start a drag first).
    GraphWidget->installEventFilter(this);

    pnlStatus = new QWidget(pnlGraph);
    pnlStatus->setFixedHeight(14);
    pnlStatus->setAutoFillBackground(true);
    pnlStatus->setPalette(white);
    auto *status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(0, 0, 2, 0);
    status->setSpacing(0);
    lblPrompt = new QLabel(QStringLiteral(" This is a prompt"), pnlStatus);
    QFont promptFont(QStringLiteral("Liberation Sans"));
    promptFont.setPixelSize(11);
    lblPrompt->setFont(promptFont);
    QPalette grey = lblPrompt->palette();
    grey.setColor(QPalette::WindowText, StatusInk);
    lblPrompt->setPalette(grey);
    status->addWidget(lblPrompt, 1, Qt::AlignLeft | Qt::AlignVCenter);
    lblPos = new TKVEqLabel(pnlStatus);
    TKVEqFont posFont;
    posFont.Name = QStringLiteral("Arial");
    posFont.Size = 8; // 11 pixels at 96 dots per inch
    posFont.Color = StatusInk;
    lblPos->SetEqFont(posFont);
    lblPos->EqDocument()->SetInterpretFunctions(false);
    lblPos->SetAutoSize(true);
    lblPos->SetText(QStringLiteral("(0,0)"));
    PlacePosition();
    // Sized to its text and kept at the line's right end (PlacePosition):
    // not in the layout, which would not follow its size.
    pnlStatus->installEventFilter(this);
    graphColumn->addWidget(pnlStatus);
    pnlStatus->hide();

    pnlBottom = new TFramePanel(this, Qt::Vertical, false);
    pnlBottom->setFixedHeight(16);
    middle->addWidget(pnlBottom);

    // The buttons are placed by pnlButtonsResize, not by a layout.
    pnlButtons = new QWidget(this);
    pnlButtons->setFixedHeight(37);
    pnlButtons->installEventFilter(this);
    outer->addWidget(pnlButtons);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setFixedSize(92, 25);
    btnOK->move(0, 6);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setFixedSize(92, 25);
    btnCancel->move(0, 6);
    // Without a point to plot, Enter is OK; in point mode it belongs to the
    // graph (it plots the point) and presses no button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    btnCancel->hide();
    setTabOrder(GraphWidget, btnOK);
    setTabOrder(btnOK, btnCancel);

    resize(366, 398);
    pnlButtonsResize();
}

TFrmXYGrapher::~TFrmXYGrapher()
{
    // The cursor is a part of the graph; the graph goes with its widget.
    Cursor = nullptr;
}

void TFrmXYGrapher::reject() { done(mrCancel); }

void TFrmXYGrapher::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // FormShow
    GraphWidget->setFocus();
    UpdatePrompt();
}

bool TFrmXYGrapher::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == pnlButtons && Event->type() == QEvent::Resize)
        pnlButtonsResize();
    else if (Watched == pnlStatus && Event->type() == QEvent::Resize)
        PlacePosition();
    else if (Watched == GraphWidget && Event->type() == QEvent::MouseButtonPress && Cursor
             && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
        BlobMouseDown();
    return QDialog::eventFilter(Watched, Event);
}

void TFrmXYGrapher::ShowPosition(bool Value) { lblPos->setVisible(Value); }

void TFrmXYGrapher::pnlButtonsResize()
{
    // Visibility to the window, not on screen: the buttons are placed
    // before the window is shown.
    const bool cancel = !btnCancel->isHidden();
    int w = btnOK->width();
    if (cancel)
        w += btnCancel->width() + 10;
    btnOK->move((pnlButtons->width() - w) / 2, btnOK->y());
    if (cancel)
        btnCancel->move(btnOK->x() + btnOK->width() + 10, btnCancel->y());
}

void TFrmXYGrapher::SetPointMode(bool Value)
{
    if (Value == HasCursor())
        return;
    if (Value) {
        Cursor = new TQVKXYPointCursor(GraphControl);
        Cursor->OnMoved = [this](TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State) {
            CursorMoved(Sender, X, Y, State);
        };
        Cursor->SetVisible(true);
        Cursor->OnFocusGained = [this](QObject *Sender) { BlobFocusChanged(Sender); };
        Cursor->OnFocusLost = [this](QObject *Sender) { BlobFocusChanged(Sender); };
        GraphControl->OnKeyDown = [this](TKVCustomGraph *Sender, int &Key, Qt::KeyboardModifiers Shift) {
            GraphKeyDown(Sender, Key, Shift);
        };
        GraphControl->OnPlotClick = [this](TQVKXYGraphControl *Sender, double X, double Y) { PlotClick(Sender, X, Y); };
        pnlStatus->show();
        btnCancel->show();
        btnOK->setDefault(false);
    } else {
        delete Cursor;
        Cursor = nullptr;
        GraphControl->OnKeyDown = nullptr;
        GraphControl->OnPlotClick = nullptr;
        pnlStatus->hide();
        btnCancel->hide();
        btnOK->setDefault(true);
    }
    pnlButtonsResize();
}

void TFrmXYGrapher::GraphKeyDown(TKVCustomGraph *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (Cursor) {
            if (Cursor->State() == TQVKXYPointCursor::csMoving) {
                Cursor->SetState(TQVKXYPointCursor::csPlotted);
                Cursor->SetFocused(false);
                UpdatePrompt();
            } else {
                done(mrOK);
            }
        }
        Key = 0;
    } else if (Key == Qt::Key_Delete) {
        Key = 0;
    }
}

void TFrmXYGrapher::BlobMouseDown()
{
    if (Cursor && Cursor->State() == TQVKXYPointCursor::csMoving) {
        Cursor->SetState(TQVKXYPointCursor::csPlotted);
        Cursor->SetFocused(false);
    }
    UpdatePrompt();
}

void TFrmXYGrapher::BlobFocusChanged(QObject *) { UpdatePrompt(); }

void TFrmXYGrapher::PlotClick(TQVKXYGraphControl *, double X, double Y)
{
    // A cursor that may not be dragged (a handed-in point) is not plotted
    // elsewhere by a click either.
    if (Cursor && Cursor->CanMove)
        Cursor->MoveTo(X, Y, bsMoved);
}

void TFrmXYGrapher::UpdatePrompt()
{
    if (!Cursor)
        return;
    if (!Cursor->CanMove) {
        // A point that stays where it is asks for nothing.
        lblPrompt->clear();
        return;
    }
    QString text;
    if (Cursor->State() == TQVKXYPointCursor::csMoving)
        text = QStringLiteral("Click on the graph to plot a point.");
    else if (Cursor->Focused())
        text = QStringLiteral("Click on the graph or use the arrow keys to plot a point.");
    else
        text = QStringLiteral("Click on the point to select it.");
    lblPrompt->setText(QLatin1Char(' ') + text);
}


QString TFrmXYGrapher::FormatValue(double X) const
{
    if (!Format.isEmpty())
        return FormatNumberText(Format, currDollar, X);
    return FormatFloat(QStringLiteral("##0.##"), X);
}

void TFrmXYGrapher::CursorMoved(TKVGraphBlob *, double &X, double &Y, TKVGraphBlobState)
{
    if (lblPos->isHidden())
        return;
    const QString text = QLatin1Char('(') + FormatValue(X) + QLatin1Char(',') + FormatValue(Y) + QStringLiteral(") ");
    try {
        lblPos->SetText(text);
    } catch (const std::exception &) {
        // The label shows its error text; the position is still right in
        // the cursor.
    }
    PlacePosition();
}

void TFrmXYGrapher::PlacePosition()
{
    lblPos->AdjustSize();
    const QSize s = lblPos->GetContentSize();
    lblPos->setGeometry(pnlStatus->width() - s.width() - 2, (pnlStatus->height() - s.height()) / 2, s.width(),
                        s.height());
    // The prompt gives way to the position.
    lblPrompt->setMaximumWidth(std::max(0, lblPos->x() - 4));
}
