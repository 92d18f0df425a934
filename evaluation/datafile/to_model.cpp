#include "evaluation/datafile/to_model.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "model/headings.hpp"

namespace velmor::results {
namespace {

// Where the reduction keeps each quantity and reading column of the model,
// in the order and with the names and units of the model's headings
// (model/headings.hpp).
template <class Field>
struct Source {
  const char* name;
  const char* unit;
  Field member;
};
#define VELMOR_STATE_FIELD(name, unit, meaning) {#name, unit, &TestState::name},
#define VELMOR_TABLE_FIELD(name, unit, meaning) {#name, unit, &ReadingTable::name},
constexpr Source<Real TestState::*> kSpecimen[] = {VELMOR_SPECIMEN_QUANTITIES(VELMOR_STATE_FIELD)};
constexpr Source<Real TestState::*> kSummary[] = {VELMOR_SUMMARY_QUANTITIES(VELMOR_STATE_FIELD)};
constexpr Source<Column ReadingTable::*> kColumns[] = {VELMOR_READING_COLUMNS(VELMOR_TABLE_FIELD)};
#undef VELMOR_STATE_FIELD
#undef VELMOR_TABLE_FIELD

const char* data_form(const TestState& S) {
  if (S.KSPEC != 0) return "special apparatus";
  return S.KDATA < 7 ? "short" : "full";
}

const char* report_form(const TestState& S) {
  if (S.KPRINT == 7 || S.KPRINT == 9) return "kPa table";
  if (S.KPRINT == 8) return "none";
  return "full tables";
}

float stored(double x) { return static_cast<float>(x); }

}  // namespace

TestModel test_model(const TestState& S, const ReadingTable& R, int data_set,
                     const std::array<std::string, 3>& titles) {
  TestModel m;
  m.number = S.NTEST;
  m.data_set = data_set;
  m.titles = titles;
  m.data_form = data_form(S);
  m.report_form = report_form(S);
  m.KPRINT = S.KPRINT.v;
  m.cell_pressure_kpa = static_cast<double>(S.SICONV) * S.S3IKGC;
  const int n = R.rows();
  // The peak as the report counted it (peak_deviator_reading's rule, in
  // its own single-precision half deviator): the model keeps what it printed.
  m.IFAIL = S.IFAIL;
  m.failure_reading = S.IFAIL >= 1 && S.IFAIL <= n ? S.IFAIL : 0;
  if (S.KPRINT == 9) m.ultimate_reading = S.IULT;

  const double si = S.SICONV;  // kPa per kg/cm2, as the kPa table converts
  Specimen& sp = m.specimen;
  sp.diameter_mm = stored(S.D * 10.0);
  sp.height_mm = stored(S.H * 10.0);
  sp.mass_g = S.MASS.v;
  sp.water_content_pct = stored(S.WCINL * 100.0);
  sp.bulk_density_mg_m3 = S.DENSBK.v;  // g/cm3 = Mg/m3
  sp.dry_density_mg_m3 = stored(S.DENSBK / (1.0 + S.WCINL));
  sp.particle_density_mg_m3 = S.GS.v;  // specific gravity x 1 Mg/m3
  sp.void_ratio = S.VOIDRI.v;
  sp.porosity = S.VORINL.v;
  sp.saturation_pct = stored(S.SATINL * 100.0);
  // End of consolidation: the area at the start of shear and the height
  // strained by a third of the volume change.
  sp.consolidated_diameter_mm = stored(std::sqrt(4.0 * S.ASH / std::numbers::pi) * 10.0);
  sp.consolidated_height_mm = stored(S.HSOFSH * 10.0);
  sp.consolidated_dry_density_mg_m3 =
      stored(static_cast<double>(S.DENSBK) / (1.0 + S.WCINL) * S.VOLINL / S.VOLSH);
  sp.consolidated_void_ratio = S.VOIDRF.v;
  sp.consolidated_porosity = S.PORFIN.v;
  sp.void_ratio_change_pct = S.DVOIDR.v;
  sp.porosity_change_pct = S.DPOROS.v;
  sp.consolidation_axial_strain_pct = stored(S.EPSCON * 100.0);
  sp.consolidation_volumetric_strain_pct = stored(-S.DVVINL * 100.0);
  sp.pore_pressure_start_kpa = stored(si * S.PPSOSH);
  sp.final_water_content_pct = stored(S.WCFIN * 100.0);
  sp.water_content_change_pct = S.DWC.v;

  // The corrections as the reduction applied them; kgf/cm is kN/m by the
  // same factor as kg/cm2 is kPa, over 100.
  Corrections& k = m.corrections;
  k.membrane_modulus_kn_m = stored(si / 100.0 * S.EXTM);
  k.membrane_dimension_mm = stored(S.PM * 10.0);
  k.drains_perimeter_mm = stored(S.PCFPSD * 10.0);
  k.drains_load_kn_m = stored(si / 100.0 * S.ACTKFP);
  // The first reading reduced on the plane: one marked past it with an
  // earlier reading to slide from.
  for (int I = 2; I <= n; ++I) {
    if (R.PARA3.at(I) - 1 >= 0) {
      k.shear_plane_from_reading = I;
      break;
    }
  }
  k.plane_inclination_deg = S.ALPA.v;
  k.ram_area_mm2 = stored(S.ARAM * 100.0);
  k.ram_weight_n = stored(si / 10.0 * S.WTRAM);
  k.ram_thrust_deducted = S.PSETPR == 0 || (S.PSETPR == 1 && S.ARAM * S.SIG3K < S.WTRAM);
  // STNRAT in mm/min by now, over the height at the start of shear.
  k.set_rate_of_strain_pct_h = S.HSOFSH != 0 ? stored(S.STNRAT * 60.0 / (S.HSOFSH * 10.0) * 100.0) : 0.0f;

  for (const auto& q : kSpecimen) m.specimen_values.push_back({q.name, q.unit, (S.*q.member).v});
  for (const auto& q : kSummary) m.summary_values.push_back({q.name, q.unit, (S.*q.member).v});
  m.reading_count = n;
  m.readings.reserve(std::size(kColumns));
  for (const auto& c : kColumns) {
    const Column& col = R.*c.member;
    ReadingColumn out{c.name, c.unit, {}};
    out.values.reserve(static_cast<std::size_t>(std::max(col.size(), 0)));
    for (int I = 1; I <= col.size(); ++I) out.values.push_back(static_cast<float>(col.at(I)));
    m.readings.push_back(std::move(out));
  }

  Series& z = m.series;
  for (auto* v : {&z.axial_strain_pct, &z.volumetric_strain_pct, &z.q_kpa, &z.sigma1_eff_kpa, &z.sigma3_eff_kpa,
                  &z.u_kpa, &z.s_eff_kpa, &z.t_kpa, &z.p_eff_kpa, &z.membrane_kpa, &z.filter_kpa, &z.time_min}) {
    v->reserve(static_cast<std::size_t>(std::max(n, 0)));
  }
  // The kPa columns of the report's own table: s′ (EFFKPA), t (DEVKPA) and u
  // (PPKPA), so that the model agrees with what the report printed. The
  // report's VOLSTN is the volume's increase; the model's volumetric strain
  // is positive in compression, as the standards give it (0 − x: no -0).
  // The specimen's volume is measured where the readings carry a burette
  // (or the special apparatus's cell water) and the volume option reads it:
  // free-format readings carry none (their KVOL is a start time), and
  // KVOL 1 takes none.
  m.volume_measured = S.KSPEC != 0 || (S.KDATA != 2 && S.KVOL != 1);
  for (int I = 1; I <= n; ++I) {
    const double s = R.EFFKPA.at(I), t = R.DEVKPA.at(I);
    push_reading(m.series, R.AXSTRN.at(I), 0.0 - R.VOLSTN.at(I), s - t, 2 * t, R.PPKPA.at(I),
                 si * (R.CMSIG1.at(I) - R.CMSIG3.at(I)), si * R.CFSIG1.at(I));
    z.time_min.push_back(R.DURATN.at(I));
    if (R.PP.at(I) != 0) m.pore_water = results::PoreWater::measured;
  }
  return m;
}

void record_test(Results& run, const std::array<std::string, 3>& titles, const TestState& S,
                 const ReadingTable& R) {
  // A short-form test with KNEWDS above 0 is followed by a new data-set
  // header (the special apparatus never reads another one).
  const std::vector<TestModel>& done = run.tests();
  const int data_set = done.empty() ? 1 : done.back().data_set + (done.back().new_data_set_follows ? 1 : 0);
  TestModel m = test_model(S, R, data_set, run.titles(S.NTEST, titles));
  m.new_data_set_follows = S.KSPEC <= 8 && S.KNEWDS > 0;
  run.add_test(std::move(m));
}

void record_pass(Results& run, const TestState& S) {
  EnvelopePass p;
  p.power = S.KFIT == 8;
  p.IPARRG = S.IPARRG;
  // Fits that the pass did not compute stay empty.
  const bool origin = S.IPARRG != 2;
  const bool linear = S.IPARRG == 2 || S.IPARRG == 3 || S.IPARRG == 5;
  for (std::size_t m = 0; m < 2; ++m) {
    EnvelopePass::Column& c = p.columns[m];
    c.COFCOR = S.COFCOR[m].v;
    if (origin) {
      c.PHIORG_deg = S.PHIORG[m].v;
      c.COFC0 = S.COFC0[m].v;
    }
    if (linear) {
      c.PHILRG_deg = S.PHILRG[m].v;
      c.COHESN_kPa = S.COHESN[m].v;
    }
    if (p.power) {
      c.BEXPNT = S.BEXPNT[m].v;
      c.ACONST = S.ACONST[m].v;
    }
  }
  run.add_pass(p);
}

void record_envelope(Results& run, const EnvelopeTable& E, int N) {
  std::vector<EnvelopePoint> points;
  for (int i = 0; i < N && static_cast<std::size_t>(i) < E.SIGENV.size(); ++i) {
    const auto r = static_cast<std::size_t>(i);
    points.push_back({{E.SIGENV[r][0].v, E.SIGENV[r][1].v}, {E.TAUENV[r][0].v, E.TAUENV[r][1].v}});
  }
  run.set_envelope(std::move(points));
}

}  // namespace velmor::results
