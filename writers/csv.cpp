#include "writers/csv.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "model/shear_start.hpp"
#include "text/escape.hpp"
#include "text/out.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

using results::TestModel;
using text::csv_field;

// A number in a cell: text::shortest, empty when it is not finite.
void number(text::Out& out, double x) {
  if (std::isfinite(x)) out.shortest(static_cast<float>(x));
}

void optional(text::Out& out, const std::optional<double>& x) {
  if (x) number(out, *x);
}

// The test's kind and the stresses it started shearing under, four cells
// each led by its comma: stress basis, test type, σ′3c (σ3 of a
// total-stress test) and the back pressure, empty where not known.
void kind_and_start(text::Out& out, const results::Evaluation& e, std::size_t t) {
  out.put(',');
  out.put(results::basis_name(e.kinds[t].basis));
  out.put(',');
  out.put(results::type_name(e.kinds[t].type));
  const results::ShearStart start = results::shear_start(e, t);
  out.put(',');
  number(out, start.sigma3_kpa);
  out.put(',');
  optional(out, start.back_pressure_kpa);
}

// The columns at the failure reading in tests.csv.
const char* const kAtFailure[] = {"AXSTRN", "VOLSTN", "DEVSC", "EFFNS", "TOTST", "PP", "DEVKPA", "EFFKPA"};

// A heading that keeps a quantity's report name says what it holds beside
// it: "DEVKPA: t = (sigma1 - sigma3)/2: half the deviator stress [kPa]".
std::string heading(const results::Heading& h, const std::string& where = "") {
  std::string text = std::string(h.name) + where;
  if (h.meaning != nullptr) text += std::string(": ") + h.meaning;
  return csv_field(text + " [" + h.unit + "]");
}

std::string readings_header() {
  std::string header = "test,reading";
  for (const results::Heading& c : results::reading_headings()) header += "," + heading(c);
  return header + "\r\n";
}

// The rows of one test's readings: a value at a time, straight into `out`.
void reading_rows(text::Out& out, const TestModel& m) {
  const auto rows = static_cast<std::size_t>(std::max(m.reading_count, 0));
  for (std::size_t i = 0; i < rows; ++i) {
    out.integer(m.number);
    out.put(',');
    out.integer(static_cast<long long>(i + 1));
    for (const results::ReadingColumn& c : m.readings) {
      out.put(',');
      number(out, i < c.values.size() ? c.values[i] : 0.0f);
    }
    out.put("\r\n");
  }
}

// The finished files of the tests' own reading tables, kept open (a second
// descriptor of each) so that readings.csv, which holds the same rows,
// copies them instead of formatting every value again. Only regular files
// are kept, and no more than kMaxKept at a time.
class KeptTables {
 public:
  static constexpr std::size_t kMaxKept = 256;
  explicit KeptTables(std::size_t tests) : fd_(tests, -1) {}
  ~KeptTables() {
    for (int fd : fd_) {
      if (fd >= 0) ::close(fd);
    }
  }
  KeptTables(const KeptTables&) = delete;
  KeptTables& operator=(const KeptTables&) = delete;

  // After test `t`'s table is written whole into `f`.
  void keep(std::size_t t, std::FILE* f) {
    const int fd = ::fileno(f);
    struct stat st {};
    if (kept_ >= kMaxKept || fd < 0 || std::fflush(f) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    fd_[t] = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_[t] >= 0) ++kept_;
  }

  // Test `t`'s rows (its table after the `skip` bytes of the header) into
  // `out`: 1 when copied, 0 when not kept, -1 on a read error.
  int copy(std::size_t t, std::size_t skip, text::Out& out) {
    const int fd = fd_[t];
    if (fd < 0) return 0;
    fd_[t] = -1;
    --kept_;
    std::unique_ptr<char[]> buf(new char[text::Out::kSize]);
    auto at = static_cast<off_t>(skip);
    for (;;) {
      const ssize_t n = ::pread(fd, buf.get(), text::Out::kSize, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fd);
        return n == 0 ? 1 : -1;
      }
      out.put(std::string_view(buf.get(), static_cast<std::size_t>(n)));
      at += n;
    }
  }

 private:
  std::vector<int> fd_;
  std::size_t kept_ = 0;
};

// The series of a test in SI units, one row per reading.
void series_rows(text::Out& out, const TestModel& m) {
  const results::Series& z = m.series;
  out.put("reading,time_min,axial_strain_pct,volumetric_strain_pct,q_kpa,sigma3_kpa,sigma1_kpa,u_kpa,"
          "s_kpa,t_kpa,p_kpa,membrane_kpa,filter_kpa\r\n");
  for (int i = 0; i < z.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    out.integer(i + 1);
    for (const std::vector<double>* c : {&z.time_min, &z.axial_strain_pct, &z.volumetric_strain_pct, &z.q_kpa,
                                         &z.sigma3_eff_kpa, &z.sigma1_eff_kpa, &z.u_kpa, &z.s_eff_kpa, &z.t_kpa,
                                         &z.p_eff_kpa, &z.membrane_kpa, &z.filter_kpa}) {
      out.put(',');
      if (k < c->size()) number(out, (*c)[k]);
    }
    out.put("\r\n");
  }
}

