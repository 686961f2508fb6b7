/*
 * Formats result codes and keeps one error text per thread.
 */
#include "platform/com/ComBase.h"

namespace {
thread_local QString ThreadErrorDescription;
} // namespace

QString HResultText(HRESULT Code)
{
    // The unsigned cast gives E_FAIL as $80004005; zero padding gives S_FALSE as $00000001.
    return QStringLiteral("$%1").arg(std::uint32_t(Code), 8, 16, QLatin1Char('0')).toUpper();
}

void SetErrorDescription(const QString &Description) { ThreadErrorDescription = Description; }

void ClearErrorInfo() { ThreadErrorDescription.clear(); }

QString ErrorDescription() { return ThreadErrorDescription; }
