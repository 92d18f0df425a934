#include "control/import_command.hpp"

#include <cerrno>
#include <cmath>
#include <utility>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "inputs/sheet_to_datafile.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "control/files.hpp"
#include "model/consolidated.hpp"
#include "evaluation/sheet/run.hpp"
#include "evaluation/sheet/stages.hpp"
#include "output/plan.hpp"

namespace velmor::control {

int run_import(const std::string& sheet_path, const std::string& data_file, bool overwrite, std::FILE* out,
               std::FILE* err) {
  std::string sheet_text;
  if (!read_input(sheet_path, "a test sheet", "the test sheet", sheet_text, err)) return 1;
  import::Sheet sheet;
  try {
    sheet = import::read_sheet(sheet_text, sheet_path);
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return 1;
  }
  try {
    import::require_for_datafile(sheet, sheet_path);
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return 1;
  }
  // The exports lie beside the sheet unless their path says otherwise.
  const std::filesystem::path folder = std::filesystem::path(sheet_path).parent_path();
  auto beside = [&](const std::string& written) {
    const std::filesystem::path p(written);
    return p.is_absolute() || folder.empty() ? p.string() : (folder / p).string();
  };
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> consolidation_names;
  std::vector<output::Input> inputs{{sheet_path, "test sheet"}};
  for (const import::SheetTest& t : sheet.tests) {
    names.push_back(beside(t.readings));
    inputs.push_back({names.back(), "logger export"});
    consolidation_names.emplace_back();
    for (const std::string& c : t.consolidation) {
      consolidation_names.back().push_back(beside(c));
      inputs.push_back({consolidation_names.back().back(), "logger export"});
    }
    if (!t.saturation.empty()) inputs.push_back({beside(t.saturation), "logger export"});
  }

  // The data file is checked before anything is read: never one of the files
  // read, never over an existing file without --overwrite.
  std::string text;
  output::Plan plan;
  plan.files.push_back({data_file, "data file", [&](std::FILE* f) {
                          return std::fwrite(text.data(), 1, text.size(), f) == text.size();
                        }});
  if (auto refusal = output::check(plan, inputs, overwrite)) {
    emit(err, refusal->diagnostic);
    return refusal->status;
  }

  std::vector<import::LoggerExport> exports;
  std::vector<std::string> notes;
  std::size_t readings = 0;
  std::vector<std::string> headings;  // of every export read
  bool unread = false;                // a saturation export, which the data file has no place for
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    import::SheetTest& t = sheet.tests[k];
    const std::string test = "test " + std::to_string(k + 1) + " (" + name + ")";
    const standards::ReadBytes read = standards::named_by_sheet(
        [](const std::string& file) { return input_bytes(file, "a logger export", "the logger export"); }, sheet_path,
        t.line, static_cast<int>(k) + 1);
    try {
      const std::string bytes = read(name);
      import::ExportOptions options{&sheet.channels, t.cell_pressure_kpa, t.back_pressure_kpa};
      // The consolidation's stages, in the order they were run, and the
      // name of the export each came from.
      std::vector<std::pair<import::LoggerExport, std::string>> consolidation;
      if (t.stages) {
        // Of an export of the whole test, the data file takes the shearing
        // and the consolidation's measured changes.
        import::ExportOptions whole = options;
        whole.stage_column = true;
        whole.stage_order = &*t.stages;
        if (!t.stages->consolidation.empty()) whole.needs |= import::kNeedConsolidation;
        const import::LoggerExport all = import::read_export(bytes, name, whole);
        headings.insert(headings.end(), all.headings.begin(), all.headings.end());
        exports.push_back(import::stage_of(all, t.stages->shear, "shearing", name));
        for (const int stage : t.stages->consolidation) {
          consolidation.emplace_back(import::stage_of(all, stage, "consolidation", name), name);
        }
      } else {
        exports.push_back(import::read_export(bytes, name, options));
        headings.insert(headings.end(), exports.back().headings.begin(), exports.back().headings.end());
        for (const std::string& stage_name : consolidation_names[k]) {
          const std::string stage_bytes = read(stage_name);
          import::ExportOptions stage_options = options;
          stage_options.needs = import::kNeedConsolidation;
          consolidation.emplace_back(import::read_export(stage_bytes, stage_name, stage_options), stage_name);
          const std::vector<std::string>& h = consolidation.back().first.headings;
          headings.insert(headings.end(), h.begin(), h.end());
        }
      }
      if (!consolidation.empty()) {
        // The consolidation as its exports measured it, evaluated as
        // `velmor3 evaluate` does: the volume changes of its stages add, and
        // so do the height changes (measured where an export records the
        // axial displacement); they replace the sheet's values.
        const standards::SetUp set_up{t.diameter_mm, t.height_mm, t.mass_g, t.water_content_pct,
                                      t.particle_density_mg_m3};
        standards::SpecimenChange change;
        for (const auto& [stage, cname] : consolidation) {
          const results::ConsolidationStage c = standards::consolidation(stage, set_up, std::nullopt, "", nullptr);
          change.add(set_up, c.volume_change_cm3_total, c.height_change_mm);
          const results::Consolidated end = change.state(set_up);
          if (!(end.volume_cm3 > 0 && end.height_mm > 0 && end.area_mm2 > 0)) {
            throw InputError(cname, static_cast<std::size_t>(stage.line.back()), 0,
                             "the volume change or axial displacement of consolidation leaves no specimen");
          }
        }
        t.consolidation_volume_change_cm3 = change.volume_cm3;
        if (change.height_measured) {
          t.consolidation_height_change_mm = change.height_mm;
        } else {
          t.consolidation_height_change_mm.reset();
        }
      }
      unread = unread || !t.saturation.empty();
      if (!t.saturation.empty() || (t.stages && t.stages->saturation)) {
        notes.push_back(test + ": the saturation stage is not in the data file, which has no place for it; "
                               "velmor3 evaluate reports it");
      }
    } catch (const InputError& e) {
      emit(err, e.diagnostic());
      return 1;
    }
    readings += exports.back().time_min.size();
  }
  import::Composed composed;
  try {
    if (!unread) import::refuse_unmatched_channels(sheet.channels, sheet_path, headings);
    composed = import::compose(sheet, exports, names);
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return 1;
  }
  notes.insert(notes.end(), composed.notes.begin(), composed.notes.end());
  for (const std::string& note : notes) {
    emit(err, Diagnostic{sheet_path, 0, 0, 0, {}, Severity::note, 0, note, {}});
  }
  text = std::move(composed.text);
  if (auto refusal = output::write(plan, overwrite)) {
    emit(err, refusal->diagnostic);
    return refusal->status;
  }
  std::fprintf(out, "velmor3 import: %s written: %zu test%s, %zu readings\n", data_file.c_str(), sheet.tests.size(),
               sheet.tests.size() == 1 ? "" : "s", readings);
  return 0;
}

}  // namespace velmor::control