// A table made by `fill` into the stream it is given.
std::function<bool(std::FILE*)> table(std::function<void(text::Out&)> fill) {
  return [fill = std::move(fill)](std::FILE* f) {
    text::Out out(f);
    fill(out);
    return out.flush();
  };
}

// The report's own tables only where the report has a view of the tests:
// a test evaluated from a logger's export has none, and its readings are
// the series of the engineering view (series-NN.csv).
bool has_report_view(const TestModel& m) { return !m.from_logger_export(); }

// A test's own table: readings-NN.csv of the report's readings, kept for
// readings.csv once written; series-NN.csv of a test the report has no
// view of.
CsvWriter test_table(const TestModel& m, std::size_t t, const std::shared_ptr<KeptTables>& kept) {
  char name[32];
  if (!has_report_view(m)) {
    std::snprintf(name, sizeof name, "series-%02d.csv", m.number);
    return {name, table([&m](text::Out& out) { series_rows(out, m); })};
  }
  std::snprintf(name, sizeof name, "readings-%02d.csv", m.number);
  return {name, [&m, kept, t](std::FILE* f) {
            text::Out out(f);
            out.put(readings_header());
            reading_rows(out, m);
            if (!out.flush()) return false;
            kept->keep(t, f);
            return true;
          }};
}

// readings.csv: the rows of every test under one header, copied from the
// tests' own tables where they were kept.
bool all_readings(std::FILE* f, const std::vector<TestModel>& tests, KeptTables& kept) {
  text::Out out(f);
  const std::string header = readings_header();
  out.put(header);
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const int copied = kept.copy(t, header.size(), out);
    if (copied < 0) return false;
    if (copied == 0) reading_rows(out, tests[t]);
  }
  return out.flush();
}

// tests.csv: a row per test, its kind, the stresses it started shearing
// under, the report's failure reading with the values there, and the
// specimen. The stresses at failure are effective or total as the test's
// stress basis says. It holds the titles, so it starts with a UTF-8
// byte-order mark, without which a spreadsheet reads it in the local code
// page; the other tables are ASCII.
void tests_table(text::Out& out, const results::Results& run) {
  std::string head = "\xEF\xBB\xBF" "test,title,stress_basis,test_type,sigma3_start_kpa,back_pressure_kpa,"
                     "IFAIL: failure reading,"
                     "TCFAIL: time to failure [h]";
  const std::vector<results::Heading> columns = results::reading_headings();
  for (const char* n : kAtFailure) {
    for (const results::Heading& c : columns) {
      if (std::strcmp(c.name, n) == 0) head += "," + heading(c, " at failure");
    }
  }
  for (const results::Heading& q : results::specimen_headings()) head += "," + heading(q);
  out.put(head + "\r\n");
  const std::vector<TestModel>& tests = run.tests();
  const results::Evaluation& e = run.evaluation();
  for (std::size_t t = 0; t < tests.size(); ++t) {
    const TestModel& m = tests[t];
    out.integer(m.number);
    out.put(',');
    out.put(text::csv_text(m.titles[0]));
    kind_and_start(out, e, t);
    out.put(',');
    out.integer(m.IFAIL);
    out.put(',');
    const results::Quantity* tcfail = m.quantity("TCFAIL");
    number(out, tcfail != nullptr ? tcfail->value : 0.0f);
    // A failure reading outside the table reads as 0, as the report's coded
    // block prints it.
    for (const char* n : kAtFailure) {
      const results::ReadingColumn* c = m.column(n);
      out.put(',');
      const bool in = c != nullptr && m.IFAIL >= 1 && static_cast<std::size_t>(m.IFAIL) <= c->values.size();
      number(out, in ? c->values[static_cast<std::size_t>(m.IFAIL - 1)] : 0.0f);
    }
    for (const results::Quantity& q : m.specimen_values) {
      out.put(',');
      number(out, q.value);
    }
    out.put("\r\n");
  }
}

