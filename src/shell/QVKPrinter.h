#pragma once
// The print engine: turns one problem, or every item of an assignment, into
// printed pages. For each problem it renders the steps shown so far into
// one report per layout frame, adds the question header and the extras (the
// message of a problem that cannot be printed), lays them out on pages of
// the printer's size and prints them with "Page 1 of 2" footers.
//
// Bodies: QVKPrinter.cpp holds the jobs, the rendering of a problem, the
// drawing and printing of pages; QVKPrintLayouts.cpp holds the pagination
// of one problem's pieces by its layout type.
//
// Geometry is in printer pixels. A page image is recorded at the printer's
// resolution; a single-problem job keeps all its pages in memory, a batch
// keeps only the page being drawn and writes every finished page to a file
// in a scratch folder that is removed at the end of the job, also when it
// fails.

#include "platform/print/PrintPage.h"
#include "platform/richtext/RVReport.h"
#include "problem/QVKLayoutManager.h"
#include "utils/Exceptions.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QWidget;
class TQVKFramePanel;
class TQVKProblem;

// A piece of one problem that would need more than MaxBlockPages pages.
class TQVKPrinterAbortException : public Exception
{
public:
    TQVKPrinterAbortException() : Exception(QStringLiteral("We're sorry. This item cannot be printed.")) {}
};

// One thing the pagination drew: kept while Tracing is on, so that where
// each piece went can be read back without looking at pixels.
struct TQVKPrintMark
{
    enum TKind { mkReport, mkLabel, mkBox, mkSeparator };
    enum : unsigned { beTop = 1, beLeft = 2, beBottom = 4, beRight = 8 };
    TKind Kind = mkReport;
    int Page = 0;     // problem page index, from 0 over the whole job
    QString Name;     // mkReport: "header", "frame0".., "extras"
    int PageNo = 0;   // mkReport: the report's page drawn
    QRect Rect;       // mkReport: (X, Y, width, height shown); mkBox: the box; mkLabel, mkSeparator: y in top
    unsigned Edges = 0;
    QString Text;     // mkLabel
};

// The pieces of one problem as the pagination places them.
struct TQVKPrintBlock
{
    IRVReport *QuestionHeader = nullptr;
    std::vector<IRVReport *> Frames;
    std::vector<int> FrameWidths;
    IRVReport *Extras = nullptr;
    TQVKLayoutType LayoutType = qvkLayoutFull;
    QColor BorderColor = QColor(192, 192, 192);
};

class TQVKPrinter
{
public:
    TQVKPrinter();
    ~TQVKPrinter();
    TQVKPrinter(const TQVKPrinter &) = delete;
    TQVKPrinter &operator=(const TQVKPrinter &) = delete;

    // The resolution a page is laid out at on screen: frame widths and the
    // preview's scale are taken from it, not from the display the program
    // runs on, so a printout is the same everywhere.
    static constexpr int ScreenPixelsPerInch = 96;
    static constexpr int MaxBlockPages = 40;

    // Margins in inches.
    double LeftMargin = 0.65, TopMargin = 0.75, BottomMargin = 1.0, RightMargin = 0.6, BlockGap = 0.125;

