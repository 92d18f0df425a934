#include "writers/json.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "model/shear_start.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

using results::Evaluation;
using results::FailurePoint;
using results::Fit;
using results::TestModel;
using text::JsonWriter;

// The version of the document's layout (docs/results.schema.json): 2 names
// stresses and planes without a basis (sigma3_kpa, "s-t"), 1 had
// sigma3_eff_kpa and "s't" whatever the test.
constexpr int kSchemaVersion = 2;

// The stresses of a failure point and of a series are named without a
// basis (sigma3_kpa, p_kpa, s_kpa): the test's `stress_basis` says whether
// they are effective or total stresses.
void write_failure(JsonWriter& w, const FailurePoint& p) {
  w.begin_object();
  w.key("reading");
  if (p.defined && p.reading > 0) {
    w.integer(p.reading);
  } else {
    w.null();
  }
  auto v = [&](const char* name, double x) {
    w.key(name);
    if (p.defined) {
      w.number(static_cast<float>(x));
    } else {
      w.null();
    }
  };
  v("axial_strain_pct", p.axial_strain_pct);
  v("volumetric_strain_pct", p.volumetric_strain_pct);
  v("sigma3_kpa", p.sigma3_eff_kpa);
  v("sigma1_kpa", p.sigma1_eff_kpa);
  v("q_kpa", p.q_kpa);
  v("p_kpa", p.p_eff_kpa);
  v("s_kpa", p.s_eff_kpa);
  v("t_kpa", p.t_kpa);
  v("u_kpa", p.u_kpa);
  v("du_kpa", p.du_kpa);
  v("A_f", p.A_f);
  v("ratio", p.ratio);
  w.key("cu_kpa");
  w.number(p.cu_kpa);
  w.key("shear_start_reading");
  if (p.shear_start_reading > 0) {
    w.integer(p.shear_start_reading);
  } else {
    w.null();
  }
  w.key("time_to_failure_h");
  w.number(p.time_to_failure_h);
  w.key("rate_of_strain_pct_h");
  w.number(p.rate_of_strain_pct_h);
  w.key("e50_mpa");
  w.number(p.e50_mpa);
  w.key("strain50_pct");
  w.number(p.strain50_pct);
  w.key("flags");
  w.begin_array();
  for (const std::string& f : p.flags) w.string(f);
  w.end_array();
  w.end_object();
}

// The specimen and the conditions of shearing of a test, in the units of a
// test report: the stresses it started shearing under (σ′3c, σ3 of a
// total-stress test; the back pressure, null where not known), the specimen
// as set up, at the end of consolidation (the start of shear) and after the
// test, then the corrections with the values used.
void write_specimen(JsonWriter& w, const TestModel& m, const results::ShearStart& start) {
  const results::Specimen& sp = m.specimen;
  auto value = [&](const char* name, double x) {
    w.key(name);
    w.number(static_cast<float>(x));
  };
  w.key("cell_pressure_kpa");
  w.number(static_cast<float>(m.cell_pressure_kpa));
  w.key("sigma3_start_kpa");
  w.number(static_cast<float>(start.sigma3_kpa));
  w.key("back_pressure_kpa");
  w.number(start.back_pressure_kpa);
  w.key("specimen");
  w.begin_object();
  w.key("initial");
  w.begin_object();
  value("diameter_mm", sp.diameter_mm);
  value("height_mm", sp.height_mm);
  value("mass_g", sp.mass_g);
  value("water_content_pct", sp.water_content_pct);
  value("bulk_density_mg_m3", sp.bulk_density_mg_m3);
  value("dry_density_mg_m3", sp.dry_density_mg_m3);
  value("particle_density_mg_m3", sp.particle_density_mg_m3);
  value("void_ratio", sp.void_ratio);
  value("porosity", sp.porosity);
  value("saturation_pct", sp.saturation_pct);
  w.end_object();
  w.key("consolidated");
  w.begin_object();
  value("diameter_mm", sp.consolidated_diameter_mm);
  value("height_mm", sp.consolidated_height_mm);
  value("dry_density_mg_m3", sp.consolidated_dry_density_mg_m3);
  value("void_ratio", sp.consolidated_void_ratio);
  value("porosity", sp.consolidated_porosity);
  value("axial_strain_pct", sp.consolidation_axial_strain_pct);
  value("volumetric_strain_pct", sp.consolidation_volumetric_strain_pct);
  value("pore_pressure_kpa", sp.pore_pressure_start_kpa);
  w.end_object();
  w.key("final");
  w.begin_object();
  w.key("water_content_pct");
  w.number(sp.final_water_content_pct);
  w.end_object();
  w.end_object();
  const results::Corrections& c = m.corrections;
  w.key("corrections");
  w.begin_object();
  value("membrane_modulus_kn_m", c.membrane_modulus_kn_m);
  value("membrane_dimension_mm", c.membrane_dimension_mm);
  value("drains_perimeter_mm", c.drains_perimeter_mm);
  value("drains_load_kn_m", c.drains_load_kn_m);
  w.key("shear_plane_from_reading");
  if (c.shear_plane_from_reading > 0) {
    w.integer(c.shear_plane_from_reading);
  } else {
    w.null();
  }
  w.key("set_rate_of_strain_pct_h");
  w.number(c.set_rate_of_strain_pct_h > 0 ? std::optional<double>(c.set_rate_of_strain_pct_h)
                                                    : std::nullopt);
  w.end_object();
}

