#include "shell/FrmPrintPreview.h"

#include "shell/QVKPrinter.h"
#include "shell/ShellDialogs.h"
#include "utils/HostHooks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

const double TfrmPrintPreview::ZoomValues[5] = {1.0, 0.75, 0.5, 0.25, 0.0};

namespace {

// The scroll area's margin the fitting scale leaves free, so that a page
// that fits shows no scroll bar.
constexpr int FitMargin = 5;
constexpr int TopBarHeight = 41;
// The dark margin round a zoomed page.
constexpr int PageMargin = 10;

// The top bar's controls at their design sizes: a larger desktop font
// makes each as large as its caption needs.
constexpr int ButtonWidth = 75, ButtonHeight = 25, SelectPrinterWidth = 97, ZoomBoxWidth = 97, ZoomBoxHeight = 21,
              LabelHeight = 17;
// The gaps: Print 14 pixels from the right edge, 5 between the buttons, 7
// before Previous, 4 between "Zoom" and its drop-down, 7 after Select
// Printer and 8 before "Zoom".
constexpr int RightGap = 14, ButtonGap = 5, ZoomGap = 7, LabelGap = 4, PrinterGap = 7, NameGap = 8;

QSize Needed(const QWidget *W, int Width, int Height)
{
    const QSize hint = W->sizeHint();
    return QSize(qMax(Width, hint.width()), qMax(Height, hint.height()));
}

// A button of its design width, or wider by what its caption lacks of room
// in it: a style's least width for buttons is no need of the caption's.
QSize NeededButton(const QPushButton *B, int Width, int Height)
{
    QStyleOptionButton option;
    option.initFrom(B);
    option.text = B->text();
    option.rect = QRect(0, 0, Width, Height);
    const int room = B->style()->subElementRect(QStyle::SE_PushButtonContents, &option, B).width();
    const int lacking = qMax(0, B->fontMetrics().horizontalAdvance(B->text()) - room);
    return QSize(Width + lacking, qMax(Height, B->sizeHint().height()));
}

QPushButton *MakeButton(QWidget *Parent, const QString &Text, const QRect &Geometry)
{
    auto *b = new QPushButton(Text, Parent);
    b->setAccessibleName(Text);
    b->setGeometry(Geometry);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmPrintPreview::TfrmPrintPreview(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setAccessibleName(QStringLiteral("Print Preview"));

    auto *top = FTopBar = new QWidget(this);
    top->setObjectName(QStringLiteral("TopBar"));
    top->setGeometry(0, 0, 709, TopBarHeight);
    FSelectPrinter = MakeButton(top, QStringLiteral("Select Printer..."), QRect(8, 8, 97, 25));
    FPrinterLabel = new QLabel(top);
    FPrinterName = QStringLiteral("Current Printer");
    FZoomLabel = new QLabel(QStringLiteral("Zoom"), top);
    FZoomLabel->setAccessibleName(QStringLiteral("Zoom"));
    // As wide as its text in the font it is shown in, right-aligned to the
    // drop-down, so that neither cuts the other.
    FZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FZoomBox = new QComboBox(top);
    FZoomBox->setAccessibleName(QStringLiteral("Zoom"));
    FZoomBox->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                        QStringLiteral("Fit to Screen")});
    FZoomBox->setCurrentIndex(0);
    FZoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FZoomBox->view()->setAccessibleName(QStringLiteral("Zoom choices"));
    FZoomLabel->setBuddy(FZoomBox);
    FPrevious = MakeButton(top, QStringLiteral("Previous"), QRect(460, 8, 75, 25));
    FNext = MakeButton(top, QStringLiteral("Next"), QRect(540, 8, 75, 25));
    FPrint = MakeButton(top, QStringLiteral("Print"), QRect(620, 8, 75, 25));

    FScrollBox = new QScrollArea(this);
    FScrollBox->setAccessibleName(QStringLiteral("Page"));
    FScrollBox->setGeometry(0, TopBarHeight, 709, 581 - TopBarHeight);
    FScrollBox->setBackgroundRole(QPalette::Dark);
    // The page lies on the dark background with a margin round it, so that
    // its edges show at every zoom; a page that fits is centred.
    FPageHolder = new QWidget;
    FImage = new QLabel(FPageHolder);
    FImage->setAccessibleName(QStringLiteral("Page picture"));
    FScrollBox->setWidget(FPageHolder);
    FScrollBox->setAlignment(Qt::AlignCenter);
    FScrollBox->viewport()->installEventFilter(this);
    FScrollBox->installEventFilter(this);
    FZoomBox->installEventFilter(this);

    connect(FSelectPrinter, &QPushButton::clicked, this, &TfrmPrintPreview::SelectPrinter);
    connect(FPrevious, &QPushButton::clicked, this, &TfrmPrintPreview::Previous);
    connect(FNext, &QPushButton::clicked, this, &TfrmPrintPreview::Next);
    connect(FPrint, &QPushButton::clicked, this, &TfrmPrintPreview::PrintNow);
    connect(FZoomBox, &QComboBox::currentIndexChanged, this, &TfrmPrintPreview::ZoomChanged);

