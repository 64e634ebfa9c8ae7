/*
 * Converts values and rectangle edges between 96-DPI units and device pixels, multiplying in long
 * long before dividing.
 */
#include "view/dpi_scale.h"

namespace vt::view {

namespace {

// Half the divisor is added before a truncating division; negatives are mirrored, so 3 at 144 DPI
// gives (432 + 48) / 96 = 5 and -3 gives -5.
int mulDiv(long long v, long long num, long long den) {
    long long n = v * num;
    return static_cast<int>(n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den));
}

// Truncation already rounds a negative quotient up, so only n >= 0 needs den - 1 added.
int ceilDiv(long long v, long long num, long long den) {
    long long n = v * num;
    return static_cast<int>(n >= 0 ? (n + den - 1) / den : -((-n) / den));
}

}  // namespace

int toDevice(int v, int dpi) { return dpi == kBaseDpi ? v : mulDiv(v, dpi, kBaseDpi); }
int toLogical(int v, int dpi) { return dpi == kBaseDpi || dpi <= 0 ? v : mulDiv(v, kBaseDpi, dpi); }

Rect toDevice(const Rect& r, int dpi) {
    return {toDevice(r.left, dpi), toDevice(r.top, dpi), toDevice(r.right, dpi), toDevice(r.bottom, dpi)};
}

Rect coverLogical(const Rect& r, int dpi) {
    if (dpi == kBaseDpi || dpi <= 0) return r;
    return {static_cast<int>((static_cast<long long>(r.left) * kBaseDpi) / dpi),
            static_cast<int>((static_cast<long long>(r.top) * kBaseDpi) / dpi), ceilDiv(r.right, kBaseDpi, dpi),
            ceilDiv(r.bottom, kBaseDpi, dpi)};
}

int fontHeight(int height96, int dpi) { return toDevice(height96, dpi); }

}  // namespace vt::view
