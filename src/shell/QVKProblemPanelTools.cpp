// The problem panel's tool windows: the calculator and the symbol palette
// that follows the focused equation editor.
#include "answers/controls/QVKEssayControls.h"
#include "equation/EqEditorWidget.h"
#include "problem/QVKCommaText.h"
#include "problem/QVKProblem.h"
#include "shell/ActiveControlManager.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmToolPalette.h"
#include "shell/QVKProblemPanel.h"

namespace {

// The essay whose text holds W (an equation written in it), or null.
TQVKEssayControl *EssayAround(QWidget *W)
{
    for (QWidget *w = W ? W->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *essay = dynamic_cast<TQVKEssayControl *>(w))
            return essay;
    return nullptr;
}

} // namespace

void TQVKProblemPanel::CreateToolPalette()
{
    if (m_ToolPalette)
        return;
    m_ToolPalette = new TfrmToolPalette(Form(), true);
    m_ToolPalette->hide();
    m_ToolPalette->OnHelp = [this] {
        if (OnPaletteHelp)
            OnPaletteHelp();
    };
    m_ToolPalette->OnActiveControlChanged = [this] { UpdateToolPalette(); };
    // The palette's window stands in for the panel's in the focus tracker's
    // list: it is told of every focus change once it has been shown.
    ActiveControlManager().Register(m_ToolPalette);
}

TfrmToolPalette *TQVKProblemPanel::ToolPalette() const { return m_ToolPalette; }

TfrmCalculator *TQVKProblemPanel::Calculator() const { return m_Calculator; }

bool TQVKProblemPanel::HasToolButtons() const
{
    const TQVKProblem *p = Problem();
    if (!p)
        return false;
    return p->ShowToolButtons || (TQVKProblem::Subject == qvkSubjectEcon && p->HasEssay());
}

void TQVKProblemPanel::SetupToolPalette()
{
    TfrmToolPalette *palette = m_ToolPalette;
    if (!palette)
        return;
    palette->SetEditor(nullptr);
    palette->SetEssay(nullptr);
    palette->SetDefaultButtons();
    if (HasToolButtons()) {
        palette->SetTestMode(TestMode);
        palette->SetToolButtons(Problem()->ToolButtonList);
        palette->UpdateButtons();
        // An accounting problem's palette opens only from its button.
        if (TQVKProblem::Subject != qvkSubjectAccounting)
            palette->show();
    } else {
        palette->hide();
    }
}

void TQVKProblemPanel::UpdateToolPalette()
{
    TfrmToolPalette *palette = m_ToolPalette;
    if (!palette)
        return;
    TQVKProblem *p = Problem();
    const bool econ = TQVKProblem::Subject == qvkSubjectEcon;
    const bool accounting = TQVKProblem::Subject == qvkSubjectAccounting;
    if (econ && !(p && p->HasEssay())) {
        palette->hide();
        return;
    }
    if (TestMode && !p) {
        palette->SetEditor(nullptr);
        palette->SetEssay(nullptr);
        palette->hide();
        return;
    }
    if (HasToolButtons()) {
        if (!accounting)
            palette->show();
        QWidget *focus = TActiveControlManager::GetActiveControl();
        // In economics only an essay's equations take the palette.
        const bool attach = p->State == qvkWaitingInput && dynamic_cast<TKVEqEditor *>(focus) &&
                            Form()->isAncestorOf(focus) && (!econ || EssayAround(focus));
        palette->SetEditor(attach ? focus : nullptr);
        // Writing in an essay's text (outside accounting): the palette puts
        // new equations into the essay.
        auto *essay = focus ? dynamic_cast<TQVKEssayControl *>(focus->parentWidget()) : nullptr;
        const bool essayMode =
            essay && p->State == qvkWaitingInput && Form()->isAncestorOf(essay) && !accounting;
        palette->SetEssay(essayMode ? essay : nullptr);
        palette->setEnabled(ToolPaletteEnabled && !p->FindEditingGraphControl());
        return;
    }
    palette->SetEditor(nullptr);
    palette->SetEssay(nullptr);
    if (!accounting)
        palette->hide();
}

void TQVKProblemPanel::ShowToolPalette()
{
    TfrmToolPalette *palette = m_ToolPalette;
    if (!palette)
        return;
    palette->show();
    UpdateToolPalette();
    PlaceToolPalette();
    palette->raise();
}

void TQVKProblemPanel::PlaceToolPalette()
{
    TfrmToolPalette *palette = m_ToolPalette;
    if (!palette)
        return;
    auto *page = qobject_cast<QWidget *>(Page.data());
    if (!page)
        page = Form();
    palette->move(page->mapToGlobal(QPoint(page->width() - palette->width() - 10, 10)));
}

void TQVKProblemPanel::OpenCalculator()
{
    if (!m_Calculator) {
        m_Calculator = new TfrmCalculator(Form());
        m_Calculator->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (m_Calculator->isVisible()) {
        m_Calculator->raise();
        m_Calculator->activateWindow();
        m_Calculator->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_Calculator->show();
}

void TQVKProblemPanel::SetMoreButtons(const QString &Text)
{
    if (!m_ToolPalette)
        return;
    const QStringList keywords = ParseCommaText(Text);
    // A comma list that names nothing removes the list.
    bool any = false;
    for (const QString &k : keywords)
        any = any || !k.isEmpty();
    m_ToolPalette->SetMoreList(any ? keywords : QStringList());
}
