#include "evaluation/datafile/to_model.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace velmor::results {
namespace {

struct QuantityDef {
  const char* name;
  const char* unit;
  Real TestState::*member;
  const char* meaning = nullptr;  // in words, for the CSV tables
};

// Values printed in the specimen blocks, summary lines and coded blocks.
// CELLPR is read in psi and converted to kg/cm2 by the calibration.
const QuantityDef kSpecimen[] = {
    {"D", "cm", &TestState::D, "initial diameter"},
    {"H", "cm", &TestState::H, "initial height"},
    {"MASS", "g", &TestState::MASS, "initial mass"},
    {"WCINL", "-", &TestState::WCINL, "initial water content (ratio)"},
    {"DENSBK", "g/cc", &TestState::DENSBK, "initial bulk density"},
    {"SATINL", "-", &TestState::SATINL, "initial degree of saturation (ratio)"},
    {"VORINL", "-", &TestState::VORINL, "initial porosity"},
    {"VOIDRI", "-", &TestState::VOIDRI, "initial void ratio"},
    {"CELLPR", "kg/cm2", &TestState::CELLPR, "cell pressure"},
    {"PRCONS", "kgf/div", &TestState::PRCONS, "proving-ring constant"},
    {"EXTM", "kgf/cm", &TestState::EXTM, "membrane extension modulus"},
    {"ALPA", "deg", &TestState::ALPA, "inclination of the shear plane to the horizontal"},
    {"PCFPSD", "cm", &TestState::PCFPSD, "perimeter covered by filter-paper side drains"},
    {"FRACA", "-", &TestState::FRACA, "area at the start of shear over the initial area"},
    {"COEF01", "kg/cm2", &TestState::COEF01, "pore-pressure coefficient: constant term"},
    {"COEF1M", "-", &TestState::COEF1M, "pore-pressure coefficient of the reading"},
    {"COEF2M", "-", &TestState::COEF2M, "pore-pressure coefficient of the auxiliary reading"},
    {"ARAM", "cm2", &TestState::ARAM, "ram area"},
    {"TOP", "-", &TestState::TOP, "final water content of the top slice (ratio)"},
    {"MID", "-", &TestState::MID, "final water content of the middle slice (ratio)"},
    {"BOT", "-", &TestState::BOT, "final water content of the bottom slice (ratio)"},
    {"LE", "-", &TestState::LE, "final water content of the fourth slice (LE) (ratio)"},
    {"WCFIN", "-", &TestState::WCFIN, "final water content (ratio)"},
    {"DVVINL", "-", &TestState::DVVINL, "volumetric strain of consolidation over the initial volume (negative when it shrinks)"},
    {"DWC", "%", &TestState::DWC, "change of water content over the test in % of the initial"},
    {"PM", "cm", &TestState::PM, "membrane dimension used with the modulus"},
    {"CSLFPR", "cc/min/(kg/cm2)", &TestState::CSLFPR, "leakage coefficient"},
    {"HSOFSH", "cm", &TestState::HSOFSH, "height at the start of shear"},
    {"DWSPEC", "g", &TestState::DWSPEC, "change of specimen weight over the test"},
    {"DMANR", "-", &TestState::DMANR, "pore-pressure range reading"},
    {"ZEROM", "-", &TestState::ZEROM, "zero reading of the pore-pressure instrument"},
    {"ZEROLF", "psi", &TestState::ZEROLF, "pore-pressure zero reading"},
    {"TFLPR", "g", &TestState::TFLPR, "apparatus constant TFLPR as read"},
    {"GS", "-", &TestState::GS, "specific gravity of the solids"},
    {"PORFIN", "-", &TestState::PORFIN, "porosity at the start of shear"},
    {"DPOROS", "%", &TestState::DPOROS, "change of porosity in consolidation in % of the initial"},
    {"VOIDRF", "-", &TestState::VOIDRF, "void ratio at the start of shear"},
    {"DVOIDR", "%", &TestState::DVOIDR, "change of void ratio in consolidation in % of the initial"},
    {"CAVITY", "%", &TestState::CAVITY, "cavities: weight as set up less the mass in % of the bulk mass"},
};
const QuantityDef kSummary[] = {
    {"TCFAIL", "h", &TestState::TCFAIL},  {"DVDHF", "-", &TestState::DVDHF},
    {"DVDUE", "-", &TestState::DVDUE},    {"SEATCR", "div", &TestState::SEATCR},
    {"BEDCM", "cm", &TestState::BEDCM},   {"BEDSNP", "%", &TestState::BEDSNP},
    {"ASTNIN", "%", &TestState::ASTNIN},  {"BEDIN", "0.001 in", &TestState::BEDIN},
    {"BEDPER", "%", &TestState::BEDPER},  {"PERBED", "%", &TestState::PERBED},
    {"SEATCM", "cm", &TestState::SEATCM}, {"STGSTN", "%", &TestState::STGSTN},
    {"SEATIN", "0.001 in", &TestState::SEATIN}, {"STGPER", "%", &TestState::STGPER},
    {"TESTNO", "-", &TestState::TESTNO},  {"RPPSAT", "-", &TestState::RPPSAT},
    {"DWCSTS", "%", &TestState::DWCSTS},  {"PER3T4", "%", &TestState::PER3T4},
    {"PER3T8", "%", &TestState::PER3T8},  {"S3IPSI", "psi", &TestState::S3IPSI},
    {"DEGCON", "%", &TestState::DEGCON},  {"PPSOSH", "kg/cm2", &TestState::PPSOSH},
    {"STNRAT", "mm/min", &TestState::STNRAT}, {"BEDGMM", "mm", &TestState::BEDGMM},
    {"STGMEC", "mm", &TestState::STGMEC}, {"SGSNME", "-", &TestState::SGSNME},
    {"SEATMM", "mm", &TestState::SEATMM}, {"PSGMTT", "%", &TestState::PSGMTT},
    {"DWCUUT", "%", &TestState::DWCUUT},  {"DWCPCU", "%", &TestState::DWCPCU},
    {"DWCLEW", "%", &TestState::DWCLEW},  {"DWCMTE", "%", &TestState::DWCMTE},
    {"ACTKFP", "kgf/cm", &TestState::ACTKFP}, {"FAILMD", "-", &TestState::FAILMD},
    {"S3IKGC", "kg/cm2", &TestState::S3IKGC}, {"EXTCLI", "0.001 in", &TestState::EXTCLI},
    {"BSTNCL", "-", &TestState::BSTNCL},  {"RBGTS3", "-/psi", &TestState::RBGTS3},
};

struct ColumnDef {
  const char* name;
  const char* unit;
  Column ReadingTable::*member;
  const char* meaning;  // in words, for the CSV tables
};

// Every per-reading column of Table 1, Table 2 and the kPa table; the
// columns only the reduction needs (raw times, burette and dial readings,
// intermediate corrections) are not kept.
const ColumnDef kColumns[] = {
    {"APSIG3", "psi", &ReadingTable::APSIG3, "applied cell pressure as read"},
    {"DURATN", "min", &ReadingTable::DURATN, "elapsed time"},
    {"VOLCH", "cc", &ReadingTable::VOLCH, "volume change"},
    {"PP", "kg/cm2", &ReadingTable::PP, "pore pressure u"},
    {"PARA2", "-", &ReadingTable::PARA2, "kind of pore-pressure reading"},
    {"SDIALP", "0.001 in", &ReadingTable::SDIALP, "strain dial reading"},
    {"PRDIAL", "div", &ReadingTable::PRDIAL, "proving-ring dial reading"},
    {"PARA3", "-", &ReadingTable::PARA3, "past the shear plane when 1 or more"},
    {"AXSTRN", "%", &ReadingTable::AXSTRN, "axial strain"},
    {"VOLSTN", "%", &ReadingTable::VOLSTN, "volumetric strain"},
    {"EFFNS", "kg/cm2", &ReadingTable::EFFNS, "(sigma1 + sigma3)/2 - u: the mean of sigma1 and sigma3 less the pore pressure"},
    {"DEVSC", "kg/cm2", &ReadingTable::DEVSC, "t = (sigma1 - sigma3)/2: half the deviator stress"},
    {"TOTST", "kg/cm2", &ReadingTable::TOTST, "s = (sigma1 + sigma3)/2: the mean of the total sigma1 and sigma3"},
    {"CORAR", "cm2", &ReadingTable::CORAR, "corrected area"},
    {"ERRAC", "%", &ReadingTable::ERRAC, "difference of the approximate area from the corrected area"},
    {"S1S3", "-", &ReadingTable::S1S3, "principal stress ratio (sigma1 - u)/(sigma3 - u)"},
    {"SIG1UC", "kg/cm2", &ReadingTable::SIG1UC, "major principal stress before corrections"},
    {"CMSIG1", "kg/cm2", &ReadingTable::CMSIG1, "membrane correction of sigma1"},
    {"SIG1C", "kg/cm2", &ReadingTable::SIG1C, "major principal stress sigma1 after the membrane and drain corrections"},
    {"ERSIG1", "%", &ReadingTable::ERSIG1, "change of sigma1 since the first reading"},
    {"SIG3UC", "kg/cm2", &ReadingTable::SIG3UC, "minor principal stress before corrections (the cell pressure)"},
    {"CMSIG3", "kg/cm2", &ReadingTable::CMSIG3, "membrane correction of sigma3"},
    {"SIG3C", "kg/cm2", &ReadingTable::SIG3C, "minor principal stress sigma3 after the membrane correction"},
    {"CMDEDS", "kg/cm2", &ReadingTable::CMDEDS, "membrane correction of the deviator stress"},
    {"CMDELR", "kg/cm2", &ReadingTable::CMDELR, "membrane correction of the deviator stress across the shear plane"},
    {"ERMCBH", "%", &ReadingTable::ERMCBH, "difference of the simple membrane correction pi D EXTM eps / A from the one applied"},
    {"SIG1EF", "kg/cm2", &ReadingTable::SIG1EF, "sigma1 - u: effective major principal stress"},
    {"SIG3EF", "kg/cm2", &ReadingTable::SIG3EF, "sigma3 - u: effective minor principal stress"},
    {"CUMFPR", "g", &ReadingTable::CUMFPR, "cumulative leakage"},
    {"CFSIG1", "kg/cm2", &ReadingTable::CFSIG1, "side-drain correction of sigma1"},
    {"PERCMB", "%", &ReadingTable::PERCMB, "membrane correction in % of the deviator stress"},
    {"PERCSD", "%", &ReadingTable::PERCSD, "side-drain correction in % of the deviator stress"},
    {"TOTKPA", "kPa", &ReadingTable::TOTKPA, "s = (sigma1 + sigma3)/2: the mean of the total sigma1 and sigma3"},
    {"PPKPA", "kPa", &ReadingTable::PPKPA, "pore pressure u"},
    {"EFFKPA", "kPa", &ReadingTable::EFFKPA, "(sigma1 + sigma3)/2 - u: the mean of sigma1 and sigma3 less the pore pressure"},
    {"DEVKPA", "kPa", &ReadingTable::DEVKPA, "t = (sigma1 - sigma3)/2: half the deviator stress"},
};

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

template <class Def, std::size_t N>
std::vector<Heading> headings(const Def (&defs)[N]) {
  std::vector<Heading> out;
  for (const Def& d : defs) out.push_back({d.name, d.unit, d.meaning});
  return out;
}

}  // namespace

// The model's headings are those of the tables above.
std::vector<Heading> specimen_headings() { return headings(kSpecimen); }
std::vector<Heading> summary_headings() { return headings(kSummary); }
std::vector<Heading> reading_headings() { return headings(kColumns); }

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

  for (const QuantityDef& q : kSpecimen) m.specimen_values.push_back({q.name, q.unit, (S.*q.member).v});
  for (const QuantityDef& q : kSummary) m.summary_values.push_back({q.name, q.unit, (S.*q.member).v});
  m.reading_count = n;
  m.readings.reserve(std::size(kColumns));
  for (const ColumnDef& c : kColumns) {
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
    if (R.PP.at(I) != 0) m.pore_pressures = m.pore_measured = true;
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
