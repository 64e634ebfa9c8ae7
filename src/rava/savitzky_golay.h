#pragma once
// The Savitzky–Golay quadratic filter of the finished curve, shared by the
// finalisation and by the uncertainty that follows the same filter through.

namespace vt {

struct SavitzkyGolay {
    int n;                // taps, odd
    const double* coef;   // n coefficients
    double norm;          // their sum
};

// The length follows the GNSS smoothing window (s), so a wider fit is not
// followed by a needlessly narrow filter.
inline SavitzkyGolay savitzkyGolayFor(double smooth) {
    static const double c9[] = {-21, 14, 39, 54, 59, 54, 39, 14, -21};
    static const double c7[] = {-2, 3, 6, 7, 6, 3, -2};
    static const double c5[] = {-3, 12, 17, 12, -3};
    if (smooth >= 1.2) return {9, c9, 231};
    if (smooth >= 0.8) return {7, c7, 21};
    return {5, c5, 35};
}

}  // namespace vt
