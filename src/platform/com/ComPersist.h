#pragma once
// Handing an object its settings as name-value pairs (the parameters of a
// page), and an object's declaration that a host may script it safely.

#include "platform/com/ComBase.h"
#include "platform/com/ComVariant.h"

#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

struct IErrorLog : IUnknown
{
    virtual HRESULT AddError(const QString &PropertyName, HRESULT Code, const QString &Description) = 0;

protected:
    ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown
{
    // The value stored under Name; E_INVALIDARG when there is none. Log,
    // when given, hears of values that are there but do not read.
    virtual HRESULT Read(const QString &Name, TComVariant &Value, IErrorLog *Log) = 0;
    virtual HRESULT Write(const QString &Name, const TComVariant &Value) = 0;

protected:
    ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IUnknown
{
    virtual HRESULT GetClassID(TGUID *ClassId) = 0;
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag *Bag, IErrorLog *Log) = 0;
    virtual HRESULT Save(IPropertyBag *Bag, bool ClearDirty, bool SaveAll) = 0;

protected:
    ~IPersistPropertyBag() = default;
};

constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

struct IObjectSafety : IUnknown
{
    virtual HRESULT GetInterfaceSafetyOptions(const TGUID &Iid, std::uint32_t *Supported, std::uint32_t *Enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(const TGUID &Iid, std::uint32_t Mask, std::uint32_t Enabled) = 0;

protected:
    ~IObjectSafety() = default;
};

inline const TGUID IID_IErrorLog{0x3127CA40, 0x446E, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
inline const TGUID IID_IPropertyBag{0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
inline const TGUID IID_IPersistPropertyBag{0x37D84F60, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
inline const TGUID IID_IObjectSafety{0xCB5BDC81, 0x93C1, 0x11CF, 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64};

// A reference-counted base for the small objects of this layer: it frees
// itself at zero.
template <class TInterface>
class TComObject : public TInterface
{
public:
    std::uint32_t AddRef() override { return ++m_Refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~TComObject() = default;
    HRESULT QueryOne(const TGUID &Iid, const TGUID &Own, void **Object)
    {
        if (!Object)
            return E_POINTER;
        if (Iid == IID_IUnknown || Iid == Own) {
            *Object = static_cast<TInterface *>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<std::uint32_t> m_Refs{0};
};

// The name-value bag a page's parameters make: every value is text, kept in
// the order given. Names match without regard to case, as a browser's bag
// of <param> names does; the last of two equal names wins. Made with no
// reference: wrap it in a TComPtr.
class TPropertyBag : public TComObject<IPropertyBag>
{
public:
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override { return QueryOne(Iid, IID_IPropertyBag, Object); }
    HRESULT Read(const QString &Name, TComVariant &Value, IErrorLog *Log) override;
    HRESULT Write(const QString &Name, const TComVariant &Value) override;
    void Add(const QString &Name, const QString &Value) { Write(Name, TComVariant::Text(Value)); }
    const QList<QPair<QString, TComVariant>> &Values() const { return m_Values; }

private:
    QList<QPair<QString, TComVariant>> m_Values;
};

// Records every error it is told.
class TErrorLog : public TComObject<IErrorLog>
{
public:
    struct TEntry
    {
        QString PropertyName;
        HRESULT Code;
        QString Description;
    };
    HRESULT QueryInterface(const TGUID &Iid, void **Object) override { return QueryOne(Iid, IID_IErrorLog, Object); }
    HRESULT AddError(const QString &PropertyName, HRESULT Code, const QString &Description) override
    {
        Entries.push_back({PropertyName, Code, Description});
        return S_OK;
    }
    std::vector<TEntry> Entries;
};
