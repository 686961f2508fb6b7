/*
 * Turns a host's calls into work on the form and its panel, and turns what happens there into
 * events for the host. Invoke checks a call against the member table, then runs the matching row's
 * body with exceptions mapped to result codes; Load sends the bag's properties down the same path
 * before it starts the form. In the other direction, panel handlers and overridden form methods
 * end in Fire. The reference count and m_DeleteWhenIdle decide when the object goes,
 * m_ShownProblem decides which problem a call may act on, and m_Destroying silences events during
 * destruction.
 */
#include "control/LedgerlyImpl.h"

#include "control/LedgerlyIds.h"

#include <QKeyEvent>

#include <exception>

namespace {

std::atomic<int> LiveControls{0};

} // namespace

// The reference count starts at 0, so the creator must take a reference, by AddRef or
// QueryInterface, before anything calls Release.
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
    // Has to come before m_Destroying is set, since Fire sends nothing afterwards.
    Fire(DISPID_OnDestroy);
    m_Destroying = true;
    // The form's own clean-up still runs and may move the panel; nothing of
    // it reaches a host that is letting the control go.
    if (TQVKProblemPanel *p = Panel()) {
        // These handlers capture this, and m_Events is destroyed before the base form is. A
        // handler left in place could run during the form's clean-up and reach members that no
        // longer exist.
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
    // IUnknown is inherited through several bases, each with its own address. It is answered
    // through the IDispatch one each time, because COM compares IUnknown pointers to tell whether
    // two interfaces belong to the same object.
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
    // The reference belongs to the caller, who must release it; the failing paths above return
    // without taking one.
    AddRef();
    return S_OK;
}

std::uint32_t TLedgerlyX::AddRef() { return ++m_Refs; }

std::uint32_t TLedgerlyX::Release()
{
    // The new count is kept in a local because m_Refs is gone after delete this, while the value
    // is still to be returned.
    const std::uint32_t left = --m_Refs;
    if (left == 0) {
        // With a post running, the window only disappears here; ServerIdle does the deleting
        // later.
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
    // The handlers run from the most derived type on: EOleError is an Exception, so if Exception
    // were caught first, the code it carries would be lost to E_UNEXPECTED.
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
    // Otherwise a description left by an earlier failure could be taken for this call's.
    ClearErrorInfo();
    const TComMember *member = nullptr;
    // Must precede the body: it finds the member and brings Args to the declared kinds and count,
    // which the bodies rely on when they index Args unchecked.
    HRESULT hr = LedgerlyMembers().CheckCall(DispId, Flags, Args, member);
    if (Failed(hr))
        return hr;
    const bool put = member->Kind == TComMember::Property && (Flags & DISPATCH_PROPERTYPUT);
    // The rows and the table's members are in the same order.
    const TMemberRow &row = MemberRows()[std::size_t(member - LedgerlyMembers().Members().data())];
    // The body writes into a local, so the host's Result stays untouched when the call fails or is
    // a property-put.
    TComVariant value;
    hr = Guarded([&] {
        TMemberCall call{Panel(), ShownProblem(), put, Args, value};
        row.Body(*this, call);
        return S_OK;
    });
    if (Succeeded(hr) && Result && !put)
        *Result = value;
    return hr;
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
    // The pointer handed out carries a reference that the caller has to release.
    m_Events.AddRef();
    return S_OK;
}

void TLedgerlyX::Fire(TLedgerlyEventId Event, std::vector<TComVariant> Args)
{
    if (m_Destroying)
        return;
    m_Events.Fire(DISPID(Event), std::move(Args));
}

// Runs on each connection. Before the start there is nothing to report, and the first display will
// fire the event itself; after it, the whole display step is repeated for the new sink.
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
    // Handled is set before the event and whether or not a sink is connected, so the panel gets
    // the same answer in both cases.
    p->OnReviewTest = [this](bool &Handled) {
        Handled = true;
        Fire(DISPID_OnReviewTest);
    };
    p->OnSubmitTest = [this] { Fire(DISPID_OnSubmitTest); };
    // The host hears of the homework only when ConfirmLeave returns true; otherwise no event is
    // fired.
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

// m_ShownProblem is only compared, not followed, so it may outlive the problem it points to. If
// problem A was shown and the panel now holds B for a printout, the two differ and the host's
// calls get null until A is back.
TQVKProblem *TLedgerlyX::ShownProblem() const
{
    TQVKProblem *problem = Panel()->Problem();
    return problem && problem == m_ShownProblem && !Panel()->LoadErrorShown() ? problem : nullptr;
}

void TLedgerlyX::ProblemDisplayed()
{
    // An item loaded out of sight for a printout is not the one shown: once
    // the printout is over, the host's calls act on the problem the student
    // is on, as before it.
    if (!Panel()->Printing)
        m_ShownProblem = Panel()->LoadErrorShown() ? nullptr : Panel()->Problem();
    // m_ShownProblem is settled before this and the event, because a host may call back from its
    // OnProblemLoaded handler and Invoke then asks for the shown problem. The event is fired
    // during a printout too.
    TPlayerActiveForm::ProblemDisplayed();
    Fire(DISPID_OnProblemLoaded);
}

void TLedgerlyX::NextExercise()
{
    TPlayerActiveForm::NextExercise();
    Fire(DISPID_OnNextExercise);
}

// Load calls this after its property-puts, so StandAloneGrapher counts with the value it has by
// then.
void TLedgerlyX::StartFromPropertyBag()
{
    if (!StandAloneGrapher)
        TPlayerActiveForm::StartFromPropertyBag();
}

// The form's own handling comes first, so a host that calls back from the event finds it done.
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
    // The caller may still be inside one of this object's methods, so the deletion waits for the
    // event loop instead of happening here.
    if (m_DeleteWhenIdle)
        deleteLater();
}

