#include "model/run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "text/decode.hpp"
#include "text/escape.hpp"
#include "text/json_writer.hpp"
#include "text/out.hpp"

#include "model/evaluation.hpp"

namespace velmor::report {
namespace {

// The shortest decimal text that reads back to the same single-precision
// value, as a JSON number (0.15f is written 0.15, not 0.15000000596...).
std::string shortest(float x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

struct Quantity {
  const char* name;
  const char* unit;
  Real TestState::*member;
};

// Values printed in the specimen blocks, summary lines and coded blocks.
const Quantity kSpecimen[] = {
    {"D", "cm", &TestState::D},           {"H", "cm", &TestState::H},
    {"MASS", "g", &TestState::MASS},      {"WCINL", "-", &TestState::WCINL},
    {"DENSBK", "g/cc", &TestState::DENSBK}, {"SATINL", "-", &TestState::SATINL},
    {"VORINL", "-", &TestState::VORINL},  {"VOIDRI", "-", &TestState::VOIDRI},
    {"CELLPR", "kg/cm2", &TestState::CELLPR}, {"PRCONS", "kgf/div", &TestState::PRCONS},
    {"EXTM", "kgf/cm", &TestState::EXTM}, {"ALPA", "deg", &TestState::ALPA},
    {"PCFPSD", "cm", &TestState::PCFPSD}, {"FRACA", "-", &TestState::FRACA},
    {"COEF01", "kg/cm2", &TestState::COEF01}, {"COEF1M", "-", &TestState::COEF1M},
    {"COEF2M", "-", &TestState::COEF2M},  {"ARAM", "cm2", &TestState::ARAM},
    {"TOP", "-", &TestState::TOP},        {"MID", "-", &TestState::MID},
    {"BOT", "-", &TestState::BOT},        {"LE", "-", &TestState::LE},
    {"WCFIN", "-", &TestState::WCFIN},    {"DVVINL", "-", &TestState::DVVINL},
    {"DWC", "%", &TestState::DWC},        {"PM", "cm", &TestState::PM},
    {"CSLFPR", "cc/min/(kg/cm2)", &TestState::CSLFPR}, {"HSOFSH", "cm", &TestState::HSOFSH},
    {"DWSPEC", "g", &TestState::DWSPEC},  {"DMANR", "-", &TestState::DMANR},
    {"ZEROM", "-", &TestState::ZEROM},    {"ZEROLF", "psi", &TestState::ZEROLF},
    {"TFLPR", "g", &TestState::TFLPR},    {"GS", "-", &TestState::GS},
    {"PORFIN", "-", &TestState::PORFIN},  {"DPOROS", "%", &TestState::DPOROS},
    {"VOIDRF", "-", &TestState::VOIDRF},  {"DVOIDR", "%", &TestState::DVOIDR},
    {"CAVITY", "%", &TestState::CAVITY},
};
const Quantity kSummary[] = {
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
};

// Every per-reading column of Table 1, Table 2 and the kPa table.
const ColumnDef kColumns[] = {
    {"APSIG3", "psi", &ReadingTable::APSIG3},   {"DURATN", "min", &ReadingTable::DURATN},
    {"VOLCH", "cc", &ReadingTable::VOLCH},      {"PP", "kg/cm2", &ReadingTable::PP},
    {"PARA2", "-", &ReadingTable::PARA2},       {"SDIALP", "0.001 in", &ReadingTable::SDIALP},
    {"PRDIAL", "div", &ReadingTable::PRDIAL},   {"PARA3", "-", &ReadingTable::PARA3},
    {"AXSTRN", "%", &ReadingTable::AXSTRN},     {"VOLSTN", "%", &ReadingTable::VOLSTN},
    {"EFFNS", "kg/cm2", &ReadingTable::EFFNS},  {"DEVSC", "kg/cm2", &ReadingTable::DEVSC},
    {"TOTST", "kg/cm2", &ReadingTable::TOTST},  {"CORAR", "cm2", &ReadingTable::CORAR},
    {"ERRAC", "%", &ReadingTable::ERRAC},       {"S1S3", "-", &ReadingTable::S1S3},
    {"SIG1UC", "kg/cm2", &ReadingTable::SIG1UC}, {"CMSIG1", "kg/cm2", &ReadingTable::CMSIG1},
    {"SIG1C", "kg/cm2", &ReadingTable::SIG1C},  {"ERSIG1", "%", &ReadingTable::ERSIG1},
    {"SIG3UC", "kg/cm2", &ReadingTable::SIG3UC}, {"CMSIG3", "kg/cm2", &ReadingTable::CMSIG3},
    {"SIG3C", "kg/cm2", &ReadingTable::SIG3C},  {"CMDEDS", "kg/cm2", &ReadingTable::CMDEDS},
    {"CMDELR", "kg/cm2", &ReadingTable::CMDELR}, {"ERMCBH", "%", &ReadingTable::ERMCBH},
    {"SIG1EF", "kg/cm2", &ReadingTable::SIG1EF}, {"SIG3EF", "kg/cm2", &ReadingTable::SIG3EF},
    {"CUMFPR", "g", &ReadingTable::CUMFPR},     {"CFSIG1", "kg/cm2", &ReadingTable::CFSIG1},
    {"PERCMB", "%", &ReadingTable::PERCMB},     {"PERCSD", "%", &ReadingTable::PERCSD},
    {"TOTKPA", "kPa", &ReadingTable::TOTKPA},   {"PPKPA", "kPa", &ReadingTable::PPKPA},
    {"EFFKPA", "kPa", &ReadingTable::EFFKPA},   {"DEVKPA", "kPa", &ReadingTable::DEVKPA},
};

std::string data_form(const TestState& S) {
  if (S.KSPEC != 0) return "special apparatus";
  return S.KDATA < 7 ? "short" : "full";
}

std::string report_form(const TestState& S) {
  if (S.KPRINT == 7 || S.KPRINT == 9) return "kPa table";
  if (S.KPRINT == 8) return "none";
  return "full tables";
}

std::string trimmed(const std::string& t) {
  const auto e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

using text::csv_field;

}  // namespace

std::string csv_number(double x) { return std::isfinite(x) ? shortest(static_cast<float>(x)) : ""; }

FailureRow failure_row(const TestRecord& test) {
  const TestState& S = test.S;
  const ReadingTable& R = test.R;
  const int F = S.IFAIL;
  FailureRow row;
  row.title = test.text[0];
  row.data_form = data_form(S);
  // The kPa columns of the reading table where there are some; the cell
  // pressure and the principal stresses are converted the way those columns are.
  row.cell_kpa = Real(S.SICONV * S.CELLPR).v;
  row.axial_strain_pct = static_cast<float>(R.AXSTRN.at(F));
  row.deviator_kpa = static_cast<float>(2 * R.DEVKPA.at(F));  // DEVKPA is (S1-S3)/2
  row.sig3_eff_kpa = Real(S.SICONV * R.SIG3EF.at(F)).v;
  row.sig1_eff_kpa = Real(S.SICONV * R.SIG1EF.at(F)).v;
  row.pore_kpa = static_cast<float>(R.PPKPA.at(F));
  row.time_h = S.TCFAIL.v;
  return row;
}

void Results::set_encoding(const std::string& name) {
  if (!text::known_encoding(name)) throw std::invalid_argument("unknown encoding '" + name + "'");
  encoding_ = name;
}

std::string Results::decoded(const std::string& bytes) const { return text::decode(bytes, encoding_).utf8; }

void Results::add_test(const std::array<std::string, 3>& titles, const TestState& S,
                       const ReadingTable& R) {
  // Decoded once here; every output beside the report uses this text.
  TestRecord rec{titles, {}, S, R};
  // Columns that only the reduction needs (raw times, burette and dial
  // readings, intermediate corrections) are not kept: on a data-logger file
  // they would be a quarter of the memory the results take.
  for (Column ReadingTable::*c :
       {&ReadingTable::THOUR, &ReadingTable::TMIN, &ReadingTable::VOLRD1, &ReadingTable::VOLRD2,
        &ReadingTable::KBUR, &ReadingTable::SDIAL, &ReadingTable::KPPCF, &ReadingTable::PPAUX,
        &ReadingTable::RAMDSP, &ReadingTable::DSDIAL, &ReadingTable::DPRDIA, &ReadingTable::TELAP,
        &ReadingTable::DTIME, &ReadingTable::CUMDUR, &ReadingTable::DTM10, &ReadingTable::CM1PRE,
        &ReadingTable::CM3PRE, &ReadingTable::CMDEPF}) {
    rec.R.*c = Column{};
  }
  for (std::size_t k = 0; k < titles.size(); ++k) {
    text::Decoded d = text::decode(trimmed(titles[k]), encoding_);
    if (!d.bad.empty()) problems_.push_back(TextProblem{S.NTEST, static_cast<int>(k) + 1, std::move(d.bad)});
    rec.text[k] = std::move(d.utf8);
  }
  tests_.push_back(std::move(rec));
}

void Results::add_pass(const TestState& S, int N) { passes_.push_back(PassRecord{S, N}); }

void Results::set_envelope(const EnvelopeTable& E, int N) {
  E_ = E;
  N_ = N;
}

bool Results::write_json(std::FILE* out, const std::string& data_file, const std::string& report_file) const {
  text::JsonWriter w(out);
  std::vector<std::string> non_finite;
  auto num = [&](float x, auto&& path) {
    if (!std::isfinite(x)) non_finite.push_back(path());
    w.number(x);
  };
  w.begin_object();
  w.key("program");
  w.string("velmor3");
  w.key("data_file");
  w.string(data_file);
  w.key("report_file");
  w.string(report_file);
  w.key("encoding");
  w.string(encoding_);
  w.key("complete");
  w.boolean(error_.empty());
  if (!error_.empty()) {
    w.key("error");
    w.string(error_);
  }
  w.key("tests");
  w.begin_array();
  for (std::size_t t = 0; t < tests_.size(); ++t) {
    const TestRecord& rec = tests_[t];
    const TestState& S = rec.S;
    const auto at = [t] { return "tests[" + std::to_string(t) + "]"; };
    w.begin_object();
    w.key("number");
    w.integer(S.NTEST);
    w.key("data_form");
    w.string(data_form(S));
    w.key("report_form");
    w.string(report_form(S));
    w.key("KPRINT");
    num(S.KPRINT.v, [&] { return at() + ".KPRINT"; });
    w.key("titles");
    w.begin_array();
    for (const auto& title : rec.text) w.string(title);
    w.end_array();
    auto quantities = [&](const char* key, std::span<const Quantity> list) {
      w.key(key);
      w.begin_array();
      for (std::size_t k = 0; k < list.size(); ++k) {
        w.begin_object();
        w.key("name");
        w.string(list[k].name);
        w.key("value");
        num((S.*list[k].member).v,
            [&] { return at() + "." + key + "[" + std::to_string(k) + "].value"; });
        w.key("unit");
        w.string(list[k].unit);
        w.end_object();
      }
      w.end_array();
    };
    quantities("specimen", kSpecimen);
    quantities("summary", kSummary);
    w.key("readings");
    w.begin_array();
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
      const Column& col = rec.R.*kColumns[c].member;
      w.begin_object();
      w.key("name");
      w.string(kColumns[c].name);
      w.key("unit");
      w.string(kColumns[c].unit);
      w.key("values");
      w.begin_array();
      for (int I = 1; I <= col.size(); ++I) {
        num(static_cast<float>(col.at(I)), [&] {
          return at() + ".readings[" + std::to_string(c) + "].values[" + std::to_string(I - 1) + "]";
        });
      }
      w.end_array();
      w.end_object();
    }
    w.end_array();
    w.key("failure_reading");
    w.integer(S.IFAIL);
    w.key("time_to_failure_h");
    num(S.TCFAIL.v, [&] { return at() + ".time_to_failure_h"; });
    if (S.KPRINT == 9) {
      w.key("ultimate_reading");
      w.integer(S.IULT);
    }
    w.end_object();
  }
  w.end_array();

  w.key("envelope");
  w.begin_object();
  w.key("points");
  w.begin_array();
  for (int i = 0; i < N_ && static_cast<std::size_t>(i) < E_.SIGENV.size(); ++i) {
    const auto row = static_cast<std::size_t>(i);
    const auto at = [i] { return "envelope.points[" + std::to_string(i) + "]"; };
    w.begin_object();
    w.key("test");
    w.integer(i + 1);
    w.key("SIG");
    w.begin_array();
    num(E_.SIGENV[row][0].v, [&] { return at() + ".SIG[0]"; });
    num(E_.SIGENV[row][1].v, [&] { return at() + ".SIG[1]"; });
    w.end_array();
    w.key("TAU");
    w.begin_array();
    num(E_.TAUENV[row][0].v, [&] { return at() + ".TAU[0]"; });
    num(E_.TAUENV[row][1].v, [&] { return at() + ".TAU[1]"; });
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.key("passes");
  w.begin_array();
  for (std::size_t p = 0; p < passes_.size(); ++p) {
    const TestState& S = passes_[p].S;
    const bool power = S.KFIT == 8;
    const int P = S.IPARRG;
    w.begin_object();
    w.key("kind");
    w.string(power ? "power curve" : "linear");
    w.key("IPARRG");
    w.integer(P);
    w.key("columns");
    w.begin_array();
    for (std::size_t m = 0; m < 2; ++m) {
      const auto at = [&] {
        return "envelope.passes[" + std::to_string(p) + "].columns[" + std::to_string(m) + "]";
      };
      auto field = [&](const char* name, float x) {
        w.key(name);
        num(x, [&] { return at() + "." + name; });
      };
      w.begin_object();
      field("COFCOR", S.COFCOR[m].v);
      if (P != 2) {
        field("PHIORG_deg", S.PHIORG[m].v);
        field("COFC0", S.COFC0[m].v);
      }
      if (P == 2 || P == 3 || P == 5) {
        field("PHILRG_deg", S.PHILRG[m].v);
        field("COHESN_kPa", S.COHESN[m].v);
      }
      if (power) {
        field("BEXPNT", S.BEXPNT[m].v);
        field("ACONST", S.ACONST[m].v);
      }
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  w.key("interpretation");
  results::write_interpretation(w, tests_, criteria_);
  w.key("non_finite");
  w.begin_array();
  for (const std::string& p : non_finite) w.string(p);
  w.end_array();
  w.key("decoding_problems");
  w.begin_array();
  for (const TextProblem& p : problems_) {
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
  w.end_object();
  w.raw("\n");
  return w.flush();
}

namespace {

// A number in a CSV cell, written where it goes (see csv_number).
void put_number(text::Out& out, double x) {
  if (std::isfinite(x)) out.shortest(static_cast<float>(x));
}

const char* const kAtFailure[] = {"AXSTRN", "VOLSTN", "DEVSC", "EFFNS", "TOTST", "PP", "DEVKPA", "EFFKPA"};

std::string readings_header() {
  std::string header = "test,reading";
  for (const ColumnDef& c : kColumns) header += "," + csv_field(std::string(c.name) + " [" + c.unit + "]");
  return header + "\r\n";
}

// The rows of one test's readings: a value at a time, straight into `out`.
void reading_rows(text::Out& out, const TestRecord& rec) {
  for (int I = 1; I <= rec.R.rows(); ++I) {
    out.integer(rec.S.NTEST);
    out.put(',');
    out.integer(I);
    for (const ColumnDef& c : kColumns) {
      out.put(',');
      put_number(out, (rec.R.*c.member).at(I));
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

// A table made by `fill` into the stream it is given.
std::function<bool(std::FILE*)> table(std::function<void(text::Out&)> fill) {
  return [fill = std::move(fill)](std::FILE* f) {
    text::Out out(f);
    fill(out);
    return out.flush();
  };
}

}  // namespace

std::vector<CsvWriter> Results::csv_writers(std::shared_ptr<const results::Evaluation> evaluation) const {
  std::vector<CsvWriter> files;
  // One table per file, the first row naming the columns. Tables that hold a
  // title (tests.csv) start with a UTF-8 byte-order mark, without which a
  // spreadsheet reads them in the local code page; the others are ASCII.
  auto kept = std::make_shared<KeptTables>(tests_.size());
  for (std::size_t t = 0; t < tests_.size(); ++t) {
    const TestRecord& rec = tests_[t];
    char name[32];
    std::snprintf(name, sizeof name, "readings-%02d.csv", rec.S.NTEST);
    files.push_back({name, [&rec, kept, t](std::FILE* f) {
                       text::Out out(f);
                       out.put(readings_header());
                       reading_rows(out, rec);
                       if (!out.flush()) return false;
                       kept->keep(t, f);
                       return true;
                     }});
  }
  files.push_back({"readings.csv", [this, kept](std::FILE* f) {
                     text::Out out(f);
                     const std::string header = readings_header();
                     out.put(header);
                     for (std::size_t t = 0; t < tests_.size(); ++t) {
                       const int copied = kept->copy(t, header.size(), out);
                       if (copied < 0) return false;
                       if (copied == 0) reading_rows(out, tests_[t]);
                     }
                     return out.flush();
                   }});
  files.push_back({"tests.csv", table([this](text::Out& out) {
                     std::string tests = "\xEF\xBB\xBF" "test,title,IFAIL,TCFAIL [h]";
                     for (const char* n : kAtFailure) {
                       for (const ColumnDef& c : kColumns) {
                         if (std::string(c.name) == n) tests += std::string(",") + n + " at failure [" + c.unit + "]";
                       }
                     }
                     for (const Quantity& q : kSpecimen) tests += std::string(",") + q.name + " [" + q.unit + "]";
                     tests += "\r\n";
                     out.put(tests);
                     for (const TestRecord& rec : tests_) {
                       const TestState& S = rec.S;
                       out.integer(S.NTEST);
                       out.put(',');
                       out.put(text::csv_text(rec.text[0]));
                       out.put(',');
                       out.integer(S.IFAIL);
                       out.put(',');
                       put_number(out, S.TCFAIL);
                       for (const char* n : kAtFailure) {
                         for (const ColumnDef& c : kColumns) {
                           if (std::string(c.name) != n) continue;
                           out.put(',');
                           put_number(out, (rec.R.*c.member).at(S.IFAIL));
                         }
                       }
                       for (const Quantity& q : kSpecimen) {
                         out.put(',');
                         put_number(out, S.*q.member);
                       }
                       out.put("\r\n");
                     }
                   })});
  files.push_back({"envelope-points.csv", table([this](text::Out& out) {
                     out.put("test,SIG1 [kPa],TAU1 [kPa],SIG2 [kPa],TAU2 [kPa]\r\n");
                     for (int i = 0; i < N_ && static_cast<std::size_t>(i) < E_.SIGENV.size(); ++i) {
                       const auto r = static_cast<std::size_t>(i);
                       out.integer(i + 1);
                       for (Real v : {E_.SIGENV[r][0], E_.TAUENV[r][0], E_.SIGENV[r][1], E_.TAUENV[r][1]}) {
                         out.put(',');
                         put_number(out, v);
                       }
                       out.put("\r\n");
                     }
                   })});
  files.push_back({"envelope-fits.csv", table([this](text::Out& out) {
                     out.put("pass,kind,column,COFCOR,PHIORG [deg],COFC0,PHILRG [deg],COHESN [kPa],BEXPNT,ACONST\r\n");
                     for (std::size_t p = 0; p < passes_.size(); ++p) {
                       const TestState& S = passes_[p].S;
                       // Fits that the pass did not compute stay empty.
                       const bool origin = S.IPARRG != 2;
                       const bool linear = S.IPARRG == 2 || S.IPARRG == 3 || S.IPARRG == 5;
                       const bool power = S.KFIT == 8;
                       auto cell = [](bool computed, Real v) { return "," + (computed ? csv_number(v) : std::string()); };
                       for (std::size_t m = 0; m < 2; ++m) {
                         out.put(std::to_string(p + 1) + "," + (power ? "power curve" : "linear") + "," +
                                 std::to_string(m + 1) + cell(true, S.COFCOR[m]) + cell(origin, S.PHIORG[m]) +
                                 cell(origin, S.COFC0[m]) + cell(linear, S.PHILRG[m]) + cell(linear, S.COHESN[m]) +
                                 cell(power, S.BEXPNT[m]) + cell(power, S.ACONST[m]) + "\r\n");
                       }
                     }
                   })});

  // The results model: failure points per criterion and strength parameters.
  if (!evaluation) evaluation = std::make_shared<const results::Evaluation>(results::evaluate(tests_, criteria_));
  files.push_back({"failure.csv", table([evaluation](text::Out& out) {
                     const results::Evaluation& e = *evaluation;
                     out.put("test,criterion,reading,axial_strain_pct,volumetric_strain_pct,sigma3_eff_kpa,"
                             "sigma1_eff_kpa,q_kpa,p_eff_kpa,s_eff_kpa,t_kpa,u_kpa,du_kpa,A_f,ratio,cu_kpa,flags\r\n");
                     for (std::size_t c = 0; c < e.criteria.size(); ++c) {
                       for (std::size_t t = 0; t < e.tests.size(); ++t) {
                         const results::FailurePoint& p = e.failures[c][t];
                         auto v = [&](double x) { return "," + (p.defined ? csv_number(x) : std::string()); };
                         std::string flags;
                         for (const std::string& f : p.flags) flags += (flags.empty() ? "" : ";") + f;
                         out.put(std::to_string(e.tests[t].number) + "," + csv_field(e.criteria[c].name) + "," +
                                 (p.defined && p.reading > 0 ? std::to_string(p.reading) : std::string()) +
                                 v(p.axial_strain_pct) + v(p.volumetric_strain_pct) + v(p.sigma3_eff_kpa) +
                                 v(p.sigma1_eff_kpa) + v(p.q_kpa) + v(p.p_eff_kpa) + v(p.s_eff_kpa) + v(p.t_kpa) +
                                 v(p.u_kpa) + v(p.du_kpa) + v(p.A_f) + v(p.ratio) + "," +
                                 (p.cu_kpa ? csv_number(*p.cu_kpa) : std::string()) + "," + flags + "\r\n");
                       }
                     }
                   })});
  files.push_back({"strength.csv", table([evaluation](text::Out& out) {
                     const results::Evaluation& e = *evaluation;
                     out.put("criterion,group,plane,through_origin,phi_deg,c_kpa,M,n,r2,sigma3_eff_min_kpa,"
                             "sigma3_eff_max_kpa,reason\r\n");
                     for (const results::Evaluation::Group& g : e.groups) {
                       for (const results::Fit& f : g.fits) {
                         auto o = [](const std::optional<double>& x) { return "," + (x ? csv_number(*x) : std::string()); };
                         const auto& range = f.sigma3_eff_range_kpa;
                         out.put(csv_field(e.criteria[g.criterion].name) + "," +
                                 (g.data_set ? std::to_string(g.data_set) : std::string("all")) + "," +
                                 csv_field(results::plane_name(f.plane)) + "," + (f.through_origin ? "true" : "false") +
                                 o(f.phi_deg) + o(f.c_kpa) + o(f.M) + "," + std::to_string(f.n) + o(f.r2) +
                                 o(range ? std::optional<double>(range->first) : std::nullopt) +
                                 o(range ? std::optional<double>(range->second) : std::nullopt) + "," +
                                 csv_field(f.reason) + "\r\n");
                       }
                     }
                   })});
  return files;
}

std::vector<CsvTable> Results::csv_tables() const {
  std::vector<CsvTable> files;
  for (const CsvWriter& w : csv_writers()) {
    char* mem = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&mem, &size);
    if (f == nullptr) throw std::bad_alloc();
    w.write(f);
    std::fclose(f);
    files.emplace_back(w.name, std::string(mem, size));
    std::free(mem);
  }
  return files;
}

}  // namespace velmor::report
