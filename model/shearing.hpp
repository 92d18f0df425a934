// The shearing stage as its readings time it: where it starts, how long it
// took to reach failure and at what rate the specimen was strained.
//
// The first reading of shearing is the first reading from which on, up to
// failure, the cell pressure stood at its value at failure: a reading taken
// before the cell was pressurised (total σ3 = σ3′ + u below 90 % of a
// positive σ3 at failure) belongs to the set-up, not to the shearing. The
// time to failure counts from that reading; the rate of axial strain is the least-squares
// slope of axial strain against time over the readings of shearing up to
// failure (ISO 17892-9 and BS 1377-8 report the rate at which the specimen
// was actually strained).
//   readings at 0 min (cell empty), 60, 61.5, 63 ... 84 min with the strain
//   rising 0.0 -> 4.01 %, failure at 84 min:
//     first reading of shearing 2, time to failure 0.40 h, rate 10.0 %/h
#pragma once

#include <optional>

#include "model/model.hpp"

namespace velmor::results {

struct Shearing {
  int first_reading = 0;  // from 1; 0 when the test has no readings
  std::optional<double> time_to_failure_h, rate_pct_h;
  const char* flag = nullptr;  // why time or rate is missing (criteria.hpp)
};

// The timing of shearing up to a failure between readings i and i + 1 at
// fraction f of the step (f = 0: at reading i), i from 1.
Shearing shearing(const TestModel& test, int i, double f);

// The rate of axial strain that reaches the strain at failure in the time
// to failure: ε̇ = ε_f / t_f, %/h from % and minutes (BS 1377-8:1990 7.3
// and 8.3, t_f = F · t100: evaluation/sheet/formulas.hpp).
//   ε_f 8 %, t100 20 min, F 2.1: t_f 42 min, 11.43 %/h
double rate_from_time_to_failure(double strain_failure_pct, double time_to_failure_min);

// The rate from t100 of a test whose failure is at `reading` (from 1): the
// axial strain there over the consolidation's time to failure, into
// ConsolidationStage::rate_from_t100_pct_h. Nothing changes for a test
// without a time to failure from t100 or without that reading.
//   t_f 42 min, the laboratory's failure reading at 6 % (peak at 8 %):
//     8.57 %/h in place of 11.43 %/h
void rate_from_t100_at(TestModel& test, int reading);

}  // namespace velmor::results
