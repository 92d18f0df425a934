// Any bytes as a logger's export (or, starting with "title", as a test
// sheet): a refusal with a message, or a data file that the check reads
// without an error, with one test of as many readings as the export.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/datafile/check.hpp"
#include "inputs/sheet_to_datafile.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor::import;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 5) == "title") {
    try {
      read_sheet(bytes, "s.toml");
    } catch (const velmor::InputError& e) {
      if (std::string_view(e.what()).substr(0, 7) != "s.toml:") __builtin_trap();
    }
    return 0;
  }
  LoggerExport e;
  try {
    e = read_export(bytes, "r.csv");
  } catch (const velmor::InputError& x) {
    if (std::string_view(x.what()).substr(0, 5) != "r.csv") __builtin_trap();
    return 0;
  }
  Sheet sheet;
  sheet.title = "fuzz";
  SheetTest t;
  t.readings = "r.csv";
  t.diameter_mm = 38;
  t.height_mm = 76;
  t.mass_g = 170;
  t.water_content_pct = 28;
  t.particle_density_mg_m3 = 2.68;
  t.cell_pressure_kpa = 400;
  t.back_pressure_kpa = 300;
  sheet.tests.push_back(t);
  Composed c;
  try {
    c = compose(sheet, {e}, {"r.csv"});
  } catch (const velmor::InputError& x) {
    if (std::string_view(x.what()).substr(0, 5) != "r.csv") __builtin_trap();
    return 0;
  }
  const velmor::datafile::CheckResult r = velmor::datafile::check_data("d.dat", c.text);
  if (r.errors != 0 || r.tests != 1 || r.readings_short != static_cast<long>(e.time_min.size())) __builtin_trap();
  return 0;
}
