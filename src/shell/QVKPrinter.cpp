// TQVKPrinter: the jobs, the rendering of a problem and the drawing and
// printing of pages (see QVKPrinter.h).

#include "shell/QVKPrinter.h"

#include "page/QVKFramePanel.h"
#include "platform/richtext/RVColor.h"
#include "problem/QVKProblem.h"
#include "richtextxml/RichViewXML.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace {

// A document of its own for a header: "Times New Roman" 10 in its first
// text style, no margins; rich-text XML after "<rvxml>", else plain text.
struct THeaderDoc
{
    TRVStyle Style;
    TRVDocument Doc{&Style};
    THeaderDoc()
    {
        TFontInfo f;
        f.FontName = QStringLiteral("Times New Roman");
        f.Size = 10;
        if (Style.TextStyles.isEmpty())
            Style.AddTextStyle(f);
        else
            Style.TextStyles[0] = f;
        Doc.LeftMargin = Doc.RightMargin = Doc.TopMargin = Doc.BottomMargin = 0;
    }
    // Throws on text that is not valid rich-text XML; what was read stays.
    void Load(const QString &Text)
    {
        if (Text.startsWith(QLatin1String("<rvxml>"))) {
            TRichViewXML xml;
            xml.RichView = &Doc;
            xml.StyleLoadingMode = slmReplace;
            xml.UseStyleNames = true;
            QByteArray bytes = Text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            xml.LoadFromStream(buffer);
        } else {
            auto item = std::make_unique<TRVItem>(0);
            item->ItemText = Text;
            Doc.Items.Add(std::move(item));
        }
    }
};

void AddParagraph(TRVDocument &Doc, const QString &Text)
{
    auto item = std::make_unique<TRVItem>(0);
    item->ItemText = Text;
    Doc.Items.Add(std::move(item));
}

} // namespace

TQVKPrinter::TQVKPrinter() = default;

TQVKPrinter::~TQVKPrinter() = default;

void TQVKPrinter::SetDevice(std::unique_ptr<TPrintDevice> Device)
{
    FDevice = std::move(Device);
}

TPrintDevice *TQVKPrinter::Device()
{
    if (!FDevice)
        FDevice = TPrintDevice::CreateDefault();
    return FDevice.get();
}

void TQVKPrinter::SetFixedMetrics(int PhysicalWidth, int PhysicalHeight, int DpiX, int DpiY)
{
    FFixedMetrics = true;
    FPhysicalWidth = PhysicalWidth;
    FPhysicalHeight = PhysicalHeight;
    FDpiX = DpiX;
    FDpiY = DpiY;
    MeasurePrinter();
}

void TQVKPrinter::SetPrintHeader(const QString &Text)
{
    if (Text != FPrintHeader)
        FPrintHeader = Text;
}

void TQVKPrinter::MeasurePrinter()
{
    if (!FFixedMetrics) {
        TPrintDevice *d = Device();
        FPhysicalWidth = d->PhysicalWidth();
        FPhysicalHeight = d->PhysicalHeight();
        FDpiX = qMax(1, d->DpiX());
        FDpiY = qMax(1, d->DpiY());
    }
    FContentHeight = FPhysicalHeight - qRound((TopMargin + BottomMargin) * FDpiY);
    FContentWidth = FPhysicalWidth - qRound((LeftMargin + RightMargin) * FDpiX);
    FPrintHeaderHeight = 0;
    FPrintHeaderImage.reset();
}

void TQVKPrinter::ShowError(const QString &Text)
{
    if (IMessagePresenter *p = MessagePresenter())
        p->ShowMessage(Text);
}

void TQVKPrinter::BuildPrintHeader()
{
    if (FPrintHeader.isEmpty())
        return;
    try {
        THeaderDoc header;
        header.Load(FPrintHeader);
        TRVReportHelper report(header.Doc);
        report.Init(FContentWidth, FDpiY);
        report.FormatNextPage(FContentHeight);
        const int height = report.LastPageHeight() + qRound(FDpiY * 0.25);
        auto image = std::make_unique<TPrintPage>(QSize(FContentWidth, FContentHeight), FDpiX, FDpiY);
        report.DrawPageAt(0, 0, 1, image->Canvas(), false, height);
        image->Close();
        FPrintHeaderImage = std::move(image);
        FPrintHeaderHeight = height;
        FContentHeight -= height;
    } catch (const Exception &e) {
        FPrintHeaderImage.reset();
        FPrintHeaderHeight = 0;
        ShowError(QStringLiteral("An error occurred processing the print header.\nError: ") + e.Message);
    }
}

