// The record of a run for the outputs beside the report: every test reduced
// (the results model of each), the report's envelope table and passes, a
// run-ending error, and, made once when the run is over, its interpretation
// (failure points and strength fits). Filled by evaluation/datafile/to_model.hpp while
// the run goes on; every writer reads it and nothing else. The fixed-column
// report does not depend on it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/evaluation.hpp"
#include "model/model.hpp"

namespace velmor::results {

class Results {
 public:
  Results() = default;
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // The code page of the data file's text, as iconv names it; set before the
  // first test is added (default "utf-8"). Throws std::invalid_argument for a
  // name that iconv does not know.
  void set_encoding(const std::string& name);
  const std::string& encoding() const { return encoding_; }
  // `bytes` from the data file as UTF-8 in the run's encoding.
  std::string decoded(const std::string& bytes) const;

  // A test's three title lines as read: decoded once, trailing blanks
  // removed; bytes that could not be decoded are noted.
  std::array<std::string, 3> titles(int test, const std::array<std::string, 3>& bytes);
  void add_test(TestModel test) { tests_.push_back(std::move(test)); }
  void add_pass(EnvelopePass pass) { passes_.push_back(pass); }
  void set_envelope(std::vector<EnvelopePoint> points) { envelope_ = std::move(points); }
  // A run that ended early: what was reduced before the error is kept.
  void set_error(const std::string& message) { error_ = decoded(message); }
  // Failure criteria as named on the command line (none: the report's own
  // failure reading).
  void set_criteria(const std::vector<std::string>& names) { criteria_ = names; }
  // The kinds of tests the laboratory gave (by test number), which replace
  // those read from the readings.
  void set_typed(std::map<int, TestKind> kinds) { typed_ = std::move(kinds); }
  // The sheet of the test report, from the INFO file.
  void set_identification(Identification id) { identification_ = std::move(id); }
  // The laboratory's review of the tests (model/review.hpp), set before the
  // evaluation is first made. A failure reading it chose is the failure of
  // every output, also of the rate of axial strain derived from t100.
  void set_review(Review review);

  const std::vector<TestModel>& tests() const { return tests_; }
  const std::vector<EnvelopePass>& passes() const { return passes_; }
  const std::vector<EnvelopePoint>& envelope() const { return envelope_; }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& criteria() const { return criteria_; }
  const std::vector<TextProblem>& text_problems() const { return problems_; }
  const Identification& identification() const { return identification_; }

  // The failure points and fits of the tests recorded, made at the first
  // call (from any thread) and kept: every writer reads the same one.
  const Evaluation& evaluation() const;

 private:
  std::vector<TestModel> tests_;
  std::vector<EnvelopePass> passes_;
  std::vector<EnvelopePoint> envelope_;
  std::string error_;
  std::string encoding_ = "utf-8";
  std::vector<TextProblem> problems_;
  std::vector<std::string> criteria_;
  std::map<int, TestKind> typed_;
  Identification identification_;
  Review review_;
  mutable std::once_flag evaluated_;
  mutable std::unique_ptr<const Evaluation> evaluation_;
};

}  // namespace velmor::results
