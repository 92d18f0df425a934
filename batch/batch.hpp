// The evaluation of a whole archive in one call: every data file runs as a
// single run would (same report, byte for byte), side by side on several
// threads, and one table of all tests (index.csv) sums the archive up.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "inputs/report_sheet.hpp"

namespace velmor::batch {

struct Options {
  std::vector<std::string> files;  // data files, in the order given
  std::string out_dir;             // empty: the current folder
  unsigned jobs = 0;               // 0: one per core
  bool overwrite = false;
  bool json = false, csv = false, plots = false, html = false;
  std::string encoding;  // code page of the titles; empty: detected per file
  std::vector<std::string> criteria;  // failure criteria; empty: deviator
  bool ags = false;  // DIR/STEM.ags for every file, all from the one INFO
  // The INFO file of every file's outputs (read before the batch, so that a
  // refused INFO stops it before anything runs).
  std::optional<ags::Info> info;
  std::string info_file;  // its path: an input, which no output may replace
};

// Runs every file; messages, the summary and (on a terminal only) a progress
// line on `err`. Returns 0 when every file ran clean, 1 when any failed, 2 when
// the batch was refused before anything ran (same stem twice, an output that
// is a data file, two outputs on one path, an existing index).
int run(const Options& options, std::FILE* err);

}  // namespace velmor::batch
