#include "writers/index.hpp"

#include <string_view>

#include "text/escape.hpp"

namespace velmor::batch {

// A UTF-8 byte-order mark first, as in tests.csv: without it a spreadsheet
// reads the titles in the local code page.
const char* const kIndexHeader =
    "\xEF\xBB\xBF"
    "file,test,title,data form,cell pressure [kPa],axial strain at failure [%],"
    "deviator stress (S1-S3) at failure [kPa],effective minor principal stress at failure [kPa],"
    "effective major principal stress at failure [kPa],pore pressure at failure [kPa],"
    "time to failure [h],status\r\n";

std::string text_cell(const std::string& s) {
  std::string t = text::utf8_valid(s);
  if (!t.empty() && std::string_view("=+-@\t\r").find(t[0]) != std::string_view::npos) t.insert(0, "'");
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string q = "\"";
  for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string index_rows(const std::string& data_file, const report::Results& results,
                       const std::string& error) {
  const std::string file = text_cell(data_file);
  std::string rows;
  for (const report::TestRecord& t : results.tests()) {
    const report::FailureRow r = report::failure_row(t);
    rows += file + "," + std::to_string(t.S.NTEST) + "," + text_cell(r.title) + "," +
            text_cell(r.data_form);
    for (float x : {r.cell_kpa, r.axial_strain_pct, r.deviator_kpa, r.sig3_eff_kpa, r.sig1_eff_kpa,
                    r.pore_kpa, r.time_h}) {
      rows += "," + report::csv_number(x);
    }
    rows += ",ok\r\n";
  }
  // The tests reduced before a run-ending error keep their rows; the error
  // gets one row of its own.
  if (!error.empty()) rows += file + ",,,,,,,,,,," + text_cell(error) + "\r\n";
  return rows;
}

}  // namespace velmor::batch
