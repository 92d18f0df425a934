#include "model/shear_start.hpp"

#include <limits>

namespace velmor::results {

ShearStart shear_start(const Evaluation& e, std::size_t t) {
  const TestModel& m = e.tests[t];
  ShearStart out;
  out.sigma3_kpa = std::numeric_limits<double>::quiet_NaN();
  // The first criterion may have no point (the ratio of a total-stress
  // test); the largest deviator stress always has one where there are
  // readings.
  int first = e.failures.empty() ? 0 : e.failures[0][t].shear_start_reading;
  if (first <= 0) first = e.at_report_failure[t].shear_start_reading;
  if (first >= 1 && first <= m.series.size()) {
    const auto k = static_cast<std::size_t>(first - 1);
    out.reading = first;
    // A logger records the cell pressure at every reading (σ3′ = cell − u
    // there); a data file gives the test's one cell pressure, its reduction's
    // σ3′ being corrected for the membrane besides.
    out.sigma3_kpa = m.from_logger_export() ? m.series.sigma3_eff_kpa[k] : m.cell_pressure_kpa - m.series.u_kpa[k];
    if (m.from_logger_export()) {
      if (!m.stages.consolidations.empty()) {
        out.back_pressure_kpa = m.stages.consolidations.back().back_kpa;
      } else if (m.pore_pressures()) {
        out.back_pressure_kpa = m.series.u_kpa[k];
      }
    }
  }
  return out;
}

}  // namespace velmor::results
