#include "evaluation/datafile/run.hpp"

#include <cmath>

#include "inputs/datafile/grammar.hpp"
#include "inputs/datafile/reader.hpp"
#include "evaluation/datafile/envelope/envfit.hpp"
#include "evaluation/datafile/to_model.hpp"
#include "evaluation/datafile/readings/reduction.hpp"
#include "evaluation/datafile/report/blocks.hpp"
#include "evaluation/datafile/report/summary.hpp"
#include "evaluation/datafile/report/tables.hpp"
#include "evaluation/datafile/specimen/calibration.hpp"
#include "evaluation/datafile/specimen/initial_state.hpp"

namespace velmor::reduction {

using notation::LineSource;
using notation::RecordSink;
namespace {

// Title lead-in and the three title lines, each echoed as soon as it is read.
// Returns false when the data file ends at a title line: the end of the data.
bool read_titles(LineSource& data, RecordSink& out, Run& run) {
  TestState& S = run.S;
  report::write_title_lead_in(out);
  for (S.JTITLE = 1; S.JTITLE <= 3; ++S.JTITLE) {
    if (!datafile::read_title(data, S)) return false;
    run.titles[static_cast<std::size_t>(S.JTITLE - 1)] = S.TITLE;
    report::write_title_line(out, S);
  }
  return true;
}

// Evaluation of one test whose specimen records have been read.
void evaluate_test(LineSource& data, RecordSink& out, Run& run) {
  TestState& S = run.S;
  specimen::calibrate(S);
  specimen::evaluate_specimen(S);
  report::write_specimen_blocks(out, S);
  datafile::read_readings(data, S, run.R);
  readings::prepare_readings(S, run.R);
  readings::reduce_readings(S, run.R);
  report::summarize_test(S, run.R);
  report::write_test_tables(out, S, run.R);
  report::capture_envelope_point(S, run.R, run.E);
  if (run.results != nullptr) results::record_test(*run.results, run.titles, S, run.R);
}

// End of the data: the envelope fits over all tests of the run.
void fit_envelopes(RecordSink& out, Run& run) {
  TestState& S = run.S;
  EnvelopeTable& E = run.E;
  S.KFIT = 7;
  if (S.NTEST <= 1 || S.IPARRG <= 0) return;
  E.ensure_rows(S.NSUMT);
  envelope::envfit(out, S, E.SIGENV, E.TAUENV, S.NSUMT, 2);
  if (run.results != nullptr) results::record_pass(*run.results, S);
  if (S.IPARRG == 4 || S.IPARRG == 5) {
    S.KFIT = 8;
    S.SIGTOP = E.SIGENV[static_cast<std::size_t>(S.NSUMT - 1)][0];
    for (std::size_t i = 0; i < static_cast<std::size_t>(S.NSUMT); ++i) {
      for (std::size_t j = 0; j < 2; ++j) {
        E.SIGLOG[i][j] = std::log(static_cast<double>(E.SIGENV[i][j]));
        E.TAULOG[i][j] = std::log(static_cast<double>(E.TAUENV[i][j]));
      }
    }
    envelope::envfit(out, S, E.SIGLOG, E.TAULOG, S.NSUMT, 2);
    if (run.results != nullptr) results::record_pass(*run.results, S);
  }
}

// The run's reading of each step of the data file.
class RunWalker final : public datafile::Walker {
 public:
  RunWalker(LineSource& data, RecordSink& out, Run& run) : data_(data), out_(out), run_(run), S(run.S) {}

  Header header() override {
    datafile::read_record(data_, datafile::dataset_header(), S);
    S.ARAM = ((S.DRAM * S.DRAM) * S.PI) / 4;
    S.KNEWDS = 0;
    return {S.KDATA, S.KGAUGE};
  }

  void gauge() override { datafile::read_record(data_, datafile::gauge_record(), S); }

  void data_set(datafile::Form form) override {
    S.IPARRG = trunc_count(S.PARREG);
    if (form == datafile::Form::short_form) {
      S.KSPEC = 0;
      S.WTOT = (S.WTCAP + S.WTRAM) + S.WTXTR;
      report::write_general_data(out_, S);
    } else if (form == datafile::Form::full) {
      S.KSPEC = 0;
    } else {
      // The special apparatus: every later test of the run counts as KDATA 7 or more.
      S.KSPEC = S.KDATA;
      S.KDATA = 7.85f;
    }
  }

  bool titles(datafile::Form) override { return read_titles(data_, out_, run_); }

  bool test(datafile::Form form) override {
    for (const datafile::Record* rec : datafile::specimen_records(form)) datafile::read_record(data_, *rec, S);
    switch (form) {
      case datafile::Form::short_form:
        if (datafile::coefficients_follow(S.KOPT)) datafile::read_record(data_, datafile::coefficient_record(), S);
        S.SIG3K = (S.CELLPR * S.CPSLOP) + S.CPCON;
        if (S.DHFRB == 0) {
          S.FRACA = 0.9999f;
        } else {
          S.FRACA = 1 - (S.DHFRB * 2) / S.H;
        }
        if (S.PRCNEW > 0) S.PRCONS = S.PRCNEW;
        break;
      case datafile::Form::full:
        // The cell pressure of the short form does not belong to this test.
        S.SIG3K = 0;
        break;
      case datafile::Form::special:
        // The special apparatus carries neither a short-form cell pressure
        // nor a volume-change option: its volumes are always fully corrected.
        S.SIG3K = 0;
        S.KVOL = 0;
        break;
    }
    evaluate_test(data_, out_, run_);
    return S.KNEWDS > 0;
  }

 private:
  LineSource& data_;
  RecordSink& out_;
  Run& run_;
  TestState& S;
};

}  // namespace

void run_data(LineSource& data, RecordSink& out, Run& run) {
  TestState& S = run.S;
  S.NTEST = 0;
  report::write_run_header(out, S);
  RunWalker walker(data, out, run);
  datafile::walk(walker);
  fit_envelopes(out, run);
  if (run.results != nullptr) results::record_envelope(*run.results, run.E, S.NSUMT);
}

}  // namespace velmor::reduction