void TQVKPrinter::Prepare()
{
    MeasurePrinter();
    BuildPrintHeader();
    if (BatchMode)
        RenderProblems();
    else {
        BeginPagination();
        RenderProblem();
        FinishPagination();
    }
}

void TQVKPrinter::ResetPages()
{
    PageY = 0;
    AnswerY = 0;
    FPages.clear();
    FAnswerPages.clear();
}

TPrintPage *TQVKPrinter::Page(int Index) const
{
    return Index >= 0 && Index < int(FPages.size()) ? FPages[size_t(Index)].get() : nullptr;
}

void TQVKPrinter::SavePageFile()
{
    if (FPages.empty())
        return;
    ++SavedPageCount;
    const QString name = QDir(ScratchFolder).filePath(QString::asprintf("page%.3d.wmf", SavedPageCount));
    if (!FPages.back()->Save(name))
        throw Exception(QStringLiteral("Cannot write the page file \"%1\".").arg(name));
    PageFiles << name;
    FPages.clear();
}

void TQVKPrinter::RemoveScratchFolder()
{
    for (const QString &f : std::as_const(PageFiles))
        QFile::remove(f);
    PageFiles.clear();
    if (!ScratchFolder.isEmpty())
        QDir(ScratchFolder).removeRecursively();
    ScratchFolder.clear();
}

void TQVKPrinter::RenderProblems()
{
    for (const QString &f : std::as_const(PageFiles))
        QFile::remove(f);
    PageFiles.clear();
    BeginPagination();
    for (size_t i = 0; i < Problems.size(); ++i) {
        QuestionLabel = QString::asprintf("%d.", int(i + 1));
        Problem = Problems[i];
        RenderProblem();
    }
    FinishPagination();
}

void TQVKPrinter::PrintProblems(const std::vector<TQVKProblem *> &AProblems, QWidget *ProgressForm, bool Preview)
{
    if (!Preview && ShowPrintDialog) {
        QPrintDialog dialog(&Device()->Printer());
        if (RunModalDialog(&dialog, QStringLiteral("Print"), QString()) != QDialog::Accepted)
            return;
    }
    BatchMode = true;
    struct TCleanUp
    {
        TQVKPrinter *P;
        ~TCleanUp()
        {
            P->BatchMode = false;
            P->RemoveScratchFolder();
        }
    } cleanUp{this};
    ScratchFolder = CreateScratchFolder(QStringLiteral("CORV"));
    Problems = AProblems;
    if (Scramble) {
        const int n = int(Problems.size());
        for (int i = 0; i < n; ++i)
            std::swap(Problems[size_t(i)], Problems[size_t(RandomInt(n))]);
    }
    Prepare();
    if (ProgressForm)
        ProgressForm->hide();
    if (Preview) {
        if (OnPreview)
            OnPreview(*this);
    } else
        Print();
}

void TQVKPrinter::PrintProblem()
{
    Prepare();
    Print();
}