// The event goes out before the form handles the change, and the form still gets it: firing does
// not consume it.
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
    // The host sees a signed 16-bit value, so characters from U+8000 up turn negative: U+F900
    // becomes -1792. The cast through uint16_t further down restores them.
    std::int16_t key = std::int16_t(text.at(0).unicode());
    const std::int16_t before = key;
    // The host's handler writes through this reference into the local key, which is why key is
    // compared again right after the call.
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
    // Qt's key codes for letters are those of the capitals: a host answering 97 ('a') gives 65,
    // which is Qt::Key_A. Return and Escape have Qt codes unlike their characters 13 and 27, so
    // they are mapped by hand.
    const int code = key == 13 ? int(Qt::Key_Return) : key == 27 ? int(Qt::Key_Escape) : int(changed.toUpper().unicode());
    QKeyEvent replaced(QEvent::KeyPress, code, Event->modifiers(), QString(changed));
    TPlayerActiveForm::keyPressEvent(&replaced);
    // Qt looks at the original event to decide whether to offer the key to the parent widget, so
    // the replacement's outcome is copied back.
    Event->setAccepted(replaced.isAccepted());
}

// Fires on the release of any button. Qt sends a double click as press, release, double click,
// release, so the host gets OnClick, OnDblClick and OnClick again.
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
        // Only properties that can be both read and written are taken from the bag; methods and
        // one-way properties are passed over.
        if (member.Kind != TComMember::Property || !member.Readable || !member.Writable)
            continue;
        const QString name = QString::fromLatin1(member.Name);
        TComVariant value;
        // A property that cannot be read from the bag keeps its current value, and this is not
        // logged as an error.
        if (Failed(Bag->Read(name, value, Log)))
            continue;
        std::vector<TComVariant> args{value};
        // Going through Invoke gives a page's parameter the same conversion and error mapping as a
        // host's own call. A failed put is logged and the loop goes on, so one bad parameter does
        // not prevent the start; its description is read at once because the next Invoke clears
        // it.
        const HRESULT hr = Invoke(member.DispId, DISPATCH_PROPERTYPUT, args, nullptr);
        if (Failed(hr) && Log)
            Log->AddError(name, hr, ErrorDescription());
    }
    // Starts once, after all the puts. Only a failure here becomes the result of Load.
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
    // What is handed out is a QWidget pointer, not a native window handle. The caller must cast it
    // back to QWidget and to nothing else, since the object's other bases lie at other addresses.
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

