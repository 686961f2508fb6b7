// TQVKPrinter: the jobs, the rendering of a problem and the drawing and
// printing of pages (see QVKPrinter.h).

#include "shell/QVKPrinter.h"

#include "shell/FrmPrintPreview.h"

#include "page/QVKFramePanel.h"
#include "platform/richtext/RVColor.h"
#include "problem/QVKAnswerKind.h"
#include "problem/QVKMessage.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "platform/richtext/RVTable.h"
#include "richtextxml/RichViewXML.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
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
            xml.LoadFromText(Text);
        } else {
            auto item = std::make_unique<TRVItem>(0);
            item->ItemText = Text;
            Doc.Items.Add(std::move(item));
        }
    }
};

bool ReportFits(IRVReport &R, int Height)
{
    return R.Finished() && Height >= R.LastPageHeight();
}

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
    if (!FDevice) {
        FDevice = TPrintDevice::CreateDefault();
        FDevice->SetLandscape(FLandscape);
    }
    return FDevice.get();
}

void TQVKPrinter::SetLandscape(bool Landscape)
{
    FLandscape = Landscape;
    if (FDevice)
        FDevice->SetLandscape(Landscape);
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
        p->ShowMessageBox(Text, TMessageKind::Error);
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
        if (AnswerSheet && Problem)
            RenderAnswers();
    }
    FinishPagination();
    for (auto &page : FAnswerPages)
        page->Close();
}

void TQVKPrinter::PrintProblems(const std::vector<TQVKProblem *> &AProblems, QWidget *ProgressForm, bool Preview)
{
    if (!Preview && ShowPrintDialog) {
        QPrintDialog dialog(&Device()->Printer());
        if (RunJobWindow(&dialog, QStringLiteral("Print")) != QDialog::Accepted)
            return;
        Device()->AdoptPrinter();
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
    if (Preview)
        ShowPreview();
    else
        Print();
}

void TQVKPrinter::PrintProblem()
{
    Prepare();
    Print();
}

void TQVKPrinter::PreviewProblem()
{
    Prepare();
    ShowPreview();
}

int TQVKPrinter::ShowPreview()
{
    if (OnPreview) {
        OnPreview(*this);
        return QDialog::Rejected;
    }
    TfrmPrintPreview preview;
    preview.Attach(this);
    return RunJobWindow(&preview, QStringLiteral("Print Preview"));
}

int TQVKPrinter::RunJobWindow(QDialog *Dialog, const QString &Kind)
{
    FJobWindows.emplace_back(Dialog);
    struct TPop
    {
        std::vector<QPointer<QDialog>> &Windows;
        ~TPop() { Windows.pop_back(); }
    } pop{FJobWindows};
    return RunModalDialog(Dialog, Kind, QString());
}

void TQVKPrinter::EndJobWindows()
{
    for (auto it = FJobWindows.rbegin(); it != FJobWindows.rend(); ++it)
        if (QDialog *dialog = it->data())
            dialog->reject();
}

QDialog *TQVKPrinter::JobWindow() const
{
    for (auto it = FJobWindows.rbegin(); it != FJobWindows.rend(); ++it)
        if (QDialog *dialog = it->data())
            return dialog;
    return nullptr;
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

    std::vector<std::unique_ptr<TQVKFramePanel>> panels;
    // Every widget made posts events (its polish and layout requests) that
    // no event loop delivers while the printout runs, and a widget that goes
    // with one searches every event posted: they are delivered, once, before
    // the panels go.
    struct TDeliverPostedEvents
    {
        ~TDeliverPostedEvents() { QCoreApplication::sendPostedEvents(); }
    } deliverPostedEvents;
    std::vector<std::unique_ptr<TRVReportHelper>> reports;
    TQVKPrintBlock block;
    MakeFramePanels(frameCount, panels, block.FrameWidths);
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
        RenderFrames(panels, *extrasPanel);
    }

    const TRVPrintComponent printComponent = PrintComponentFor(panels);
    for (size_t i = 0; i < panels.size(); ++i) {
        reports.push_back(std::make_unique<TRVReportHelper>(panels[i]->RichDocument()));
        reports.back()->PrintComponent = printComponent;
        reports.back()->Init(block.FrameWidths[i], FDpiY);
        block.Frames.push_back(reports.back().get());
    }
    if (problem && problem->LayoutManager)
        block.LayoutType = problem->LayoutManager->LayoutType;
    TRVReportHelper extras(extrasPanel->RichDocument());
    extras.PrintComponent = printComponent;
    extras.Init(ExtrasWidth(block), FDpiY);
    block.Extras = &extras;
    std::unique_ptr<TRVReportHelper> header;
    if (questionHeader) {
        header = std::make_unique<TRVReportHelper>(questionHeader->Doc);
        header->Init(FContentWidth, FDpiY);
        block.QuestionHeader = header.get();
    }
    if (problem)
        block.BorderColor = RVToQColor(problem->InActiveBorderColor, QColor(192, 192, 192));

    PlaceProblem(block, frameCount == 0);
}

