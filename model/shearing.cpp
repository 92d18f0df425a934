#include "model/shearing.hpp"

#include <cmath>
#include <vector>

#include "model/criteria.hpp"

namespace velmor::results {

Shearing shearing(const TestModel& m, int i, double f) {
  const Series& s = m.series;
  const int n = s.size();
  Shearing out;
  if (n == 0 || i < 1 || i > n || (f != 0 && i >= n)) return out;
  auto at = [&](const std::vector<double>& col) {
    const auto k = static_cast<std::size_t>(i - 1);
    return f == 0 ? col[k] : col[k] + f * (col[k + 1] - col[k]);
  };
  // σ3 = σ3′ + u, total: the cell pressure the specimen stood under.
  auto sigma3 = [&](std::size_t k) { return s.sigma3_eff_kpa[k] + s.u_kpa[k]; };
  const double sigma3_failure = at(s.sigma3_eff_kpa) + at(s.u_kpa);
  // Without a cell pressure at failure (an unconfined test) every reading
  // counts.
  int first = 1;
  for (int k = i; k >= 1 && sigma3_failure > 0; --k) {
    if (!(sigma3(static_cast<std::size_t>(k - 1)) >= 0.9 * sigma3_failure)) {
      first = k + 1;
      break;
    }
  }
  if (first > i) first = i;  // failure between a reading before pressurising and the next
  out.first_reading = first;
  if (static_cast<int>(s.time_min.size()) != n) {
    out.flag = kNoShearingTimes;
    return out;
  }
  // The readings of shearing up to failure, and the failure point itself
  // where it lies between two readings.
  std::vector<double> t, e;
  for (int k = first; k <= i; ++k) {
    t.push_back(s.time_min[static_cast<std::size_t>(k - 1)]);
    e.push_back(s.axial_strain_pct[static_cast<std::size_t>(k - 1)]);
  }
  if (f != 0) {
    t.push_back(at(s.time_min));
    e.push_back(at(s.axial_strain_pct));
  }
  if (t.size() < 2) {
    out.flag = kFailureAtStartOfShear;
    return out;
  }
  double mt = 0, me = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    mt += t[k];
    me += e[k];
  }
  mt /= static_cast<double>(t.size());
  me /= static_cast<double>(t.size());
  double ste = 0, stt = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    ste += (t[k] - mt) * (e[k] - me);
    stt += (t[k] - mt) * (t[k] - mt);
  }
  const double elapsed = t.back() - t.front();
  if (!(stt > 0) || !(elapsed > 0) || !std::isfinite(ste / stt)) {
    out.flag = kNoShearingTimes;
    return out;
  }
  out.time_to_failure_h = elapsed / 60;
  out.rate_pct_h = ste / stt * 60;
  return out;
}

double rate_from_time_to_failure(double strain_failure_pct, double time_to_failure_min) {
  return strain_failure_pct / time_to_failure_min * 60;
}

void rate_from_t100_at(TestModel& m, int reading) {
  // The rate follows from the last consolidation stage, the one shearing
  // starts from.
  if (m.stages.consolidations.empty() || !m.stages.consolidations.back().time_to_failure_min) return;
  if (reading < 1 || reading > m.series.size()) return;
  ConsolidationStage& c = m.stages.consolidations.back();
  c.rate_from_t100_pct_h = rate_from_time_to_failure(m.series.axial_strain_pct[static_cast<std::size_t>(reading - 1)],
                                                     *c.time_to_failure_min);
}

}  // namespace velmor::results
