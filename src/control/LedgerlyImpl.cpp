#include "control/LedgerlyImpl.h"

#include "control/LedgerlyIds.h"
#include "shell/QVKPrinter.h"
#include "shell/ShellDialogs.h"
#include "utils/HostHooks.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextStream>

#include <exception>

namespace {

std::atomic<int> LiveControls{0};

const char *const ProblemTypeNames[] = {"exercise", "guided", "sample", "socratic"};
const char *const ProblemStateNames[] = {"notstarted", "waitinginput", "paused", "complete", "waitinghint"};

} // namespace

TLedgerlyX::TLedgerlyX() : m_Events(*static_cast<IDispatch *>(this), DIID_ILedgerlyEvents)
{
    ++LiveControls;
    m_Events.OnAdvise = [this] { SinkConnected(); };
    BindPanelEvents();
    // No host can have connected yet: the event is declared for hosts that
    // read the form's events, and fires into no sink.
    Fire(DISPID_OnCreate);
}

TLedgerlyX::~TLedgerlyX()
{
    Fire(DISPID_OnDestroy);
    m_Destroying = true;
    // The form's own clean-up still runs and may move the panel; nothing of
    // it reaches a host that is letting the control go.
    if (TQVKProblemPanel *p = Panel()) {
        p->OnNextObjective = nullptr;
        p->OnPrevObjective = nullptr;
        p->OnReviewTest = nullptr;
        p->OnSubmitTest = nullptr;
        p->OnSubmitHomework = nullptr;
        p->OnGraphHelp = nullptr;
        p->OnLinkClicked = nullptr;
        p->OnLearningAide = nullptr;
        p->OnPaletteHelp = nullptr;
        p->OnGetQuestionHeader = nullptr;
    }
    --LiveControls;
}

int TLedgerlyX::LiveObjects() { return LiveControls; }

// ---- IUnknown ------------------------------------------------------------------------------------

HRESULT TLedgerlyX::QueryInterface(const TGUID &Iid, void **Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == IID_ILedgerly)
        *Object = static_cast<IDispatch *>(this);
    else if (Iid == IID_IConnectionPointContainer)
        *Object = static_cast<IConnectionPointContainer *>(this);
    else if (Iid == IID_IPersistPropertyBag)
        *Object = static_cast<IPersistPropertyBag *>(this);
    else if (Iid == IID_IObjectSafety)
        *Object = static_cast<IObjectSafety *>(this);
    else if (Iid == IID_IOleWindow)
        *Object = static_cast<IOleWindow *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

std::uint32_t TLedgerlyX::AddRef() { return ++m_Refs; }

std::uint32_t TLedgerlyX::Release()
{
    const std::uint32_t left = --m_Refs;
    if (left == 0) {
        if (ServerBusy()) {
            m_DeleteWhenIdle = true;
            hide();
        } else {
            delete this;
        }
    }
    return left;
}

// ---- the error mapping ---------------------------------------------------------------------------

template <class F>
HRESULT TLedgerlyX::Guarded(F &&Call)
{
    try {
        return Call();
    } catch (const EOleError &e) {
        SetErrorDescription(e.Message);
        return e.ErrorCode;
    } catch (const Exception &e) {
        SetErrorDescription(e.Message);
        return E_UNEXPECTED;
    } catch (const std::exception &e) {
        SetErrorDescription(QString::fromUtf8(e.what()));
        return E_UNEXPECTED;
    }
}

// ---- IDispatch ------------------------------------------------------------------------------------

HRESULT TLedgerlyX::GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds)
{
    return LedgerlyMembers().GetIDsOfNames(Names, DispIds);
}

HRESULT TLedgerlyX::Invoke(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args, TComVariant *Result)
{
    ClearErrorInfo();
    const TComMember *member = nullptr;
    HRESULT hr = LedgerlyMembers().CheckCall(DispId, Flags, Args, member);
    if (Failed(hr))
        return hr;
    const bool put = member->Kind == TComMember::Property && (Flags & DISPATCH_PROPERTYPUT);
    TComVariant value;
    hr = Guarded([&] { return InvokeMember(DispId, put, Args, value); });
    if (Succeeded(hr) && Result && !put)
        *Result = value;
    return hr;
}

