#include "inputs/datafile/check.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "core/errors.hpp"
#include "notation/layout.hpp"
#include "inputs/datafile/grammar.hpp"
#include "inputs/datafile/records.hpp"
#include "inputs/datafile/state.hpp"

namespace velmor::datafile {
namespace {

using notation::LineSource;

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

int fields_per_line(const Record& rec) {
  if (rec.layout == "(8F10.0)") return 8;
  if (rec.per_reading) return 12;
  return 9;
}

bool whole(double v) { return std::floor(v) == v; }

class Checker final : public Walker {
 public:
  Checker(const std::string& name, std::string content)
      : name_(name), src_(std::move(content), 5, name) {}

  CheckResult run() {
    try {
      walk();
    } catch (const RunError& e) {
      error(e.diagnostic());
    }
    std::ostringstream s;
    s << name_ << ": " << r_.data_sets << " data set" << (r_.data_sets == 1 ? "" : "s") << ", "
      << r_.tests << " test" << (r_.tests == 1 ? "" : "s") << "; readings: short form "
      << r_.readings_short << ", full form " << r_.readings_full << ", special apparatus "
      << r_.readings_special << "; " << r_.errors << " error" << (r_.errors == 1 ? "" : "s")
      << ", " << r_.warnings << " warning" << (r_.warnings == 1 ? "" : "s");
    r_.summary = s.str();
    return r_;
  }

 private:
  static std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? s : s.substr(a);
  }
  void error(Diagnostic d) {
    if (d.file.empty()) d.file = name_;
    r_.messages.push_back(std::move(d));
    ++r_.errors;
  }
  void warning(int line, std::string text, std::string field = {}) {
    Diagnostic d;
    d.file = name_;
    d.line = static_cast<std::size_t>(line);
    d.field = std::move(field);
    d.severity = Severity::warning;
    d.text = std::move(text);
    r_.messages.push_back(std::move(d));
    ++r_.warnings;
  }
  Diagnostic note(int line, std::string text) const {
    Diagnostic d;
    d.file = name_;
    d.line = static_cast<std::size_t>(line);
    d.severity = Severity::note;
    d.text = std::move(text);
    return d;
  }

  // Reads one record into `values` (as many as it has fields), listing bad
  // fields; `as` says what the record is read as ("test 2, full-form
  // specimen record 1"). Returns the number of the record's first line.
  int read(const Record& rec, std::vector<Real>& values, const std::string& as) {
    values.assign(rec.fields.size(), Real{});
    std::vector<notation::InItem> items(values.begin(), values.end());
    std::vector<notation::BadField> bad;
    const int first = src_.line_number() + 1;
    LineSource at = src_;
    notation::read(src_, layout_of(rec), items, false, &bad);
    for (std::size_t k = 0; k < bad.size(); ++k) {
      const notation::BadField& b = bad[k];
      const Field& f = rec.fields[b.item];
      Diagnostic d;
      d.file = name_;
      d.line = static_cast<std::size_t>(b.line);
      d.column = b.first_col;
      d.last_column = b.last_col;
      d.field = f.name;
      d.text = std::string(f.name) + " (" + std::string(rec.name) + ", field " + std::to_string(b.item + 1) +
               "), columns " + std::to_string(b.first_col) + "-" + std::to_string(b.last_col) + ": \"" + b.text +
               "\" is not a number";
      error(std::move(d));
      if (k == 0) explain(b.line, as, line_text(at, b.line));
    }
    return first;
  }

  // The text of line `line` from a copy of the source before it.
  static std::string line_text(LineSource src, int line) {
    std::string_view l;
    while (src.line_number() < line && src.next_line(l)) {
    }
    return src.line_number() == line ? std::string(l) : std::string();
  }

  // The context of the first record that does not parse: what it was read
  // as, and when its line holds mostly letters where numbers belong, that
  // the file has gone out of step above it.
  void explain(int line, const std::string& as, const std::string& text) {
    if (!r_.context.empty()) return;
    r_.context_after = r_.messages.size() - 1;
    r_.context.push_back(note(line, "read as " + as));
    std::size_t letters = 0, digits = 0;
    for (unsigned char c : text) {
      letters += std::isalpha(c) != 0;
      digits += std::isdigit(c) != 0;
    }
    if (letters > digits) {
      r_.context.push_back(note(line, "the line holds text where numbers belong: a line may be missing above it (or one "
                                "too many)" + (rnread_line_ > 0 ? ", or RNREAD on line " + std::to_string(rnread_line_) +
                                                                       " may not be the number of reading lines"
                                                                 : std::string())));
    }
  }

