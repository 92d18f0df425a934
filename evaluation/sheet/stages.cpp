#include "evaluation/sheet/stages.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/shearing.hpp"
#include "text/number.hpp"

namespace velmor::standards {
namespace {

// Within this the logger's pressures count as unchanged.
constexpr double kHoldKpa = 1.0;


double round2(double x) { return std::round(x * 100) / 100; }

}  // namespace

results::SaturationStage saturation(const import::LoggerExport& e) {
  results::SaturationStage out;
  const std::size_t n = e.time_min.size();
  const std::vector<double>& cell = e.cell_kpa;
  const std::vector<double>& u = *e.pore_kpa;  // required by the reader for saturation
  // The last reading of each hold.
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && std::fabs(cell[j] - cell[i]) <= kHoldKpa && std::fabs(e.back_kpa[j] - e.back_kpa[i]) <= kHoldKpa) ++j;
    if (j - i >= 2) ends.push_back(j - 1);
    i = j;
  }
  for (std::size_t h = 1; h < ends.size(); ++h) {
    const std::size_t a = ends[h - 1], b = ends[h];
    const double dcell = cell[b] - cell[a];
    if (!(dcell > kHoldKpa) || !(std::fabs(e.back_kpa[b] - e.back_kpa[a]) <= kHoldKpa)) continue;
    results::BCheck c;
    c.line = e.line[b];
    c.time_min = e.time_min[b] - e.time_min[0];
    c.cell_before_kpa = cell[a];
    c.cell_after_kpa = cell[b];
    c.u_before_kpa = u[a];
    c.u_after_kpa = u[b];
    c.back_kpa = e.back_kpa[b];
    c.B = round2(b_value(u[b] - u[a], dcell));
    out.steps.push_back(c);
  }
  if (!out.steps.empty()) out.B_final = out.steps.back().B;
  out.cell_end_kpa = cell[n - 1];
  out.back_end_kpa = e.back_kpa[n - 1];
  out.u_end_kpa = u[n - 1];
  out.duration_min = e.time_min[n - 1] - e.time_min[0];
  if (e.volume_cm3) out.volume_change_cm3 = (*e.volume_cm3)[n - 1] - (*e.volume_cm3)[0];
  return out;
}

void SpecimenChange::add(const SetUp& sp, double dv, const std::optional<double>& dh) {
  volume_cm3 += dv;
  if (dh) {
    height_mm += *dh;
    height_measured = true;
  } else {
    height_mm += consolidated(sp.diameter_mm, sp.height_mm, dv, nullptr).height_mm - sp.height_mm;
  }
}

results::Consolidated SpecimenChange::state(const SetUp& sp) const {
  return consolidated(sp.diameter_mm, sp.height_mm, volume_cm3, height_measured ? &height_mm : nullptr);
}

std::optional<double> height_change(const import::LoggerExport& e) {
  if (!e.displacement_recorded || e.displacement_mm.empty()) return std::nullopt;
  return -(e.displacement_mm.back() - e.displacement_mm.front());
}

