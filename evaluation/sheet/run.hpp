// The second way in, as evaluation/datafile/run is the first: every test of
// a test sheet evaluated from its logger's exports into the results model.
// `evaluate`, the batch and the page all reach it through the command.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "inputs/sheet.hpp"
#include "model/kind.hpp"
#include "model/run.hpp"

namespace velmor::standards {

// The exports a sheet names, each resolved beside the sheet unless its path
// is absolute: per test its readings, its saturation ("" for none) and its
// consolidation stages.
struct SheetFiles {
  std::vector<std::string> readings, saturation;
  std::vector<std::vector<std::string>> consolidation;
};
SheetFiles files_of(const import::Sheet& sheet, const std::string& sheet_path);

// The bytes of an export; throws InputError when it cannot be read.
using ReadBytes = std::function<std::string(const std::string& name)>;

// `read`, with an export that cannot be read at all (missing, a folder, a
// pipe: a refusal without a line of its own) named where the sheet names
// it, at the line of its [[test]] (test `number`, from 1):
//   "s.toml:6: error: [[test]] 1: cu-1.csv: cannot read the logger export: No such file or directory"
ReadBytes named_by_sheet(const ReadBytes& read, const std::string& sheet_path, int line, int number);

// Reads every export of the sheet (through `read`) and adds each test to
// `results`, in the sheet's order. `typed`: the kinds the report sheet
// declares by test number (`report_sheet` its file, for the refusal of a
// kind that contradicts the test sheet's). Returns the readings read;
// throws InputError for the first export, stage or value that cannot be
// taken, placed in its file.
std::size_t run_sheet(const import::Sheet& sheet, const std::string& sheet_path, const SheetFiles& files,
                      const ReadBytes& read, const std::map<int, results::TestKind>& typed,
                      const std::string& report_sheet, results::Results& results);

}  // namespace velmor::standards