    // ---- the device ----------------------------------------------------------
    // The printer or PDF file the pages go to (owned). Without one, Prepare
    // uses the system's default printer, else a PDF file.
    void SetDevice(std::unique_ptr<TPrintDevice> Device);
    TPrintDevice *Device();
    // The orientation of the printer: applied to the device now when there
    // is one, else when it is made.
    void SetLandscape(bool Landscape);
    // Fixes the metrics instead of reading them from the device (tests).
    void SetFixedMetrics(int PhysicalWidth, int PhysicalHeight, int DpiX, int DpiY);
    int PhysicalWidth() const { return FPhysicalWidth; }
    int PhysicalHeight() const { return FPhysicalHeight; }
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }
    int ContentWidth() const { return FContentWidth; }
    int ContentHeight() const { return FContentHeight; }
    int PrintHeaderHeight() const { return FPrintHeaderHeight; }

    // ---- the job's settings -----------------------------------------------------
    void SetProblem(TQVKProblem *AProblem) { Problem = AProblem; }
    void SetPrintHeader(const QString &Text);
    const QString &PrintHeader() const { return FPrintHeader; }
    TQVKProblem *Problem = nullptr;
    QString QuestionLabel;
    bool AnswerSheet = false;
    bool QuestionAnswers = false;
    bool Scramble = false;
    // PrintProblems asks for the printer in the print dialog first (off for
    // a printout to a file chosen beforehand).
    bool ShowPrintDialog = true;

    // ---- jobs -----------------------------------------------------------------------
    // Every problem in turn (null for one that could not be loaded), labelled
    // "1.", "2.", ...; shuffled with Scramble. Cancelling the print dialog
    // renders nothing. Preview renders without printing (the preview window
    // shows the pages). The scratch folder and its page files are removed at
    // the end, also when the job fails; the failure then reaches the caller.
    void PrintProblems(const std::vector<TQVKProblem *> &Problems, QWidget *ProgressForm, bool Preview);
    // Shows the rendered pages of a previewed job while its page files
    // exist instead of the preview window.
    std::function<void(TQVKPrinter &)> OnPreview;
    // The single-problem job: Prepare, then print.
    void PrintProblem();
    // The single-problem job shown in the preview window.
    void PreviewProblem();
    // Shows the rendered job: OnPreview when set, else the preview window,
    // run modally through the presenter; answers the window's result.
    int ShowPreview();
    // Runs Dialog, a window of the job (the preview, a print or printer
    // dialog), modally through the presenter, as one EndJobWindows closes.
    int RunJobWindow(QDialog *Dialog, const QString &Kind);
    // Closes the job's open windows as their Cancel or Close does, the
    // innermost first; the job then ends as it ends after those.
    void EndJobWindows();
    // The job's innermost open window; null when none is open.
    QDialog *JobWindow() const;
    // Measures the printer, builds the print header and renders.
    void Prepare();
    // Prints every page: a new printer page before each but the first.
    // Throws Exception when the output cannot be opened.
    void Print();
    void ResetPages();

    bool BatchMode = false;
    QString ScratchFolder;
    int SavedPageCount = 0;
    QStringList PageFiles;
    // Problem order of the last batch.
    std::vector<TQVKProblem *> Problems;

    int GetPageCount() const;
    int GetAnswerPageCount() const;
    // Draws page Index (problem pages, then answer pages) at Scale with the
    // margins, the print header and the footer.
    void DrawPage(QPainter &Canvas, double Scale, int Index);
    double FitScale(int Width, int Height) const;
    void RenderPageBitmap(QImage &Bitmap, int Index, double Scale);

    // ---- pagination of one problem (QVKPrintLayouts.cpp) -------------------------
    // Places Block from PageY on: the fit check (in a batch), the question
    // header and label, the frames by the layout type, the extras. Force
    // draws the extras even when they hold no answers or popup content (the
    // message of a problem that cannot be printed).
    void Paginate(const TQVKPrintBlock &Block, bool Force = false);
    // One problem of the job: in a batch on the page in memory (a quarter
    // inch below the problem before it), else on a new page; then Paginate.
    void PlaceProblem(const TQVKPrintBlock &Block, bool Force);
    // Starts a job's pagination in memory: pages dropped, position 0.
    void BeginPagination();
    // Closes the page being drawn; in a batch writes it to its file.
    void FinishPagination();
    int PageY = 0;
    int AnswerY = 0;
    bool AnswerTableUsed = false;
    bool PopupContentUsed = false;
    bool Tracing = false;
    std::vector<TQVKPrintMark> Trace;
    // The page images in memory.
    TPrintPage *Page(int Index) const;
    int PagesInMemory() const { return int(FPages.size()); }

