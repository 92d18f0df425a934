// The HTML page for the client: a test report (summary, strength
// parameters, the set pictures, a section per test, the fixed-column report
// last), from the results model and the report's text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "model/run.hpp"

namespace velmor::writers {

// The report's bytes for the HTML page, a piece at a time: fills at most
// `n` bytes of `buf` and says how many (0 at the end, -1 on a read error).
using ReportReader = std::function<long(char* buf, std::size_t n)>;

// The HTML page written into `f` as it is produced, the report copied from
// `report` in pieces; false when the stream or the report fails.
bool write_html_page(std::FILE* f, const results::Results& run, const std::string& data_file,
                     const ReportReader& report);

// The same page as a text, the report given as its text.
std::string html_page(const results::Results& run, const std::string& data_file, const std::string& report_text);

}  // namespace velmor::writers
