#include "model/criteria.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/chars.hpp"
#include "model/shearing.hpp"

namespace velmor::results {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double quotient(double a, double b) { return b != 0 ? a / b : kNaN; }

// The point at reading `i` (from 1), or between readings i and i + 1 at
// fraction f of the step.
FailurePoint at(const TestModel& m, int i, double f) {
  const Series& s = m.series;
  auto v = [&](const std::vector<double>& col) {
    const auto k = static_cast<std::size_t>(i - 1);
    return f == 0 ? col[k] : col[k] + f * (col[k + 1] - col[k]);
  };
  FailurePoint p;
  p.defined = true;
  p.reading = f == 0 ? i : 0;
  p.axial_strain_pct = v(s.axial_strain_pct);
  p.volumetric_strain_pct = v(s.volumetric_strain_pct);
  p.sigma3_eff_kpa = v(s.sigma3_eff_kpa);
  p.q_kpa = v(s.q_kpa);
  p.u_kpa = v(s.u_kpa);
  p.membrane_kpa = v(s.membrane_kpa);
  p.filter_kpa = v(s.filter_kpa);
  p.sigma1_eff_kpa = p.sigma3_eff_kpa + p.q_kpa;
  p.s_eff_kpa = (p.sigma1_eff_kpa + p.sigma3_eff_kpa) / 2;
  p.t_kpa = p.q_kpa / 2;
  p.p_eff_kpa = (p.sigma1_eff_kpa + 2 * p.sigma3_eff_kpa) / 3;
  // Δu from the first reading of shearing: the pore pressure that shearing
  // made, not what the set-up before it left.
  const Shearing sh = shearing(m, i, f);
  p.du_kpa = p.u_kpa - s.u_kpa[static_cast<std::size_t>(std::max(1, sh.first_reading) - 1)];
  p.A_f = quotient(p.du_kpa, p.q_kpa);
  p.ratio = p.sigma3_eff_kpa > 0 ? p.sigma1_eff_kpa / p.sigma3_eff_kpa : kNaN;
  if (!(p.sigma3_eff_kpa > 0)) p.flags.push_back(kSigma3NotPositive);
  if (!m.pore_measured()) {
    // No pore pressure was read: u and its change are not known (the
    // reduction carries zeros, a drained test the back pressure), and there
    // is no A_f.
    p.u_kpa = p.du_kpa = p.A_f = kNaN;
    if (!m.pore_pressures()) p.cu_kpa = p.q_kpa / 2;
    p.flags.push_back(kNoPorePressure);
  }
  if (p.q_kpa > 0) {
    const double half = p.q_kpa / 2;
    const int last = f == 0 ? i : i + 1;
    for (int k = 1; k <= last; ++k) {
      const auto at_k = static_cast<std::size_t>(k - 1);
      const double qk = s.q_kpa[at_k];
      if (!(qk >= half)) continue;
      double eps = s.axial_strain_pct[at_k];
      if (k > 1 && qk > s.q_kpa[at_k - 1]) {
        const double qb = s.q_kpa[at_k - 1], eb = s.axial_strain_pct[at_k - 1];
        eps = eb + (half - qb) / (qk - qb) * (eps - eb);
      }
      if (eps > 0) {
        p.strain50_pct = eps;
        p.e50_mpa = half / (eps / 100) / 1000;
      }
      break;
    }
  }
  p.shear_start_reading = sh.first_reading;
  p.time_to_failure_h = sh.time_to_failure_h;
  p.rate_of_strain_pct_h = sh.rate_pct_h;
  if (sh.flag != nullptr) p.flags.push_back(sh.flag);
  return p;
}

FailurePoint none(std::vector<std::string> flags) {
  FailurePoint p;
  p.flags = std::move(flags);
  return p;
}

FailurePoint with_flag(FailurePoint p, const char* flag) {
  p.flags.insert(p.flags.begin(), flag);
  return p;
}

}  // namespace

std::optional<Criterion> parse_criterion(std::string_view name) {
  Criterion c;
  c.name = std::string(name);
  if (name == "deviator") return c;
  if (name == "ratio") {
    c.kind = Criterion::Kind::ratio;
    return c;
  }
  constexpr std::string_view prefix = "strain=";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view x = name.substr(prefix.size());
  double v = 0;
  const auto r = core::from_chars(x.data(), x.data() + x.size(), v);
  if (x.empty() || r.ec != std::errc() || r.ptr != x.data() + x.size() || !std::isfinite(v) || v < 0) {
    return std::nullopt;
  }
  c.kind = Criterion::Kind::strain;
  c.strain_pct = v;
  return c;
}

int peak_deviator_reading(const Series& s) {
  int best = 0;
  double top = 0;
  for (int i = 1; i <= s.size(); ++i) {
    const double q = s.q_kpa[static_cast<std::size_t>(i - 1)];
    if (q == q && (best == 0 || q > top)) {
      best = i;
      top = q;
    }
  }
  return best;
}

FailurePoint failure_point(const TestModel& m, const Criterion& c) {
  const Series& s = m.series;
  const int n = s.size();
  if (n == 0) return none({kNoReadings});
  switch (c.kind) {
    case Criterion::Kind::deviator: {
      if (m.failure_reading < 1 || m.failure_reading > n) return none({kNoReadings});
      FailurePoint p = at(m, m.failure_reading, 0);
      return n > 1 && m.failure_reading == n ? with_flag(p, kPeakAtLastReading) : p;
    }
    case Criterion::Kind::ratio: {
      int best = 0;
      double top = 0;
      for (int i = 1; i <= n; ++i) {
        const double s3 = s.sigma3_eff_kpa[static_cast<std::size_t>(i - 1)];
        if (!(s3 > 0)) continue;
        const double r = s.sigma1_eff_kpa[static_cast<std::size_t>(i - 1)] / s3;
        if (best == 0 || r > top) {
          best = i;
          top = r;
        }
      }
      if (best == 0) return none({kNoPositiveSigma3});
      FailurePoint p = at(m, best, 0);
      return n > 1 && best == n ? with_flag(p, kPeakAtLastReading) : p;
    }
    case Criterion::Kind::strain: {
      // The first reading at or beyond X; between it and the reading before,
      // linear interpolation.
      const double X = c.strain_pct;
      const auto& e = s.axial_strain_pct;
      for (int i = 1; i <= n; ++i) {
        const double ei = e[static_cast<std::size_t>(i - 1)];
        if (!(ei >= X)) continue;
        if (ei == X) return at(m, i, 0);
        if (i == 1) return with_flag(at(m, 1, 0), kBeforeFirstReading);
        const double eb = e[static_cast<std::size_t>(i - 2)];
        return at(m, i - 1, (X - eb) / (ei - eb));
      }
      return with_flag(at(m, n, 0), kEndedBeforeStrain);
    }
  }
  return none({});
}

FailurePoint chosen_failure_point(const TestModel& m, int reading) {
  return with_flag(at(m, reading, 0), kChosenByLaboratory);
}

}  // namespace velmor::results
