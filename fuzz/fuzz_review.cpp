// Any bytes as the report sheet of a test sheet's run (read for the report,
// where every key may be left out): its declared kinds and review choices
// (failure_reading, failure_axial_strain_pct, failure_reason, exclude)
// matched with a fixed run of three tests, as `velmor3 evaluate --info`
// does, then the evaluation with that review and every output made in
// memory. A refusal names the report sheet, or the test sheet for a kind
// that contradicts it; otherwise the judges accept every output.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ags/writer.hpp"
#include "core/diagnostic.hpp"
#include "evaluation/sheet/method.hpp"
#include "evaluation/sheet/run.hpp"
#include "fuzz/every_output.hpp"
#include "inputs/report_sheet.hpp"
#include "inputs/sheet.hpp"
#include "model/review.hpp"
#include "model/run.hpp"

namespace {

// Three consolidated-undrained specimens: the first sheared to 11 %, the
// second to the same strain at a higher pressure, the third stopped after
// six readings (a failure reading beyond it is refused).
const char* const kSheet =
    "title = \"fixed run\"\n"
    "[[test]]\nreadings = \"a.csv\"\ndiameter_mm = 38\nheight_mm = 76\nmass_g = 168.1\n"
    "water_content_pct = 28.4\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = 400\nback_pressure_kpa = 300\n"
    "[[test]]\nreadings = \"b.csv\"\ntype = \"CIUC\"\ndiameter_mm = 38\nheight_mm = 76\nmass_g = 168.6\n"
    "water_content_pct = 28.1\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = 500\nback_pressure_kpa = 300\n"
    "[[test]]\nreadings = \"c.csv\"\ndiameter_mm = 38\nheight_mm = 76\nmass_g = 167.9\n"
    "water_content_pct = 28.6\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = 700\nback_pressure_kpa = 300\n";
const char* const kFirst =
    "time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa,pore_pressure_kpa\n"
    "0.00,0.0119,0.00010,399.97,299.97\n"
    "50.00,0.7654,0.08341,400.06,321.73\n"
    "100.00,1.5198,0.10796,400.24,330.52\n"
    "150.00,2.2731,0.12279,400.17,337.11\n"
    "200.00,3.0278,0.13205,399.99,342.54\n"
    "250.00,3.7818,0.13874,400.22,346.95\n"
    "300.00,4.5349,0.14279,400.22,351.14\n"
    "350.00,5.2882,0.14492,399.65,354.37\n"
    "400.00,6.0421,0.14574,400.13,354.12\n"
    "450.00,6.7964,0.14586,399.89,353.49\n"
    "500.00,7.5510,0.14505,400.00,352.67\n"
    "550.00,8.3039,0.14303,399.90,351.55\n"
    "600.00,9.0578,0.14140,399.99,350.14\n"
    "650.00,9.8123,0.13863,399.89,348.84\n"
    "700.00,10.5653,0.13660,399.99,347.36\n"
    "750.00,11.3196,0.13363,400.09,345.99\n";
const char* const kSecond =
    "time_min,axial_displacement_mm,axial_load_kn,pore_pressure_kpa\n"
    "0.00,0.0119,0.00015,349.97\n"
    "50.00,0.7654,0.12512,371.73\n"
    "100.00,1.5198,0.16194,380.52\n"
    "150.00,2.2731,0.18418,387.11\n"
    "200.00,3.0278,0.19808,392.54\n"
    "250.00,3.7818,0.20811,396.95\n"
    "300.00,4.5349,0.21419,401.14\n"
    "350.00,5.2882,0.21738,404.37\n"
    "400.00,6.0421,0.21861,404.12\n"
    "450.00,6.7964,0.21879,403.49\n"
    "500.00,7.5510,0.21758,402.67\n"
    "550.00,8.3039,0.21454,401.55\n"
    "600.00,9.0578,0.21210,400.14\n"
    "650.00,9.8123,0.20794,398.84\n"
    "700.00,10.5653,0.20490,397.36\n"
    "750.00,11.3196,0.20044,395.99\n";
const char* const kThird =
    "time_min,axial_displacement_mm,axial_load_kn,pore_pressure_kpa\n"
    "0.00,0.0119,0.00024,449.97\n"
    "50.00,0.7654,0.20018,471.73\n"
    "100.00,1.5198,0.25910,480.52\n"
    "150.00,2.2731,0.29470,487.11\n"
    "200.00,3.0278,0.31692,492.54\n"
    "250.00,3.7818,0.33298,496.95\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  static const import::Sheet sheet = import::read_sheet(kSheet, "sheet.toml");
  static const standards::SheetFiles files = standards::files_of(sheet, "sheet.toml");
  static const std::map<std::string, std::string> exports{{"a.csv", kFirst}, {"b.csv", kSecond}, {"c.csv", kThird}};
  const std::string info_file = "info.toml";
  ags::Info info;
  try {
    info = ags::read_info(std::string_view(reinterpret_cast<const char*>(data), size), info_file, ags::Use::report);
  } catch (const InputError& e) {
    fuzz::require(e.diagnostic().file == info_file);
    return 0;
  }
  results::Results results;
  const std::map<int, results::TestKind> kinds = ags::declared_kinds(info);
  results.set_typed(kinds);
  try {
    standards::run_sheet(sheet, "sheet.toml", files, [](const std::string& name) { return exports.at(name); }, kinds,
                         info_file, results);
  } catch (const InputError& e) {
    // Only a kind that contradicts test 2's CIUC.
    fuzz::require(e.diagnostic().file == "sheet.toml" && e.diagnostic().text.find(info_file) != std::string::npos);
    return 0;
  }
  results::Identification id = ags::identification(info);
  id.standard = standards::method_statement(results.tests(), id.standard);
  results.set_identification(std::move(id));
  try {
    results.set_review(results::review_of(results.tests(), ags::review_choices(info, info_file)));
  } catch (const InputError& e) {
    fuzz::require(e.diagnostic().file == info_file && e.diagnostic().line != 0);
    return 0;
  }
  results.evaluation();
  // The pictures and the page, nine tenths of the time of an input, for
  // one input in eight (by its length, so that a replay repeats it).
  fuzz::every_output(results, "sheet.toml", "", size % 8 == 0);
  try {
    const std::string text = ags::write_ags(results, "2026-12-13");
    fuzz::require(fuzz::valid_utf8(text));
  } catch (const InputError& e) {
    fuzz::require(!e.diagnostic().text.empty());
  }
  return 0;
}
