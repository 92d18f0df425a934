// The results of a run kept for other tools: every test as it was reported
// (its state and readings) and every envelope pass, written as one JSON
// document or as CSV tables. The fixed-column report does not depend on them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/state.hpp"

namespace velmor::results {
struct Evaluation;
}

namespace velmor::report {

struct TestRecord {
  std::array<std::string, 3> titles;  // as read: the bytes the report prints
  std::array<std::string, 3> text;    // the same decoded to UTF-8, trailing blanks removed
  TestState S;
  ReadingTable R;  // the columns the outputs use; those only the reduction needs are empty
};

// One CSV table: file name and text.
using CsvTable = std::pair<std::string, std::string>;

// One CSV table to write: its file name and what writes its text into a
// stream as it is produced (false: the stream failed).
struct CsvWriter {
  std::string name;
  std::function<bool(std::FILE*)> write;
};

struct PassRecord {
  TestState S;  // KFIT, IPARRG and the fit results of the pass
  int N = 0;
};

// The strength of one test at its failure (peak) reading, as one row of a
// table of many tests: stresses in kPa (the report's conversion from kg/cm2),
// strain in %, time in h.
struct FailureRow {
  std::string title;      // first title line in UTF-8, without trailing blanks
  std::string data_form;  // "short", "full" or "special apparatus"
  float cell_kpa = 0, axial_strain_pct = 0, deviator_kpa = 0, sig3_eff_kpa = 0, sig1_eff_kpa = 0,
        pore_kpa = 0, time_h = 0;
};
FailureRow failure_row(const TestRecord& test);

// A number in a CSV cell: the shortest text that reads back to the same
// single-precision value; empty when it is not finite.
std::string csv_number(double x);

// A title line that held bytes the encoding could not decode (now U+FFFD).
struct TextProblem {
  int test = 0;                     // NTEST
  int line = 0;                     // title line, 1 to 3
  std::vector<std::size_t> columns; // 1-based byte positions in the line
};

class Results {
 public:
  // The code page of the data file's text, as iconv names it; set before the
  // first test is added (default "utf-8"). Throws std::invalid_argument for a
  // name that iconv does not know.
  void set_encoding(const std::string& name);
  const std::string& encoding() const { return encoding_; }
  // `bytes` from the data file as UTF-8 in the run's encoding.
  std::string decoded(const std::string& bytes) const;

  void add_test(const std::array<std::string, 3>& titles, const TestState& S, const ReadingTable& R);
  void add_pass(const TestState& S, int N);
  void set_envelope(const EnvelopeTable& E, int N);
  // A run that ended early: what was reduced before the error is kept.
  void set_error(const std::string& message) { error_ = decoded(message); }
  // Failure criteria of the `interpretation` block, as named on the command
  // line (none: the report's own failure reading).
  void set_criteria(const std::vector<std::string>& names) { criteria_ = names; }

  // The JSON document, written straight into `out` as it is produced (no
  // copy of it in memory); `data_file` and `report_file` as given; false
  // when the stream reports an error.
  bool write_json(std::FILE* out, const std::string& data_file, const std::string& report_file) const;
  // The CSV tables, each a file name (without folder) and its writer:
  // readings-NN.csv per test, then readings.csv, tests.csv,
  // envelope-points.csv, envelope-fits.csv, failure.csv and strength.csv.
  // The writers read these results (which must outlive them) and
  // `evaluation`, the results model of these tests (made here when null);
  // readings.csv copies each test's rows from its own table when that was
  // written into a regular file before it.
  std::vector<CsvWriter> csv_writers(std::shared_ptr<const results::Evaluation> evaluation = nullptr) const;
  // The same tables with their texts.
  std::vector<CsvTable> csv_tables() const;

  const std::vector<TestRecord>& tests() const { return tests_; }
  const std::vector<PassRecord>& passes() const { return passes_; }
  const EnvelopeTable& envelope() const { return E_; }
  int envelope_rows() const { return N_; }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& criteria() const { return criteria_; }
  const std::vector<TextProblem>& text_problems() const { return problems_; }

 private:
  std::vector<TestRecord> tests_;
  std::vector<PassRecord> passes_;
  EnvelopeTable E_;
  int N_ = 0;
  std::string error_;
  std::string encoding_ = "utf-8";
  std::vector<TextProblem> problems_;
  std::vector<std::string> criteria_;
};

}  // namespace velmor::report