// What the laboratory chose for a test: the failure reading that replaces
// the criteria's, and whether the test left every envelope and the adopted
// result.
void write_review(JsonWriter& w, const results::TestReview& r) {
  w.key("review");
  w.begin_object();
  w.key("failure_reading");
  if (r.failure_reading > 0) {
    w.integer(r.failure_reading);
  } else {
    w.null();
  }
  w.key("failure_reason");
  if (r.failure_reading > 0 && !r.failure_reason.empty()) {
    w.string(r.failure_reason);
  } else {
    w.null();
  }
  w.key("excluded");
  w.boolean(r.excluded);
  w.key("excluded_reason");
  if (r.excluded && !r.excluded_reason.empty()) {
    w.string(r.excluded_reason);
  } else {
    w.null();
  }
  w.end_object();
}

// The columns of a test's series in SI units, by their names in the
// document; the pore pressure only where it was measured (else null).
struct SeriesColumn {
  const char* name;
  const std::vector<double>* values;  // null: never measured
};
std::array<SeriesColumn, 9> series_columns(const TestModel& m) {
  const results::Series& s = m.series;
  return {{{"axial_strain_pct", &s.axial_strain_pct},
           {"volumetric_strain_pct", &s.volumetric_strain_pct},
           {"q_kpa", &s.q_kpa},
           {"sigma1_kpa", &s.sigma1_eff_kpa},
           {"sigma3_kpa", &s.sigma3_eff_kpa},
           {"u_kpa", m.pore_measured() ? &s.u_kpa : nullptr},
           {"s_kpa", &s.s_eff_kpa},
           {"t_kpa", &s.t_kpa},
           {"p_kpa", &s.p_eff_kpa}}};
}

// The places of the series values that are not finite as written (single
// precision: a result beyond 3.4e38 is as lost as an infinity), each a
// result of finite readings that could not be formed. The document lists
// them in non_finite and is not complete.
std::vector<std::string> series_non_finite(const Evaluation& e) {
  std::vector<std::string> out;
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    for (const SeriesColumn& c : series_columns(e.tests[t])) {
      if (c.values == nullptr) continue;
      for (std::size_t i = 0; i < c.values->size(); ++i) {
        if (!std::isfinite(static_cast<float>((*c.values)[i]))) {
          out.push_back("interpretation.tests[" + std::to_string(t) + "].series." + c.name + "[" + std::to_string(i) +
                        "]");
        }
      }
    }
  }
  return out;
}

void write_series(JsonWriter& w, const TestModel& m) {
  const results::Series& s = m.series;
  w.key("series");
  w.begin_object();
  for (const SeriesColumn& c : series_columns(m)) {
    w.key(c.name);
    w.begin_array();
    if (c.values != nullptr) {
      for (double x : *c.values) w.number(static_cast<float>(x));
    } else {
      for (std::size_t i = 0; i < s.u_kpa.size(); ++i) w.null();
    }
    w.end_array();
  }
  w.end_object();
}

