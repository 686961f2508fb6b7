#pragma once
// The two small windows of a print job.
//
// TfrmPrintPreview pages through the rendered pages of a job at a chosen
// zoom, lets the user pick another printer (the job is rendered again for
// its page size) and prints. TfrmPrintLoadProgress ("Building Printout")
// counts the items an assignment printout loads and lets the user cancel.
// Both are run through the message presenter, so a test drives them.

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TQVKPrinter;

class TfrmPrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget *Parent = nullptr);

    // The zoom of each choice of the drop-down, in its order; 0 fits the
    // page into the scroll area.
    static const double ZoomValues[5];

    // Remembers the engine (not owned) and shows the current page.
    void Attach(TQVKPrinter *APrinter);
    // Clamps the page index to the job's pages, renders the page at the
    // zoom and sets Previous and Next.
    void ShowPage();

    int PageIndex() const { return FPageIndex; }
    double Zoom() const { return FZoom; }
    // The scale the page was last rendered at.
    double Scale() const { return FScale; }
    // The page picture shown.
    QLabel *Image() const { return FImage; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // Places the top bar's controls, each as large as its caption needs in
    // the desktop's font, the right-hand ones at their distance to the
    // window's right edge; the printer's name takes what room is left.
    void LayOutTopBar();
    QString FPrinterName;
    void Previous();
    void Next();
    void ZoomChanged(int Index);
    void SelectPrinter();
    void PrintNow();
    void UpdatePrinterLabel();

    TQVKPrinter *FPrinter = nullptr;
    int FPageIndex = 0;
    double FZoom = 1.0;
    double FScale = 1.0;
    QPushButton *FSelectPrinter;
    QLabel *FPrinterLabel;
    QLabel *FZoomLabel;
    QComboBox *FZoomBox;
    QPushButton *FPrevious;
    QPushButton *FNext;
    QPushButton *FPrint;
    QWidget *FTopBar;
    QScrollArea *FScrollBox;
    // Holds the page picture with its margin inside the scroll area.
    QWidget *FPageHolder;
    QLabel *FImage;
};

class TfrmPrintLoadProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintLoadProgress(QWidget *Parent = nullptr);

    // "Value of Max" on the counter and on the bar, repainted at once.
    void SetProgress(int Value, int Max);
    // Set by Cancel; read by the loop that loads the items.
    bool Cancelled = false;

    QLabel *Counter() const { return FCounter; }
    QProgressBar *Bar() const { return FBar; }

protected:
    // Escape and the window's close button cancel as the button does; the
    // window itself is closed by its owner.
    void reject() override;

private:
    QLabel *FCounter;
    QProgressBar *FBar;
    QPushButton *FCancel;
};
