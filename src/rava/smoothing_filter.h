#pragma once
// The Savitzky–Golay quadratic smoothing of the finished curve. Its length
// follows the GNSS smoothing window, so a wider fit is not followed by a
// needlessly narrow filter; the uncertainty carries the speed noise through
// the very same filter, so both read it from here.
namespace vt {

struct SmoothingFilter {
    int n;
    const double* coef;
    double norm;
};

inline SmoothingFilter smoothingFilterFor(double smooth) {
    static const double c9[] = {-21, 14, 39, 54, 59, 54, 39, 14, -21};
    static const double c7[] = {-2, 3, 6, 7, 6, 3, -2};
    static const double c5[] = {-3, 12, 17, 12, -3};
    if (smooth >= 1.2) return {9, c9, 231};
    if (smooth >= 0.8) return {7, c7, 21};
    return {5, c5, 35};
}

}  // namespace vt