HRESULT TLedgerlyX::InvokeMember(DISPID DispId, bool Put, std::vector<TComVariant> &Args, TComVariant &R)
{
    TQVKProblemPanel *p = Panel();
    TQVKProblem *problem = ShownProblem();
    const auto b = [&Args](int I) { return Args[std::size_t(I)].AsBool(); };
    const auto s = [&Args](int I) { return Args[std::size_t(I)].AsText(); };
    const auto l = [&Args](int I) { return Args[std::size_t(I)].AsLong(); };
    // A read-write field: read into R or written from the one argument.
    const auto boolField = [&](bool &Field) {
        if (Put)
            Field = b(0);
        else
            R = TComVariant::Bool(Field);
    };
    const auto textField = [&](QString &Field) {
        if (Put)
            Field = s(0);
        else
            R = TComVariant::Text(Field);
    };
    // A panel switch: the panel's buttons follow at once.
    const auto panelSwitch = [&](bool &Field) {
        boolField(Field);
        if (Put)
            p->UpdateButtons();
    };
    // A switch of the learning-aide column shows at once.
    const auto aideSwitch = [&](bool &Field) {
        boolField(Field);
        if (Put)
            p->UpdateLearningAides();
    };

    switch (TLedgerlyDispId(DispId)) {
    case DISPID_Visible:
        if (Put)
            setVisible(b(0));
        else
            R = TComVariant::Bool(isVisible());
        return S_OK;
    case DISPID_Active: R = TComVariant::Bool(isActiveWindow()); return S_OK;
    case DISPID_Enabled:
        if (Put)
            setEnabled(b(0));
        else
            R = TComVariant::Bool(isEnabled());
        return S_OK;
    case DISPID_Source: textField(Source); return S_OK;
    case DISPID_OpenGuidedSolution:
        if (!p->GuidedSolutionShown)
            p->OpenGuidedSolution(false);
        ActivatePanel();
        return S_OK;
    case DISPID_OpenSampleProblem: p->OpenSampleProblem(QString()); return S_OK;
    case DISPID_OpenExercise: p->OpenExercise(); return S_OK;
    case DISPID_CanOpenSampleProblem: R = TComVariant::Bool(p->CanOpenSampleProblem()); return S_OK;
    case DISPID_CanOpenGuidedSolution: R = TComVariant::Bool(p->CanOpenGuidedSolution()); return S_OK;
    case DISPID_SubmitURL:
        textField(SubmitURL);
        if (Put)
            p->HasSubmitURL = !SubmitURL.isEmpty();
        return S_OK;
    case DISPID_ShowSubmitResult: boolField(ShowSubmitResult); return S_OK;
    case DISPID_ServerParams: textField(ServerParams); return S_OK;
    case DISPID_ProblemType:
        R = TComVariant::Text(problem ? QString::fromLatin1(ProblemTypeNames[problem->ProblemType]) : QString());
        return S_OK;
    case DISPID_EnableNextExercise: panelSwitch(p->EnableNextExercise); return S_OK;
    case DISPID_EnableNextObjective: panelSwitch(p->EnableNextObjective); return S_OK;
    case DISPID_LoadProblem: LoadProblem(s(0)); return S_OK;
    case DISPID_GetMediaCount: R = TComVariant::Long(p->GetMediaCount(s(0))); return S_OK;
    case DISPID_GetMedia: {
        QString text;
        p->GetMedia(s(0), l(1), text);
        R = TComVariant::Text(text);
        return S_OK;
    }
    case DISPID_SubmitTest: p->SubmitTest(false); return S_OK;
    case DISPID_GetResultsURL: textField(GetResultsURL); return S_OK;
    case DISPID_GetResultsParam: R = TComVariant::Text(ResultsParam(s(0))); return S_OK;
    case DISPID_ShowVarList:
        if (!SubmitURL.isEmpty()) {
            ShowErrorBox(this, QStringLiteral("Error"), QStringLiteral("Answers can only be displayed during preview."));
            return S_OK;
        }
        p->ShowVariables();
        return S_OK;
    case DISPID_ForceAnswer:
        if (!SubmitURL.isEmpty()) {
            ShowErrorBox(this, QStringLiteral("Error"), QStringLiteral("Answers can only be forced during preview."));
            return S_OK;
        }
        p->ForceAnswer();
        return S_OK;
    case DISPID_WarningLimit:
        if (Put) {
            SetWarningLimit(l(0));
        } else {
            R = TComVariant::Long(WarningLimit);
        }
        return S_OK;
    case DISPID_TimeSpent:
        if (!Put)
            R = TComVariant::Long(TimeSpent());
        return S_OK;
    case DISPID_AllowReview: panelSwitch(p->AllowReview); return S_OK;
    case DISPID_PreviewTestItem:
        if (Put) {
            PreviewTestItem = b(0);
            p->SetPreviewTestItem(PreviewTestItem);
        } else {
            R = TComVariant::Bool(PreviewTestItem);
        }
        return S_OK;
    case DISPID_StoreQuestion: p->LeaveItem(); return S_OK;
    case DISPID_MoreButtons:
        // The panel hands the list to its palette and keeps no copy: the
        // control remembers what the host set, to read it back.
        textField(m_MoreButtons);
        if (Put)
            p->SetMoreButtons(m_MoreButtons);
        return S_OK;
    case DISPID_EnableDiag:
        if (Put)
            p->SetEnableDiag(b(0));
        else
            R = TComVariant::Bool(p->EnableDiag);
        return S_OK;
    case DISPID_Version: R = TComVariant::Text(QString::fromLatin1(LedgerlyFileVersion)); return S_OK;
    case DISPID_ProblemState:
        R = TComVariant::Text(problem ? QString::fromLatin1(ProblemStateNames[problem->State]) : QString());
        return S_OK;
    case DISPID_NotCompleted: R = TComVariant::Bool(p->IsNotCompleted()); return S_OK;
    case DISPID_BannerTitle: textField(m_BannerTitle); return S_OK;
    case DISPID_GetNavigationListURL: textField(GetNavigationListURL); return S_OK;
    case DISPID_GetExerciseURL: textField(GetExerciseURL); return S_OK;
    case DISPID_ExerciseId:
        if (Put)
            SetExerciseId(l(0));
        else
            R = TComVariant::Long(ExerciseId());
        return S_OK;
    case DISPID_ShowVideo: panelSwitch(p->ShowVideo); return S_OK;
    case DISPID_ShowTextBook: panelSwitch(p->ShowTextBook); return S_OK;
    case DISPID_ShowAnimation: panelSwitch(p->ShowAnimation); return S_OK;
    case DISPID_ShowAskInstructor: panelSwitch(p->ShowAskInstructor); return S_OK;
    case DISPID_ShowPrint: panelSwitch(p->ShowPrint); return S_OK;
    case DISPID_CheckProblemComplete: R = TComVariant::Bool(p->ConfirmLeave(true)); return S_OK;
    case DISPID_ShowGrapher: panelSwitch(p->ShowGrapher); return S_OK;
    case DISPID_ShowTime:
        if (!Put)
            R = TComVariant::Bool(p->ShowTime);
        return S_OK;
    case DISPID_TimeLimit:
        if (!Put)
            R = TComVariant::Long(p->TimeLimit);
        return S_OK;
    case DISPID_StandAloneGrapher: boolField(StandAloneGrapher); return S_OK;
    case DISPID_Cookies: textField(Cookies); return S_OK;
    case DISPID_EmailGraphURL: textField(EmailGraphURL); return S_OK;
    case DISPID_PrintHeader:
        if (Put)
            p->Printer().SetPrintHeader(s(0));
        else
            R = TComVariant::Text(p->Printer().PrintHeader());
        return S_OK;
    case DISPID_PrintFull:
        p->OnGetQuestionHeader = [this](int Index, QString &Text) { GetQuestionHeader(Index, Text); };
        p->PrintAssignment(s(0));
        return S_OK;
    case DISPID_ShowSpreadSheet: panelSwitch(p->ShowSpreadSheet); return S_OK;
    case DISPID_ReviewMode: panelSwitch(p->ReviewMode); return S_OK;
    case DISPID_GetMeta: R = TComVariant::Text(problem ? problem->MetaValue(s(0)) : QString()); return S_OK;
    case DISPID_PrintProblem:
        if (problem)
            p->PrintProblem(s(0));
        return S_OK;
    case DISPID_HoldStep:
        if (Put) {
            if (problem)
                problem->HoldStep = b(0);
        } else {
            R = TComVariant::Bool(problem && problem->HoldStep);
        }
        return S_OK;
    case DISPID_ClearInputs:
        if (problem)
            problem->ClearAnswers();
        return S_OK;
    case DISPID_ReviewData: {
        QString text;
        if (problem) {
            problem->GradeAndReport(true);
            problem->SaveReviewDataToString(text);
        }
        R = TComVariant::Text(text);
        return S_OK;
    }
    case DISPID_GetPrintQuestionHeaderURL: textField(GetPrintQuestionHeaderURL); return S_OK;
    case DISPID_UsePlainText:
        if (!Put)
            R = TComVariant::Bool(UsePlainText);
        return S_OK;
    case DISPID_StartOver: p->StartOver(); return S_OK;
    case DISPID_AlwaysShowSpreadSheet: aideSwitch(p->AlwaysShowSpreadSheet); return S_OK;
    case DISPID_ShowPrintTest: panelSwitch(p->ShowPrintTest); return S_OK;
    case DISPID_ShowPrintHomework: panelSwitch(p->ShowPrintHomework); return S_OK;
    case DISPID_MathServer:
        if (Put)
            p->SetMathServer(s(0));
        else
            R = TComVariant::Text(p->MathServer);
        return S_OK;
    case DISPID_ResetStartTime: ResetStartTime(); return S_OK;
    case DISPID_SaveTextFile: {
        // Qt's own overwrite question would not go through the presenter:
        // the control asks it itself.
        QFileDialog dialog(this, QStringLiteral("Save As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(s(0));
        QString chosen;
        if (RunModalDialog(&dialog, QStringLiteral("Save As"), s(0)) == QDialog::Accepted
            && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
        if (!chosen.isEmpty() && QFileInfo::exists(chosen)) {
            const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen);
            if (!AskYesNoBox(this, QStringLiteral("Confirm Save As"), question))
                chosen.clear();
        }
        if (!chosen.isEmpty()) {
            QFile file(chosen);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(chosen, file.errorString()));
            QTextStream out(&file);
            out << s(1);
        }
        R = TComVariant::Text(chosen);
        return S_OK;
    }
    case DISPID_PrintText: {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (RunModalDialog(&dialog, QStringLiteral("Print"), QString()) == QDialog::Accepted) {
            QPainter painter;
            if (painter.begin(&printer)) {
                painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                const int lineHeight = painter.fontMetrics().lineSpacing();
                const int pageHeight = painter.viewport().height();
                int y = painter.fontMetrics().ascent();
                for (const QString &line : s(0).split(QLatin1Char('\n'))) {
                    if (y > pageHeight) {
                        printer.newPage();
                        y = painter.fontMetrics().ascent();
                    }
                    QString text = line;
                    if (text.endsWith(QLatin1Char('\r')))
                        text.chop(1);
                    painter.drawText(0, y, text);
                    y += lineHeight;
                }
                painter.end();
            }
        }
        R = TComVariant::Bool(false);
        return S_OK;
    }
    case DISPID_ObjectiveId:
        if (Put)
            SetObjectiveId(l(0));
        else
            R = TComVariant::Long(ObjectiveId());
        return S_OK;
    case DISPID_CurQuestion:
        if (Put)
            SetCurQuestion(l(0));
        else
            R = TComVariant::Long(CurQuestion());
        return S_OK;
    case DISPID_GradeEssay: panelSwitch(p->GradeEssay); return S_OK;
    case DISPID_GradeEssayURL: textField(GradeEssayURL); return S_OK;
    case DISPID_SectionId:
        if (Put)
            SetSectionId(l(0));
        else
            R = TComVariant::Long(SectionId());
        return S_OK;
    case DISPID_HideExtraPanels: panelSwitch(p->HideExtraPanels); return S_OK;
    case DISPID_ShowCalcualtor: panelSwitch(p->ShowCalculator); return S_OK;
    case DISPID_SourceId: R = TComVariant::Text(problem ? problem->SourceId : QString()); return S_OK;
    case DISPID_ShowDemoDoc: panelSwitch(p->ShowDemoDoc); return S_OK;
    case DISPID_AggressiveRecording:
        if (Put)
            p->SetAggressiveRecording(b(0));
        else
            R = TComVariant::Bool(p->AggressiveRecording);
        return S_OK;
    case DISPID_RandomInitialValues:
        if (Put)
            p->SetRandomInitialValues(b(0));
        else
            R = TComVariant::Bool(p->RandomInitialValues);
        return S_OK;
    case DISPID_HideGuidedSolution: aideSwitch(p->HideGuidedSolution); return S_OK;
    case DISPID_HideSampleProblem: boolField(m_HideSampleProblem); return S_OK;
    case DISPID_HideAskMyInstructor: aideSwitch(p->HideAskMyInstructor); return S_OK;
    case DISPID_ShowStatExplore: panelSwitch(p->ShowStatExplore); return S_OK;
    case DISPID_LoadGuidedSolution: LoadGuidedSolution(s(0)); return S_OK;
    case DISPID_LoadSampleProblem: LoadSampleProblem(s(0), s(1)); return S_OK;
    case DISPID_ShowKeyConcepts: panelSwitch(p->ShowKeyConcepts); return S_OK;
    case DISPID_ExerciseDisplayName: R = TComVariant::Text(ExerciseDisplayName()); return S_OK;
    case DISPID_useSI:
        if (Put) {
            p->SetSICommaFormatting(b(0));
            p->SetSICommaDecimal(false);
        } else {
            R = TComVariant::Bool(p->SICommaFormatting);
        }
        return S_OK;
    case DISPID_ShowToolPalette: p->ShowToolPalette(); return S_OK;
    case DISPID_CanShowToolPalette: R = TComVariant::Bool(p->HasToolButtons()); return S_OK;
    case DISPID_ShowStepByStep: panelSwitch(p->ShowStepByStep); return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

// ---- events ------------------------------------------------------------------------------------------

HRESULT TLedgerlyX::FindConnectionPoint(const TGUID &Iid, IConnectionPoint **Point)
{
    if (!Point)
        return E_POINTER;
    *Point = nullptr;
    if (Iid != DIID_ILedgerlyEvents)
        return CONNECT_E_NOCONNECTION;
    *Point = &m_Events;
    m_Events.AddRef();
    return S_OK;
}

void TLedgerlyX::Fire(TLedgerlyEventId Event, std::vector<TComVariant> Args)
{
    if (m_Destroying)
        return;
    m_Events.Fire(DISPID(Event), std::move(Args));
}

void TLedgerlyX::SinkConnected()
{
    if (Started)
        ProblemDisplayed();
}

void TLedgerlyX::BindPanelEvents()
{
    TQVKProblemPanel *p = Panel();
    p->OnNextObjective = [this] { Fire(DISPID_OnNextObjective); };
    p->OnPrevObjective = [this] { Fire(DISPID_OnPrevObjective); };
    p->OnReviewTest = [this](bool &Handled) {
        Handled = true;
        Fire(DISPID_OnReviewTest);
    };
    p->OnSubmitTest = [this] { Fire(DISPID_OnSubmitTest); };
    p->OnSubmitHomework = [this] {
        if (Panel()->ConfirmLeave(true))
            Fire(DISPID_OnSubmitHomework);
    };
    p->OnGraphHelp = [this] { Fire(DISPID_OnGraphHelp); };
    p->OnLinkClicked = [this](const QString &Name, const QString &Text) {
        Fire(DISPID_OnLinkClicked, {TComVariant::Text(Name), TComVariant::Text(Text)});
    };
    p->OnLearningAide = [this](const QString &Name) { Fire(DISPID_OnLearningAide, {TComVariant::Text(Name)}); };
    p->OnPaletteHelp = [this] { Fire(DISPID_OnPaletteHelp); };
}

TQVKProblem *TLedgerlyX::ShownProblem() const
{
    TQVKProblem *problem = Panel()->Problem();
    return problem && problem == m_ShownProblem && !Panel()->LoadErrorShown() ? problem : nullptr;
}

void TLedgerlyX::ProblemDisplayed()
{
    m_ShownProblem = Panel()->LoadErrorShown() ? nullptr : Panel()->Problem();
    TPlayerActiveForm::ProblemDisplayed();
    Fire(DISPID_OnProblemLoaded);
}

void TLedgerlyX::NextExercise()
{
    TPlayerActiveForm::NextExercise();
    Fire(DISPID_OnNextExercise);
}

void TLedgerlyX::StartFromPropertyBag()
{
    if (!StandAloneGrapher)
        TPlayerActiveForm::StartFromPropertyBag();
}

void TLedgerlyX::ResultsPosted(const QString &Time, const QString &Result)
{
    TPlayerActiveForm::ResultsPosted(Time, Result);
    Fire(DISPID_OnResultsPosted, {TComVariant::Text(Time), TComVariant::Text(Result)});
}

void TLedgerlyX::GraphEmailed(const QString &Name)
{
    TPlayerActiveForm::GraphEmailed(Name);
    Fire(DISPID_OnEmailGraph, {TComVariant::Text(Name)});
}

void TLedgerlyX::ServerIdle()
{
    TPlayerActiveForm::ServerIdle();
    if (m_DeleteWhenIdle)
        deleteLater();
}

bool TLedgerlyX::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate)
        Fire(DISPID_OnActivate);
    else if (Event->type() == QEvent::WindowDeactivate)
        Fire(DISPID_OnDeactivate);
    return TPlayerActiveForm::event(Event);
}

void TLedgerlyX::keyPressEvent(QKeyEvent *Event)
{
    // A character key goes to the host first, which may change it (0 eats
    // it); keys without a character pass as they are.
    const QString text = Event->text();
    if (text.size() != 1 || !m_Events.Sink()) {
        TPlayerActiveForm::keyPressEvent(Event);
        return;
    }
    std::int16_t key = std::int16_t(text.at(0).unicode());
    const std::int16_t before = key;
    Fire(DISPID_OnKeyPress, {TComVariant::ShortRef(&key)});
    if (key == before) {
        TPlayerActiveForm::keyPressEvent(Event);
        return;
    }
    if (key == 0) {
        Event->accept();
        return;
    }
    const QChar changed{char16_t(std::uint16_t(key))};
    const int code = key == 13 ? int(Qt::Key_Return) : key == 27 ? int(Qt::Key_Escape) : int(changed.toUpper().unicode());
    QKeyEvent replaced(QEvent::KeyPress, code, Event->modifiers(), QString(changed));
    TPlayerActiveForm::keyPressEvent(&replaced);
    Event->setAccepted(replaced.isAccepted());
}

void TLedgerlyX::mouseReleaseEvent(QMouseEvent *Event)
{
    TPlayerActiveForm::mouseReleaseEvent(Event);
    Fire(DISPID_OnClick);
}

void TLedgerlyX::mouseDoubleClickEvent(QMouseEvent *Event)
{
    TPlayerActiveForm::mouseDoubleClickEvent(Event);
    Fire(DISPID_OnDblClick);
}

void TLedgerlyX::paintEvent(QPaintEvent *Event)
{
    TPlayerActiveForm::paintEvent(Event);
    Fire(DISPID_OnPaint);
}

// ---- IPersistPropertyBag ----------------------------------------------------------------------------

HRESULT TLedgerlyX::GetClassID(TGUID *ClassId)
{
    if (!ClassId)
        return E_POINTER;
    *ClassId = CLASS_LedgerlyX;
    return S_OK;
}

HRESULT TLedgerlyX::InitNew() { return S_OK; }

HRESULT TLedgerlyX::Load(IPropertyBag *Bag, IErrorLog *Log)
{
    if (!Bag)
        return E_POINTER;
    for (const TComMember &member : LedgerlyMembers().Members()) {
        if (member.Kind != TComMember::Property || !member.Readable || !member.Writable)
            continue;
        const QString name = QString::fromLatin1(member.Name);
        TComVariant value;
        if (Failed(Bag->Read(name, value, Log)))
            continue;
        std::vector<TComVariant> args{value};
        const HRESULT hr = Invoke(member.DispId, DISPATCH_PROPERTYPUT, args, nullptr);
        if (Failed(hr) && Log)
            Log->AddError(name, hr, ErrorDescription());
    }
    return Guarded([this] {
        StartFromPropertyBag();
        return S_OK;
    });
}

HRESULT TLedgerlyX::Save(IPropertyBag *, bool, bool) { return S_OK; }

// ---- IObjectSafety ------------------------------------------------------------------------------------

HRESULT TLedgerlyX::GetInterfaceSafetyOptions(const TGUID &, std::uint32_t *Supported, std::uint32_t *Enabled)
{
    if (!Supported || !Enabled)
        return E_POINTER;
    *Supported = *Enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    return S_OK;
}

HRESULT TLedgerlyX::SetInterfaceSafetyOptions(const TGUID &, std::uint32_t, std::uint32_t) { return S_OK; }

// ---- IOleWindow --------------------------------------------------------------------------------------------

HRESULT TLedgerlyX::GetWindow(void **Window)
{
    if (!Window)
        return E_POINTER;
    *Window = static_cast<QWidget *>(this);
    return S_OK;
}

// ---- the result parameters ---------------------------------------------------------------------------

QString TLedgerlyX::ResultsParam(const QString &ParamName) const
{
    const TQVKProblemPanel *p = Panel();
    return p ? p->ResultsParam(ParamName) : QString();
}