void TQVKPrinter::MakeFramePanels(int FrameCount, std::vector<std::unique_ptr<TQVKFramePanel>> &Panels,
                                  std::vector<int> &Widths) const
{
    // One print panel per frame: its view is where the steps are rendered
    // and its controls are made.
    TQVKProblem *problem = Problem;
    for (int i = 0; i < FrameCount; ++i) {
        auto panel = std::make_unique<TQVKFramePanel>();
        panel->View()->SetControlsHidden(true);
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
        Widths.push_back(qMax(1, int(qint64(w) * FDpiX / ScreenPixelsPerInch)));
        // The panel is as wide as the frame on screen, so that its controls
        // take the sizes they have there (a field grows with its answer up
        // to a line of the frame). A control is printed by rendering its
        // widget, and Qt prepares a widget for that by walking its window
        // first: a window never shown is laid out again, a visible widget's
        // whole window is walked. The panel is shown, but never on a screen,
        // and its controls stay hidden (its view was told so above), so that
        // each control printed walks only the widgets shown, not the
        // thousands of other controls.
        panel->resize(w, panel->height());
        panel->setAttribute(Qt::WA_DontShowOnScreen);
        panel->show();
        Panels.push_back(std::move(panel));
    }
}

void TQVKPrinter::RenderFrames(const std::vector<std::unique_ptr<TQVKFramePanel>> &Panels, TQVKFramePanel &Extras)
{
    TQVKProblem *problem = Problem;
    const int frameCount = int(Panels.size());
    // Homework printed in a batch shows every step reached so far.
    const bool allSteps = BatchMode && problem->HomeworkMode && !problem->ReviewMode;
    TQVKElement *step = problem->CurrentStep;
    const bool renderAll = problem->RenderAll;
    if (allSteps) {
        problem->CurrentStep = nullptr;
        problem->RenderAll = true;
    }
    std::vector<TQVKProblem::TRenderView> views;
    for (auto &p : Panels)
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
    // A frame that shows nothing yet keeps the lines it has on screen
    // rather than shrinking to a flat box of its margins.
    for (int i = 0; i < frameCount; ++i) {
        TRVDocument &doc = Panels[size_t(i)]->RichDocument();
        if (doc.Items.Count() > 0)
            continue;
        const TQVKFrame *frame = problem->LayoutManager->GetFrame(i);
        const int lines = frame && frame->MinLines > 0 ? frame->MinLines : 6;
        for (int l = 0; l < lines; ++l)
            AddParagraph(doc, QStringLiteral(" "));
    }
    std::vector<TRVDocument *> docs;
    for (auto &p : Panels)
        docs.push_back(&p->RichDocument());
    const auto controls = PrintedControls(docs);
    // The controls made here for the extras are the printout's own:
    // the page's placed controls stay as they were.
    const size_t placed = problem->ObjectManager->ControlInfos.size();
    AddPopupStepContent(Extras.RichDocument(), Extras.ViewObject(), controls);
    BuildAnswerTable(Extras.RichDocument(), Extras.ViewObject(), controls);
    if (problem->ObjectManager->ControlInfos.size() > placed)
        problem->ObjectManager->ControlInfos.resize(placed);
}

