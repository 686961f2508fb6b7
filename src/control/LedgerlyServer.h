#pragma once
// The four entry points of the control's library, exported with C linkage:
// a host that links the library may call them directly; one that loads it
// finds them by name (CreateInstance does).

#include "platform/com/ComBase.h"

extern "C" {
// The class factory of LedgerlyX (the first call starts the module);
// CLASS_E_CLASSNOTAVAILABLE for another class id.
HRESULT DllGetClassObject(const TGUID *ClassId, const TGUID *Iid, void **Object);
// S_OK only when no control and no lock on the factory is alive.
HRESULT DllCanUnloadNow();
// Registers the control (class id, this library's path, "Apartment", the
// type library, misc status $12000, toolbox bitmap 1) in the machine
// settings; DllUnregisterServer removes it.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