// Test `t` as the evaluation sees it: its kind and flags, specimen, review,
// series, failure point at every criterion, and the stages before shearing.
void write_interpreted_test(JsonWriter& w, const Evaluation& e, std::size_t t) {
  const TestModel& m = e.tests[t];
  w.begin_object();
  w.key("number");
  w.integer(m.number);
  w.key("stress_basis");
  w.string(results::basis_name(e.kinds[t].basis));
  w.key("test_type");
  w.string(results::type_name(e.kinds[t].type));
  // Whether the laboratory declared the kind or the readings gave it, in
  // words; then what the readings contradict or what falls short.
  w.key("kind_declared");
  w.boolean(e.kind_statements[t].declared);
  w.key("kind_reason");
  w.string(e.kind_statements[t].reason);
  w.key("flags");
  w.begin_array();
  for (const results::TestFlag& f : e.flags[t]) w.string(f.code);
  w.end_array();
  w.key("flag_notes");
  w.begin_array();
  for (const results::TestFlag& f : e.flags[t]) w.string(f.words);
  w.end_array();
  write_specimen(w, m, results::shear_start(e, t));
  if (const results::TestReview* r = e.review_of(m)) write_review(w, *r);
  write_series(w, m);
  w.key("failure");
  w.begin_object();
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    w.key(e.criteria[c].name);
    write_failure(w, e.failures[c][t]);
  }
  w.end_object();
  write_stages_json(w, m);
  w.end_object();
}

// The strength of a group of tests at a criterion: the result adopted (or
// why none was), and every fit.
void write_group(JsonWriter& w, const Evaluation& e, const Evaluation::Group& g) {
  w.begin_object();
  w.key("criterion");
  w.string(e.criteria[g.criterion].name);
  w.key("group");
  if (g.data_set != 0) {
    w.integer(g.data_set);
  } else {
    w.string("all");
  }
  w.key("stress_basis");
  w.string(results::basis_name(g.basis));
  w.key("adopted");
  if (g.adopted) {
    const results::Adopted& a = *g.adopted;
    w.begin_object();
    w.key("plane");
    w.string(results::plane_name(a.plane));
    w.key("through_origin");
    w.boolean(a.through_origin);
    w.key("c_kpa");
    w.number(static_cast<float>(a.c_kpa));
    w.key("phi_deg");
    w.number(static_cast<float>(a.phi_deg));
    w.key("n");
    w.integer(a.n);
    w.key("r2");
    w.number(a.r2);
    // The intercept's c′ < 0 that made the line through the origin the
    // adopted one.
    if (a.negative_c_kpa) {
      w.key("intercept_c_kpa");
      w.number(static_cast<float>(*a.negative_c_kpa));
    }
    w.end_object();
  } else {
    w.null();
    w.key("reason");
    w.string(g.reason);
  }
  w.key("fits");
  w.begin_array();
  for (const Fit& f : g.fits) write_fit(w, f);
  w.end_array();
  w.end_object();
}

// The `interpretation` block: the model of every test, its failure points
// and the strength fits.
void write_interpretation(JsonWriter& w, const Evaluation& e) {
  w.begin_object();
  w.key("criteria");
  w.begin_array();
  for (const results::Criterion& c : e.criteria) w.string(c.name);
  w.end_array();
  w.key("tests");
  w.begin_array();
  for (std::size_t t = 0; t < e.tests.size(); ++t) write_interpreted_test(w, e, t);
  w.end_array();
  w.key("envelopes");
  w.begin_array();
  for (const Evaluation::Group& g : e.groups) write_group(w, e, g);
  w.end_array();
  w.end_object();
}

}  // namespace

void write_fit(JsonWriter& w, const Fit& f) {
  w.begin_object();
  w.key("plane");
  w.string(results::plane_name(f.plane));
  w.key("through_origin");
  w.boolean(f.through_origin);
  w.key("phi_deg");
  w.number(f.phi_deg);
  w.key("c_kpa");
  w.number(f.c_kpa);
  if (f.plane == Fit::Plane::pq) {
    w.key("M");
    w.number(f.M);
  }
  w.key("n");
  w.integer(f.n);
  w.key("r2");
  w.number(f.r2);
  w.key("sigma3_range_kpa");
  if (f.sigma3_eff_range_kpa) {
    w.begin_array();
    w.number(static_cast<float>(f.sigma3_eff_range_kpa->first));
    w.number(static_cast<float>(f.sigma3_eff_range_kpa->second));
    w.end_array();
  } else {
    w.null();
  }
  if (!f.reason.empty()) {
    w.key("reason");
    w.string(f.reason);
  }
  w.end_object();
}

