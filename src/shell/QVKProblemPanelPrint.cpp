// Printing from the panel: one problem, or every item of a test or a
// homework with the items never opened loaded for it out of sight.
#include "shell/QVKProblemPanel.h"

#include "platform/ui/ScreenFit.h"
#include "problem/QVKProblem.h"
#include "shell/FrmPrintPreview.h"
#include "shell/QVKPrinter.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <QApplication>
#include <QPrintDialog>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

bool Has(const QStringList &Options, const char *Name)
{
    return Options.contains(QLatin1String(Name), Qt::CaseInsensitive);
}

void ShowException(const Exception &E)
{
    if (IMessagePresenter *presenter = MessagePresenter())
        presenter->ShowMessage(E.Message);
}

} // namespace

// One printout from its start to its end. What waits for the printouts to
// end runs from the event loop once the last one has unwound, never inside
// a window of the printout or before the page is back.
class TQVKProblemPanel::TPrintoutRun
{
public:
    // Made before the printout disables the page, while the keys are
    // still where the student left them.
    explicit TPrintoutRun(TQVKProblemPanel &Panel) : m_Panel(Panel), m_HadKeys(Panel.Form()->window()->focusWidget())
    {
        ++m_Panel.m_PrintoutDepth;
    }
    ~TPrintoutRun()
    {
        if (--m_Panel.m_PrintoutDepth > 0)
            return;
        // Once the printout's windows have closed and the page is active.
        QMetaObject::invokeMethod(
            &m_Panel, [panel = &m_Panel, hadKeys = m_HadKeys] { panel->KeysAfterPrintout(hadKeys); },
            Qt::QueuedConnection);
        if (std::function<void()> then = std::exchange(m_Panel.m_AfterPrintout, {}))
            QMetaObject::invokeMethod(&m_Panel, std::move(then), Qt::QueuedConnection);
    }
    TPrintoutRun(const TPrintoutRun &) = delete;
    TPrintoutRun &operator=(const TPrintoutRun &) = delete;

private:
    TQVKProblemPanel &m_Panel;
    QPointer<QWidget> m_HadKeys;
};

bool TQVKProblemPanel::PrintoutRunning() const
{
    if (HelpWindowPanel && HelpWindowPanel != this && HelpWindowPanel->PrintoutRunning())
        return true;
    return m_PrintoutDepth > 0;
}

QWidget *TQVKProblemPanel::PrintoutWindow()
{
    if (HelpWindowPanel && HelpWindowPanel != this && HelpWindowPanel->PrintoutRunning())
        return HelpWindowPanel->PrintoutWindow();
    if (m_PrintoutDepth == 0)
        return nullptr;
    if (QDialog *window = Printer().JobWindow())
        return window;
    return m_PrintProgress.data();
}

void TQVKProblemPanel::EndPrintout(std::function<void()> Then)
{
    if (HelpWindowPanel && HelpWindowPanel != this && HelpWindowPanel->PrintoutRunning()) {
        HelpWindowPanel->EndPrintout(std::move(Then));
        return;
    }
    if (m_PrintoutDepth == 0) {
        if (Then)
            Then();
        return;
    }
    // Both run when asked twice (a time-up's hand-in, then the window's
    // close), in the order asked.
    if (m_AfterPrintout && Then)
        m_AfterPrintout = [first = std::move(m_AfterPrintout), then = std::move(Then)] {
            first();
            then();
        };
    else if (Then)
        m_AfterPrintout = std::move(Then);
    // The loop that loads the items stops at its next look at Cancel; an
    // open preview or print dialog closes, and the job ends as after Close.
    if (m_PrintProgress)
        m_PrintProgress->Cancelled = true;
    Printer().EndJobWindows();
}

QStringList TQVKProblemPanel::PrintOptions(const QString &Options)
{
    QStringList out;
    QString item;
    bool quoted = false, any = false;
    for (const QChar c : Options) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(',') || c.isSpace())) {
            if (any || !item.isEmpty())
                out << item;
            item.clear();
            any = false;
        } else
            item += c;
    }
    if (any || !item.isEmpty())
        out << item;
    return out;
}

void TQVKProblemPanel::PrintProblem(const QString &Options)
{
    // A print dialog opened inside a wait would hold that wait open (and a
    // test's time-up with it) for as long as the dialog stays.
    if (RequestRunning())
        return;
    if (HelpWindowPanel && HelpWindowPanel != this) {
        HelpWindowPanel->PrintProblem(Options);
        return;
    }
    if (!Problem())
        return;
    TPrintoutRun run(*this);
    const QStringList options = PrintOptions(Options);
    try {
        TQVKPrinter &printer = Printer();
        printer.SetProblem(Problem());
        // Without a printer the printout's file is named after the problem.
        QString name = Problem()->MetaValue(QStringLiteral("title")).trimmed();
        if (name.isEmpty())
            name = Problem()->SourceId;
        printer.Device()->NameDefaultPdf(name);
        if (TestMode)
            printer.QuestionLabel = QString::asprintf("%d.", ItemIndex + 1);
        else {
            printer.QuestionLabel.clear();
            for (const QString &o : options)
                if (o.startsWith(QLatin1String("ItemText="), Qt::CaseInsensitive))
                    printer.QuestionLabel = o.mid(9);
        }
        if (Has(options, "preview"))
            printer.PreviewProblem();
        else {
            if (printer.ShowPrintDialog) {
                QPrintDialog dialog(&printer.Device()->Printer(), Form());
                if (printer.RunJobWindow(&dialog, QStringLiteral("Print")) != QDialog::Accepted)
                    return;
                printer.Device()->AdoptPrinter();
            }
            printer.PrintProblem();
        }
    } catch (const Exception &e) {
        ShowException(e);
    }
}