results::ConsolidationStage consolidation(const import::LoggerExport& e, const SetUp& sp,
                                          std::optional<Drainage> drainage, const char* drainage_name,
                                          Before* before) {
  results::ConsolidationStage c;
  const std::size_t n = e.time_min.size();
  const std::vector<double>& v = *e.volume_cm3;  // required by the reader for consolidation
  if (drainage) {
    c.drainage = drainage_name;
    c.lambda = drainage_lambda(*drainage);
  }
  for (std::size_t i = 0; i < n; ++i) {
    c.time_min.push_back(e.time_min[i] - e.time_min[0]);
    c.volume_change_cm3.push_back(v[i] - v[0]);
  }
  const double total = c.volume_change_cm3.back();
  c.volume_change_cm3_total = total;
  c.cell_kpa = e.cell_kpa[n - 1];
  c.back_kpa = e.back_kpa[n - 1];
  const double u_end = e.pore_kpa ? (*e.pore_kpa)[n - 1] : e.back_kpa[n - 1];
  c.sigma_eff_end_kpa = c.cell_kpa - u_end;
  c.sigma_eff_start_kpa = before != nullptr && before->sigma_eff_kpa
                              ? *before->sigma_eff_kpa
                              : e.cell_kpa[0] - (e.pore_kpa ? (*e.pore_kpa)[0] : e.back_kpa[0]);
  if (e.pore_kpa) {
    const std::vector<double>& u = *e.pore_kpa;
    double u_max = u[0];
    for (double x : u) u_max = std::max(u_max, x);
    const double excess = u_max - c.back_kpa;
    c.dissipation_pct = excess > kHoldKpa ? (u_max - u[n - 1]) / excess * 100 : 100.0;
  }
  c.height_change_mm = height_change(e);

  // The specimen at the start and the end of the stage.
  Before here = before != nullptr ? *before : Before{};
  const double start_volume_cm3 = here.change.state(sp).volume_cm3;
  here.change.add(sp, total, c.height_change_mm);
  here.sigma_eff_kpa = c.sigma_eff_end_kpa;
  if (before != nullptr) *before = here;
  const Consolidated k = here.change.state(sp);
  const double dry_mass_g = sp.mass_g / (1 + sp.water_content_pct / 100);
  c.height_mm = k.height_mm;
  c.diameter_mm = k.diameter_mm;
  c.area_mm2 = k.area_mm2;
  c.volume_cm3 = k.volume_cm3;
  c.void_ratio = sp.particle_density_mg_m3 / (dry_mass_g / k.volume_cm3) - 1;
  c.water_content_pct = sp.water_content_pct + here.change.volume_cm3 / dry_mass_g * 100;  // 1 g of water per cm³
  c.axial_strain_pct = k.eps_a * 100;
  c.volumetric_strain_pct = k.eps_v * 100;
  const double dsigma = c.sigma_eff_end_kpa - c.sigma_eff_start_kpa;
  if (dsigma > 0) c.mv_m2_per_MN = mv_m2_per_mn(-total / start_volume_cm3, dsigma);

  // The root-time construction. A consolidation stopped before the excess
  // pore pressure has dissipated has no end to construct: its last reading
  // is not the end of primary consolidation, and a t100 from it would be
  // too early (c_v too large).
  if (c.dissipation_pct && *c.dissipation_pct < results::kDissipationRequiredPct) {
    c.no_t100 = "consolidation not complete: " + text::fixed(*c.dissipation_pct, 0) +
                " % of the excess pore pressure dissipated at the last reading (" + text::fixed(results::kDissipationRequiredPct, 0) + " % required)";
    return c;
  }
  if (!(std::fabs(total) >= 0.01)) {
    c.no_t100 = "the volume changed by less than 0.01 cm3";
    return c;
  }
  double st = 0, sv = 0, stt = 0, stv = 0;
  int m = 0;
  for (std::size_t i = 0; i < n && std::fabs(c.volume_change_cm3[i]) <= 0.5 * std::fabs(total); ++i, ++m) {
    const double r = std::sqrt(c.time_min[i]);
    st += r;
    sv += c.volume_change_cm3[i];
    stt += r * r;
    stv += r * c.volume_change_cm3[i];
  }
  const double det = m * stt - st * st;
  if (m < 3 || !(det > 0)) {
    c.no_t100 = "fewer than three readings before half the volume change: no straight line through the early readings";
    return c;
  }
  results::RootTimeLine line;
  line.slope_cm3_per_root_min = (m * stv - st * sv) / det;
  line.intercept_cm3 = (sv - line.slope_cm3_per_root_min * st) / m;
  line.end_cm3 = total;
  line.readings = m;
  c.line = line;
  const double root = (total - line.intercept_cm3) / line.slope_cm3_per_root_min;
  if (!(root > 0) || !(root * root <= c.time_min.back())) {
    c.no_t100 = "the early readings' line meets the end of consolidation after the last reading: consolidation "
                "not complete";
    return c;
  }
  c.t100_min = root * root;
  if (c.lambda) c.cv_m2_per_year = cv_m2_per_year(sp.diameter_mm, *c.lambda, *c.t100_min);
  return c;
}

void rate_from_t100(results::ConsolidationStage& c, std::optional<Drainage> drainage, bool drained,
                    double strain_failure_pct) {
  if (!c.t100_min) {
    c.no_rate = "no t100";
    return;
  }
  if (!drainage) {
    c.no_rate = "the sheet names no drainage";
    return;
  }
  const double f = time_to_failure_factor(*drainage, drained);
  if (!(f > 0)) {
    c.no_rate = "no factor of the time to failure for drained shearing with side drains";
    return;
  }
  c.time_to_failure_min = f * *c.t100_min;
  c.rate_from_t100_pct_h = results::rate_from_time_to_failure(strain_failure_pct, *c.time_to_failure_min);
}

}  // namespace velmor::standards
