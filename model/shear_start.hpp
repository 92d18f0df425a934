// The state a test starts shearing from, as the summary of a series names
// each test: the confining stress at the first reading of shearing and, for
// a test from a logger's export, the back pressure then.
//   σ′3c = σ3 − u at the first reading of shearing (model/shearing.hpp), σ3
//   the cell pressure there:
//     cell 400 kPa, u 300 kPa there -> σ′3c 100 kPa
//   a test that read no pore pressure: its σ3′ is σ3, the cell pressure
//   (a total-stress test: σ3 = 100 kPa, said as such)
#pragma once

#include <cstddef>
#include <optional>

#include "model/evaluation.hpp"

namespace velmor::results {

struct ShearStart {
  int reading = 0;  // the first reading of shearing, from 1; 0: the test has no readings
  // σ3 − u there (σ′3c), kPa; of a total-stress test σ3. NaN without a reading.
  double sigma3_kpa = 0;
  // The back pressure at the start of shearing, kPa: that of the
  // consolidation where the logger recorded it, else the pore pressure at
  // the first reading of shearing of a test that read one. None for a test
  // of a data file, which gives no back pressure.
  std::optional<double> back_pressure_kpa;
};

// Test `t` of `e`: shearing starts where that of its failure point at the
// first criterion starts (the laboratory's chosen reading where it chose
// one), else that of the report's own failure reading.
ShearStart shear_start(const Evaluation& e, std::size_t t);

}  // namespace velmor::results
