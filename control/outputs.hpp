// The outputs of a run beside the report, as the command line names them,
// and the plan of every file a run writes (output/plan.hpp), each file's
// content made by its writer from the run's results model.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inputs/report_sheet.hpp"
#include "model/run.hpp"
#include "output/plan.hpp"

namespace velmor::control {

using output::Plan;
using output::Refusal;

// Results for other tools, besides the report: a JSON document, a folder of
// CSV tables, a folder of SVG pictures and an HTML page (empty: not written).
struct Outputs {
  std::string json_file;
  std::string csv_dir;
  std::string plots_dir;
  std::string html_file;
  // The code page of the data file's text as iconv names it; empty: UTF-8
  // when the file is valid UTF-8, else windows-1252.
  std::string encoding;
  // Failure criteria of the JSON document's `interpretation` block
  // (deviator, ratio, strain=X); empty: deviator.
  std::vector<std::string> criteria;
  // An AGS4 file.
  std::string ags_file;
  // The INFO file, read before the run: the sheet of the test report for
  // every output, and what the AGS4 file needs.
  std::optional<ags::Info> info;
  std::string info_file;  // its path: an input, which no output may replace
  bool any() const {
    return !json_file.empty() || !csv_dir.empty() || !plots_dir.empty() || !html_file.empty() ||
           !ags_file.empty();
  }
};

// The outputs whose names are known before a run reads its data: report,
// JSON and HTML files, CSV and SVG folders (no writers). An empty
// `report_file`: a run without the fixed-column report, here and below.
Plan named_outputs(const std::string& report_file, const Outputs& outputs);

// The plan of a run's files, and the files named that it leaves out, each
// with its message ("r.ags: error: not written: ..."): the caller says them
// and ends with exit status 1.
struct RunPlan {
  Plan plan;
  std::vector<Diagnostic> not_written;
};

// Every file of a run: the report, the JSON document, each CSV table, each
// SVG picture, the HTML page and the AGS4 file. The report is written from
// `report_text` (which must outlive the plan), or, when `report_written`
// names one, is the temporary file it was streamed into during the run (set
// as its File::written). Every writer reads `results` when the plan is
// written; the HTML page names the report's file. The AGS4 file's text is
// made here, so that its refusal (a run that ended early, a value it
// needs, tests it cannot hold: ags/writer.hpp) comes before any file is
// written; a refused AGS4 file is left out of the plan.
RunPlan run_outputs(const std::string& data_file, const std::string& report_file,
                    const std::string& report_text, const results::Results& results, const Outputs& outputs,
                    const std::string& report_written = {});

// The kinds of tests the INFO file gives by their AGS4 type codes: the
// basis of the code's group (TRIG total, TREG effective) and its type.
std::map<int, results::TestKind> typed_kinds(const Outputs& outputs);


// The laboratory's review from the INFO file (failure readings chosen,
// tests left out), matched with the tests the run read and set in
// `results`. False, with the refusal on `err` naming the INFO file's line,
// for a test that is not in the run or a reading beyond its test. A run
// that ended early (`complete` false) takes the choices of the tests it
// reduced.
//   [test.4] in a run of tests 1 to 3
//     -> "velmor3: INFO file refused, nothing written: info.toml:9: [test.4]: no test 4 in the run (its tests: 1, 2, 3)"
bool review_tests(results::Results& results, const Outputs& outputs, bool complete, std::FILE* err);

// The files a run reads: the data file and the INFO file.
std::vector<output::Input> run_inputs(const std::string& data_file, const Outputs& outputs);

// The check of one run before its data are read: check(named_outputs(...)).
std::optional<Refusal> check_outputs(const std::string& data_file, const std::string& report_file,
                                     const Outputs& outputs, bool overwrite);

}  // namespace velmor::control
