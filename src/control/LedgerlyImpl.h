#pragma once
// The control a host embeds: the active form with the session around the
// problem panel, reached by the host only through its interfaces. Every
// member of ILedgerly is a thin wrapper over the form or its panel; the
// control fires ILedgerlyEvents into the one sink the host connects, loads
// the page's parameters from a property bag and then starts, and declares
// itself safe to script.
//
// Ownership: the control is a reference-counted object and a window at
// once. The factory makes it with one reference for the host; the last
// Release frees it and its window. A host that places the window in its
// own releases the control before its own window goes.
//
// Failures: every member that can fail answers E_UNEXPECTED (or the code an
// EOleError carries) with the exception's message as the thread's error
// description; members that only store or read a field cannot fail.
//
// Everything runs on the host's user-interface thread.

#include "control/LedgerlyTypeInfo.h"
#include "platform/com/ComDispatch.h"
#include "platform/com/ComPersist.h"
#include "shell/PlayerActiveForm.h"
#include "utils/Exceptions.h"

#include <atomic>
#include <cstdint>

// An exception that carries the result code the host is to see.
class EOleError : public Exception
{
public:
    EOleError(const QString &Message, HRESULT Code) : Exception(Message), ErrorCode(Code) {}
    HRESULT ErrorCode;
};

class TLedgerlyX : public TPlayerActiveForm,
                   public IDispatch,
                   public IConnectionPointContainer,
                   public IPersistPropertyBag,
                   public IObjectSafety,
                   public IOleWindow
{
public:
    TLedgerlyX();
    ~TLedgerlyX() override;

    // ---- IUnknown -----------------------------------------------------------------------------
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // ---- ILedgerly (IDispatch) ----------------------------------------------------------------
    HRESULT GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) override;
    HRESULT Invoke(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args, TComVariant *Result) override;

    // ---- events -------------------------------------------------------------------------------
    HRESULT FindConnectionPoint(const TGUID &Iid, IConnectionPoint **Point) override;
    // The host's sink; null when none is connected.
    IDispatch *EventSink() const { return m_Events.Sink(); }

    // ---- IPersistPropertyBag ------------------------------------------------------------------
    HRESULT GetClassID(TGUID *ClassId) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag *Bag, IErrorLog *Log) override;
    HRESULT Save(IPropertyBag *Bag, bool ClearDirty, bool SaveAll) override;

    // ---- IObjectSafety ------------------------------------------------------------------------
    HRESULT GetInterfaceSafetyOptions(const TGUID &Iid, std::uint32_t *Supported, std::uint32_t *Enabled) override;
    HRESULT SetInterfaceSafetyOptions(const TGUID &Iid, std::uint32_t Mask, std::uint32_t Enabled) override;

    // ---- IOleWindow ---------------------------------------------------------------------------
    HRESULT GetWindow(void **Window) override;

    // When true the control does not start by itself after the property-bag
    // load (a grapher page drives it).
    bool StandAloneGrapher = false;

    // ---- what the form's session reports to the host ----------------------------------------
    // A result was recorded: the seconds since the last record and the
    // score, as text.
    void ResultsPosted(const QString &Time, const QString &Result) override;
    // A graph image was posted; Name is what the server called it.
    void GraphEmailed(const QString &Name) override;

    // The number of controls alive in the process (the server may unload
    // only at none).
    static int LiveObjects();

    void StartFromPropertyBag() override;
    void ProblemDisplayed() override;
    void NextExercise() override;

protected:
    // ---- the form's own events --------------------------------------------------------------
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    // Runs Call as a member that can fail: an exception becomes the result
    // code and the thread's error description.
    template <class F>
    HRESULT Guarded(F &&Call);
    // What a member's body sees of its call.
    struct TMemberCall
    {
        TQVKProblemPanel *Panel;
        // The problem shown; null before the first display and after a load failed.
        TQVKProblem *Problem;
        // A property-put (else a property-get or a method call).
        bool Put;
        // Already converted to the declared kinds, as many as declared.
        std::vector<TComVariant> &Args;
        TComVariant &Result;
        bool Bool(int I) const { return Args[std::size_t(I)].AsBool(); }
        QString Text(int I) const { return Args[std::size_t(I)].AsText(); }
        std::int32_t Long(int I) const { return Args[std::size_t(I)].AsLong(); }
        // A read-write field: read into Result or written from the argument.
        void BoolField(bool &Field);
        void TextField(QString &Field);
        // A read-write integer the form keeps behind a getter and a setter.
        void LongField(TLedgerlyX &Self, int (TPlayerActiveForm::*Get)() const, void (TPlayerActiveForm::*Set)(int));
        // A panel switch: the panel's buttons follow at once.
        void PanelSwitch(bool &Field);
        // A switch of the learning-aide column: it shows at once.
        void AideSwitch(bool &Field);
    };
    // True while an author previews (no submit address); otherwise the
    // person is shown Refusal.
    bool InPreview(const QString &Refusal);
    // The two members with a dialog of their own. SaveTextFile answers the
    // file written, empty when the person cancelled.
    QString SaveTextFile(const QString &FileName, const QString &Text);
    void PrintText(const QString &Text);

public:
    // One member of ILedgerly: its declaration and what a call does.
    struct TMemberRow
    {
        TComMember Member;
        void (*Body)(TLedgerlyX &Self, TMemberCall &Call);
    };
    // The members in interface order; LedgerlyMembers() is their declarations.
    static const std::vector<TMemberRow> &MemberRows();

private:
    void Fire(TLedgerlyEventId Event, std::vector<TComVariant> Args = {});
    void BindPanelEvents();
    // A host that connects after the start hears of the problem shown.
    void SinkConnected();

    // The value of ParamName in the list of result parameters the server
    // sent with the item's results; empty when it sent none.
    QString ResultsParam(const QString &ParamName) const;

    // The panel's problem once it has been shown; null before the first
    // display and after a load failed (the panel keeps an empty problem
    // then, which is no problem to a host).
    TQVKProblem *ShownProblem() const;

    std::atomic<std::uint32_t> m_Refs{0};
    TQVKProblem *m_ShownProblem = nullptr;
    TSingleConnectionPoint m_Events;
    bool m_Destroying = false;
    // The host let go while a post was running: the control goes once the
    // post and its dialogs are over, since they run inside its methods.
    bool m_DeleteWhenIdle = false;
    void ServerIdle() override;
    // Panel switches kept for the host to read back; the panel shows
    // nothing for them.
    QString m_BannerTitle;
    bool m_HideSampleProblem = true;
    QString m_MoreButtons;
};
