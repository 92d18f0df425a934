// Checking a data file without running it: every record is read the way a
// run reads it, and every problem found is listed instead of ending at the
// first one. Warnings name what is legal but almost always a mistake.
#pragma once

#include <string>
#include <vector>

#include "core/diagnostic.hpp"

namespace velmor::datafile {

struct CheckResult {
  std::vector<Diagnostic> messages;  // in file order
  int errors = 0, warnings = 0;
  int data_sets = 0, tests = 0;
  long readings_short = 0, readings_full = 0, readings_special = 0;
  std::string summary;  // "<name>: 2 data sets, 6 tests; readings: ..."
  // What the first record that did not parse was read as, and when it held
  // text where numbers belong, what may have put the file out of step: shown
  // after that record's first problem (messages[context_after]).
  std::vector<Diagnostic> context;
  std::size_t context_after = 0;
  // 0 clean, 1 errors, 3 warnings only.
  int status() const { return errors > 0 ? 1 : warnings > 0 ? 3 : 0; }
};

// `name` is used in the messages; `content` is the whole data file.
CheckResult check_data(const std::string& name, std::string content);

// One problem as a line of the list: the headline, and the field it shows
// under a run's message in parentheses.
//   "d.dat:6:9: error: PRCNEW (short-form specimen record, field 2), columns 9-16: \"1.2x\" is not a number"
std::string list_line(const Diagnostic& d);

// The lines that list the problems of one file: the first problem (with the
// context of the first record that did not parse), then (when more follow) a
// note that later problems may be consequences of it, since a
// file out of step makes every following record misread; then the next
// problems up to `limit` in all (0: no limit) and a count of the rest.
std::vector<std::string> problem_lines(const std::string& name, const CheckResult& r,
                                       std::size_t limit);

}  // namespace velmor::datafile