  std::string test_record(const Record& rec) const {
    return "test " + std::to_string(r_.tests + 1) + ", " + std::string(rec.name);
  }

  double field(const Record& rec, const std::vector<Real>& v, std::string_view name) const {
    for (std::size_t k = 0; k < rec.fields.size(); ++k) {
      if (rec.fields[k].name == name) return v[k];
    }
    return 0;
  }
  int line_of(const Record& rec, int first, std::string_view name) const {
    for (std::size_t k = 0; k < rec.fields.size(); ++k) {
      if (rec.fields[k].name == name) return first + static_cast<int>(k) / fields_per_line(rec);
    }
    return first;
  }
  std::string label(const Record& rec, std::string_view name) const {
    for (std::size_t k = 0; k < rec.fields.size(); ++k) {
      if (rec.fields[k].name == name) {
        return std::string(name) + " (" + std::string(rec.name) + ", field " + std::to_string(k + 1) + ")";
      }
    }
    return std::string(name);
  }
  void code(const Record& rec, const std::vector<Real>& v, int first, std::string_view name,
            bool ok, const std::string& expected) {
    if (!ok) {
      warning(line_of(rec, first, name),
              label(rec, name) + " is " + number(field(rec, v, name)) + ": expected " + expected);
    }
  }

  static bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

  void walk() {
    // A blank first line is read as a header of zeros.
    {
      LineSource peek = src_;
      std::string_view first;
      if (peek.next_line(first) && blank(first)) {
        warning(1, "blank line before the data-set header: it is read as a header of zeros");
      }
    }
    datafile::walk(*this);
  }

  Header header() override {
    std::vector<Real>& v = v_;
    const int first = read(dataset_header(), v, "the header of data set " + std::to_string(r_.data_sets + 1));
    ++r_.data_sets;
    kdata_ = field(dataset_header(), v, "KDATA");
    code(dataset_header(), v, first, "KDATA", kdata_ >= 7 || (kdata_ >= 0 && whole(kdata_)),
         "0 to 6 (short form), 7 to 8 (full form) or above 8 (special apparatus)");
    const double kprint = field(dataset_header(), v, "KPRINT");
    code(dataset_header(), v, first, "KPRINT", whole(kprint) && kprint >= 0,
         "7 or 9 (kPa table), 8 (none) or another whole number (full tables)");
    return {kdata_, field(dataset_header(), v, "KGAUGE")};
  }

  void gauge() override { read(gauge_record(), v_, "the gauge record of data set " + std::to_string(r_.data_sets)); }

  // Title lines: the end of the file here is the end of the data.
  bool titles(Form) override {
    int titles = 0;
    const int title_line = src_.line_number() + 1;
    for (; titles < 3; ++titles) {
      static const notation::Layout title(title_layout);
      std::string t(80, ' ');
      std::vector<notation::InItem> words;
      for (std::size_t k = 0; k < 20; ++k) words.emplace_back(std::span<char>(t.data() + 4 * k, 4));
      if (notation::read(src_, title, words, true) == notation::ReadStatus::end_of_file) {
        if (titles > 0) {
          warning(title_line, std::to_string(titles) + " line" + (titles == 1 ? "" : "s") +
                                  " after the last complete test " + (titles == 1 ? "is" : "are") +
                                  " read as the title of one more test");
        }
        return false;
      }
    }
    return true;
  }

