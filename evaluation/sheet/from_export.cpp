#include "evaluation/sheet/from_export.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/criteria.hpp"
#include "model/evaluation.hpp"
#include "model/shearing.hpp"
#include "evaluation/sheet/formulas.hpp"
#include "evaluation/sheet/stages.hpp"
#include "text/number.hpp"

namespace velmor::standards {
namespace {

// A pressure in a message: one decimal, none when it is whole.
std::string kpa_text(double x) { return text::fixed_trimmed(x, 1); }

// The sheet's drainage boundary as the formulas name it, and in words.
std::optional<Drainage> drainage_of(import::Boundary b) {
  switch (b) {
    case import::Boundary::one_end: return Drainage::one_end;
    case import::Boundary::both_ends: return Drainage::both_ends;
    case import::Boundary::radial: return Drainage::radial;
    case import::Boundary::radial_one_end: return Drainage::radial_one_end;
    case import::Boundary::radial_both_ends: return Drainage::radial_both_ends;
    case import::Boundary::unknown: break;
  }
  return std::nullopt;
}
const char* drainage_words(import::Boundary b) {
  switch (b) {
    case import::Boundary::one_end: return "one end";
    case import::Boundary::both_ends: return "both ends";
    case import::Boundary::radial: return "radial";
    case import::Boundary::radial_one_end: return "radial and one end";
    case import::Boundary::radial_both_ends: return "radial and both ends";
    case import::Boundary::unknown: break;
  }
  return "";
}

}  // namespace


std::optional<results::KindStatement> declared_kind(const import::SheetTest& t, const import::LoggerExport& e) {
  // Without a pore transducer an undrained test gives total stresses only;
  // a drained one its effective stresses with the back pressure as u.
  const bool pore = e.pore_kpa.has_value();
  if (!t.type.empty()) {
    results::TestKind kind = results::kind_of_code(t.type);
    if (kind.type == results::TestType::CU && !pore) kind.basis = results::StressBasis::total;
    return results::KindStatement{kind, true, "declared: type = \"" + t.type + "\" in the test sheet", t.type};
  }
  if (t.drainage == import::Drainage::drained) {
    return results::KindStatement{{results::StressBasis::effective, results::TestType::CD}, true,
                                  "declared: drainage = \"drained\" in the test sheet"};
  }
  if (t.drainage == import::Drainage::undrained) {
    return results::KindStatement{
        pore ? results::TestKind{results::StressBasis::effective, results::TestType::CU}
             : results::TestKind{results::StressBasis::total, results::TestType::UU},
        true, "declared: drainage = \"undrained\" in the test sheet"};
  }
  return std::nullopt;
}

results::TestModel test_from_export(const import::Sheet& sheet, int number, const import::LoggerExport& e,
                                    const std::string& name, const StageExports& stages,
                                    const std::optional<results::KindStatement>& declared_elsewhere) {
  const import::SheetTest& t = sheet.tests[static_cast<std::size_t>(number - 1)];
  const std::optional<results::KindStatement> declared = declared_elsewhere ? declared_elsewhere : declared_kind(t, e);
  const std::size_t n = e.time_min.size();
  results::TestModel m;
  m.number = number;
  m.data_form = results::kLoggerExport;
  m.report_form = "none";
  m.cell_pressure_kpa = e.cell_kpa[0];
  m.volume_measured = e.volume_cm3.has_value();

  const std::optional<Drainage> drainage = drainage_of(t.boundary);
  // The specimen shearing starts from: as the set-up, changed by every stage
  // before shearing as the exports measured it, else as the sheet gives it.
  const SetUp set_up{t.diameter_mm, t.height_mm, t.mass_g, t.water_content_pct, t.particle_density_mg_m3};
  auto leaves_specimen = [](const Consolidated& k) { return k.volume_cm3 > 0 && k.height_mm > 0 && k.area_mm2 > 0; };
  auto refuse = [](const StageExport& x, const char* what) {
    throw InputError(x.name, static_cast<std::size_t>(x.readings->line.back()), 0, std::string("the ") + what +
                              " leaves no specimen");
  };
  Before before;
  if (const StageExport& x = stages.saturation; x.readings != nullptr) {
    const results::SaturationStage& s = m.stages.saturation.emplace(saturation(*x.readings));
    before.sigma_eff_kpa = s.cell_end_kpa - s.u_end_kpa;
    if (s.volume_change_cm3) {
      before.change.add(set_up, *s.volume_change_cm3, height_change(*x.readings));
      if (!leaves_specimen(before.change.state(set_up))) refuse(x, "volume change of saturation");
    }
  }
  for (const StageExport& x : stages.consolidations) {
    m.stages.consolidations.push_back(consolidation(*x.readings, set_up, drainage, drainage_words(t.boundary), &before));
    if (!leaves_specimen(before.change.state(set_up))) {
      refuse(x, "volume change or axial displacement of consolidation");
    }
  }
  if (stages.consolidations.empty()) {
    before.change.add(set_up, t.consolidation_volume_change_cm3, t.consolidation_height_change_mm);
    if (stages.saturation.readings != nullptr && !leaves_specimen(before.change.state(set_up))) {
      refuse(stages.saturation, "volume change of saturation with the sheet's consolidation_volume_change_cm3");
    }
  }
  const Consolidated c = before.change.state(set_up);

  // Index properties before the test and at the start of shearing: the bulk
  // density from the mass and volume, the dry density, void ratio e = ρ_s /
  // ρ_d − 1, porosity e / (1 + e) and degree of saturation w ρ_s / e.
  results::Specimen& sp = m.specimen;
  const double w = t.water_content_pct / 100, rho_s = t.particle_density_mg_m3;
  const double rho = t.mass_g / c.volume0_cm3, rho_d = rho / (1 + w);
  const double e0 = rho_s / rho_d - 1;
  const double rho_dc = t.mass_g / (1 + w) / c.volume_cm3, ec = rho_s / rho_dc - 1;
  sp.diameter_mm = t.diameter_mm;
  sp.height_mm = t.height_mm;
  sp.mass_g = t.mass_g;
  sp.water_content_pct = t.water_content_pct;
  sp.bulk_density_mg_m3 = rho;
  sp.dry_density_mg_m3 = rho_d;
  sp.particle_density_mg_m3 = rho_s;
  sp.void_ratio = e0;
  sp.porosity = e0 / (1 + e0);
  sp.saturation_pct = w * rho_s / e0 * 100;
  sp.consolidated_diameter_mm = c.diameter_mm;
  sp.consolidated_height_mm = c.height_mm;
  sp.consolidated_dry_density_mg_m3 = rho_dc;
  sp.consolidated_void_ratio = ec;
  sp.consolidated_porosity = ec / (1 + ec);
  sp.void_ratio_change_pct = (ec - e0) / e0 * 100;
  sp.porosity_change_pct = (ec / (1 + ec) - e0 / (1 + e0)) / (e0 / (1 + e0)) * 100;
  sp.consolidation_axial_strain_pct = c.eps_a * 100;
  sp.consolidation_volumetric_strain_pct = c.eps_v * 100;
  if (t.final_water_content_pct) {
    sp.final_water_content_pct = *t.final_water_content_pct;
    sp.water_content_change_pct =
        t.water_content_pct > 0 || std::isnan(t.water_content_pct)
            ? (*t.final_water_content_pct - t.water_content_pct) / t.water_content_pct * 100
            : 0;
  }

  const bool membrane = t.membrane_thickness_mm.value_or(0) > 0;
  const bool drains = t.side_drains == import::SideDrains::filter_paper;
  results::Corrections& k = m.corrections;
  if (membrane) {
    k.membrane_modulus_kn_m = *t.membrane_modulus_kpa * *t.membrane_thickness_mm / 1000;
    k.membrane_dimension_mm = c.diameter_mm;
  }
  if (drains) {
    k.drains_perimeter_mm = std::numbers::pi * c.diameter_mm / 2;
    k.drains_load_kn_m = kFilterPaperKnPerM;
  }

  // The readings of shearing, with the area of a drained or an undrained
  // specimen.
  auto shear = [&](bool is_drained) {
    m.series = results::Series{};
    m.pore_water = e.pore_kpa ? results::PoreWater::measured
                   : is_drained ? results::PoreWater::back_pressure
                                : results::PoreWater::none;
    results::Series& s = m.series;
    s.reserve(n);
    const double s0 = e.displacement_mm[0];
    const double v0 = e.volume_cm3 ? (*e.volume_cm3)[0] : 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double eps_a = axial_strain(e.displacement_mm[i] - s0, c.height_mm);
      const double eps_v = e.volume_cm3 ? volumetric_strain((*e.volume_cm3)[i] - v0, c.volume_cm3) : 0;
      if (!(eps_a < 1) || !(eps_v < 1)) {
        throw InputError(name, static_cast<std::size_t>(e.line[i]), 0, std::string("the ") +
                                  (eps_a < 1 ? "volume change" : "axial displacement") +
                                  " leaves no specimen: the strain is 100 % or more of the specimen at the start of "
                                  "shearing");
      }
      const double area = is_drained ? area_drained(c.area_mm2, eps_a, eps_v) : area_undrained(c.area_mm2, eps_a);
      const double dq_m =
          membrane ? membrane_kpa(*t.membrane_modulus_kpa, *t.membrane_thickness_mm, eps_a, c.diameter_mm) : 0;
      const double dq_d = drains ? drains_kpa(std::numbers::pi * c.diameter_mm / 2, area, eps_a) : 0;
      const double q = deviator_kpa(e.load_kn[i], area) - dq_m - dq_d;
      // The pore pressure as measured; drained without a transducer, the
      // back pressure that drainage held; undrained without one, none
      // (total stresses).
      const double u = e.pore_kpa ? (*e.pore_kpa)[i] : is_drained ? e.back_kpa[i] : 0;
      results::push_reading(s, eps_a * 100, eps_v * 100, e.cell_kpa[i] - u, q, u, dq_m, dq_d);
      s.time_min.push_back(e.time_min[i] - e.time_min[0]);
    }
    m.failure_reading = results::peak_deviator_reading(s);
  };
  // The kind decides the area: as declared, else by the one rule on the
  // readings taken as undrained first (a drained test is then evaluated
  // again with its own area).
  shear(declared && declared->kind.type == results::TestType::CD);
  m.kind = declared ? *declared : results::infer_kind(m);
  if (!declared && m.kind->kind.type == results::TestType::CD) {
    shear(true);
    if (const results::KindStatement again = results::infer_kind(m); again.kind == m.kind->kind) m.kind = again;
  }
  const bool is_drained = m.kind->kind.type == results::TestType::CD;
  m.titles = {t.title.empty() ? "Test " + std::to_string(number) : t.title, sheet.title,
              "Cell pressure " + kpa_text(e.cell_kpa[0]) + " kPa, back pressure " + kpa_text(e.back_kpa[0]) +
                  " kPa; " + (is_drained ? "drained" : "undrained") + " shearing, logger export"};
  const results::Series& s = m.series;
  m.IFAIL = m.failure_reading;
  if (!m.stages.consolidations.empty() && m.failure_reading > 0) {
    rate_from_t100(m.stages.consolidations.back(), drainage, is_drained,
                   s.axial_strain_pct[static_cast<std::size_t>(m.failure_reading - 1)]);
  }
  // At the first reading of shearing, which a reading taken before the cell
  // was pressurised does not count as.
  if (!s.u_kpa.empty()) {
    const int first = std::max(1, results::shearing(m, std::max(1, m.failure_reading), 0).first_reading);
    sp.pore_pressure_start_kpa = s.u_kpa[static_cast<std::size_t>(first - 1)];
  }
  return m;
}

}  // namespace velmor::standards
