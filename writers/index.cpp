#include "writers/index.hpp"

#include <cmath>

#include "text/escape.hpp"
#include "text/number.hpp"

namespace velmor::writers {
namespace {

// A cell: text::shortest, empty when not finite.
std::string number(double x) { return std::isfinite(x) ? text::shortest(static_cast<float>(x)) : std::string(); }

}  // namespace


// A UTF-8 byte-order mark first, as in tests.csv: without it a spreadsheet
// reads the titles in the local code page.
const char* const kIndexHeader =
    "\xEF\xBB\xBF"
    "file,test,title,data form,cell pressure [kPa],axial strain at failure [%],"
    "deviator stress (S1-S3) at failure [kPa],minor principal stress at failure [kPa],"
    "major principal stress at failure [kPa],pore pressure at failure [kPa],stress basis,test type,"
    "time to failure [h],flags,status\r\n";

std::string index_rows(const std::string& data_file, const results::Results& run, const std::string& error) {
  const std::string file = text::csv_text(data_file);
  std::string rows;
  const results::Evaluation& e = run.evaluation();
  for (std::size_t t = 0; t < e.tests.size(); ++t) {
    const results::TestModel& m = e.tests[t];
    const results::FailurePoint& p = e.at_report_failure[t];
    rows += file + "," + std::to_string(m.number) + "," + text::csv_text(m.titles[0]) + "," +
            text::csv_text(m.data_form) + ",";
    rows += number(m.cell_pressure_kpa);
    for (double x : {p.axial_strain_pct, p.q_kpa, p.sigma3_eff_kpa, p.sigma1_eff_kpa, p.u_kpa}) {
      rows += ",";
      if (p.defined) rows += number(x);
    }
    // The principal stresses are effective or total as the test's kind says.
    rows += std::string(",") + results::basis_name(e.kinds[t].basis) + "," + results::type_name(e.kinds[t].type);
    rows += "," + (p.time_to_failure_h ? number(*p.time_to_failure_h) : std::string()) + ",";
    // What the readings contradict, by code: "B_below_0.95 consolidation_incomplete".
    std::string flags;
    for (const results::TestFlag& f : e.flags[t]) flags += (flags.empty() ? "" : " ") + f.code;
    rows += text::csv_text(flags) + ",ok\r\n";
  }
  // The tests reduced before a run-ending error keep their rows; the error
  // gets one row of its own.
  if (!error.empty()) rows += file + ",,,,,,,,,,,,,," + text::csv_text(error) + "\r\n";
  return rows;
}

}  // namespace velmor::writers