  bool test(Form form) override {
    std::vector<Real>& v = v_;
    const std::vector<const Record*> records = specimen_records(form);
    int first = 0;
    for (const Record* rec : records) first = read(*rec, v, test_record(*rec));
    // The last specimen record holds the count of readings and the codes.
    const Record& last = *records.back();
    const double rnread = field(last, v, "RNREAD");
    rnread_line_ = line_of(last, first, "RNREAD");
    bool new_header = false;
    long* count = &r_.readings_short;
    if (form == Form::short_form) {
      const double kopt = field(last, v, "KOPT");
      code(last, v, first, "KOPT", kopt == 0 || kopt == 1 || kopt == 2 || kopt == 3, "0, 1, 2 or 3");
      if (kdata_ != 2) {
        const double kvol = field(last, v, "KVOL");
        code(last, v, first, "KVOL", kvol == 0 || kvol == 1 || kvol == 2 || kvol == 3,
             "1 (none), 2 (burette only) or 0 or 3 (fully corrected)");
      }
      check_count(last, v, first);
      new_header = field(last, v, "KNEWDS") > 0;
      if (coefficients_follow(kopt)) read(coefficient_record(), v, test_record(coefficient_record()));
    } else {
      if (form == Form::full) {
        const double kvol = field(last, v, "KVOL");
        code(last, v, first, "KVOL", kvol == 0 || kvol == 1 || kvol == 2 || kvol == 3,
             "1 (none), 2 (burette only) or 0 or 3 (fully corrected)");
      }
      check_count(last, v, first);
      count = form == Form::special ? &r_.readings_special : &r_.readings_full;
    }
    const Record& reading = reading_record(form, kdata_);
    ++r_.tests;
    const int nread = trunc_count(rnread);
    for (int i = 1; i <= nread; ++i) {
      const std::string as = "test " + std::to_string(r_.tests) + ", reading " + std::to_string(i) + " of the " +
                             std::to_string(nread) + " declared by RNREAD on line " + std::to_string(rnread_line_);
      if (&reading == &free_reading()) {
        Real a = 0, b = 0;
        std::array<Real*, 2> two{&a, &b};
        try {
          notation::read_free(src_, two);
        } catch (const RunError& e) {
          if (e.code() != ErrorCode::free_format) throw;
          Diagnostic d = e.diagnostic();
          d.code = 0;
          d.text = "free-format reading " + std::to_string(i) + " (SDIAL, PRDIAL) is not a pair of numbers (" +
                   trim(d.detail) + ")";
          d.detail.clear();
          error(std::move(d));
          if (r_.context.empty()) {
            r_.context_after = r_.messages.size() - 1;
            r_.context.push_back(note(static_cast<int>(r_.messages.back().line), "read as " + as));
          }
        }
      } else {
        const int at = read(reading, v, as);
        const double kbur = field(reading, v, "KBUR");
        code(reading, v, at, "KBUR", kbur == 0 || kbur == 1 || kbur == 2, "0, 1 or 2");
        if (&reading != &short_reading()) {
          const double para2 = field(reading, v, "PARA2");
          code(reading, v, at, "PARA2", para2 >= 0 && para2 <= 4, "below 2, 2, above 2 up to 3, or above 3 up to 4");
        }
        if (i == 1 && field(reading, v, "PARA3") >= 1) {
          warning(at, "PARA3 (" + std::string(reading.name) +
                          ") marks the first reading of the test past the shear plane: it is "
                          "reduced as a reading before the plane");
        }
      }
      ++*count;
    }
    return new_header;
  }

  void check_count(const Record& rec, const std::vector<Real>& v, int first) {
    const double rnread = field(rec, v, "RNREAD");
    if (!whole(rnread)) {
      warning(line_of(rec, first, "RNREAD"),
              label(rec, "RNREAD") + " is " + number(rnread) + ": only " +
                  std::to_string(trunc_count(rnread)) + " readings are read");
    }
  }

  std::string name_;
  LineSource src_;
  CheckResult r_;
  std::vector<Real> v_;
  double kdata_ = 0;  // of the data set being read
  int rnread_line_ = 0;  // line of the RNREAD of the latest test
};

}  // namespace

CheckResult check_data(const std::string& name, std::string content) {
  return Checker(name, std::move(content)).run();
}

std::string list_line(const Diagnostic& d) {
  std::string line = headline(d);
  if (!d.detail.empty()) {
    const auto a = d.detail.find_first_not_of(' ');
    line += " (" + (a == std::string::npos ? d.detail : d.detail.substr(a)) + ")";
  }
  return line;
}

std::vector<std::string> problem_lines(const std::string& name, const CheckResult& r,
                                       std::size_t limit) {
  const std::vector<Diagnostic>& m = r.messages;
  const std::size_t shown = limit == 0 ? m.size() : std::min(limit, m.size());
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < shown; ++k) {
    lines.push_back(list_line(m[k]));
    if (k == r.context_after) {
      for (const Diagnostic& c : r.context) lines.push_back(list_line(c));
    }
    if (k == 0 && m.size() > 1) {
      lines.push_back(name + ": note: the problems below may follow from this first one");
    }
  }
  if (shown < m.size()) {
    const std::size_t rest = m.size() - shown;
    lines.push_back(name + ": note: ... and " + std::to_string(rest) + " more problem" +
                    (rest == 1 ? "" : "s") + "; --all lists them");
  }
  return lines;
}

}  // namespace velmor::datafile
