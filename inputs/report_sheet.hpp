// The INFO file: what the data file does not know about the tests, as TOML.
// It is the sheet of the test report (laboratory, client, report number, who
// checked and approved it) and holds what an AGS4 export needs (project,
// recipient, borehole, sample, specimen references).
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/diagnostic.hpp"
#include "model/kind.hpp"
#include "model/review.hpp"
#include "model/run.hpp"

namespace velmor::ags {

// A picture of a test, read from its file and recognised by its bytes.
struct Sketch {
  std::string media_type;  // image/png, image/jpeg, image/svg+xml
  std::string bytes;
  std::string file;        // as the sheet names it
};

// What [test.N] may override for one test; unset fields take the defaults of
// [location] and [sample] (specimen: the set number and the sample top).
// The record of how the test was run is the test's alone.
struct TestInfo {
  std::optional<std::string> location, sample_ref, specimen_ref, description, type;
  std::optional<double> sample_top, specimen_depth;
  std::string date;  // yyyy-mm-dd
  std::string operator_name, apparatus, preparation, orientation, failure_mode;
  std::optional<Sketch> sketch;
  // The engineer's review (model/review.hpp): the failure reading chosen,
  // by its number or the strain nearest to it, and a test left out of the
  // envelopes. `exclude` holds its reason (exclude = "" gives none).
  std::optional<int> failure_reading;
  std::optional<double> failure_axial_strain_pct;
  std::string failure_reason;
  std::optional<std::string> exclude;
  int line = 0, failure_line = 0;  // of [test.N] and of the failure key, for refusals
};

// The sheet of the test report; empty: not given.
struct ReportInfo {
  std::string number, laboratory, client;
  std::string issued;  // yyyy-mm-dd
  std::string checked_by, approved_by;
  std::string standard;  // what the tests and their evaluation follow (TREG_METH, TRIG_METH)
};

struct Info {
  std::string project_id, project_name;  // PROJ_ID, PROJ_NAME
  std::string recipient;                 // TRAN_RECV
  std::string date;                      // TRAN_DATE, yyyy-mm-dd; empty: today
  std::string location;                  // LOCA_ID
  std::string sample_ref;                // SAMP_REF
  std::optional<double> sample_top;      // SAMP_TOP, m
  std::string sample_type = "U";         // SAMP_TYPE
  std::string sample_description;        // the soil as described, for the report
  ReportInfo report;
  std::map<int, TestInfo> tests;         // by test number
};

// What the file is read for: the report alone, where every key may be left
// out, or an AGS4 file too, which needs its required keys.
enum class Use { report, ags };


// Reads the INFO text; `name` is the file's path, used in messages and as
// the folder a sketch's path is taken from.
//   missing [location] id, Use::ags -> InputError("info.toml:5:1: error: LOCA_ID: [location] id is required")
//   missing [location] id, Use::report -> location empty
//   sketch = "notes.txt" -> InputError("info.toml:9:10: error: [test.2] sketch: notes.txt is not a PNG, JPEG or SVG image")
//   failure_reading = 12 and failure_axial_strain_pct = 4 in [test.3]
//     -> InputError("info.toml:7:1: error: [test.3] failure_axial_strain_pct: failure_reading is given too (line 6); give one of them")
Info read_info(std::string_view text, const std::string& name, Use use = Use::ags);

// What the report sheet puts into the results model: the identification of
// the report, its samples and test records, and all the AGS4 file takes of
// the sheet (recipient, transfer date, sample type, specimen keys, type
// codes): the writer reads the model alone.
results::Identification identification(const Info& info);
// The kinds its `type` codes declare, by test number.
std::map<int, results::TestKind> declared_kinds(const Info& info);
// The laboratory's review choices (failure readings chosen, tests left
// out), each with its line of `file`, the sheet's path.
std::vector<results::ReviewChoice> review_choices(const Info& info, const std::string& file);

}  // namespace velmor::ags
