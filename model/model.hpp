// The results model: every reduced test in SI units, built once from the
// tests as the report printed them and read by every output beside the
// report. The reduction keeps its own single-precision quantities; this model
// only reads them and evaluates in double.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/run.hpp"

namespace velmor::results {

// Per reading, stresses in kPa and strains in %. t is half the deviator
// stress, the same in total and effective stresses.
struct Series {
  std::vector<double> axial_strain_pct, volumetric_strain_pct, q_kpa, sigma1_eff_kpa, sigma3_eff_kpa,
      u_kpa, s_eff_kpa, t_kpa, p_eff_kpa;
  int size() const { return static_cast<int>(q_kpa.size()); }
};

struct TestModel {
  int number = 0;    // NTEST
  int data_set = 1;  // from 1, in the order of the data file
  std::array<std::string, 3> titles;  // trailing blanks removed
  double cell_pressure_kpa = 0;
  // False when no reading carries a pore pressure (every u is exactly 0):
  // such a test is taken as undrained without measurement, its effective
  // stresses are its total stresses and it reports c_u = q/2.
  bool pore_pressures = false;
  int failure_reading = 0;  // the report's failure reading (largest deviator), 0: none
  Series series;
};

// The data set of each recorded test, from 1 in the order of the data file.
std::vector<int> data_sets(const std::vector<report::TestRecord>& tests);

// One model per recorded test, in the order of the run.
std::vector<TestModel> build_model(const std::vector<report::TestRecord>& tests);

// One test's model from its state and readings; `data_set` as counted by the
// caller.
TestModel test_model(const report::TestRecord& rec, int data_set);

// Appends a reading to a series from σ3′, q, u and the strains; s′, t, p′
// and σ1′ follow.
void push_reading(Series& s, double axial_pct, double volumetric_pct, double sigma3_eff, double q, double u);

}  // namespace velmor::results