TRVPrintComponent TQVKPrinter::PrintComponentFor(const std::vector<std::unique_ptr<TQVKFramePanel>> &Panels) const
{
    // Every control on the page is printed through its object, which draws
    // what the student sees. The frames' controls are known by the items
    // that host them (the printed copies are not all kept among the
    // problem's placed controls); any other goes to the problem.
    TQVKProblem *problem = Problem;
    if (!problem)
        return {};
    std::vector<TRVDocument *> printedDocs;
    for (auto &p : Panels)
        printedDocs.push_back(&p->RichDocument());
    QHash<QObject *, TPrintedControl> printed;
    for (const TPrintedControl &c : PrintedControls(printedDocs))
        printed.insert(c.Control, c);
    return [problem, printed](QObject *Control, QPainter &Painter, const QRect &Rect) {
        const auto it = printed.constFind(Control);
        if (it == printed.constEnd())
            return problem->PrintComponent(Control, Painter, Rect);
        TQVKControlInfo info(it->Control, it->Object, nullptr, it->Property, 0, 0);
        return it->Object->GetPrintImage(&info, Painter, Rect);
    };
}

std::vector<TQVKPrinter::TPrintedControl> TQVKPrinter::PrintedControls(const std::vector<TRVDocument *> &Docs) const
{
    std::vector<TPrintedControl> out;
    if (!Problem)
        return out;
    for (TRVDocument *doc : Docs) {
        RVForEachItem(doc->Items, [&](TRVItem &Item, TRVItemContainer &, int) {
            if (Item.StyleNo != rvsQVKControl)
                return;
            auto &c = static_cast<TQVKRVControlItemInfo &>(Item);
            // A control item is named by the reference it was made from:
            // the object's name, then "." and the property shown.
            const QString ref = Item.ItemText;
            const int dot = ref.indexOf(QLatin1Char('.'));
            TQVKNamedObject *object = Problem->ObjectManager->FindObject(dot < 0 ? ref : ref.left(dot));
            if (c.Control() && object)
                out.push_back({c.Control(), object, dot < 0 ? QString() : ref.mid(dot + 1)});
        });
    }
    return out;
}

QObject *TQVKPrinter::HostControl(TRVItemContainer &Cell, QObject *View, const QString &Name, const TRVStyle *Style)
{
    QString name = Name;
    QObject *control = nullptr;
    try {
        control = Problem->CreateObjectControl(View, name, QString());
    } catch (const Exception &) {
        return nullptr;
    }
    if (!control)
        return nullptr;
    if (auto *w = qobject_cast<QWidget *>(control)) {
        w->setParent(qobject_cast<QWidget *>(View));
        w->hide();
    }
    auto item = std::make_unique<TQVKRVControlItemInfo>(control, TRVVAlign::Baseline, 0, Style);
    item->ItemText = Name;
    TQVKRVControlItemInfo *placed = item.get();
    Cell.Add(std::move(item));
    // The object fills its new control as it does on the page: a graph
    // answer's "output" takes the problem's graph with the answer drawn on
    // it, rather than a blank graph of the default axes.
    if (TQVKControlInfo *info = Problem->ObjectManager->FindControlInfo(control); info && info->Object) {
        try {
            info->Object->UpdateControlItem(View, placed);
        } catch (...) {
            // A control that cannot be filled prints as it was made.
        }
    }
    return control;
}

void TQVKPrinter::AddPopupStepContent(TRVDocument &Extras, QObject *View, const std::vector<TPrintedControl> &Controls)
{
    PopupContentUsed = false;
    bool any = false;
    // Each popup prints every step of its message under its own caption,
    // also a step that a popup before it printed: the reader finds under
    // each popup what pressing it shows.
    for (const TPrintedControl &c : Controls) {
        auto *popup = dynamic_cast<TQVKPopupStep *>(c.Object);
        if (!popup || popup->IsWebLink || popup->NoPrint || (popup->InvisibleInTests && Problem->TestMode))
            continue;
        TQVKMessage *message = popup->GetMessage();
        if (!message)
            continue;
        for (int i = 0; i < message->GetStepCount(); ++i) {
            QString stepName;
            message->GetStepName(i, stepName);
            TQVKStep *step = Problem->FindStep(stepName);
            if (!step)
                continue;
            try {
                AddParagraph(Extras, QStringLiteral(" "));
                QString caption;
                popup->GetCaption(caption);
                AddParagraph(Extras, caption);
                auto rule = std::make_unique<TRVBreakItemInfo>();
                rule->Color = 0x808080;
                rule->LineWidth = 1;
                Extras.Items.Add(std::move(rule));
                Problem->AppendRichText(Extras, View, step->RichText, false, qvkNextLine);
            } catch (const Exception &) {
                // A step that cannot be shown is left out of the printout.
            }
        }
        PopupContentUsed = true;
        any = true;
    }
    if (any)
        AddParagraph(Extras, QStringLiteral(" "));
}