bool write_fits_json(std::FILE* out, const std::vector<Fit>& fits) {
  JsonWriter w(out);
  w.begin_object();
  w.key("program");
  w.string("velmor3");
  w.key("schema_version");
  w.integer(kSchemaVersion);
  w.key("fits");
  w.begin_array();
  for (const Fit& f : fits) write_fit(w, f);
  w.end_array();
  w.end_object();
  w.raw("\n");
  return w.flush();
}

namespace {

// The document being written, with the paths of the values that are not
// finite (written as null), which it lists at its end. A path is made only
// for such a value.
struct Document {
  JsonWriter& w;
  std::vector<std::string> non_finite;

  template <class Path>
  void number(float x, Path&& path) {
    if (!std::isfinite(x)) non_finite.push_back(path());
    w.number(x);
  }
};

// What was read and how: the program, the files, the titles' encoding, and
// whether the run went to its end with every result formed (`unformed`: the
// places of the results that are not finite numbers).
void write_head(JsonWriter& w, const results::Results& run, const std::string& data_file,
                const std::string& report_file, const std::vector<std::string>& unformed) {
  w.key("program");
  w.string("velmor3");
  w.key("schema_version");
  w.integer(kSchemaVersion);
  w.key("data_file");
  w.string(data_file);
  w.key("report_file");
  w.string(report_file);
  w.key("encoding");
  w.string(run.encoding());
  w.key("complete");
  w.boolean(run.error().empty() && unformed.empty());
  if (!run.error().empty()) {
    w.key("error");
    w.string(run.error());
  } else if (!unformed.empty()) {
    w.key("error");
    w.string(std::to_string(unformed.size()) + " result" + (unformed.size() == 1 ? " is" : "s are") +
             " not a finite number (written as null, listed in non_finite), the first " + unformed.front());
  }
}

std::string test_path(std::size_t t) { return "tests[" + std::to_string(t) + "]"; }

// A list of the report's named values of test `t` (its specimen values or
// its summary values) under `key`.
void write_quantities(Document& d, std::size_t t, const char* key, std::span<const results::Quantity> list) {
  JsonWriter& w = d.w;
  w.key(key);
  w.begin_array();
  for (std::size_t k = 0; k < list.size(); ++k) {
    w.begin_object();
    w.key("name");
    w.string(list[k].name);
    w.key("value");
    d.number(list[k].value, [&] { return test_path(t) + "." + key + "[" + std::to_string(k) + "].value"; });
    w.key("unit");
    w.string(list[k].unit);
    w.end_object();
  }
  w.end_array();
}

// The report's reading table of test `t`, a column at a time.
void write_readings(Document& d, std::size_t t, const TestModel& m) {
  JsonWriter& w = d.w;
  w.key("readings");
  w.begin_array();
  for (std::size_t c = 0; c < m.readings.size(); ++c) {
    const results::ReadingColumn& col = m.readings[c];
    w.begin_object();
    w.key("name");
    w.string(col.name);
    w.key("unit");
    w.string(col.unit);
    w.key("values");
    w.begin_array();
    for (std::size_t i = 0; i < col.values.size(); ++i) {
      d.number(col.values[i], [&] {
        return test_path(t) + ".readings[" + std::to_string(c) + "].values[" + std::to_string(i) + "]";
      });
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

// Test `t` as the report gives it: its forms, titles, values, readings and
// failure reading.
void write_report_test(Document& d, const results::Results& run, std::size_t t) {
  JsonWriter& w = d.w;
  const TestModel& m = run.tests()[t];
  w.begin_object();
  w.key("number");
  w.integer(m.number);
  w.key("data_form");
  w.string(m.data_form);
  w.key("report_form");
  w.string(m.report_form);
  w.key("KPRINT");
  d.number(m.KPRINT, [&] { return test_path(t) + ".KPRINT"; });
  w.key("titles");
  w.begin_array();
  for (const auto& title : m.titles) w.string(title);
  w.end_array();
  write_quantities(d, t, "specimen", m.specimen_values);
  write_quantities(d, t, "summary", m.summary_values);
  write_readings(d, t, m);
  w.key("failure_reading");
  w.integer(m.IFAIL);
  // From the readings of shearing to the report's failure reading; the
  // report's own TCFAIL is among the summary values.
  w.key("time_to_failure_h");
  w.number(run.evaluation().at_report_failure[t].time_to_failure_h);
  if (m.ultimate_reading) {
    w.key("ultimate_reading");
    w.integer(*m.ultimate_reading);
  }
  w.end_object();
}

// The points of the report's envelope diagram: s and t at failure, and at
// the ultimate reading or in total stresses.
void write_envelope_points(Document& d, const std::vector<results::EnvelopePoint>& points) {
  JsonWriter& w = d.w;
  w.key("points");
  w.begin_array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto at = [i] { return "envelope.points[" + std::to_string(i) + "]"; };
    w.begin_object();
    w.key("test");
    w.integer(static_cast<long long>(i + 1));
    w.key("SIG");
    w.begin_array();
    d.number(points[i].SIG[0], [&] { return at() + ".SIG[0]"; });
    d.number(points[i].SIG[1], [&] { return at() + ".SIG[1]"; });
    w.end_array();
    w.key("TAU");
    w.begin_array();
    d.number(points[i].TAU[0], [&] { return at() + ".TAU[0]"; });
    d.number(points[i].TAU[1], [&] { return at() + ".TAU[1]"; });
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

// The report's fits of its envelope diagram, two columns a pass; the fits a
// pass did not compute are left out.
void write_envelope_passes(Document& d, const std::vector<results::EnvelopePass>& passes) {
  JsonWriter& w = d.w;
  w.key("passes");
  w.begin_array();
  for (std::size_t p = 0; p < passes.size(); ++p) {
    const results::EnvelopePass& pass = passes[p];
    w.begin_object();
    w.key("kind");
    w.string(pass.power ? "power curve" : "linear");
    w.key("IPARRG");
    w.integer(pass.IPARRG);
    w.key("columns");
    w.begin_array();
    for (std::size_t k = 0; k < 2; ++k) {
      const results::EnvelopePass::Column& c = pass.columns[k];
      const auto at = [&] {
        return "envelope.passes[" + std::to_string(p) + "].columns[" + std::to_string(k) + "]";
      };
      auto field = [&](const char* name, const std::optional<float>& x) {
        if (!x) return;
        w.key(name);
        d.number(*x, [&] { return at() + "." + name; });
      };
      w.begin_object();
      field("COFCOR", c.COFCOR);
      field("PHIORG_deg", c.PHIORG_deg);
      field("COFC0", c.COFC0);
      field("PHILRG_deg", c.PHILRG_deg);
      field("COHESN_kPa", c.COHESN_kPa);
      field("BEXPNT", c.BEXPNT);
      field("ACONST", c.ACONST);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

// The test titles' bytes that could not be decoded: test, line and columns.
void write_decoding_problems(JsonWriter& w, const std::vector<results::TextProblem>& problems) {
  w.key("decoding_problems");
  w.begin_array();
  for (const results::TextProblem& p : problems) {
    w.begin_object();
    w.key("test");
    w.integer(p.test);
    w.key("title_line");
    w.integer(p.line);
    w.key("columns");
    w.begin_array();
    for (std::size_t c : p.columns) w.integer(static_cast<long long>(c));
    w.end_array();
    w.end_object();
  }
  w.end_array();
}

}  // namespace

bool write_json(std::FILE* out, const results::Results& run, const std::string& data_file,
                const std::string& report_file) {
  JsonWriter w(out);
  Document d{w, {}};
  const std::vector<std::string> unformed = series_non_finite(run.evaluation());
  w.begin_object();
  write_head(w, run, data_file, report_file, unformed);
  w.key("tests");
  w.begin_array();
  for (std::size_t t = 0; t < run.tests().size(); ++t) write_report_test(d, run, t);
  w.end_array();
  w.key("envelope");
  w.begin_object();
  write_envelope_points(d, run.envelope());
  write_envelope_passes(d, run.passes());
  w.end_object();
  w.key("interpretation");
  write_interpretation(w, run.evaluation());
  w.key("non_finite");
  w.begin_array();
  for (const std::string& p : d.non_finite) w.string(p);
  for (const std::string& p : unformed) w.string(p);
  w.end_array();
  write_decoding_problems(w, run.text_problems());
  w.end_object();
  w.raw("\n");
  return w.flush();
}

}  // namespace velmor::writers
