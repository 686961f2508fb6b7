// The problem's rich text and its page: loading step text into views with
// the named objects placed as controls and symbols read and written, the
// style sheet the views share, the display side of showing a step, and the
// log window. The widgets of the page are reached through the layout
// manager's frame panels and the hooks the page code installs.

#include "problem/QVKProblem.h"

#include "equation/KVEqUtils.h"
#include "problem/QVKAnswerKind.h"
#include "problem/QVKController.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKStep.h"
#include "problem/QVKWindow.h"

#include "platform/richtext/RVDocument.h"
#include "richtextxml/RichViewXML.h"
#include "utils/HostHooks.h"
#include "utils/QVKStrings.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>

TQVKProblem::TLogWindowHooks TQVKProblem::LogWindowHooks;

namespace {

// Makes the names of a style list unique (base name, a full stop, a number).
template <class T> void UniqueNames(QList<T> &Styles)
{
    QSet<QString> taken;
    for (T &style : Styles) {
        if (!taken.contains(style.StyleName.toLower())) {
            taken.insert(style.StyleName.toLower());
            continue;
        }
        const qsizetype stop = style.StyleName.lastIndexOf(QLatin1Char('.'));
        const QString stem = stop > 0 ? style.StyleName.left(stop) : style.StyleName;
        for (int n = 1;; ++n) {
            const QString name = stem + QLatin1Char('.') + QString::number(n);
            if (!taken.contains(name.toLower())) {
                style.StyleName = name;
                taken.insert(name.toLower());
                break;
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The views' style sheet

TRVStyle &TQVKProblem::ViewStyle()
{
    if (!m_ViewStyle)
        UpdateViewStyle();
    return *m_ViewStyle;
}

void TQVKProblem::UpdateViewStyle()
{
    // Views keep pointing at the same object: fill it in place. The shell's
    // sheet brings the standard styles; without them the styles of the
    // problem follow a default text and paragraph style, so that style 0
    // stays the plain text style.
    if (!m_ViewStyle)
        m_ViewStyle = std::make_shared<TRVStyle>();
    TRVStyle &style = *m_ViewStyle;
    const TRVStyle fresh;
    style.TextStyles.clear();
    style.ParaStyles.clear();
    if (StyleSheet.TextStyles.isEmpty() || !StyleSheet.TextStyles.first().Standard)
        style.TextStyles = fresh.TextStyles;
    for (const TQVKTextStyle &s : StyleSheet.TextStyles)
        style.TextStyles.append(TQVKStyleSheet::ToFontInfo(s));
    if (StyleSheet.ParaStyles.isEmpty() || !StyleSheet.ParaStyles.first().Standard)
        style.ParaStyles = fresh.ParaStyles;
    for (const TQVKParaStyle &s : StyleSheet.ParaStyles)
        style.ParaStyles.append(TQVKStyleSheet::ToParaInfo(s));
    style.SelColor = StyleSheet.SelColor;
    style.SelTextColor = StyleSheet.SelTextColor;
    style.InactiveSelColor = StyleSheet.InactiveSelColor;
    style.InactiveSelTextColor = StyleSheet.InactiveSelTextColor;
}

// ---------------------------------------------------------------------------
// Loading and saving rich text

std::function<bool(const QString &, QByteArray &, QString &)> TQVKProblem::DocumentFileReader() const
{
    if (!DocumentFiles)
        return {};
    return [files = DocumentFiles](const QString &Name, QByteArray &Data, QString &Why) {
        return files->Read(Name, Data, Why);
    };
}

// What a text's load left out (a picture file that did not read, a text too
// large) goes to the log, where the author looks for it.
void TQVKProblem::LogRichTextDiagnostics(const QStringList &Lines)
{
    for (const QString &line : Lines)
        LogMessage(line, false);
}

int TQVKProblem::AppendRichText(TRVDocument &Target, QObject *View, const QString &Xml, bool FormatAfterwards,
                                TQVKNewlineMode Mode)
{
    TRichViewXML xml;
    xml.RichView = &Target;
    xml.ReadFile = DocumentFileReader();
    xml.Pictures = &m_RichTextPictures;
    xml.OnLoadControl = [this](TRichViewXML *Sender, QString &Name, const QString &S) {
        return DoLoadControl(Sender, Name, S);
    };
    xml.OnUnknownTag = [this](TRichViewXML *Sender, const TXMLTag &Node, TRVItemContainer &RVData, int ItemNo,
                              QString &Text, std::unique_ptr<TRVItem> &Item) {
        DoUnknownTag(Sender, Node, RVData, ItemNo, Text, Item);
    };
    int start;
    if (Target.IsEditor) {
        Target.Items.Clear();
        start = 0;
    } else {
        start = Target.Items.Count();
    }
    // Everything before this was laid out already and stays as it was.
    const int firstNew = start;
    if (start > 0 && Mode == qvkAddBlank) {
        Target.Items.AddEmptyText(0, 0);
        ++start;
    }
    {
        QObject *previous = m_LoadingView;
        m_LoadingView = View;
        struct TRestoreView
        {
            QObject *&Slot;
            QObject *Value;
            bool &Unformatted;
            bool WasUnformatted;
            ~TRestoreView()
            {
                Slot = Value;
                Unformatted = WasUnformatted;
            }
        } restore{m_LoadingView, previous, Target.LoadUnformatted, Target.LoadUnformatted};
        // The new items are laid out once below, after their controls took
        // their sizes, instead of also before.
        if (FormatAfterwards)
            Target.LoadUnformatted = true;
        xml.LoadFromText(Xml);
    }
    LogRichTextDiagnostics(xml.Diagnostics);
    if (start > 0 && Mode == qvkSameLine && start < Target.Items.Count())
        Target.Items.Item(start).SameAsPrev = true;
    PlaceControls(Target, View, nullptr);
    // Only the new paragraphs are laid out, so that a page that grows step
    // by step costs what each step adds. Refreshing the controls may have
    // resized some in earlier paragraphs; the layout checks those and lays
    // the page out again when one changed.
    if (FormatAfterwards)
        Target.FormatFrom(firstNew);
    return start;
}

void TQVKProblem::LoadRichText(TRVDocument &Target, QObject *View, const QString &Xml)
{
    if (!Xml.isEmpty()) {
        TRichViewXML xml;
        xml.RichView = &Target;
        xml.ReadFile = DocumentFileReader();
        xml.Pictures = &m_RichTextPictures;
        xml.OnLoadControl = [this](TRichViewXML *Sender, QString &Name, const QString &S) {
            return DoLoadControl(Sender, Name, S);
        };
        xml.OnUnknownTag = [this](TRichViewXML *Sender, const TXMLTag &Node, TRVItemContainer &RVData, int ItemNo,
                                  QString &Text, std::unique_ptr<TRVItem> &Item) {
            DoUnknownTag(Sender, Node, RVData, ItemNo, Text, Item);
        };
        QObject *previous = m_LoadingView;
        m_LoadingView = View;
        try {
            xml.LoadFromText(Xml);
        } catch (...) {
            m_LoadingView = previous;
            throw;
        }
        m_LoadingView = previous;
        LogRichTextDiagnostics(xml.Diagnostics);
    }
    PlaceControls(Target, View, nullptr);
    Target.Format();
}

void TQVKProblem::SaveRichText(TRVDocument &Source, QString &Xml)
{
    if (Source.Style) {
        UniqueNames(Source.Style->TextStyles);
        UniqueNames(Source.Style->ParaStyles);
    }
    TRichViewXML xml;
    xml.RichView = &Source;
    xml.UseStyleNames = true;
    xml.SaveStyles = false;
    xml.SaveBackground = false;
    xml.OnSaveControl = [this](TRichViewXML *Sender, const QString &Name, QObject *Control) {
        return DoSaveControl(Sender, Name, Control);
    };
    xml.OnUnknownItem = [this](TRichViewXML *Sender, const TRVItemContainer &RVData, int ItemNo, const TRVItem &Item,
                               TXMLTag &Node) { DoSaveItem(Sender, RVData, ItemNo, Item, Node); };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    xml.SaveToStream(buffer);
    Xml = QString::fromUtf8(bytes);
}

QObject *TQVKProblem::CreateObjectControl(QObject *View, QString &Name, const QString &Params)
{
    return ObjectManager->CreateObjectControl(View, Name, Params);
}

bool TQVKProblem::PrintComponent(QObject *Control, QPainter &Painter, const QRect &Rect)
{
    TQVKControlInfo *info = ObjectManager ? ObjectManager->FindControlInfo(Control) : nullptr;
    return info && info->Object && info->Object->GetPrintImage(info, Painter, Rect);
}

QObject *TQVKProblem::DoLoadControl(TRichViewXML *, QString &Name, const QString &Params)
{
    return ObjectManager->CreateObjectControl(m_LoadingView, Name, Params);
}

QString TQVKProblem::DoSaveControl(TRichViewXML *, const QString &, QObject *Control)
{
    QString params;
    ObjectManager->GetControlParams(params, Control);
    return params;
}

void TQVKProblem::DoUnknownTag(TRichViewXML *Sender, const TXMLTag &Node, TRVItemContainer &, int, QString &Text,
                               std::unique_ptr<TRVItem> &Item)
{
    QString symbol;
    if (Node.Name.compare(QLatin1String("symbol"), Qt::CaseInsensitive) == 0) {
        int row = 0;
        if (!Node.Text.isEmpty() && KVEqUtils::FindSymbolBySymbolChar(Node.Text.at(0).unicode(), row))
            symbol = QLatin1Char('&') + QString::fromLatin1(EqSymbol(row).Name).left(16) + QLatin1Char(';');
    } else if (Node.Name.compare(QLatin1String("qvksym"), Qt::CaseInsensitive) == 0) {
        symbol = Node.Text;
    }
    if (symbol.isEmpty())
        return;
    // A style name the sheet does not have gives style 0.
    int styleNo = 0;
    const TRVStyle *sheet = Sender && Sender->RichView ? Sender->RichView->Style : nullptr;
    if (const QString *styleName = Node.FindAttribute(QStringLiteral("textstyle")); styleName && sheet)
        styleNo = std::max(sheet->FindTextStyleByName(*styleName), 0);
    Item = std::make_unique<TQVKRVSymbolItemInfo>(symbol, styleNo, sheet);
    Text = symbol;
}

void TQVKProblem::DoSaveItem(TRichViewXML *Sender, const TRVItemContainer &, int, const TRVItem &Item,
                             TXMLTag &Node)
{
    const auto *symbol = dynamic_cast<const TQVKRVSymbolItemInfo *>(&Item);
    if (!symbol)
        return;
    Node.Name = QStringLiteral("qvksym");
    Node.Text = symbol->Text();
    const TRVStyle *sheet = Sender && Sender->RichView ? Sender->RichView->Style : nullptr;
    if (symbol->TextStyleNo() != 0 && sheet && symbol->TextStyleNo() < sheet->TextStyles.size())
        Node.AddAttribute(QStringLiteral("textstyle"), sheet->TextStyles[symbol->TextStyleNo()].StyleName);
}

void TQVKProblem::PlaceControls(TRVDocument &Doc, QObject *View, QObject *Control)
{
    RefreshPlaced(Doc, View, Control, false);
}

void TQVKProblem::RefreshPlaced(TRVDocument &Doc, QObject *View, QObject *Control, bool LabelsOnly)
{
    const auto refresh = [&] {
        if (LabelsOnly)
            ObjectManager->RefreshLabels(Doc, View);
        else
            ObjectManager->RefreshControls(Doc, View, Control);
    };
    // A nested call (a control refreshing another view) lays its own view out.
    if (m_PlacingView || !View) {
        refresh();
        return;
    }
    struct TPlacing
    {
        QObject *&Slot;
        ~TPlacing() { Slot = nullptr; }
    } placing{m_PlacingView};
    m_PlacingView = View;
    m_DeferredFormat = m_DeferredRelayout = false;
    refresh();
    m_PlacingView = nullptr;
    // What the controls that grew or shrank asked for, once for them all.
    if (m_DeferredFormat)
        Doc.Format();
    if (m_DeferredRelayout)
        Relayout();
    m_DeferredFormat = m_DeferredRelayout = false;
}

bool TQVKProblem::DeferLayout(QObject *View, bool Relayout)
{
    if (!View || View != m_PlacingView)
        return false;
    m_DeferredFormat = true;
    m_DeferredRelayout = m_DeferredRelayout || Relayout;
    return true;
}

void TQVKProblem::RefreshFrames()
{
    for (int i = 0; i < LayoutManager->GetFrameCount(); ++i)
        if (IQVKFramePanel *panel = LayoutManager->GetFrame(i)->Panel())
            PlaceControls(panel->RichDocument(), panel->ViewObject(), nullptr);
}

void TQVKProblem::RefreshAnswerLabels()
{
    for (int i = 0; i < LayoutManager->GetFrameCount(); ++i)
        if (IQVKFramePanel *panel = LayoutManager->GetFrame(i)->Panel())
            RefreshPlaced(panel->RichDocument(), panel->ViewObject(), nullptr, true);
}

// ---------------------------------------------------------------------------
// Steps imported from the exercise into its guided solution

void TQVKWindowManager::ImportFromExercise(TQVKProblem *Exercise)
{
    TQVKProblem *problem = GetProblem();
    if (!problem || !Exercise)
        return;
    // The exercise is the source of missing objects only while this runs,
    // also when it fails.
    struct TSource
    {
        TQVKObjectManager &Manager;
        ~TSource() { Manager.ExerciseSource = nullptr; }
    } source{*problem->ObjectManager};
    problem->ObjectManager->ExerciseSource = Exercise;
    for (const auto &window : Windows)
        for (int i = 0; i < window->GetStepCount(); ++i) {
            TQVKStep *step = window->GetStep(i);
            if (!step->Import)
                continue;
            auto *original = dynamic_cast<TQVKStep *>(Exercise->FindElement(step->Name));
            if (!original) {
                problem->LogMessage(QStringLiteral("Could not find step <") + step->Name
                                    + QStringLiteral("> in exercise to import into GS"));
                continue;
            }
            step->RichText = original->RichText;
            // A view of its own, with a private copy of the style sheet.
            TRVStyle style = problem->ViewStyle();
            TRVDocument view(&style);
            problem->LoadRichText(view, nullptr, step->RichText);
            for (TFontInfo &f : style.TextStyles)
                if (!f.Standard) {
                    f.StyleName = QStringLiteral("EX_") + f.StyleName;
                    f.Standard = true;
                    problem->StyleSheet.TextStyles.append(TQVKStyleSheet::FromFontInfo(f));
                }
            for (TParaInfo &p : style.ParaStyles)
                if (!p.Standard) {
                    p.StyleName = QStringLiteral("EX_") + p.StyleName;
                    p.Standard = true;
                    problem->StyleSheet.ParaStyles.append(TQVKStyleSheet::FromParaInfo(p));
                }
            problem->SaveRichText(view, step->RichText);
            // The controls were needed only to resolve the references and
            // give their sizes back: forget their placements (they go with
            // the view).
            std::erase_if(problem->ObjectManager->ControlInfos, [](const auto &Info) { return !Info->View; });
        }
    problem->UpdateViewStyle();
}

// ---------------------------------------------------------------------------
// The flow on the page

void TQVKProblem::NextStep()
{
    CloseGraphToolWindow();
    Tries = 0;
    ObjectManager->ClearControlInfos();
    auto *current = dynamic_cast<TQVKStep *>(CurrentStep);
    if (State == qvkWaitingInput && current && current->Pause) {
        // The student answered a step that also pauses: this Continue only
        // pauses; the next one goes on.
        State = qvkPaused;
    } else if (ProblemType == qvkSocraticEx && current) {
        FollowSocraticNavigation();
    } else {
        // The controller reports the end of the script as a stop.
        while (!Controller->Advance()) {
        }
    }
    if (ProblemType == qvkSocraticEx && CurrentStep && State != qvkComplete)
        UpdateSocraticMaxPoints(-1);
    MarkReviewAnswers();
    if (Replaying)
        return;
    AfterAdvance();
    ReportIfDue();
    NotifyChange();
}

void TQVKProblem::AfterAdvance()
{
    if (Panel && !ReviewMode && (!FocusHooks.PanelShown || FocusHooks.PanelShown(Panel)))
        FocusFirstAnswer();
    UpdateActiveFrame();
    Relayout();
}

void TQVKProblem::AppendToCurrentStep(const QString &Xml)
{
    auto *current = dynamic_cast<TQVKStep *>(CurrentStep);
    const bool had = current && current->HasAnswerControls;
    Tries = 0;
    ShowStep(QString(), Xml, false);
    if (current)
        current->HasAnswerControls = had;
    if (Replaying)
        return;
    AfterAdvance();
    NotifyChange();
}

bool TQVKProblem::StartDetour(const QString &StepName)
{
    TQVKStep *step = FindStep(StepName);
    if (ProblemType != qvkGuidedSolution || !step || !step->HasDetour())
        return true;
    step->DetourTaken = true;
    if (IQVKFramePanel *panel = LayoutManager->FindWindowPanel(step->GetWindow())) {
        if (FocusHooks.FocusWidget)
            FocusHooks.FocusWidget(panel->ViewObject());
        panel->RemoveLastContent();
    }
    Controller->PushDetour(step);
    TQVKDetour *detour = step->GetDetour();
    for (int i = 0;; ++i) {
        if (i >= detour->GetStepCount()) {
            State = qvkPaused;
            break;
        }
        const bool stops = ShowStep(detour->GetStep(i)->Name, QString(), i == 0);
        detour->Position = i;
        if (stops)
            break;
    }
    NotifyChange();
    return true;
}

void TQVKProblem::RequestDetour(const QString &StepName)
{
    if (OnDetourRequest)
        OnDetourRequest(this, StepName);
}

bool TQVKProblem::ShowStepOnPage(const QString &StepName, const QString &Prefix, bool NewLine)
{
    // A step a check shows leaves the keys where they are: the panel places
    // them once the check is done, and a move to the page first would be
    // one more focus a screen reader says.
    if (!Replaying && !CheckInProgress && Panel && FocusHooks.PanelShown && FocusHooks.PanelShown(Panel)
        && FocusHooks.FocusWidget)
        FocusHooks.FocusWidget(Panel);
    TQVKStep *step = FindStep(StepName);
    if (!step) {
        if (!StepName.isEmpty()) {
            if (OnErrorMessage)
                OnErrorMessage(QStringLiteral("Step with name \"%1\" does not exist").arg(StepName),
                               TMessageKind::Error);
        } else if (auto *current = dynamic_cast<TQVKStep *>(CurrentStep)) {
            current->HasAnswerControls = false;
            if (!Prefix.isEmpty())
                if (IQVKFramePanel *panel = LayoutManager->FindWindowPanel(current->GetWindow()))
                    panel->StartOfLastContent = panel->AppendRichText(Prefix, qvkNextLine);
        }
        return true;
    }
    CurrentStep = step;
    step->HasAnswerControls = false;
    step->ResetSocraticHints();
    const TQVKNewlineMode mode = NewLine ? qvkNextLine : step->NewlineMode;
    IQVKFramePanel *panel = LayoutManager->FindWindowPanel(step->GetWindow());
    if (!panel)
        throw Exception(QStringLiteral("Could not find window for step <%1>.").arg(StepName));
    if (step->ClearFrame)
        panel->ClearContent();
    step->SetRichView(panel->ViewObject());
    if (!Prefix.isEmpty()) {
        const int start = panel->AppendRichText(Prefix, mode);
        panel->AppendRichText(step->RichText, qvkNextLine);
        panel->StartOfLastContent = start;
    } else {
        panel->StartOfLastContent = panel->AppendRichText(step->RichText, mode);
    }
    const bool stops = step->Pause || step->HasAnswerControls;
    AnswerChecked = false;
    if (step->HasAnswerControls) {
        State = qvkWaitingInput;
        if (ProblemType == qvkSocraticEx)
            ObjectManager->ClearSavedControlInfos();
    } else if (step->Pause) {
        State = qvkPaused;
    }
    return stops;
}

void TQVKProblem::Relayout()
{
    if (Panel)
        LayoutManager->Layout(Panel);
    UpdateInputMarker();
}

void TQVKProblem::UpdateActiveFrame()
{
    // The frame of the focused answer control while waiting for input.
    LayoutManager->UpdateActiveBorder(State == qvkWaitingInput ? ObjectManager->GetFocusedControl() : nullptr);
    UpdateInputMarker();
}

void TQVKProblem::UpdateInputMarker()
{
    if (!InputMarker || !FocusHooks.ShowMarker || !ObjectManager)
        return;
    // The arrow points at the line of the answer that waits with the keys;
    // with none (nothing waits, the answers are handed in or reviewed, the
    // keys are elsewhere, the answer has no line of its own) it is hidden.
    if (State == qvkWaitingInput && !AnswersReadOnly() && FocusHooks.PlaceMarker) {
        QObject *control = nullptr;
        int y = 0;
        bool found = false;
        ObjectManager->GetFocusedAnswerLine(control, y, found);
        if (control && found && FocusHooks.PlaceMarker(InputMarker, control, y, MarkerOffset))
            return;
    }
    FocusHooks.ShowMarker(InputMarker, false);
}

void TQVKProblem::FocusFirstAnswer()
{
    if (!FocusHooks.CanFocus || !FocusHooks.ScreenRect || !FocusHooks.SetFocus)
        return;
    try {
        int top = 32000, bottom = 32000, left = 32000;
        QObject *best = nullptr;
        TQVKControlInfo *bestInfo = nullptr;
        for (const auto &info : ObjectManager->ControlInfos) {
            if (!info->Control || !ObjectManager->IsAnswerInfo(info.get()) || !FocusHooks.CanFocus(info->Control))
                continue;
            const QRect r = FocusHooks.ScreenRect(info->Control);
            const int t = r.top(), b = r.top() + r.height(), l = r.left();
            if (l < left && !(t > top && b > bottom)) {
                best = info->Control;
                bestInfo = info.get();
                top = t;
                bottom = b;
                left = l;
            }
        }
        if (best) {
            FocusHooks.SetFocus(bestInfo->Object ? bestInfo->Object->KeysTarget(bestInfo, best) : best);
            LayoutManager->UpdateActiveBorder(best);
        }
    } catch (...) {
        // A control that cannot take the focus now keeps the page as it is.
    }
}

void TQVKProblem::FocusNextAnswer(QObject *Control) { ObjectManager->FocusNextAnswer(Control); }

// ---------------------------------------------------------------------------
// Checking and recording

bool TQVKProblem::CheckAnswers()
{
    AnswerChecked = true;
    Tries = HoldStep ? 0 : Tries + 1;
    Attempted = true;
    bool result = ObjectManager->CheckStep();
    // The check took the responses and may have finished the answers: the
    // labels that show them, anywhere on the page, follow.
    RefreshAnswerLabels();
    if (HoldStep)
        result = false;
    auto *current = dynamic_cast<TQVKStep *>(CurrentStep);
    // A last wrong try has left the step (its answers kept for a link
    // hint), so the step no longer waits for input: the student must take a
    // hint to go on.
    if (ProblemType == qvkSocraticEx && !result && State != qvkComplete && AllAnswered() && current &&
        !current->HasAnswerControls) {
        State = qvkWaitingHint;
        NotifyChange();
    }
    return result;
}

bool TQVKProblem::AllAnswersCorrect() { return ObjectManager->AnswerStatus() == qvkAnswerCorrect; }

void TQVKProblem::StoreAnswers() { ObjectManager->StoreAnswers(); }

bool TQVKProblem::GradeAndReport(bool NoReport)
{
    const std::uint8_t status = ObjectManager->AnswerStatus();
    if (NoReport || !OnRecord)
        return true;
    // A page that asks nothing is right as it stands, but a problem the test
    // refused to show was never seen: it earns nothing, as an item left empty.
    const int code = NotPlayed ? -1 : status == qvkAnswerCorrect ? 1 : status == qvkAnswerNone ? -1 : 0;
    return OnRecord(this, code);
}

bool TQVKProblem::ReportHomeworkResult()
{
    if (!HomeworkMode || ReviewMode || Refreshing)
        return true;
    ObjectManager->AnswerStatus();
    return RecordResult(AllCorrect && Attempted);
}

bool TQVKProblem::RecordResult(bool AllAnswersRight)
{
    if (ProblemType != qvkExercise && ProblemType != qvkSocraticEx)
        return true;
    if (!OnRecord)
        return true;
    int code = AllAnswersRight ? 1 : 0;
    if (HomeworkMode && State != qvkComplete)
        code = 2;
    return OnRecord(this, code);
}

void TQVKProblem::ReportIfDue()
{
    if (!Initting && (State == qvkComplete || (AggressiveRecording && HomeworkMode)) && !TestMode && !ReviewMode
        && !Refreshing)
        RecordResult(AllCorrect);
}

void TQVKProblem::ShowCorrectAnswers()
{
    ObjectManager->ShowCorrectAnswers();
    RefreshAnswerLabels();
}

void TQVKProblem::ClearAnswers()
{
    Tries = 0;
    ObjectManager->ClearAnswers();
    NotifyChange();
}

void TQVKProblem::PrepareRetry()
{
    Tries = 0;
    ObjectManager->PrepareRetryAll();
    NotifyChange();
}

bool TQVKProblem::AllAnswered() { return ObjectManager->AllAnswered(); }
bool TQVKProblem::AnyAnswered() { return ObjectManager->AnyAnswered(); }

void TQVKProblem::MarkReviewAnswers()
{
    if (ReviewMode && !HomeworkMode)
        ObjectManager->FinishStepForReview();
}

void TQVKProblem::RequestCheckAnswer(QObject *Sender)
{
    if (OnCheckAnswerRequest)
        OnCheckAnswerRequest(Sender);
}

void TQVKProblem::GetInstructionText(QString &Text) { ObjectManager->GetInstructionText(Text); }

QList<TQVKControlInfo *> TQVKProblem::PlacedAnswerControls() const
{
    QList<TQVKControlInfo *> list;
    if (!ObjectManager)
        return list;
    for (const auto &info : ObjectManager->ControlInfos)
        if (info->Object && info->Control && info->Object->IsAnswerControl(info.get()))
            list.append(info.get());
    return list;
}

TQVKControlInfo *TQVKProblem::FindControlInfo(QObject *Control) const
{
    return ObjectManager ? ObjectManager->FindControlInfo(Control) : nullptr;
}

void TQVKProblem::ForgetControl(QObject *Control)
{
    if (ObjectManager)
        std::erase_if(ObjectManager->ControlInfos, [Control](const auto &Info) { return Info->Control == Control; });
}

// ---------------------------------------------------------------------------
// Popup windows

TQVKProblem::TPopupHooks TQVKProblem::PopupHooks;
TQVKProblem::TFocusHooks TQVKProblem::FocusHooks;

int TQVKProblem::ShowPopupMessage(const QString &Xml, bool Modal, int Width)
{
    ClosePopupMessage();
    if (!PopupHooks.ShowPopupMessage)
        return 0;
    return PopupHooks.ShowPopupMessage(*this, nullptr, Xml, false, Width, Modal);
}

void TQVKProblem::ClosePopupMessage()
{
    QPointer<QObject> popup = PopupMessage;
    PopupMessage = nullptr;
    if (popup)
        QMetaObject::invokeMethod(popup, "close", Qt::DirectConnection);
}

int TQVKProblem::ShowTryAgain(bool Modal)
{
    return ShowPopupMessage(QStringLiteral("<text textstyle=\"Bold\" parastyle=\"Center\">") + LoadQVKString(sqvkTryAgain)
                                + QStringLiteral("</text>"),
                            Modal, 40);
}

int TQVKProblem::ConfirmHint(const QString &Xml, int Width)
{
    return PopupHooks.ConfirmHint ? PopupHooks.ConfirmHint(*this, Xml, Width) : 0;
}

void TQVKProblem::ShowCorrectPopup()
{
    if (PopupHooks.ShowCorrectPopup)
        PopupHooks.ShowCorrectPopup(*this);
}

void TQVKProblem::ShowGraphTool(const QString &Kind, TQVKNamedObject *Graph, QObject *GraphControl)
{
    if (GraphToolWindow && GraphToolWindow->objectName() != Kind)
        CloseGraphToolWindow();
    if (!GraphToolWindow) {
        if (!PopupHooks.CreateGraphTool)
            return;
        GraphToolWindow = PopupHooks.CreateGraphTool(Kind);
        if (!GraphToolWindow)
            return;
        GraphToolWindow->setObjectName(Kind);
    }
    if (PopupHooks.SetGraph)
        PopupHooks.SetGraph(GraphToolWindow, Graph, GraphControl);
    QMetaObject::invokeMethod(GraphToolWindow, "show", Qt::DirectConnection);
}

void TQVKProblem::ShowGraphInteractions(TQVKNamedObject *Graph, QObject *GraphControl)
{
    ShowGraphTool(QStringLiteral("Graph Interactions"), Graph, GraphControl);
}

void TQVKProblem::ShowDataGrapher(TQVKNamedObject *Graph, QObject *GraphControl)
{
    ShowGraphTool(QStringLiteral("Data Grapher"), Graph, GraphControl);
}

void TQVKProblem::CloseGraphToolWindow()
{
    // The document owns the window.
    delete GraphToolWindow.data();
    GraphToolWindow = nullptr;
}

void TQVKProblem::CloseWindows()
{
    // The dialog's own slot: this layer knows no widgets. Its accept takes
    // what the window holds into the answer at once; the modal loop that
    // opened it returns later and takes nothing again.
    if (QPointer<QObject> window = AnswerWindow) {
        AnswerWindow = nullptr;
        QMetaObject::invokeMethod(window, "accept", Qt::DirectConnection);
    }
    CloseGraphToolWindow();
    ClosePopupMessage();
    if (ObjectManager)
        ObjectManager->RefreshPopupStepPanels();
}

QObject *TQVKProblem::FindEditingGraphControl()
{
    for (const auto &info : ObjectManager->ControlInfos)
        if (ObjectManager->IsAnswerInfo(info.get()) && AnswerKindOf(info->Object) == TQVKAnswerKind::GraphAnswer)
            if (QObject *control = AnswerKindInterface(info->Object)->EditingGraphControl())
                return control;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Event relays

void TQVKProblem::DoGraphHelp()
{
    if (OnGraphHelp)
        OnGraphHelp(this);
}

void TQVKProblem::DoEditObject(const QString &AName, QObject *Control)
{
    if (OnEditObject)
        OnEditObject(AName, Control);
}

void TQVKProblem::DoLinkClicked(const QString &LinkName, const QString &LinkText)
{
    // The shell's panel takes links when it is there; a host without a
    // panel gets them directly; with neither, the student is told.
    if (OnLinkClicked) {
        OnLinkClicked(this, LinkName, LinkText);
    } else if (const TExternalLinkHandler &handler = ExternalLinkHandler()) {
        handler(LinkName, LinkText);
    } else if (IMessagePresenter *presenter = MessagePresenter()) {
        presenter->ShowMessageBox(QStringLiteral("External link \"%1\" requested\r\n%2").arg(LinkName, LinkText),
                                  TMessageKind::Information);
    }
}

void TQVKProblem::DoUndoChanged(QObject *, QObject *Editor)
{
    if (OnUndoChanged)
        OnUndoChanged(this, Editor);
}

void TQVKProblem::ShowLogWindow(const QString &Caption)
{
    if (LogWindowHooks.Show)
        LogWindow = LogWindowHooks.Show(LogWindow, Log, Caption);
}
