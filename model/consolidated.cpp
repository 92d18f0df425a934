#include "model/consolidated.hpp"

#include <cmath>
#include <numbers>

namespace velmor::results {

Consolidated consolidated(double diameter_mm, double height_mm, double volume_change_cm3,
                          const double* height_change_mm) {
  Consolidated c;
  c.area0_mm2 = std::numbers::pi * diameter_mm * diameter_mm / 4;
  c.volume0_cm3 = c.area0_mm2 * height_mm / 1000;
  c.eps_v = -volume_change_cm3 / c.volume0_cm3;
  c.eps_a = height_change_mm != nullptr ? -*height_change_mm / height_mm : c.eps_v / 3;
  c.height_mm = height_mm * (1 - c.eps_a);
  c.area_mm2 = c.area0_mm2 * (1 - c.eps_v) / (1 - c.eps_a);
  c.diameter_mm = std::sqrt(4 * c.area_mm2 / std::numbers::pi);
  c.volume_cm3 = c.volume0_cm3 * (1 - c.eps_v);
  return c;
}

}  // namespace velmor::results
