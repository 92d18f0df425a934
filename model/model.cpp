#include "model/model.hpp"

#include <algorithm>

namespace velmor::results {
namespace {

std::string trimmed(const std::string& t) {
  const auto e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

}  // namespace

void push_reading(Series& s, double axial_pct, double volumetric_pct, double sigma3_eff, double q, double u) {
  const double sigma1_eff = sigma3_eff + q;
  s.axial_strain_pct.push_back(axial_pct);
  s.volumetric_strain_pct.push_back(volumetric_pct);
  s.q_kpa.push_back(q);
  s.sigma1_eff_kpa.push_back(sigma1_eff);
  s.sigma3_eff_kpa.push_back(sigma3_eff);
  s.u_kpa.push_back(u);
  s.s_eff_kpa.push_back((sigma1_eff + sigma3_eff) / 2);
  s.t_kpa.push_back(q / 2);
  s.p_eff_kpa.push_back((sigma1_eff + 2 * sigma3_eff) / 3);
}

TestModel test_model(const report::TestRecord& rec, int data_set) {
  const TestState& S = rec.S;
  const ReadingTable& R = rec.R;
  TestModel m;
  m.number = S.NTEST;
  m.data_set = data_set;
  for (std::size_t k = 0; k < 3; ++k) m.titles[k] = trimmed(rec.titles[k]);
  m.cell_pressure_kpa = static_cast<double>(S.SICONV) * S.S3IKGC;
  const int n = R.rows();
  m.failure_reading = S.IFAIL >= 1 && S.IFAIL <= n ? S.IFAIL : 0;
  Series& z = m.series;
  for (auto* v : {&z.axial_strain_pct, &z.volumetric_strain_pct, &z.q_kpa, &z.sigma1_eff_kpa, &z.sigma3_eff_kpa,
                  &z.u_kpa, &z.s_eff_kpa, &z.t_kpa, &z.p_eff_kpa}) {
    v->reserve(static_cast<std::size_t>(std::max(n, 0)));
  }
  // The kPa columns of the report's own table: s′ (EFFKPA), t (DEVKPA) and u
  // (PPKPA), so that the model agrees with what the report printed.
  for (int I = 1; I <= n; ++I) {
    const double s = R.EFFKPA.at(I), t = R.DEVKPA.at(I);
    push_reading(m.series, R.AXSTRN.at(I), R.VOLSTN.at(I), s - t, 2 * t, R.PPKPA.at(I));
    if (R.PP.at(I) != 0) m.pore_pressures = true;
  }
  return m;
}

std::vector<int> data_sets(const std::vector<report::TestRecord>& tests) {
  std::vector<int> out;
  out.reserve(tests.size());
  int data_set = 1;
  for (std::size_t k = 0; k < tests.size(); ++k) {
    // A short-form test with KNEWDS above 0 is followed by a new data-set
    // header (the special apparatus never reads another one).
    if (k > 0) {
      const TestState& prev = tests[k - 1].S;
      if (prev.KSPEC <= 8 && prev.KNEWDS > 0) ++data_set;
    }
    out.push_back(data_set);
  }
  return out;
}

std::vector<TestModel> build_model(const std::vector<report::TestRecord>& tests) {
  std::vector<TestModel> out;
  out.reserve(tests.size());
  const std::vector<int> sets = data_sets(tests);
  for (std::size_t k = 0; k < tests.size(); ++k) out.push_back(test_model(tests[k], sets[k]));
  return out;
}

}  // namespace velmor::results