void TQVKPrinter::BuildAnswerTable(TRVDocument &Extras, QObject *View, const std::vector<TPrintedControl> &Controls)
{
    AnswerTableUsed = false;
    FAnswerObjectNames.clear();
    if (!(BatchMode || Problem->ProblemType != qvkSocraticEx))
        return;
    std::vector<TQVKNamedObject *> rows;
    for (const TPrintedControl &c : Controls) {
        TQVKControlInfo info(c.Control, c.Object, nullptr, c.Property, 0, 0);
        IQVKAnswerKind *kind = AnswerKindInterface(c.Object);
        // An answer object's own control, also once it is finished (when
        // it no longer takes input and so no longer counts as an answer
        // control on the page): the answer sheet and the answers asked for
        // list every answer, not only those still open.
        const bool answer = c.Object->IsAnswerControl(&info) || (kind && c.Property.isEmpty());
        if (!answer)
            continue;
        if (!FAnswerObjectNames.contains(c.Object->Name()))
            FAnswerObjectNames << c.Object->Name();
        const bool essay = kind && kind->AnswerKind() == TQVKAnswerKind::Essay;
        // With the answers asked for, every answer gets its row but an essay
        // (its sample answer is a text of its own, not an answer to copy);
        // without, only what the student got wrong and is done with.
        const bool row = !essay
                         && (QuestionAnswers || (!c.Object->IsCorrect() && (c.Object->IsFinished() || Problem->ReviewMode)));
        if (row && std::find(rows.begin(), rows.end(), c.Object) == rows.end())
            rows.push_back(c.Object);
    }
    auto table = std::make_unique<TRVTableItemInfo>(1, 2);
    table->BestWidth = -80;
    table->ItemText = QStringLiteral("answertbl");
    table->Color = rvcolors::clNone;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            TRVTableRow row;
            row.Cells.push_back(std::make_unique<TRVTableCellData>());
            row.Cells.push_back(std::make_unique<TRVTableCellData>());
            table->Rows.push_back(std::move(row));
        }
        TRVTableCellData *cell = table->Cell(int(r), 1);
        cell->Items.Clear();
        const QString name = rows[r]->Name() + (QuestionAnswers ? QStringLiteral(".output") : QStringLiteral(".response"));
        if (HostControl(cell->Items, View, name, Extras.Style))
            AnswerTableUsed = true;
        if (cell->Items.Count() == 0)
            cell->Items.AddEmptyText();
    }
    if (rows.empty()) {
        TRVTableCellData *cell = table->Cell(0, 1);
        cell->Items.Clear();
        auto blank = std::make_unique<TRVItem>(0);
        blank->ItemText = QStringLiteral(" ");
        cell->Items.Add(std::move(blank));
    }
    TRVTableCellData *label = table->Cell(0, 0);
    label->Items.Clear();
    QString text;
    int width = 0;
    if (QuestionAnswers) {
        text = rows.size() <= 1 ? QStringLiteral("Answer: ") : QStringLiteral("Answers: ");
        width = rows.size() <= 1 ? 60 : 70;
    } else if (!rows.empty()) {
        text = QStringLiteral("YOU ANSWERED: ");
        width = 130;
    }
    label->BestWidth = width;
    auto labelItem = std::make_unique<TRVItem>(0);
    labelItem->ItemText = text;
    label->Items.Add(std::move(labelItem));
    Extras.Items.Add(std::move(table));
    if (BatchMode && !AnswerSheet && !Problem->Correlation.trimmed().isEmpty())
        AddParagraph(Extras, QStringLiteral("Correlation: ") + Problem->Correlation.trimmed());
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

