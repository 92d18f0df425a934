#include "control/evaluate_command.hpp"

#include <filesystem>

#include "control/files.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "model/evaluation.hpp"
#include "output/plan.hpp"
#include "evaluation/sheet/from_export.hpp"
#include "evaluation/sheet/method.hpp"

namespace velmor::control {

int run_evaluate(const std::string& sheet_path, const Outputs& outputs, bool overwrite, std::FILE* out,
                 std::FILE* err, results::Results* kept) {
  constexpr const char* kPrefix = "velmor3 evaluate";
  if (!outputs.any()) {
    emit(err, Diagnostic{{}, 0, 0, 0, {}, Severity::error, 0,
                                 "evaluate: no output named: give --json, --csv, --plots, --html or --ags", {}});
    return 2;
  }
  std::string sheet_text;
  if (!read_input(sheet_path, "a test sheet", "the test sheet", sheet_text, err)) return 1;
  import::Sheet sheet;
  try {
    sheet = import::read_sheet(sheet_text, sheet_path);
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
  std::vector<std::string> names, saturation_names;
  std::vector<std::vector<std::string>> consolidation_names;
  std::vector<output::Input> inputs{{sheet_path, "test sheet"}};
  if (!outputs.info_file.empty()) inputs.push_back({outputs.info_file, "INFO file"});
  for (const import::SheetTest& t : sheet.tests) {
    names.push_back(beside(t.readings));
    inputs.push_back({names.back(), "logger export"});
    saturation_names.push_back(t.saturation.empty() ? std::string() : beside(t.saturation));
    if (!t.saturation.empty()) inputs.push_back({saturation_names.back(), "logger export"});
    consolidation_names.emplace_back();
    for (const std::string& c : t.consolidation) {
      consolidation_names.back().push_back(beside(c));
      inputs.push_back({consolidation_names.back().back(), "logger export"});
    }
  }
  // Every output named is checked before anything is read.
  if (auto refusal = output::check(named_outputs("", outputs), inputs, overwrite)) {
    emit(err, refusal->diagnostic);
    return refusal->status;
  }

  results::Results local;
  results::Results& results = kept != nullptr ? *kept : local;
  results.set_criteria(outputs.criteria);
  const std::map<int, results::TestKind> kinds = typed_kinds(outputs);
  results.set_typed(kinds);
  results::Identification id = outputs.info ? identification(*outputs.info) : results::Identification{};

  std::size_t readings = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const import::SheetTest& t = sheet.tests[k];
    const import::ExportOptions options{&sheet.channels, t.cell_pressure_kpa, t.back_pressure_kpa};
    std::string bytes;
    if (!read_input(names[k], "a logger export", "the logger export", bytes, err)) return 1;
    try {
      import::LoggerExport e, saturation;
      std::vector<import::LoggerExport> consolidations;
      standards::StageExports stages;
      if (t.stages) {
        // One export of the whole test, its stages told apart by their
        // numbers.
        import::ExportOptions whole = options;
        whole.stage_column = true;
        whole.needs |= (t.stages->saturation ? import::kNeedSaturation : 0u) |
                       (t.stages->consolidation.empty() ? 0u : import::kNeedConsolidation);
        const import::LoggerExport all = import::read_export(bytes, names[k], whole);
        e = import::stage_of(all, t.stages->shear, "shearing", names[k]);
        if (t.stages->saturation) saturation = import::stage_of(all, t.stages->saturation, "saturation", names[k]);
        for (const int stage : t.stages->consolidation) {
          consolidations.push_back(import::stage_of(all, stage, "consolidation", names[k]));
        }
        readings += all.time_min.size();
      } else {
        e = import::read_export(bytes, names[k], options);
        readings += e.time_min.size();
        auto read_stage = [&](const std::string& stage_name, unsigned needs, import::LoggerExport& into) {
          std::string stage_bytes;
          if (!read_input(stage_name, "a logger export", "the logger export", stage_bytes, err)) return false;
          import::ExportOptions stage_options = options;
          stage_options.needs = needs;
          into = import::read_export(stage_bytes, stage_name, stage_options);
          readings += into.time_min.size();
          return true;
        };
        if (!saturation_names[k].empty() && !read_stage(saturation_names[k], import::kNeedSaturation, saturation)) {
          return 1;
        }
        consolidations.resize(consolidation_names[k].size());
        for (std::size_t c = 0; c < consolidations.size(); ++c) {
          if (!read_stage(consolidation_names[k][c], import::kNeedConsolidation, consolidations[c])) return 1;
        }
      }
      if (!saturation.line.empty()) stages.saturation = {&saturation, t.stages ? names[k] : saturation_names[k]};
      for (std::size_t c = 0; c < consolidations.size(); ++c) {
        stages.consolidations.push_back({&consolidations[c], t.stages ? names[k] : consolidation_names[k][c]});
      }
      // The report sheet's type, where it gives one, is the laboratory's
      // last word on the kind; it must not contradict the test sheet's.
      std::optional<results::KindStatement> from_report;
      if (const auto typed = kinds.find(static_cast<int>(k) + 1); typed != kinds.end()) {
        from_report = results::kind_of(results::TestModel{}, typed->second);
        if (const auto own = standards::declared_kind(t, e); own && own->kind.type != typed->second.type) {
          throw InputError(sheet_path, static_cast<std::size_t>(t.type_line ? t.type_line : t.line), 0,
                           "[[test]] " + std::to_string(k + 1) + " is declared " +
                                    results::type_name(own->kind.type) + " here and " +
                                    results::type_name(typed->second.type) + " in the report sheet " +
                                    outputs.info_file);
        }
      }
      results.add_test(
          standards::test_from_export(sheet, static_cast<int>(k) + 1, e, names[k], stages, from_report));
    } catch (const InputError& e) {
      emit(err, e.diagnostic());
      return 1;
    }
  }

  // The method names the standard followed and what the evaluation took
  // from others, once the kinds are known.
  id.standard = standards::method_statement(results.tests(), id.standard);
  results.set_identification(std::move(id));
  if (!review_tests(results, outputs, true, err)) return 1;
  output::Plan plan = run_outputs(sheet_path, "", "", results, outputs);
  if (!outputs.ags_file.empty() && outputs.info) {
    auto text = ags_text(results, outputs, true, err);
    if (!text) return 1;
    plan.files.push_back({outputs.ags_file, "AGS4 file", output::text_writer(std::move(*text))});
  }
  // Again with the names of the CSV tables and the pictures.
  if (auto refusal = output::check(plan, inputs, overwrite)) {
    emit(err, refusal->diagnostic);
    return refusal->status;
  }
  if (auto refusal = output::write(plan, overwrite)) {
    emit(err, refusal->diagnostic);
    return 1;
  }
  std::fprintf(out, "%s: %zu test%s, %zu readings evaluated\n", kPrefix, sheet.tests.size(),
               sheet.tests.size() == 1 ? "" : "s", readings);
  return 0;
}

}  // namespace velmor::control
