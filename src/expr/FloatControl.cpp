#include "expr/FloatControl.h"

static thread_local bool t_Strict = false;

TStrictArithmetic::TStrictArithmetic(bool Strict) noexcept : m_Previous(t_Strict) { t_Strict = Strict; }
TStrictArithmetic::~TStrictArithmetic() { t_Strict = m_Previous; }
bool TStrictArithmetic::Active() noexcept { return t_Strict; }

double CheckFloatResult(double Result, double) { return Result; }
double CheckFloatResult(double Result, double, double) { return Result; }
std::complex<double> CheckFloatResult(std::complex<double> Result, std::complex<double>, std::complex<double>)
{
    return Result;
}
double StrictDivide(double A, double B) { return A / B; }
std::complex<double> StrictDivide(std::complex<double> A, std::complex<double> B) { return A / B; }
