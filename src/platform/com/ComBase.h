#pragma once
// A small object model of our own for the control's boundary with its host:
// reference-counted objects reached through interfaces named by GUIDs,
// result codes, and the thread's last error description. It is shaped by
// what the control and its hosts ask of it and nothing more; there is no
// marshalling, no apartment and no type-library binary (an object's member
// table is its type information).
//
// Ownership: an object lives while references to it are held. AddRef takes
// one, Release gives one back, and the object frees itself when the count
// reaches zero. QueryInterface hands out an interface with a reference
// taken for the caller. TComPtr holds one reference and gives it back when
// it goes.
//
// Everything runs on the host's user-interface thread; only the error
// description is per thread, as each thread reads the error of its own
// last call.

#include <QString>
#include <QUuid>

#include <cstdint>
#include <utility>

using HRESULT = std::int32_t;
using TGUID = QUuid;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = HRESULT(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);

constexpr bool Succeeded(HRESULT Code) { return Code >= 0; }
constexpr bool Failed(HRESULT Code) { return Code < 0; }

// The result code as "$8000FFFF" (for messages and logs).
QString HResultText(HRESULT Code);

// ---- the base interface --------------------------------------------------------------

struct IUnknown
{
    // The interface Iid of the object in *Object with a reference taken, or
    // E_NOINTERFACE and null.
    virtual HRESULT QueryInterface(const TGUID &Iid, void **Object) = 0;
    virtual std::uint32_t AddRef() = 0;
    // Frees the object when this was the last reference; the count left.
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

inline const TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Holds one reference to an interface.
template <class T>
class TComPtr
{
public:
    TComPtr() = default;
    // Takes a reference of its own.
    explicit TComPtr(T *Pointer) : m_P(Pointer)
    {
        if (m_P)
            m_P->AddRef();
    }
    TComPtr(const TComPtr &Other) : TComPtr(Other.m_P) {}
    TComPtr(TComPtr &&Other) noexcept : m_P(std::exchange(Other.m_P, nullptr)) {}
    TComPtr &operator=(TComPtr Other) noexcept
    {
        std::swap(m_P, Other.m_P);
        return *this;
    }
    ~TComPtr() { Reset(); }

    // Adopts a reference the caller already holds (as QueryInterface gives).
    static TComPtr Adopt(T *Pointer)
    {
        TComPtr p;
        p.m_P = Pointer;
        return p;
    }
    void Reset()
    {
        if (T *p = std::exchange(m_P, nullptr))
            p->Release();
    }
    // For a call that hands out an interface with a reference: the pointer
    // held is given back first.
    void **Out()
    {
        Reset();
        return reinterpret_cast<void **>(&m_P);
    }
    T *Get() const { return m_P; }
    T *operator->() const { return m_P; }
    explicit operator bool() const { return m_P != nullptr; }

    // The interface Iid of Object, or an empty pointer.
    template <class U>
    static TComPtr Query(U *Object, const TGUID &Iid)
    {
        TComPtr p;
        if (Object)
            Object->QueryInterface(Iid, p.Out());
        return p;
    }

private:
    T *m_P = nullptr;
};

// ---- the thread's error information -------------------------------------------------------

// The description of the last failing call on this thread, set by the
// object that failed; empty when it set none. A call that fails without one
// must clear it, so no caller reads an older call's message.
void SetErrorDescription(const QString &Description);
void ClearErrorInfo();
QString ErrorDescription();