// envelope-points.csv: the report's envelope diagram, s - u and t at the
// failure reading; column 2 at the ultimate reading (report form 9), else
// the total s at failure.
void envelope_points_table(text::Out& out, const std::vector<results::EnvelopePoint>& points) {
  out.put("test,SIG1: (sigma1 + sigma3)/2 - u at failure [kPa],"
          "TAU1: t = (sigma1 - sigma3)/2 at failure [kPa],"
          "SIG2: (sigma1 + sigma3)/2 - u at the ultimate reading or total at failure [kPa],"
          "TAU2: t = (sigma1 - sigma3)/2 at the same reading [kPa]\r\n");
  for (std::size_t i = 0; i < points.size(); ++i) {
    out.integer(static_cast<long long>(i + 1));
    for (float v : {points[i].SIG[0], points[i].TAU[0], points[i].SIG[1], points[i].TAU[1]}) {
      out.put(',');
      number(out, v);
    }
    out.put("\r\n");
  }
}

// envelope-fits.csv: the report's fits of t on s in its envelope diagram,
// two columns of each pass.
void envelope_fits_table(text::Out& out, const std::vector<results::EnvelopePass>& passes) {
  out.put("pass,kind,column,COFCOR: correlation coefficient of the line with cohesion or the power curve,"
          "PHIORG: friction angle of the line through the origin [deg],"
          "COFC0: correlation coefficient of the line through the origin,"
          "PHILRG: friction angle of the line with cohesion [deg],"
          "COHESN: cohesion of the line with cohesion [kPa],"
          "BEXPNT: exponent b of the power curve t = a s^b,"
          "ACONST: factor a of the power curve t = a s^b\r\n");
  for (std::size_t p = 0; p < passes.size(); ++p) {
    for (std::size_t k = 0; k < 2; ++k) {
      const results::EnvelopePass::Column& c = passes[p].columns[k];
      out.integer(static_cast<long long>(p + 1));
      out.put(passes[p].power ? ",power curve," : ",linear,");
      out.integer(static_cast<long long>(k + 1));
      out.put(',');
      number(out, c.COFCOR);
      // Fits that the pass did not compute stay empty.
      for (const std::optional<float>& v : {c.PHIORG_deg, c.COFC0, c.PHILRG_deg, c.COHESN_kPa, c.BEXPNT, c.ACONST}) {
        out.put(',');
        if (v) number(out, *v);
      }
      out.put("\r\n");
    }
  }
}

// failure.csv: a row per criterion and test, the failure point with its
// flags, the test's kind and start of shear, and the laboratory's review.
void failure_table(text::Out& out, const results::Evaluation& e) {
  out.put("test,criterion,reading,axial_strain_pct,volumetric_strain_pct,sigma3_kpa,"
          "sigma1_kpa,q_kpa,p_kpa,s_kpa,t_kpa,u_kpa,du_kpa,A_f,ratio,cu_kpa,flags,stress_basis,"
          "test_type,sigma3_start_kpa,back_pressure_kpa,shear_start_reading,time_to_failure_h,rate_of_strain_pct_h,failure_reason,excluded,"
          "excluded_reason\r\n");
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    for (std::size_t t = 0; t < e.tests.size(); ++t) {
      const results::FailurePoint& p = e.failures[c][t];
      out.integer(e.tests[t].number);
      out.put(',');
      out.put(csv_field(e.criteria[c].name));
      out.put(',');
      if (p.defined && p.reading > 0) out.integer(p.reading);
      for (double x : {p.axial_strain_pct, p.volumetric_strain_pct, p.sigma3_eff_kpa, p.sigma1_eff_kpa, p.q_kpa,
                       p.p_eff_kpa, p.s_eff_kpa, p.t_kpa, p.u_kpa, p.du_kpa, p.A_f, p.ratio}) {
        out.put(',');
        if (p.defined) number(out, x);
      }
      out.put(',');
      optional(out, p.cu_kpa);
      out.put(',');
      for (std::size_t k = 0; k < p.flags.size(); ++k) {
        if (k > 0) out.put(';');
        out.put(p.flags[k]);
      }
      kind_and_start(out, e, t);
      out.put(',');
      if (p.shear_start_reading > 0) out.integer(p.shear_start_reading);
      out.put(',');
      optional(out, p.time_to_failure_h);
      out.put(',');
      optional(out, p.rate_of_strain_pct_h);
      // The laboratory's review: why it chose this reading, and whether the
      // test left the envelopes; its words are free text, guarded as a title.
      const results::TestReview* r = e.review_of(e.tests[t]);
      out.put(',');
      if (r != nullptr && r->failure_reading > 0) out.put(text::csv_text(r->failure_reason));
      out.put(r != nullptr && r->excluded ? ",true," : ",false,");
      if (r != nullptr && r->excluded) out.put(text::csv_text(r->excluded_reason));
      out.put("\r\n");
    }
  }
}

// A group's cell: its data set, or "all" for the group of every test.
void group_cell(text::Out& out, const results::Evaluation::Group& g) {
  if (g.data_set != 0) {
    out.integer(g.data_set);
  } else {
    out.put("all");
  }
}

