#pragma once
// In-process servers: the class factory a shared library hands out for a
// class id, the four entry points such a library exports with C linkage,
// the registration of a class in the machine settings, and CreateInstance,
// which finds a class's library there, loads it and makes an object.
//
// Registration lives under "Software\Classes\CLSID\{class id}" of the
// machine settings (platform/settings): the class's name as "Default", and
// the subkeys "InprocServer32" (the library's path as "Default" and
// "ThreadingModel"), "TypeLib", "MiscStatus", "ToolboxBitmap32" and
// "Control". Tests and the host program move the machine scope to a folder
// of their own first (QSettings::setPath), so nothing system-wide is
// written.

#include "platform/com/ComBase.h"

#include <QString>

#include <cstdint>

struct IClassFactory : IUnknown
{
    // A new object with interface Iid; CLASS_E_NOAGGREGATION when Outer is
    // given.
    virtual HRESULT CreateInstance(IUnknown *Outer, const TGUID &Iid, void **Object) = 0;
    // A lock keeps the library loaded without an object.
    virtual HRESULT LockServer(bool Lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline const TGUID IID_IClassFactory{0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The entry points of a server library, exported with C linkage.
using TDllGetClassObject = HRESULT (*)(const TGUID *ClassId, const TGUID *Iid, void **Object);
using TDllCanUnloadNow = HRESULT (*)();
using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();

struct TClassRegistration
{
    TGUID ClassId;
    QString Name;
    QString LibraryPath;
    QString ThreadingModel;
    TGUID TypeLibId;
    std::uint32_t MiscStatus = 0;
    int ToolboxBitmap = 0;
};

// Writes the class's keys; E_FAIL when the settings cannot be written.
HRESULT RegisterClass(const TClassRegistration &Registration);
// Removes the class's keys (S_OK also when there were none).
HRESULT UnregisterClass(const TGUID &ClassId);
// What is registered for ClassId; false when the class is not registered.
bool FindClassRegistration(const TGUID &ClassId, TClassRegistration &Registration);
// The class id in registry form: "{xxxxxxxx-xxxx-...}" in capitals.
QString GuidText(const TGUID &Id);

// Makes an object of class ClassId with interface Iid as a host does: the
// registered library is loaded (and stays loaded), its DllGetClassObject
// gives the class factory, and the factory makes the object.
// REGDB_E_CLASSNOTREG when the class is not registered, E_FAIL (with the
// loader's message as the error description) when the library does not
// load or lacks the entry point, else the factory's answer.
HRESULT CreateInstance(const TGUID &ClassId, const TGUID &Iid, void **Object);