void TQVKPrinter::RenderProblem()
{
    TQVKProblem *problem = Problem;
    if (!BatchMode && problem)
        problem->StoreAnswers();
    struct TPrinting
    {
        TQVKProblem *P;
        ~TPrinting()
        {
            if (P)
                P->Printing = false;
        }
    } printing{problem};
    if (problem)
        problem->Printing = true;

    int frameCount = 0;
    if (problem && problem->LayoutManager) {
        const bool notest = problem->ProblemType != qvkSocraticEx
                            && problem->MetaValue(QStringLiteral("notest")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        if (!(BatchMode && notest))
            frameCount = problem->LayoutManager->GetFrameCount();
    }

    // One print panel per frame: its view is where the steps are rendered
    // and its controls are made.
    std::vector<std::unique_ptr<TQVKFramePanel>> panels;
    std::vector<std::unique_ptr<TRVReportHelper>> reports;
    TQVKPrintBlock block;
    for (int i = 0; i < frameCount; ++i) {
        auto panel = std::make_unique<TQVKFramePanel>();
        panel->SetProblem(problem);
        TRVDocument &doc = panel->RichDocument();
        doc.TopMargin = 4;
        doc.LeftMargin = 8;
        doc.BottomMargin = 4;
        int w = 0;
        TQVKFrame *frame = problem->LayoutManager->GetFrame(i);
        if (!BatchMode && frame) {
            if (auto *onScreen = qobject_cast<TQVKFramePanel *>(frame->PanelObject.data()))
                w = onScreen->View()->width();
        }
        if (w <= 0 && frame)
            w = problem->LayoutManager->GetWindowFrameWidth(frame->WindowName);
        if (w <= 0)
            w = 812;
        block.FrameWidths.push_back(qMax(1, int(qint64(w) * FDpiX / ScreenPixelsPerInch)));
        panels.push_back(std::move(panel));
    }
    auto extrasPanel = std::make_unique<TQVKFramePanel>();
    if (problem)
        extrasPanel->SetProblem(problem);
    extrasPanel->RichDocument().TopMargin = 0;
    extrasPanel->RichDocument().BottomMargin = 0;

    std::unique_ptr<THeaderDoc> questionHeader;
    if (problem && !problem->PrintQuestionHeader.isEmpty()) {
        questionHeader = std::make_unique<THeaderDoc>();
        try {
            questionHeader->Load(problem->PrintQuestionHeader);
        } catch (const Exception &e) {
            ShowError(QStringLiteral("An error occurred processing the question header.\nError: ") + e.Message);
        }
    }

    AnswerTableUsed = false;
    PopupContentUsed = false;
    if (frameCount == 0) {
        AddParagraph(extrasPanel->RichDocument(),
                     problem ? QStringLiteral("Sorry, the layout for this question is not suitable for printing.")
                             : QStringLiteral("Sorry, there was an error loading this question."));
    } else {
        // Homework printed in a batch shows every step reached so far.
        const bool allSteps = BatchMode && problem->HomeworkMode && !problem->ReviewMode;
        TQVKElement *step = problem->CurrentStep;
        const bool renderAll = problem->RenderAll;
        if (allSteps) {
            problem->CurrentStep = nullptr;
            problem->RenderAll = true;
        }
        std::vector<TQVKProblem::TRenderView> views;
        for (auto &p : panels)
            views.push_back({&p->RichDocument(), p->ViewObject()});
        try {
            problem->RenderShownSteps(views);
        } catch (const Exception &e) {
            ShowError(QStringLiteral("An error occurred while playing a problem.\n") + e.Message);
        }
        if (allSteps) {
            problem->CurrentStep = step;
            problem->RenderAll = renderAll;
        }
    }

    for (size_t i = 0; i < panels.size(); ++i) {
        reports.push_back(std::make_unique<TRVReportHelper>(panels[i]->RichDocument()));
        reports.back()->Init(block.FrameWidths[i], FDpiY);
        block.Frames.push_back(reports.back().get());
    }
    TRVReportHelper extras(extrasPanel->RichDocument());
    extras.Init(FContentWidth - Indent(), FDpiY);
    block.Extras = &extras;
    std::unique_ptr<TRVReportHelper> header;
    if (questionHeader) {
        header = std::make_unique<TRVReportHelper>(questionHeader->Doc);
        header->Init(FContentWidth, FDpiY);
        block.QuestionHeader = header.get();
    }
    if (problem) {
        block.BorderColor = RVToQColor(problem->InActiveBorderColor, QColor(192, 192, 192));
        if (problem->LayoutManager)
            block.LayoutType = problem->LayoutManager->LayoutType;
    }

    PlaceProblem(block, frameCount == 0);
}

void TQVKPrinter::PlaceProblem(const TQVKPrintBlock &Block, bool Force)
{
    FBlockPage = 0;
    if (!BatchMode || FPages.empty())
        StartNewPage();
    if (PageY > 0)
        PageY += qRound(FDpiY * 0.25);
    Paginate(Block, Force);
}

int TQVKPrinter::GetPageCount() const
{
    return BatchMode ? int(PageFiles.size()) : int(FPages.size());
}

int TQVKPrinter::GetAnswerPageCount() const
{
    return int(FAnswerPages.size());
}

std::unique_ptr<TPrintPage> TQVKPrinter::LoadPage(int Index) const
{
    if (Index < 0 || Index >= PageFiles.size())
        return nullptr;
    return TPrintPage::Load(PageFiles[Index]);
}

void TQVKPrinter::DrawPage(QPainter &Canvas, double Scale, int Index)
{
    std::unique_ptr<TPrintPage> loaded;
    TPrintPage *page = nullptr;
    const bool answers = Index >= GetPageCount();
    if (!answers) {
        if (BatchMode) {
            loaded = LoadPage(Index);
            page = loaded.get();
        } else
            page = Page(Index);
    } else if (Index - GetPageCount() < int(FAnswerPages.size()))
        page = FAnswerPages[size_t(Index - GetPageCount())].get();
    if (!page)
        return;

    const double dx = Canvas.device()->logicalDpiX(), dy = Canvas.device()->logicalDpiY();
    const int left = qRound(dx * LeftMargin * Scale);
    const int top = qRound(Scale * dy * TopMargin);
    int headerOffset = 0;
    if (FPrintHeaderImage && FPrintHeaderHeight > 0) {
        FPrintHeaderImage->PlayInto(Canvas, QRectF(left, top, qRound(Scale * FPrintHeaderImage->MMWidth() * dx / 2540),
                                                   qRound(Scale * FPrintHeaderImage->MMHeight() * dy / 2540)));
        headerOffset = qRound(Scale * FPrintHeaderHeight * dy / FDpiY);
    }
    const QRect target(left, top + headerOffset, qRound(Scale * page->MMWidth() * dx / 2540),
                       qRound(Scale * page->MMHeight() * dy / 2540));
    page->PlayInto(Canvas, target);

    const int total = answers ? GetAnswerPageCount() : GetPageCount();
    if (total > 1) {
        const QString text = answers
                                 ? QString::asprintf("Answers - Page %d of %d", Index - GetPageCount() + 1, total)
                                 : QString::asprintf("Page %d of %d", Index + 1, total);
        Canvas.save();
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(qMax(1, qRound(dy * 11 * Scale / 72)));
        Canvas.setFont(f);
        Canvas.setPen(Qt::black);
        const QFontMetrics fm(f, Canvas.device());
        const int x = left + (target.width() - fm.horizontalAdvance(text)) / 2;
        Canvas.drawText(x, target.bottom() + 1 + fm.height() + fm.ascent(), text);
        Canvas.restore();
    }
}

double TQVKPrinter::FitScale(int Width, int Height) const
{
    const double a = FPhysicalWidth > 0 ? double(Width) * FDpiX / (double(FPhysicalWidth) * ScreenPixelsPerInch) : 1.0;
    const double b = FPhysicalHeight > 0 ? double(Height) * FDpiY / (double(FPhysicalHeight) * ScreenPixelsPerInch) : 1.0;
    return qMin(a, b);
}

void TQVKPrinter::RenderPageBitmap(QImage &Bitmap, int Index, double Scale)
{
    const int w = qMax(1, qRound(FPhysicalWidth * Scale * ScreenPixelsPerInch / FDpiX));
    const int h = qMax(1, qRound(FPhysicalHeight * Scale * ScreenPixelsPerInch / FDpiY));
    Bitmap = QImage(w, h, QImage::Format_ARGB32);
    // The bitmap's resolution is the screen's, as the page is laid out at.
    const int dpm = qRound(ScreenPixelsPerInch / 0.0254);
    Bitmap.setDotsPerMeterX(dpm);
    Bitmap.setDotsPerMeterY(dpm);
    Bitmap.fill(Qt::white);
    QPainter p(&Bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawPage(p, Scale, Index);
}

void TQVKPrinter::Print()
{
    TPrintDevice *d = Device();
    QString error;
    QPainter *p = d->BeginDocument(error);
    if (!p)
        throw Exception(error);
    struct TEnd
    {
        TPrintDevice *D;
        ~TEnd() { D->EndDocument(); }
    } end{d};
    const int n = GetPageCount() + GetAnswerPageCount();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            d->NewPage();
        DrawPage(*p, 1.0, i);
    }
}

