#pragma once
#include <vector>

namespace vt {

// Median of xs: 0 for an empty list, the mean of the two middle elements for
// an even count. NaN sorts after every number, so a stray NaN moves the
// median by one place instead of breaking the ordering the sort relies on.
double median(std::vector<double> xs);

}  // namespace vt
