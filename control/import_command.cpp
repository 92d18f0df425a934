#include "control/import_command.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "inputs/compose.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "control/files.hpp"
#include "output/plan.hpp"

namespace velmor::control {

int run_import(const std::string& sheet_path, const std::string& data_file, bool overwrite, std::FILE* out,
               std::FILE* err) {
  std::string sheet_text;
  if (!read_input(sheet_path, "velmor3 import", "a test sheet", "the test sheet", sheet_text, err)) return 1;
  import::Sheet sheet;
  try {
    sheet = import::read_sheet(sheet_text, sheet_path);
  } catch (const import::ImportError& e) {
    std::fprintf(err, "velmor3 import: %s\n", e.what());
    return 1;
  }
  // The data file takes the consolidation from the sheet's values: a
  // measured one would be lost in it.
  for (std::size_t k = 0; k < sheet.tests.size(); ++k) {
    const import::SheetTest& t = sheet.tests[k];
    if (!t.consolidation.empty() || (t.stages && !t.stages->consolidation.empty())) {
      std::fprintf(err,
                   "velmor3 import: %s:%d: [[test]] %zu: the consolidation stage's export goes to velmor3 evaluate; "
                   "the data file takes the consolidation from consolidation_volume_change_cm3\n",
                   sheet_path.c_str(), t.line, k + 1);
      return 1;
    }
  }

  // The exports lie beside the sheet unless their path says otherwise.
  const std::filesystem::path folder = std::filesystem::path(sheet_path).parent_path();
  std::vector<std::string> names;
  std::vector<output::Input> inputs{{sheet_path, "test sheet"}};
  for (const import::SheetTest& t : sheet.tests) {
    const std::filesystem::path p(t.readings);
    names.push_back(p.is_absolute() || folder.empty() ? p.string() : (folder / p).string());
    inputs.push_back({names.back(), "logger export"});
  }

  // The data file is checked before anything is read: never one of the files
  // read, never over an existing file without --overwrite.
  std::string text;
  output::Plan plan;
  plan.files.push_back({data_file, "data file", [&](std::FILE* f) {
                          return std::fwrite(text.data(), 1, text.size(), f) == text.size();
                        }});
  if (auto refusal = output::check(plan, inputs, overwrite)) {
    std::fputs(refusal->message.c_str(), err);
    return refusal->status;
  }

  std::vector<import::LoggerExport> exports;
  std::size_t readings = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    std::string bytes;
    if (!read_input(name, "velmor3 import", "a logger export", "the logger export", bytes, err)) return 1;
    try {
      const import::SheetTest& t = sheet.tests[k];
      import::ExportOptions options{&sheet.channels, t.cell_pressure_kpa, t.back_pressure_kpa};
      options.stage_column = t.stages.has_value();
      exports.push_back(import::read_export(bytes, name, options));
      // Of an export of the whole test, the data file takes the shearing.
      if (t.stages) exports.back() = import::stage_of(exports.back(), t.stages->shear, "shearing", name);
    } catch (const import::ImportError& e) {
      std::fprintf(err, "velmor3 import: %s\n", e.what());
      return 1;
    }
    readings += exports.back().time_min.size();
  }
  import::Composed composed;
  try {
    composed = import::compose(sheet, exports, names);
  } catch (const import::ImportError& e) {
    std::fprintf(err, "velmor3 import: %s\n", e.what());
    return 1;
  }
  for (const std::string& note : composed.notes) std::fprintf(err, "velmor3 import: note: %s\n", note.c_str());
  text = std::move(composed.text);
  if (auto refusal = output::write(plan, overwrite)) {
    std::fputs(refusal->message.c_str(), err);
    return refusal->status;
  }
  std::fprintf(out, "velmor3 import: %s written: %zu test%s, %zu readings\n", data_file.c_str(), sheet.tests.size(),
               sheet.tests.size() == 1 ? "" : "s", readings);
  return 0;
}

}  // namespace velmor::control
