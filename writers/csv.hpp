// The CSV tables of a run (docs/csv.md), from the results model alone: one
// table per file, the first row naming the columns, CR LF line ends, numbers
// as text::shortest writes them (the same text as the JSON document).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/run.hpp"

namespace velmor::writers {

// One CSV table to write: its file name and what writes its text into a
// stream as it is produced (false: the stream failed).
struct CsvWriter {
  std::string name;
  std::function<bool(std::FILE*)> write;
};

// readings-NN.csv per test (series-NN.csv of a test the report has no view
// of), then readings.csv, tests.csv and envelope-points.csv where the report
// has a view of the tests, envelope-fits.csv, failure.csv, strength.csv,
// adopted.csv and the tables of the stages before shearing. The writers read
// `run`, which must outlive them; readings.csv copies each test's rows from
// its own table when that was written into a regular file before it.
std::vector<CsvWriter> csv_writers(const results::Results& run);

// The same tables, each a file name and its text.
std::vector<std::pair<std::string, std::string>> csv_tables(const results::Results& run);

}  // namespace velmor::writers