void TQVKPrinter::RenderAnswers()
{
    const bool hadPages = !FAnswerPages.empty();
    TQVKFramePanel panel;
    // Only printed from, as the frames' panels are.
    panel.View()->SetControlsHidden(true);
    panel.SetProblem(Problem);
    TRVDocument &doc = panel.RichDocument();
    doc.TopMargin = 0;
    doc.BottomMargin = 0;
    struct TPrinting
    {
        TQVKProblem *P;
        ~TPrinting() { P->Printing = false; }
    } printing{Problem};
    Problem->Printing = true;
    const size_t placed = Problem->ObjectManager->ControlInfos.size();
    const bool notest = Problem->ProblemType != qvkSocraticEx
                        && Problem->MetaValue(QStringLiteral("notest")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    if (notest)
        AddParagraph(doc, QStringLiteral("N/A"));
    else {
        for (const QString &name : std::as_const(FAnswerObjectNames)) {
            // Each answer on a line of its own.
            const int before = doc.Items.Count();
            HostControl(doc.Items, panel.ViewObject(), name + QStringLiteral(".output"), doc.Style);
            if (doc.Items.Count() > before && before > 0)
                doc.Items.Item(before).SameAsPrev = false;
        }
    }
    if (!Problem->Correlation.trimmed().isEmpty())
        AddParagraph(doc, QStringLiteral("Correlation: ") + Problem->Correlation.trimmed());
    if (Problem->ObjectManager->ControlInfos.size() > placed)
        Problem->ObjectManager->ControlInfos.resize(placed);
    if (doc.Items.Count() == 0)
        return;

    const int H = FContentHeight;
    const int answerIndent = qRound(FDpiX * 0.5);
    auto newPage = [&] {
        if (!FAnswerPages.empty())
            FAnswerPages.back()->Close();
        FAnswerPages.push_back(std::make_unique<TPrintPage>(QSize(FContentWidth, FContentHeight), FDpiX, FDpiY));
        AnswerY = 0;
    };
    if (FAnswerPages.empty())
        newPage();
    // Shown as the frames' panels are, never on a screen: a control is laid
    // out for painting only in a shown window (an essay's sample answer
    // stayed an empty box).
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    TRVReportHelper report(doc);
    report.Init(FContentWidth - answerIndent, FDpiY);
    QFont font = doc.Style && !doc.Style->TextStyles.isEmpty() ? TRVLayout::FontOf(doc.Style->TextStyles[0], FDpiY)
                                                               : QFont(QStringLiteral("Times New Roman"));
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    int y = AnswerY;
    int blockPage = 0;
    while (report.FormatNextPage(H - y)) {
        if (blockPage == 0 && y > 0 && hadPages && !ReportFits(report, H - y)) {
            // An answer block that does not fit below the one before starts
            // a new answer page.
            report.UndoLastPage();
            newPage();
            y = 0;
            continue;
        }
        if (blockPage > 0 && y > 0) {
            report.UndoLastPage();
            newPage();
            y = 0;
            continue;
        }
        ++blockPage;
        CheckPageLimit(blockPage);
        QPainter &p = FAnswerPages.back()->Canvas();
        p.save();
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetrics fm(font);
        p.drawText(0, y + fm.ascent(), QuestionLabel);
        if (blockPage > 1)
            p.drawText(0, y + fm.height() + fm.ascent(), QStringLiteral("(cont.)"));
        p.restore();
        report.DrawPageAt(answerIndent, y, blockPage, p, false, H - y);
        AnswerY = y + report.LastPageHeight() + qRound(FDpiY * 0.25);
        y = AnswerY;
    }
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
    d->EndDocument();
    // A file the student did not choose: they are told where it is.
    if (const QString written = d->DefaultPdfWritten(); !written.isEmpty())
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessageBox(QStringLiteral("No printer is installed. The printout was saved as\n%1")
                                          .arg(QDir::toNativeSeparators(written)),
                                      TMessageKind::Information);
}