void TQVKProblemPanel::PrintAssignment(const QString &Options)
{
    // The run puts the current problem aside and loads the other items.
    if (RequestRunning())
        return;
    if (ItemProblems.empty()) {
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessageBox(QStringLiteral("This assignment does not have any items to print."),
                                      TMessageKind::Information);
        return;
    }
    const QStringList options = PrintOptions(Options);
    const bool preview = Has(options, "preview"), answerSheet = Has(options, "answersheet"),
               scramble = Has(options, "scramble"), questionAnswers = Has(options, "questionanswers"),
               questionHeader = Has(options, "questionheader");
    const int n = std::min(int(ItemProblems.size()), std::max(1, MaxPrintItems));
    if (n < int(ItemProblems.size()))
        if (IMessagePresenter *presenter = MessagePresenter())
            presenter->ShowMessage(QStringLiteral("The printout keeps at most %1 items; the rest is left out.").arg(n));
    TQVKPrinter &printer = Printer();
    // Ends after everything below is restored.
    TPrintoutRun run(*this);

    // Not a child of the form: the form is disabled while the run lasts,
    // and Cancel must stay live.
    auto progress = std::make_unique<TfrmPrintLoadProgress>();
    // Centred on the screen of the page the printout is made from.
    CentreOnScreen(progress.get(), Form()->window()->screen());
    m_PrintProgress = progress.get();
    Form()->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int savedSlot = ProblemSlot();
    const int savedIndex = ItemIndex;
    const QString savedEntry = ExerciseEntry;
    Printing = true;

    // Whatever ends the run, the student finds everything as it was.
    struct TRestore
    {
        TQVKProblemPanel *P;
        TQVKPrinter &Printer;
        int Slot, Index;
        QString Entry;
        ~TRestore()
        {
            Printer.AnswerSheet = false;
            Printer.Scramble = false;
            Printer.QuestionAnswers = false;
            if (P->ProblemSlot() != Slot)
                P->LendSlotProblem(Slot);
            P->ExerciseEntry = Entry;
            P->ItemIndex = Index;
            P->Printing = false;
            P->RestoreItemPackage();
            QApplication::restoreOverrideCursor();
            P->Form()->setEnabled(true);
        }
    } restore{this, printer, savedSlot, savedIndex, savedEntry};

    try {
        progress->SetProgress(0, n);
        ShowModelessDialog(progress.get(), QStringLiteral("Building Printout"), QString());
        if (Problem())
            Problem()->StoreAnswers();
        std::vector<TQVKProblem *> problems;
        for (int i = 0; i < n; ++i) {
            progress->SetProgress(i + 1, n);
            QCoreApplication::processEvents();
            if (progress->Cancelled)
                return;
            TQVKProblem *problem = ItemProblem(i);
            if (!problem) {
                // While it loads the item is the current one to the host:
                // the saved answers asked for, and any report posted, are
                // its own, never those of the item the student is on.
                ItemIndex = i;
                if (TestMode) {
                    LoadTestItem(i);
                } else {
                    LoadHomeworkItem(i);
                    if (Problem() && ProblemSlot() == i) {
                        // The host attaches its recorder to a problem it is
                        // told about; nothing is shown while printing.
                        if (OnAfterDisplay)
                            OnAfterDisplay();
                        // An item the student never saw is reported as
                        // opened, as showing it would have.
                        if (!ReviewMode && Problem()->State != qvkComplete && !Problem()->ReviewDataLoaded)
                            ReportHomeworkItem();
                    }
                }
                problem = ItemProblem(i);
            }
            if (questionHeader && problem && OnGetQuestionHeader) {
                QString text;
                OnGetQuestionHeader(i, text);
                // Only a rich-text document is a header; anything else (an
                // error page of the host) is not printed.
                problem->PrintQuestionHeader = text.startsWith(QLatin1String("<rvxml>")) ? text : QString();
            }
            problems.push_back(problem);
            QCoreApplication::processEvents();
            if (progress->Cancelled)
                return;
        }
        printer.Device()->NameDefaultPdf(TestMode ? QStringLiteral("Test") : QStringLiteral("Homework"));
        printer.AnswerSheet = answerSheet;
        printer.Scramble = scramble;
        printer.QuestionAnswers = questionAnswers;
        printer.PrintProblems(problems, progress.get(), preview);
    } catch (const Exception &e) {
        ShowException(e);
    }
}
