#include "platform/com/ComPersist.h"

HRESULT TPropertyBag::Read(const QString &Name, TComVariant &Value, IErrorLog *Log)
{
    for (auto it = m_Values.crbegin(); it != m_Values.crend(); ++it)
        if (it->first.compare(Name, Qt::CaseInsensitive) == 0) {
            Value = it->second;
            return S_OK;
        }
    // Not an error worth logging: a page names only the settings it sets.
    (void)Log;
    return E_INVALIDARG;
}

HRESULT TPropertyBag::Write(const QString &Name, const TComVariant &Value)
{
    m_Values.append({Name, Value});
    return S_OK;
}