private:
    // The job's windows being run, the outermost first.
    std::vector<QPointer<QDialog>> FJobWindows;
    void MeasurePrinter();
    void BuildPrintHeader();
    void RenderProblems();
    void RenderProblem();
    // The steps of RenderProblem. A print panel per frame of the problem,
    // with the frame's width in printer pixels.
    void MakeFramePanels(int FrameCount, std::vector<std::unique_ptr<TQVKFramePanel>> &Panels,
                         std::vector<int> &Widths) const;
    // The steps shown so far into the frames' panels; the popup content and
    // the answer table into Extras.
    void RenderFrames(const std::vector<std::unique_ptr<TQVKFramePanel>> &Panels, TQVKFramePanel &Extras);
    // How the reports print the controls in the panels: each through its
    // object. Empty without a problem.
    TRVPrintComponent PrintComponentFor(const std::vector<std::unique_ptr<TQVKFramePanel>> &Panels) const;
    // The controls printed in Docs, with their objects and properties.
    struct TPrintedControl
    {
        QObject *Control;
        class TQVKNamedObject *Object;
        QString Property;
    };
    std::vector<TPrintedControl> PrintedControls(const std::vector<TRVDocument *> &Docs) const;
    void AddPopupStepContent(TRVDocument &Extras, QObject *View, const std::vector<TPrintedControl> &Controls);
    void BuildAnswerTable(TRVDocument &Extras, QObject *View, const std::vector<TPrintedControl> &Controls);
    void RenderAnswers();
    QObject *HostControl(TRVItemContainer &Cell, QObject *View, const QString &Name, const TRVStyle *Style);
    void RemoveScratchFolder();
    void SavePageFile();
    std::unique_ptr<TPrintPage> LoadPage(int Index) const;
    void ShowError(const QString &Text);

    // Pagination steps.
    QPainter &Canvas();
    int PageIndex() const;
    void StartNewPage();
    void CheckPageLimit(int N);
    void DrawQuestionLabel(int Y, const QString &Text, bool Cont);
    void DrawProblemSeparator(bool HasHeader);
    void DrawFrameBox(IRVReport *F, int Width, int PageNo);
    void DrawBoxEdges(const QRect &R, unsigned Edges);
    void DrawReport(IRVReport *R, const QString &Name, int X, int Y, int PageNo);
    void FitCheck(const TQVKPrintBlock &Block);
    void BeginProblem(const TQVKPrintBlock &Block);
    // The block's next page: the first is the page it starts on, each later
    // one a new page; raises past the page limit.
    void NextBlockPage();
    // The two columns' boxes from FY down to Bottom, frames FirstFrame and
    // the next: open at the bottom until both have ended.
    void DrawColumnBoxes(const TQVKPrintBlock &Block, size_t FirstFrame, int Bottom);
    // Where a frame that runs on continues on its next page: at the height
    // it began (a full frame, a top frame), at the top, or where the page's
    // problem began (PageY, the top once a page was started for it).
    enum class TNextPageY { Same, Top, PageStart };
    // Frame Index of Block page by page from (FX, FY) until it has no more,
    // boxed, each page after the first on a new one; FBlockPage
    // counts the pages and FBottom follows the last one drawn. SpareTopPage
    // allows a top frame one page more than the limit.
    void PageFrame(const TQVKPrintBlock &Block, size_t Index, bool SpareTopPage, TNextPageY NextY);
    // The first two frames of Block side by side from FY, page by page
    // until both have ended; FBottom follows the lower one. Each frame gets
    // its own box, or with ColumnBoxes the two columns are boxed to the
    // same depth (the page's foot while either goes on).
    void PageColumns(const TQVKPrintBlock &Block, bool ColumnBoxes);
    void LayoutFull(const TQVKPrintBlock &Block);
    void LayoutTopBottom(const TQVKPrintBlock &Block);
    void LayoutLeftRight(const TQVKPrintBlock &Block);
    void LayoutSplitTop(const TQVKPrintBlock &Block);
    void LayoutSplitColumns(const TQVKPrintBlock &Block, int LowerColumn);
    void LayoutSplitBottom(const TQVKPrintBlock &Block);
    void DrawExtras(const TQVKPrintBlock &Block, int Y, bool Force);
    int Indent() const;
    int Gap() const;
    int FrameX(const TQVKPrintBlock &Block, int Column) const;
    // The width of the extras below the frames: as far as the frames reach
    // (their rules and tables line up with the frames' right edge), the
    // content column's width without frames.
    int ExtrasWidth(const TQVKPrintBlock &Block) const;

    std::unique_ptr<TPrintDevice> FDevice;
    bool FFixedMetrics = false;
    bool FLandscape = false;
    int FPhysicalWidth = 0, FPhysicalHeight = 0, FDpiX = 96, FDpiY = 96;
    int FContentWidth = 0, FContentHeight = 0;
    QString FPrintHeader;
    std::unique_ptr<TPrintPage> FPrintHeaderImage;
    int FPrintHeaderHeight = 0;
    std::vector<std::unique_ptr<TPrintPage>> FPages;
    std::vector<std::unique_ptr<TPrintPage>> FAnswerPages;
    bool FAnswerPageOpen = false;
    QStringList FAnswerObjectNames;

    // Working state of the pagination.
    int FX = 0, FY = 0, FBlockPage = 0, FBottom = 0;
    QColor FBorderColor = QColor(192, 192, 192);
    TQVKPrintBlock const *FBlock = nullptr;
};
