// The median the page stages take of their measurements.
#ifndef GLYFRULE_READ_MEDIAN_H_
#define GLYFRULE_READ_MEDIAN_H_

#include <algorithm>
#include <vector>

namespace glyfrule {

/// The median of `v` (the upper one of an even count); 0 when empty.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace glyfrule

#endif  // GLYFRULE_READ_MEDIAN_H_
