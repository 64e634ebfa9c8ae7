#include "rava/median.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// NaN sorts last. A lambda rather than a function, so the selection gets
// it inlined.
constexpr auto before = [](double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
};

}  // namespace

double median(std::vector<double> xs) {
    if (xs.empty()) return 0;
    size_t n = xs.size();
    size_t lo = (n - 1) / 2, hi = n / 2;
    // Selection instead of a full sort: the two middle elements of the sorted
    // order are all we need, and this runs on every preview of a capture.
    std::nth_element(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(hi), xs.end(), before);
    double b = xs[hi];
    if (lo == hi) return b;
    double a = *std::max_element(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(hi), before);
    return (a + b) / 2;
}

}  // namespace vt
