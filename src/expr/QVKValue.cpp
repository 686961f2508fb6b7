#include "expr/QVKValue.h"

#include "expr/QVKData.h"
#include "expr/QVKOrderedPairData.h"
#include "utils/Exceptions.h"

struct TQVKValuePayload
{
};

TQVKValue TQVKValue::Null() noexcept { TQVKValue v; v.m_Kind = TQVKValueKind::Null; return v; }
TQVKValue TQVKValue::FromBoolean(bool) noexcept { return {}; }
TQVKValue TQVKValue::FromInteger(std::int32_t) noexcept { return {}; }
TQVKValue TQVKValue::FromInt64(std::int64_t) noexcept { return {}; }
TQVKValue TQVKValue::FromReal(double) noexcept { return {}; }
TQVKValue TQVKValue::FromComplex(std::complex<double>) noexcept { return {}; }
TQVKValue TQVKValue::FromString(const QString &) { return {}; }
TQVKValue TQVKValue::FromData(const TQVKData &) { return {}; }
TQVKValue TQVKValue::FromData(double, const QString &) { return {}; }
TQVKValue TQVKValue::FromOrderedPair(const TQVKValue &, const TQVKValue &) { return {}; }
TQVKValue TQVKValue::FromOrderedPair(const TQVKOrderedPairData &) { return {}; }
TQVKValue TQVKValue::FromArray(TQVKValueArray) { return {}; }
bool TQVKValue::IsNumber() const noexcept { return false; }
static EVariantError Stub() { return EVariantError(QStringLiteral("not yet")); }
bool TQVKValue::AsBoolean() const { throw Stub(); }
std::int32_t TQVKValue::AsInteger() const { throw Stub(); }
std::int64_t TQVKValue::AsInt64() const { throw Stub(); }
double TQVKValue::AsReal() const { throw Stub(); }
std::complex<double> TQVKValue::AsComplex() const { throw Stub(); }
const QString &TQVKValue::AsString() const { throw Stub(); }
const TQVKData &TQVKValue::AsData() const { throw Stub(); }
const TQVKOrderedPairData &TQVKValue::AsOrderedPair() const { throw Stub(); }
const TQVKValueArray &TQVKValue::AsArray() const { throw Stub(); }
int TQVKValue::Count() const noexcept { return 0; }
const TQVKValue &TQVKValue::Item(int) const { throw Stub(); }
void TQVKValue::SetItem(int, const TQVKValue &) { throw Stub(); }
double TQVKValue::ToReal() const { throw Stub(); }
std::int32_t TQVKValue::ToInteger() const { throw Stub(); }
std::int64_t TQVKValue::ToInt64() const { throw Stub(); }
bool TQVKValue::ToBoolean() const { throw Stub(); }
QString TQVKValue::ToText() const { throw Stub(); }
std::complex<double> TQVKValue::ToComplex() const { throw Stub(); }
TQVKData TQVKValue::ToData() const { throw Stub(); }
TQVKOrderedPairData TQVKValue::ToOrderedPair() const { throw Stub(); }
QString TQVKValue::KindName() const { return {}; }
TQVKValue ValueBinaryOp(int, const TQVKValue &, const TQVKValue &) { throw Stub(); }
TQVKValue ValueNegate(const TQVKValue &) { throw Stub(); }
TQVKValue ValueNot(const TQVKValue &) { throw Stub(); }
TQVKValue ValuePower(const TQVKValue &, const TQVKValue &) { throw Stub(); }
TQVKValue ValueIntDiv(const TQVKValue &, const TQVKValue &) { throw Stub(); }
TQVKValue ValueMod(const TQVKValue &, const TQVKValue &) { throw Stub(); }
int ValueCompare(const TQVKValue &, const TQVKValue &) { throw Stub(); }
bool ValueEquals(const TQVKValue &, const TQVKValue &) { throw Stub(); }
TQVKValue ComplexReduce(const TQVKValue &v) { return v; }
