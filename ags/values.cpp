#include "ags/values.hpp"

#include <limits>
#include <map>

#include "ags/stages.hpp"

namespace velmor::ags {
namespace {

float stored(double x) { return static_cast<float>(x); }

// The test type code of a kind, from the abbreviations of TREG_TYPE and
// TRIG_TYPE in the AGS4 dictionary (edition 4.1.1). The data file holds one
// cell pressure, so consolidation is isotropic: CIUC and CIDC (compression,
// pore pressure measured); UU for a total-stress test, UUP for one typed UU
// that has pore pressures; a drained test without a pore transducer is CD,
// the code that claims no pore-pressure measurement. The code the test sheet
// declared stands.
std::string type_code(const results::KindStatement& s, bool pore_measured) {
  if (!s.code.empty()) return s.code;
  switch (s.kind.type) {
    case results::TestType::UU: return s.kind.basis == results::StressBasis::total ? "UU" : "UUP";
    case results::TestType::CD: return pore_measured ? "CIDC" : "CD";
    default: return "CIUC";
  }
}

}  // namespace

Export from_model(const results::Results& run) {
  const results::Evaluation& e = run.evaluation();
  Export out;
  out.method = run.identification().standard_followed();
  for (std::size_t k = 0; k < e.tests.size(); ++k) {
    const results::TestModel& m = e.tests[k];
    const results::FailurePoint& p = e.failures[0][k];
    const results::TestKind& kind = e.kinds[k];
    const bool drained = kind.type == results::TestType::CD;
    TestValues v;
    v.number = m.number;
    if (const results::TestReview* r = e.review_of(m)) v.review = results::review_words(*r);
    v.set = m.data_set;
    v.title = m.titles;
    v.diameter_mm = stored(m.specimen.diameter_mm);
    v.length_mm = stored(m.specimen.height_mm);
    v.water_initial_pct = stored(m.specimen.water_content_pct);
    if (m.specimen.final_water_content_pct) v.water_final_pct = stored(*m.specimen.final_water_content_pct);
    v.bulk_density = stored(m.specimen.bulk_density_mg_m3);
    v.dry_density = stored(m.specimen.dry_density_mg_m3);
    v.void_ratio = stored(m.specimen.void_ratio);
    v.saturation_pct = stored(m.specimen.saturation_pct);
    v.cell_kPa = stored(m.cell_pressure_kpa);
    // A drained test without a transducer carries the back pressure as its
    // u: not a reading of the pore pressure.
    v.pore_start_kPa = m.pore_pressures() && !m.pore_measured() ? kNone
                                                            : stored(m.specimen.pore_pressure_start_kpa);
    // Terzaghi: the effective stress the specimen was consolidated to is the
    // cell pressure less the pore pressure at the start of shear.
    v.consolidation_kPa = stored(m.cell_pressure_kpa - m.specimen.pore_pressure_start_kpa);
    v.consolidation_axial_pct = stored(m.specimen.consolidation_axial_strain_pct);
    v.consolidation_volumetric_pct = stored(m.specimen.consolidation_volumetric_strain_pct);
    // The rate at which the readings show the specimen strained up to
    // failure; else the rate the press was set to, where the data file gives it.
    if (p.rate_of_strain_pct_h) {
      v.rate_pct_h = stored(*p.rate_of_strain_pct_h);
    } else if (m.corrections.set_rate_of_strain_pct_h > 0) {
      v.rate_pct_h = stored(m.corrections.set_rate_of_strain_pct_h);
    }
    v.total_stress = kind.basis == results::StressBasis::total;
    v.type = type_code(e.kind_statements[k], m.pore_measured());
    if (p.defined) {
      v.strain_pct = stored(p.axial_strain_pct);
      v.deviator_kPa = stored(p.q_kpa);
      v.pore_failure_kPa = stored(p.u_kpa);
      // An undrained strength is half the deviator stress at failure, for a
      // test typed UU in INFO as much as for one without pore pressures; a
      // drained test has none, but its volume change at failure.
      if (drained) {
        v.volumetric_pct = stored(p.volumetric_strain_pct);
      } else {
        v.cu_kPa = stored(p.cu_kpa.value_or(p.q_kpa / 2));
      }
      v.membrane_kPa = stored(p.membrane_kpa);
      v.filter_kPa = stored(p.filter_kpa);
      if (p.e50_mpa) v.e50_MPa = stored(*p.e50_mpa);
      if (p.strain50_pct) v.strain50_pct = stored(*p.strain50_pct);
    }
    stage_values(m, v);
    out.tests.push_back(v);
  }
  // c' and phi' of a set are the result adopted from its effective-stress
  // tests (the only ones the TREG group gives them for), as the test report
  // and the JSON document give it; none where none was adopted (fewer than
  // three tests kept, no friction angle).
  std::map<int, SetValues> sets;
  for (const results::Evaluation::Group& g : e.groups) {
    if (g.criterion != 0 || g.data_set == 0 || g.basis != results::StressBasis::effective ||
        sets.count(g.data_set) != 0) {
      continue;
    }
    SetValues sv{g.data_set, kNone, kNone, e.criteria[0].name};
    if (g.adopted) {
      sv.cohesion_kPa = stored(g.adopted->c_kpa);
      sv.phi_deg = stored(g.adopted->phi_deg);
    }
    sets[g.data_set] = sv;
  }
  for (const auto& [set, sv] : sets) out.sets.push_back(sv);
  return out;
}

}  // namespace velmor::ags