    setTabOrder(FSelectPrinter, FZoomBox);
    setTabOrder(FZoomBox, FPrevious);
    setTabOrder(FPrevious, FNext);
    setTabOrder(FNext, FPrint);
    resize(709, 581);
    UpdatePrinterLabel();
    LayOutTopBar();
}

void TfrmPrintPreview::LayOutTopBar()
{
    const int w = width();
    const QSize print = NeededButton(FPrint, ButtonWidth, ButtonHeight),
                next = NeededButton(FNext, ButtonWidth, ButtonHeight),
                previous = NeededButton(FPrevious, ButtonWidth, ButtonHeight),
                select = NeededButton(FSelectPrinter, SelectPrinterWidth, ButtonHeight),
                zoomBox = Needed(FZoomBox, ZoomBoxWidth, ZoomBoxHeight),
                zoomLabel = Needed(FZoomLabel, 0, LabelHeight);
    const int buttonHeight = qMax(qMax(print.height(), next.height()), qMax(previous.height(), select.height()));
    // 41 pixels high at the design sizes, the controls centred in it.
    const int barHeight = qMax(TopBarHeight, buttonHeight + 16);
    const auto top = [barHeight](int Height) { return (barHeight - Height) / 2; };
    int right = w - RightGap;
    for (auto [button, size] : {std::pair{FPrint, print}, std::pair{FNext, next}, std::pair{FPrevious, previous}}) {
        button->setGeometry(right - size.width(), top(buttonHeight), size.width(), buttonHeight);
        right = button->x() - ButtonGap;
    }
    right += ButtonGap - ZoomGap;
    FZoomBox->setGeometry(right - zoomBox.width(), top(zoomBox.height()), zoomBox.width(), zoomBox.height());
    FZoomLabel->setGeometry(FZoomBox->x() - LabelGap - zoomLabel.width(), top(zoomLabel.height()), zoomLabel.width(),
                            zoomLabel.height());
    FSelectPrinter->setGeometry(8, top(buttonHeight), select.width(), buttonHeight);
    // The printer's name in what room is left, cut with "…" where it is
    // longer; its tooltip shows it whole.
    const int nameLeft = FSelectPrinter->geometry().right() + 1 + PrinterGap;
    const int nameWidth = qMax(0, FZoomLabel->x() - NameGap - nameLeft);
    const int nameHeight = qMax(LabelHeight, FPrinterLabel->fontMetrics().height());
    FPrinterLabel->setGeometry(nameLeft, top(nameHeight), nameWidth, nameHeight);
    FPrinterLabel->setText(FPrinterLabel->fontMetrics().elidedText(FPrinterName, Qt::ElideRight, nameWidth));
    FPrinterLabel->setToolTip(FPrinterName);
    FPrinterLabel->setAccessibleName(FPrinterName);
    // Never so narrow that the controls meet: the printer's name keeps at
    // least the room of a few letters.
    const int least = 8 + select.width() + PrinterGap + 4 * fontMetrics().averageCharWidth() + NameGap
                      + zoomLabel.width() + LabelGap + zoomBox.width() + ZoomGap + previous.width() + ButtonGap
                      + next.width() + ButtonGap + print.width() + RightGap;
    setMinimumWidth(least);
    FTopBar->setGeometry(0, 0, w, barHeight);
    FScrollBox->setGeometry(0, barHeight, w, qMax(0, height() - barHeight));
}

void TfrmPrintPreview::Attach(TQVKPrinter *APrinter)
{
    FPrinter = APrinter;
    UpdatePrinterLabel();
    ShowPage();
}

void TfrmPrintPreview::ShowPage()
{
    if (!FPrinter)
        return;
    const int count = FPrinter->GetPageCount() + FPrinter->GetAnswerPageCount();
    if (FPrinter->GetPageCount() > 0)
        FPageIndex = qBound(0, FPageIndex, count - 1);
    FScale = FZoom > 0 ? FZoom
                       : FPrinter->FitScale(FScrollBox->width() - FitMargin, FScrollBox->height() - FitMargin);
    if (FPrinter->GetPageCount() > 0) {
        QImage bitmap;
        FPrinter->RenderPageBitmap(bitmap, FPageIndex, FScale);
        {
            // The paper's edge: its outermost pixels lie in the margin,
            // where nothing is printed.
            QPainter p(&bitmap);
            p.setPen(QColor(96, 96, 96));
            p.drawRect(bitmap.rect().adjusted(0, 0, -1, -1));
        }
        FImage->setPixmap(QPixmap::fromImage(bitmap));
        FImage->resize(bitmap.size());
    } else {
        FImage->setPixmap(QPixmap());
        FImage->resize(0, 0);
    }
    // Fit to Screen leaves the fitting margin only; a zoom gives the page a
    // margin of dark background on every side.
    const int margin = FZoom > 0 ? PageMargin : 0;
    FImage->move(margin, margin);
    FPageHolder->resize(FImage->width() + 2 * margin, FImage->height() + 2 * margin);
    FNext->setEnabled(FPageIndex < count - 1);
    FPrevious->setEnabled(FPageIndex > 0);
}