// strength.csv: every fit of every criterion and group.
void strength_table(text::Out& out, const results::Evaluation& e) {
  out.put("criterion,group,stress_basis,plane,through_origin,phi_deg,c_kpa,M,n,r2,sigma3_min_kpa,"
          "sigma3_max_kpa,reason\r\n");
  for (const results::Evaluation::Group& g : e.groups) {
    for (const results::Fit& f : g.fits) {
      out.put(csv_field(e.criteria[g.criterion].name));
      out.put(',');
      group_cell(out, g);
      out.put(',');
      out.put(results::basis_name(g.basis));
      out.put(',');
      out.put(csv_field(results::plane_name(f.plane)));
      out.put(f.through_origin ? ",true" : ",false");
      for (const std::optional<double>& x : {f.phi_deg, f.c_kpa, f.M}) {
        out.put(',');
        optional(out, x);
      }
      out.put(',');
      out.integer(f.n);
      out.put(',');
      optional(out, f.r2);
      const auto& range = f.sigma3_eff_range_kpa;
      out.put(',');
      if (range) number(out, range->first);
      out.put(',');
      if (range) number(out, range->second);
      out.put(',');
      out.put(csv_field(f.reason));
      out.put("\r\n");
    }
  }
}

// adopted.csv: the result adopted for each group at the first criterion, or
// why there is none, with the tests the laboratory left out.
void adopted_table(text::Out& out, const results::Evaluation& e) {
  out.put("criterion,group,stress_basis,plane,through_origin,c_kpa,phi_deg,n,r2,reason,excluded_tests\r\n");
  for (const results::Evaluation::Group& g : e.groups) {
    if (g.criterion != 0) continue;
    out.put(csv_field(e.criteria[g.criterion].name));
    out.put(',');
    group_cell(out, g);
    out.put(',');
    out.put(results::basis_name(g.basis));
    if (g.adopted) {
      const results::Adopted& a = *g.adopted;
      out.put(',');
      out.put(csv_field(results::plane_name(a.plane)));
      out.put(a.through_origin ? ",true," : ",false,");
      number(out, a.c_kpa);
      out.put(',');
      number(out, a.phi_deg);
      out.put(',');
      out.integer(a.n);
      out.put(',');
      optional(out, a.r2);
      out.put(",");
    } else {
      out.put(",,,,,,,");
      out.put(csv_field(g.reason));
    }
    // The tests of the group that the laboratory left out, by number,
    // separated by ';'.
    out.put(',');
    bool first = true;
    for (std::size_t t = 0; t < e.tests.size(); ++t) {
      const results::TestReview* r = e.review_of(e.tests[t]);
      if (r == nullptr || !r->excluded || e.kinds[t].basis != g.basis) continue;
      if (g.data_set != 0 && e.tests[t].data_set != g.data_set) continue;
      if (!first) out.put(';');
      out.integer(e.tests[t].number);
      first = false;
    }
    out.put("\r\n");
  }
}

// A table whose text is already made.
CsvWriter made(std::string name, std::string text) {
  return {std::move(name), [text = std::move(text)](std::FILE* f) {
            return std::fwrite(text.data(), 1, text.size(), f) == text.size();
          }};
}

}  // namespace

std::vector<CsvWriter> csv_writers(const results::Results& run) {
  std::vector<CsvWriter> files;
  const std::vector<TestModel>& tests = run.tests();
  auto kept = std::make_shared<KeptTables>(tests.size());
  for (std::size_t t = 0; t < tests.size(); ++t) files.push_back(test_table(tests[t], t, kept));
  if (tests.empty() || std::any_of(tests.begin(), tests.end(), has_report_view)) {
    files.push_back({"readings.csv", [&tests, kept](std::FILE* f) { return all_readings(f, tests, *kept); }});
    files.push_back({"tests.csv", table([&run](text::Out& out) { tests_table(out, run); })});
    files.push_back({"envelope-points.csv", table([&run](text::Out& out) { envelope_points_table(out, run.envelope()); })});
  }
  files.push_back({"envelope-fits.csv", table([&run](text::Out& out) { envelope_fits_table(out, run.passes()); })});
  files.push_back({"failure.csv", table([&run](text::Out& out) { failure_table(out, run.evaluation()); })});
  files.push_back({"strength.csv", table([&run](text::Out& out) { strength_table(out, run.evaluation()); })});
  files.push_back({"adopted.csv", table([&run](text::Out& out) { adopted_table(out, run.evaluation()); })});
  // The saturation and consolidation of the tests that have them.
  for (auto& [name, text] : stages_csv(tests)) files.push_back(made(std::move(name), std::move(text)));
  return files;
}

std::vector<std::pair<std::string, std::string>> csv_tables(const results::Results& run) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const CsvWriter& w : csv_writers(run)) files.emplace_back(w.name, text::capture(w.write));
  return files;
}

}  // namespace velmor::writers
