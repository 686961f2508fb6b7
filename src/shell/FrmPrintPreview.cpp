#include "shell/FrmPrintPreview.h"

#include "shell/QVKPrinter.h"
#include "shell/ShellDialogs.h"
#include "utils/HostHooks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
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

const double TfrmPrintPreview::ZoomValues[5] = {1.0, 0.75, 0.5, 0.25, 0.0};

namespace {

// The scroll area's margin the fitting scale leaves free, so that a page
// that fits shows no scroll bar.
constexpr int FitMargin = 5;
constexpr int TopBarHeight = 41;
// The dark margin round a zoomed page.
constexpr int PageMargin = 10;

// The drop-down ends 7 pixels before Previous (at 453 + Shift) and is wide
// enough for its longest choice; the label's text ends 4 pixels before it.
QRect ZoomBoxGeometry(const QComboBox *Box, int Shift)
{
    const int w = qMax(97, Box->sizeHint().width());
    return QRect(453 + Shift - w, 10, w, 21);
}
int ZoomLabelLeft(const QLabel *Label, const QComboBox *Box, int Shift)
{
    return ZoomBoxGeometry(Box, Shift).left() - 4 - Label->sizeHint().width();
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
    FPrinterLabel = new QLabel(QStringLiteral("Current Printer"), top);
    FPrinterLabel->setGeometry(112, 12, 200, 17);
    FZoomLabel = new QLabel(QStringLiteral("Zoom"), top);
    FZoomLabel->setAccessibleName(QStringLiteral("Zoom"));
    // As wide as its text in the font it is shown in, right-aligned to the
    // drop-down, so that neither cuts the other.
    FZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FZoomLabel->resize(FZoomLabel->sizeHint().width(), 17);
    FZoomBox = new QComboBox(top);
    FZoomBox->setAccessibleName(QStringLiteral("Zoom"));
    FZoomBox->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                        QStringLiteral("Fit to Screen")});
    FZoomBox->setCurrentIndex(0);
    FZoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FZoomBox->view()->setAccessibleName(QStringLiteral("Zoom choices"));
    FZoomBox->setGeometry(ZoomBoxGeometry(FZoomBox, 0));
    FZoomLabel->move(ZoomLabelLeft(FZoomLabel, FZoomBox, 0), 12);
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
        FPrinterLabel->setText(FPrinter->Device()->PrinterName());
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
    const int w = width();
    // The zoom controls and the buttons keep their distance to the right edge.
    const int shift = w - 709;
    FZoomBox->setGeometry(ZoomBoxGeometry(FZoomBox, shift));
    FZoomLabel->move(ZoomLabelLeft(FZoomLabel, FZoomBox, shift), 12);
    FPrevious->move(460 + shift, 8);
    FNext->move(540 + shift, 8);
    FPrint->move(620 + shift, 8);
    FPrinterLabel->resize(qMax(0, FZoomLabel->x() - 8 - 112), 17);
    FTopBar->resize(w, TopBarHeight);
    FScrollBox->setGeometry(0, TopBarHeight, w, qMax(0, height() - TopBarHeight));
}

// ---- the progress window --------------------------------------------------------

TfrmPrintLoadProgress::TfrmPrintLoadProgress(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Building Printout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAccessibleName(QStringLiteral("Building Printout"));
    setFixedSize(312, 104);
    auto *text = new QLabel(QStringLiteral("Loading question data.  Please Wait."), this);
    text->setGeometry(16, 16, 184, 15);
    FCounter = new QLabel(QStringLiteral("1 of 20"), this);
    FCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FCounter->setGeometry(200, 16, 96, 15);
    FBar = new QProgressBar(this);
    FBar->setAccessibleName(QStringLiteral("Progress"));
    FBar->setGeometry(16, 32, 281, 17);
    FBar->setRange(0, 100);
    FBar->setTextVisible(false);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setAccessibleName(QStringLiteral("Cancel"));
    FCancel->setGeometry(112, 64, 75, 25);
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