void TfrmPrintPreview::Previous()
{
    if (FPageIndex <= 0)
        return;
    --FPageIndex;
    ShowPage();
}

void TfrmPrintPreview::Next()
{
    if (!FPrinter || FPageIndex >= FPrinter->GetPageCount() + FPrinter->GetAnswerPageCount() - 1)
        return;
    ++FPageIndex;
    ShowPage();
}

void TfrmPrintPreview::ZoomChanged(int Index)
{
    if (Index < 0 || Index >= int(std::size(ZoomValues)))
        return;
    FZoom = ZoomValues[Index];
    ShowPage();
}

void TfrmPrintPreview::UpdatePrinterLabel()
{
    if (FPrinter && FPrinter->Device())
        FPrinterName = FPrinter->Device()->PrinterName();
    LayOutTopBar();
}

void TfrmPrintPreview::SelectPrinter()
{
    if (!FPrinter)
        return;
    QPrintDialog dialog(&FPrinter->Device()->Printer(), this);
    if (FPrinter->RunJobWindow(&dialog, QStringLiteral("Printer setup")) != QDialog::Accepted)
        return;
    FPrinter->Device()->AdoptPrinter();
    UpdatePrinterLabel();
    try {
        FPrinter->Prepare();
    } catch (const Exception &e) {
        ShowErrorBox(this, QStringLiteral("Exception"), e.Message);
    }
    ShowPage();
}

void TfrmPrintPreview::PrintNow()
{
    if (!FPrinter)
        return;
    try {
        FPrinter->Print();
    } catch (const Exception &e) {
        // The window stays open: the user may choose another printer.
        ShowErrorBox(this, QStringLiteral("Exception"), e.Message);
        return;
    }
    accept();
}

void TfrmPrintPreview::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_PageUp:
        Previous();
        return;
    case Qt::Key_PageDown:
        Next();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}

bool TfrmPrintPreview::eventFilter(QObject *Watched, QEvent *Event)
{
    // The drop-down and the scroll area would take Page Up and Page Down for
    // themselves; in this window they always turn the page.
    if ((Watched == FZoomBox || Watched == FScrollBox) && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            keyPressEvent(static_cast<QKeyEvent *>(Event));
            return true;
        }
    }
    if (Watched == FScrollBox->viewport() && Event->type() == QEvent::Resize && FZoom <= 0)
        ShowPage();
    return QDialog::eventFilter(Watched, Event);
}

void TfrmPrintPreview::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    LayOutTopBar();
}

// ---- the progress window --------------------------------------------------------

TfrmPrintLoadProgress::TfrmPrintLoadProgress(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Building Printout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAccessibleName(QStringLiteral("Building Printout"));
    // The text at (16,16) and the counter right-aligned to the bar's right
    // end, in a client 312 wide; a font that needs more room widens the
    // client, so that neither is cut nor covers the other.
    auto *text = new QLabel(QStringLiteral("Loading question data.  Please Wait."), this);
    FCounter = new QLabel(QStringLiteral("1 of 20"), this);
    FCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = std::max(15, metrics.height());
    const int textWidth = std::max(184, text->sizeHint().width());
    // As wide as the widest count it shows.
    const int counterWidth = std::max(96, metrics.horizontalAdvance(QStringLiteral("9999 of 9999")));
    const int clientWidth = std::max(312, 16 + textWidth + counterWidth + 16);
    text->setGeometry(16, 16, textWidth, lineHeight);
    FCounter->setGeometry(clientWidth - 16 - counterWidth, 16, counterWidth, lineHeight);
    const int barTop = 16 + lineHeight + 1;
    FBar = new QProgressBar(this);
    FBar->setAccessibleName(QStringLiteral("Progress"));
    FBar->setGeometry(16, barTop, clientWidth - 31, 17);
    FBar->setRange(0, 100);
    FBar->setTextVisible(false);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setAccessibleName(QStringLiteral("Cancel"));
    const QSize cancel = NeededButton(FCancel, 75, 25);
    FCancel->setGeometry((clientWidth - cancel.width()) / 2, barTop + 32, cancel.width(), cancel.height());
    setFixedSize(clientWidth, FCancel->geometry().bottom() + 1 + 15);
    connect(FCancel, &QPushButton::clicked, this, [this] { Cancelled = true; });
}

void TfrmPrintLoadProgress::SetProgress(int Value, int Max)
{
    FCounter->setText(QString::asprintf("%d of %d", Value, Max));
    FBar->setMaximum(qMax(0, Max));
    FBar->setValue(qBound(0, Value, qMax(0, Max)));
    FCounter->repaint();
    FBar->repaint();
}

void TfrmPrintLoadProgress::reject() { Cancelled = true; }
