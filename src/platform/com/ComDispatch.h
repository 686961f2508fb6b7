#pragma once
// Calling an object's members by name or by number (DISPID), the table
// that describes those members, and the connection points through which an
// object calls its host's event sink back.

#include "platform/com/ComBase.h"
#include "platform/com/ComVariant.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

using DISPID = std::int32_t;
constexpr DISPID DISPID_UNKNOWN = -1;

enum TDispatchFlags : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

inline const TGUID IID_IDispatch{0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct IDispatch : IUnknown
{
    // The DISPID of each name (compared without regard to case); an unknown
    // name gets DISPID_UNKNOWN and the call answers DISP_E_UNKNOWNNAME.
    virtual HRESULT GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) = 0;
    // Calls member DispId: a property read (Result gets the value), a
    // property write (Args holds the one new value) or a method (Args in
    // declaration order; a by-reference argument is written back). A value
    // of another kind is converted; one that does not convert answers
    // DISP_E_TYPEMISMATCH, a wrong count DISP_E_BADPARAMCOUNT, an unknown
    // DispId or flag DISP_E_MEMBERNOTFOUND. A failing member leaves its
    // description with SetErrorDescription.
    virtual HRESULT Invoke(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args, TComVariant *Result) = 0;

protected:
    ~IDispatch() = default;
};

// One member of a dispatch interface, as the interface declares it. A
// property has Type and no arguments; a method has its arguments in Args
// and its result in Type (VT_EMPTY: none).
struct TComMember
{
    enum TKind : std::uint8_t { Property, Method };
    const char *Name;
    DISPID DispId;
    TKind Kind;
    std::uint16_t Type;
    bool Readable;
    bool Writable;
    std::vector<std::uint16_t> Args;
    std::vector<const char *> ArgNames;
};

// The members of one interface in interface order: the type information of
// the object that implements it.
class TComMemberTable
{
public:
    explicit TComMemberTable(std::vector<TComMember> Members) : m_Members(std::move(Members)) {}
    const std::vector<TComMember> &Members() const { return m_Members; }
    // Null when no member has DispId.
    const TComMember *Find(DISPID DispId) const;
    // Compared without regard to case; null when none.
    const TComMember *Find(const QString &Name) const;
    // The slots of the interface's vtable: two for a property that is both
    // read and written, one for every other member.
    int SlotCount() const;
    HRESULT GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) const;
    // Checks a call against the member's declaration and converts Args to
    // the declared kinds in place (a by-reference argument stays one).
    HRESULT CheckCall(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args,
                      const TComMember *&Member) const;

private:
    std::vector<TComMember> m_Members;
};

// ---- events ---------------------------------------------------------------------------

struct IConnectionPoint : IUnknown
{
    virtual HRESULT GetConnectionInterface(TGUID *Iid) = 0;
    // Connects Sink, which must answer the point's interface; Cookie names
    // the connection for Unadvise.
    virtual HRESULT Advise(IUnknown *Sink, std::uint32_t *Cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t Cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown
{
    virtual HRESULT FindConnectionPoint(const TGUID &Iid, IConnectionPoint **Point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

inline const TGUID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};
inline const TGUID IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};

// A connection point that keeps one sink of one dispatch interface; it
// lives inside its owner and counts its references there. OnAdvise runs
// after a sink was connected.
class TSingleConnectionPoint : public IConnectionPoint
{
public:
    TSingleConnectionPoint(IUnknown &Owner, const TGUID &Iid) : m_Owner(Owner), m_Iid(Iid) {}
    ~TSingleConnectionPoint() { m_Sink.Reset(); }

    HRESULT QueryInterface(const TGUID &Iid, void **Object) override;
    std::uint32_t AddRef() override { return m_Owner.AddRef(); }
    std::uint32_t Release() override { return m_Owner.Release(); }
    HRESULT GetConnectionInterface(TGUID *Iid) override;
    HRESULT Advise(IUnknown *Sink, std::uint32_t *Cookie) override;
    HRESULT Unadvise(std::uint32_t Cookie) override;

    // The sink connected; null when none.
    IDispatch *Sink() const { return m_Sink.Get(); }
    // Calls the sink's method DispId with Args; nothing without a sink.
    HRESULT Fire(DISPID DispId, std::vector<TComVariant> Args);
    std::function<void()> OnAdvise;

private:
    IUnknown &m_Owner;
    TGUID m_Iid;
    TComPtr<IDispatch> m_Sink;
    std::uint32_t m_Cookie = 0;
};

// ---- the object's window ----------------------------------------------------------------

// The window of an object that shows one: the host places it in its own
// window. Window is the toolkit's window object (a QWidget) as an opaque
// pointer; it belongs to the object and goes with it.
struct IOleWindow : IUnknown
{
    virtual HRESULT GetWindow(void **Window) = 0;

protected:
    ~IOleWindow() = default;
};

inline const TGUID IID_IOleWindow{0x00000114, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
