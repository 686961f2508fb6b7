/*
 * Stores class registrations in the machine settings and makes objects from them. RegisterClass
 * and FindClassRegistration share one key layout, so a change to a subkey or value format must be
 * made in both. CreateInstance looks up the library path, loads the library once per process, asks
 * its entry point for a class factory and lets that factory build the object.
 */
#include "platform/com/ComServer.h"

#include "platform/settings/KVSettings.h"

#include <QLibrary>

#include <map>
#include <memory>

namespace {

QString ClassKey(const TGUID &ClassId) { return QStringLiteral("Software\\Classes\\CLSID\\") + GuidText(ClassId); }

const QString DefaultName = QStringLiteral("Default");

} // namespace

// Writing, lookup and removal all build their key from this text, so its braces and capitals are
// part of the stored format.
QString GuidText(const TGUID &Id) { return Id.toString(QUuid::WithBraces).toUpper(); }

HRESULT RegisterClass(const TClassRegistration &R)
{
    const QString key = ClassKey(R.ClassId);
    const auto write = [](const QString &Key, const QString &Name, const QString &Value) {
        return WriteSettingsValue(TSettingsScope::Machine, Key, Name, Value);
    };
    // The chain stops at the first write that fails; values written before it stay in the
    // settings.
    const bool ok = write(key, DefaultName, R.Name)
                    && write(key + QStringLiteral("\\InprocServer32"), DefaultName, R.LibraryPath)
                    && write(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), R.ThreadingModel)
                    && write(key + QStringLiteral("\\TypeLib"), DefaultName, GuidText(R.TypeLibId))
                    && write(key + QStringLiteral("\\MiscStatus"), DefaultName, QString::number(R.MiscStatus))
                    && write(key + QStringLiteral("\\ToolboxBitmap32"), DefaultName,
                             R.LibraryPath + QStringLiteral(", ") + QString::number(R.ToolboxBitmap))
                    && write(key + QStringLiteral("\\Control"), DefaultName, QString());
    return ok ? S_OK : E_FAIL;
}

HRESULT UnregisterClass(const TGUID &ClassId)
{
    return RemoveSettingsKey(TSettingsScope::Machine, ClassKey(ClassId)) ? S_OK : E_FAIL;
}

bool FindClassRegistration(const TGUID &ClassId, TClassRegistration &R)
{
    const QString key = ClassKey(ClassId);
    QString path;
    // The library path alone decides whether a class counts as registered. R is left untouched
    // when it is missing or empty.
    if (!ReadSettingsValue(TSettingsScope::Machine, key + QStringLiteral("\\InprocServer32"), DefaultName, path)
        || path.isEmpty())
        return false;
    // Starting from defaults keeps values of an earlier lookup out of R when an optional key is
    // absent.
    R = TClassRegistration();
    R.ClassId = ClassId;
    R.LibraryPath = path;
    ReadSettingsValue(TSettingsScope::Machine, key, DefaultName, R.Name);
    ReadSettingsValue(TSettingsScope::Machine, key + QStringLiteral("\\InprocServer32"),
                      QStringLiteral("ThreadingModel"), R.ThreadingModel);
    QString text;
    if (ReadSettingsValue(TSettingsScope::Machine, key + QStringLiteral("\\TypeLib"), DefaultName, text))
        R.TypeLibId = TGUID::fromString(text);
    if (ReadSettingsValue(TSettingsScope::Machine, key + QStringLiteral("\\MiscStatus"), DefaultName, text))
        R.MiscStatus = text.toUInt();
    // The value has the form "path, number". Taking the part after the last comma reads 101 from
    // "a,b.so, 101", even though the path has a comma itself.
    if (ReadSettingsValue(TSettingsScope::Machine, key + QStringLiteral("\\ToolboxBitmap32"), DefaultName, text))
        R.ToolboxBitmap = text.section(QLatin1Char(','), -1).trimmed().toInt();
    return true;
}

HRESULT CreateInstance(const TGUID &ClassId, const TGUID &Iid, void **Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    // Cleared before the first lookup, so an unregistered class does not leave an older call's
    // message behind.
    ClearErrorInfo();
    TClassRegistration registration;
    if (!FindClassRegistration(ClassId, registration))
        return REGDB_E_CLASSNOTREG;
    // Loaded libraries stay loaded for the life of the process: objects and
    // the code they run on may outlive any one call.
    static std::map<QString, std::unique_ptr<QLibrary>> Loaded;
    // Classes registered with the same path share one entry. The map has no lock and relies on
    // calls coming from one thread.
    std::unique_ptr<QLibrary> &library = Loaded[registration.LibraryPath];
    if (!library)
        library = std::make_unique<QLibrary>(registration.LibraryPath);
    // An entry whose load failed stays in the map unloaded, so the next call tries again.
    if (!library->isLoaded() && !library->load()) {
        SetErrorDescription(library->errorString());
        return E_FAIL;
    }
    auto getClassObject = reinterpret_cast<TDllGetClassObject>(library->resolve("DllGetClassObject"));
    if (!getClassObject) {
        SetErrorDescription(library->errorString());
        return E_FAIL;
    }
    TComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(&ClassId, &IID_IClassFactory, factory.Out());
    if (Failed(hr))
        return hr;
    // No outer object is passed, so aggregation is not offered here. The factory reference is
    // given back on return.
    return factory->CreateInstance(nullptr, Iid, Object);
}
