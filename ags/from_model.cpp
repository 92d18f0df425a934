#include "ags/from_model.hpp"

#include <cmath>
#include <map>

#include "model/criteria.hpp"
#include "model/fits.hpp"
#include "model/evaluation.hpp"
#include "model/model.hpp"

namespace velmor::ags {
namespace {

float stored(double x) { return static_cast<float>(x); }

// A reading column at a failure point: the reading itself, or for a point
// between two readings the linear interpolation in axial strain, as the
// model interpolates its own columns.
double at_point(const ReadingTable& R, const Column& col, const results::FailurePoint& p) {
  const int n = R.rows();
  if (p.reading >= 1 && p.reading <= n) return col.at(p.reading);
  for (int i = 1; i < n; ++i) {
    const double a = R.AXSTRN.at(i), b = R.AXSTRN.at(i + 1);
    if (a <= p.axial_strain_pct && p.axial_strain_pct <= b && b > a) {
      const double f = (p.axial_strain_pct - a) / (b - a);
      return col.at(i) + f * (col.at(i + 1) - col.at(i));
    }
  }
  return std::nan("");
}

}  // namespace

Export from_model(const std::vector<report::TestRecord>& records, const std::vector<std::string>& names) {
  const results::Criterion criterion = results::criteria_from(names).front();
  // One test's readings in the model at a time: only the failure point and
  // the test's own values are kept.
  const std::vector<int> sets = results::data_sets(records);
  std::vector<results::TestModel> models;
  std::vector<results::FailurePoint> failures;
  for (std::size_t k = 0; k < records.size(); ++k) {
    results::TestModel m = results::test_model(records[k], sets[k]);
    failures.push_back(results::failure_point(m, criterion));
    m.series = {};
    models.push_back(std::move(m));
  }

  Export out;
  for (std::size_t k = 0; k < models.size(); ++k) {
    const TestState& S = records[k].S;
    const ReadingTable& R = records[k].R;
    const results::TestModel& m = models[k];
    const results::FailurePoint& p = failures[k];
    const double si = S.SICONV;  // kPa per kg/cm2, as the kPa table converts
    TestValues v;
    v.number = m.number;
    v.set = m.data_set;
    for (std::size_t t = 0; t < 3; ++t) v.title[t] = records[k].text[t];
    v.diameter_mm = stored(S.D * 10.0);
    v.length_mm = stored(S.H * 10.0);
    v.water_initial_pct = stored(S.WCINL * 100.0);
    v.water_final_pct = stored(S.WCFIN * 100.0);
    v.bulk_density = S.DENSBK.v;  // g/cm3 = Mg/m3
    v.dry_density = stored(S.DENSBK / (1.0 + S.WCINL));
    v.cell_kPa = stored(m.cell_pressure_kpa);
    v.pore_start_kPa = stored(si * S.PPSOSH);
    v.pore_readings = m.pore_pressures;
    if (p.defined) {
      v.strain_pct = stored(p.axial_strain_pct);
      v.deviator_kPa = stored(p.q_kpa);
      v.pore_failure_kPa = stored(p.u_kpa);
      // c_u is half the deviator stress at failure, for a test typed UU in
      // INFO as much as for one without pore pressures.
      v.cu_kPa = stored(p.cu_kpa.value_or(p.q_kpa / 2));
      v.membrane_kPa = stored(si * (at_point(R, R.CMSIG1, p) - at_point(R, R.CMSIG3, p)));
      v.filter_kPa = stored(si * at_point(R, R.CFSIG1, p));
    }
    out.tests.push_back(v);
  }

  for (const auto& [set, points] : results::set_points(models, failures)) {
    SetValues sv{set, kNone, kNone, criterion.name};
    for (const results::Fit& f : results::fit_envelopes(points)) {
      if (f.plane != results::Fit::Plane::st || f.through_origin) continue;
      if (f.c_kpa) sv.cohesion_kPa = stored(*f.c_kpa);
      if (f.phi_deg) sv.phi_deg = stored(*f.phi_deg);
    }
    out.sets.push_back(sv);
  }
  return out;
}

}  // namespace velmor::ags
