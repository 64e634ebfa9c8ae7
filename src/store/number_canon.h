#pragma once
// Whether a fraction's text is the one the writer makes of its double, from
// the digits and the double alone: no shortest-form search and no text to
// compare. A receiver's positions and a curve's speeds are mostly doubles
// whose shortest form has 16 or 17 digits (52.229774299999995), millions of
// them in a database, and asking the writer about each one took a third of
// the start-up check.
//
// The writer gives the shortest text that reads back as the double, and of
// those the one nearest to it. A text of p decimals is that text exactly
// when (a) it is the p-decimal number nearest the double, and (b) no
// number of fewer decimals (a multiple of 10 in units of the p-th decimal)
// reads back as the same double, i.e. lies in its rounding interval. Both
// are decided exactly in 128-bit integers: the double is M·2^E, and in units
// of 10^-p it is M·5^p·2^(E+p).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vt {

enum class NumberCanon { no, yes, unsure };

// Eight ASCII digits at p as their number, in a few multiplications of the
// word that holds them (the first digit in its lowest byte).
inline std::uint32_t eightDigits(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);  // pairs of digits in every other byte
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// The digits of a fraction's text without its sign: intLen digits at ib,
// the point, fracLen digits at fb (the caller has checked the grammar); at
// most 17 significant digits. unsure where the exact test does not apply
// (ties, more than 27 decimals); the caller then asks the writer.
inline NumberCanon fractionCanon(const char* ib, std::size_t intLen, const char* fb, std::size_t fracLen) {
    using u128 = unsigned __int128;
    static constexpr std::uint64_t kPow5[] = {1ull,
                                              5ull,
                                              25ull,
                                              125ull,
                                              625ull,
                                              3125ull,
                                              15625ull,
                                              78125ull,
                                              390625ull,
                                              1953125ull,
                                              9765625ull,
                                              48828125ull,
                                              244140625ull,
                                              1220703125ull,
                                              6103515625ull,
                                              30517578125ull,
                                              152587890625ull,
                                              762939453125ull,
                                              3814697265625ull,
                                              19073486328125ull,
                                              95367431640625ull,
                                              476837158203125ull,
                                              2384185791015625ull,
                                              11920928955078125ull,
                                              59604644775390625ull,
                                              298023223876953125ull,
                                              1490116119384765625ull,
                                              7450580596923828125ull};
    static constexpr double kTenth[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                        1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19,
                                        1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25, 1e-26, 1e-27};
    int p = static_cast<int>(fracLen);
    if (p == 0 || p > 27) return NumberCanon::unsure;
    // At most 17 significant digits: below 10^17, whatever the zeros before them.
    constexpr std::uint64_t kMax = 100000000000000000ull;
    std::uint64_t digits = 0;
    for (std::size_t i = 0; i < intLen; ++i)
        if ((digits = digits * 10 + static_cast<unsigned>(ib[i] - '0')) >= kMax) return NumberCanon::unsure;
    // The fraction eight digits at a time where it has them: one digit after
    // the other is a chain of 17 multiply-adds, most of this test's time.
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= fracLen; i += 8) {
            if (digits >= kMax / 100000000) return NumberCanon::unsure;
            digits = digits * 100000000 + eightDigits(fb + i);
        }
    }
    for (; i < fracLen; ++i)
        if ((digits = digits * 10 + static_cast<unsigned>(fb[i] - '0')) >= kMax) return NumberCanon::unsure;
    if (digits == 0) return NumberCanon::unsure;
    // A double within an ulp or two of the text's value (no division: its
    // latency was most of this test); the exact interval test below then
    // finds the one the text reads as among its neighbours.
    double d = static_cast<double>(digits) * kTenth[p];
    // Below 1e-5 the writer is near its switch to an exponent: asked.
    if (!(d >= 1e-5)) return NumberCanon::unsure;
    // In units of 10^-p, times 2^t so that every quantity is whole: the
    // double (r), the text (text), one unit, and the rounding interval
    // [r - lo, r + hi], its ends included when the mantissa is even (a tie
    // reads back as the even neighbour). A power of two has its lower
    // neighbour half as far.
    struct Place {
        u128 r, text, unit, lo, hi;
        bool even;
        int t;
        int where;  // -1 the text is below the interval, 0 inside, 1 above
    };
    auto place = [&](double c, Place& pl) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(c);
        int biased = static_cast<int>((bits >> 52) & 0x7ff);
        if (biased == 0 || biased == 0x7ff) return false;
        std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        int sh = biased - 1075 + p;  // c = m * 5^p * 2^sh units
        if (sh >= 2 || 2 - sh > 60) return false;  // out of a fraction's range
        pl.t = 2 - sh;
        pl.r = static_cast<u128>(m) * kPow5[p] * 4;
        pl.unit = u128{1} << pl.t;
        pl.text = static_cast<u128>(digits) << pl.t;
        pl.hi = static_cast<u128>(kPow5[p]) * 2;
        pl.lo = m == (std::uint64_t{1} << 52) && biased > 1 ? pl.hi / 2 : pl.hi;
        pl.even = (m & 1) == 0;
        if (pl.text < pl.r) {
            u128 gap = pl.r - pl.text;
            pl.where = gap < pl.lo || (pl.even && gap == pl.lo) ? 0 : -1;
        } else {
            u128 gap = pl.text - pl.r;
            pl.where = gap < pl.hi || (pl.even && gap == pl.hi) ? 0 : 1;
        }
        return true;
    };
    Place pl;
    for (int step = 0;; ++step) {
        if (step == 4 || !place(d, pl)) return NumberCanon::unsure;
        if (pl.where == 0) break;
        d = std::nextafter(d, pl.where > 0 ? 2 * d : 0.0);
    }
    // (a) the nearest p-decimal number to the double: |text - r| < unit / 2.
    u128 diff = pl.text > pl.r ? pl.text - pl.r : pl.r - pl.text;
    if (2 * diff > pl.unit) return NumberCanon::no;
    if (2 * diff == pl.unit) return NumberCanon::unsure;
    // (b) no multiple of 10 units in the interval: none of fewer decimals.
    auto inside = [&](u128 c) {
        if (c < pl.r) return pl.even ? pl.r - c <= pl.lo : pl.r - c < pl.lo;
        return pl.even ? c - pl.r <= pl.hi : c - pl.r < pl.hi;
    };
    std::uint64_t whole = static_cast<std::uint64_t>(pl.r >> pl.t);  // the double's floor in units
    std::uint64_t below = whole / 10 * 10;
    if (inside(static_cast<u128>(below) << pl.t) || inside(static_cast<u128>(below + 10) << pl.t))
        return NumberCanon::no;
    return NumberCanon::yes;
}

}  // namespace vt
