#pragma once
// KVMath: the numeric routines that the expression engine, the answer checks,
// the random choice of variable values, the models and the graphs share:
// tolerant comparison of reals, the rounding nudge, rounding to a power of ten,
// factorial and the gcd-based fraction routines, prime factors from a fixed
// table, a random pick of a number relatively prime to another, the normal
// distribution and an in-place Shell sort.
//
// Reals are `long double` (80-bit extended reals on x86) unless a
// signature says `double`. Failures:
//   - "Factorial parameter out of range." (`Exception`) from Factorial,
//     Permutations and Combinations;
//   - "Could not find a relative prime given the constraints." (`Exception`)
//     from RelativePrimePick;
//   - `ERangeError` for values outside the 32-bit integer range (FloatGcd,
//     Factorial, NearestInt, the digit counts of RoundToDigits and
//     TruncToDigits) and for PrimeFactors of a number with a prime
//     factor above 9973;
//   - `EIntOverflow` when RelativePrimePick's product leaves 32 bits.
// FloatLcm with a zero gcd and SquareFreePart above 100000000 divide by zero
// as reals, and RoundToDigits and TruncToDigits overflow computing a power of
// ten beyond the range of reals: the result is IEEE's infinity or NaN and
// nothing raises here, because this layer knows no strict arithmetic. A
// caller that must fail on these (the built-in functions while values are
// drawn or answers checked) checks the result itself.
// All routines are reentrant; only RelativePrimePick advances the shared
// pseudo-random generator below.

#include <cstdint>
#include <span>
#include <vector>

// The 1229 primes below 10000, ascending (2, 3, 5, ..., 9973).
inline constexpr int PrimeTableSize = 1229;
extern const int PrimeTable[PrimeTableSize];

// Tolerant equality. Epsilon 0 asks for the default tolerance
// max(1e-8, min(A, B) * 1e-8), the minimum of the signed values: relative for
// two positive values, 1e-8 as soon as either is negative or zero.
// Infinities are equal only to an infinity of the same sign.
bool FloatsEqual(long double A, long double B, long double Epsilon = 0);

// The rounding nudge for X: 1e-10 below 1e-10, else 10^(ceil(log10|X|) - 14).
// Added before rounding or truncating so that a value meant to sit on a
// boundary (x.xx5 stored as x.xx4999..., 3 computed as 2.9999999999999996)
// is treated as the decimal number it stands for.
long double PrecisionEpsilon(long double X);
// ceil(log10 X) for a finite X > 0, exact at powers of ten.
int CeilLog10(long double X);

// X rounded to a multiple of 10^Digits, halves away from zero (after the
// nudge). Digits -2 keeps hundredths, 2 rounds to hundreds. A Digits whose
// negative has no 32-bit value (INT_MIN) is a range error.
long double RoundToDigits(long double X, int Digits);
// X truncated toward zero to a multiple of 10^Digits (no nudge); INT_MIN
// digits as for RoundToDigits.
long double TruncToDigits(long double X, int Digits);

// n! with n = X rounded half to even; n outside 0..65 raises
// "Factorial parameter out of range.".
long double Factorial(long double X);
// Greatest common divisor of two whole reals; 0 when either is not whole
// (more than 1e-9 off) or is 0.
int FloatGcd(long double A, long double B);
// |A * B / FloatGcd(A, B)|; a zero gcd gives an infinity or NaN (not raised).
long double FloatLcm(long double A, long double B);
// N! / (N - K)!
long double Permutations(long double N, long double K);
// N! / ((N - K)! K!)
long double Combinations(long double N, long double K);
// X / FloatGcd(X, Y), or X when the gcd is 0.
long double ReducedPart(long double X, long double Y);
// Divides Num and Den by their gcd; nothing when Den is 0 or the gcd is 0.
void ReduceFraction(long double &Num, long double &Den);
// The prime factors of N with repetition, ascending, into List; returns their
// number. N = 0 gives none.
int PrimeFactors(int N, std::vector<int> &List);
// X rounded when within 1e-8 of a whole number, else truncated toward zero.
int NearestInt(long double X);
// Largest whole k with k * k dividing X (0 above 100000000; 1 for 0 and 1).
long double SquareFactor(long double X);
// X / SquareFactor(X)^2.
long double SquareFreePart(long double X);
// A random number in Min..Max sharing no prime factor with N: a prime (with
// PrimeOnly), or 1, a prime or a product of two primes. Values in Exclusions
// are never returned.
int RelativePrimePick(int N, int Min, int Max, bool PrimeOnly, std::span<const int> Exclusions = {});
// Standard normal distribution function by a closed approximation.
long double NormalCdf(long double X);
// Normal density with mean Mu and standard deviation Sigma at X.
long double NormalDensity(long double Mu, long double Sigma, long double X);
// Shell sort of A[0..High] in place; equal values are never exchanged.
void ShellSort(std::span<double> A, int High, bool Descending);
inline void ShellSort(std::vector<double> &A, bool Descending = false)
{
    ShellSort(std::span<double>(A), static_cast<int>(A.size()) - 1, Descending);
}

// The process-wide pseudo-random generator (one for the whole program). It is
// seeded once from the clock, at the first draw, unless RandomSeed was called
// first; tests call RandomSeed for repeatable draws.
void RandomSeed(std::uint32_t Seed);
// Seeds from the clock now when nothing has seeded the generator yet, for
// start-up code that wants the seeding done before the first draw; once
// seeded (from the clock or by RandomSeed) it changes nothing.
void RandomizeFromClock();
// A uniform integer in 0..Range-1 (0 when Range <= 0).
int RandomInt(int Range);
// A uniform real in [0, 1).
double RandomReal();
// Count values of RandomReal at once: the same values, in the same order,
// as Count calls would give, for one taking of the generator's lock.
void RandomReals(double *Out, int Count);
