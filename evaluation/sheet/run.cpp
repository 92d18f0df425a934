#include "evaluation/sheet/run.hpp"

#include <filesystem>
#include <optional>

#include "core/diagnostic.hpp"
#include "evaluation/sheet/from_export.hpp"
#include "inputs/export.hpp"
#include "model/evaluation.hpp"

namespace velmor::standards {

SheetFiles files_of(const import::Sheet& sheet, const std::string& sheet_path) {
  const std::filesystem::path folder = std::filesystem::path(sheet_path).parent_path();
  auto beside = [&](const std::string& written) {
    const std::filesystem::path p(written);
    return p.is_absolute() || folder.empty() ? p.string() : (folder / p).string();
  };
  SheetFiles f;
  for (const import::SheetTest& t : sheet.tests) {
    f.readings.push_back(beside(t.readings));
    f.saturation.push_back(t.saturation.empty() ? std::string() : beside(t.saturation));
    f.consolidation.emplace_back();
    for (const std::string& c : t.consolidation) f.consolidation.back().push_back(beside(c));
  }
  return f;
}

ReadBytes named_by_sheet(const ReadBytes& read, const std::string& sheet_path, int line, int number) {
  return [=](const std::string& name) {
    try {
      return read(name);
    } catch (const InputError& e) {
      Diagnostic d = e.diagnostic();
      if (d.line != 0) throw;
      d.text = "[[test]] " + std::to_string(number) + ": " + d.file + ": " + d.text;
      d.file = sheet_path;
      d.line = static_cast<std::size_t>(line);
      throw InputError(d);
    }
  };
}

namespace {

// One test's exports: the shearing, and the stages before it, either from
// one export of the whole test (told apart by their stage numbers) or from
// an export per stage.
struct TestExports {
  import::LoggerExport shearing, saturation;
  std::vector<import::LoggerExport> consolidations;
  std::size_t readings = 0;
  std::vector<std::string> headings;  // of every export read
};

TestExports read_test(const import::Sheet& sheet, const std::string& sheet_path, const import::SheetTest& t,
                      const SheetFiles& files, std::size_t k, const ReadBytes& read_file) {
  const ReadBytes read = named_by_sheet(read_file, sheet_path, t.line, static_cast<int>(k) + 1);
  const import::ExportOptions options{&sheet.channels, t.cell_pressure_kpa, t.back_pressure_kpa};
  const std::string& name = files.readings[k];
  TestExports x;
  if (t.stages) {
    import::ExportOptions whole = options;
    whole.stage_column = true;
    whole.stage_order = &*t.stages;
    whole.needs |= (t.stages->saturation ? import::kNeedSaturation : 0u) |
                   (t.stages->consolidation.empty() ? 0u : import::kNeedConsolidation);
    const import::LoggerExport all = import::read_export(read(name), name, whole);
    x.headings = all.headings;
    x.shearing = import::stage_of(all, t.stages->shear, "shearing", name);
    if (t.stages->saturation) x.saturation = import::stage_of(all, t.stages->saturation, "saturation", name);
    for (const int stage : t.stages->consolidation) {
      x.consolidations.push_back(import::stage_of(all, stage, "consolidation", name));
    }
    x.readings = all.time_min.size();
    return x;
  }
  x.shearing = import::read_export(read(name), name, options);
  x.readings = x.shearing.time_min.size();
  x.headings = x.shearing.headings;
  auto stage = [&](const std::string& stage_name, unsigned needs) {
    import::ExportOptions stage_options = options;
    stage_options.needs = needs;
    import::LoggerExport e = import::read_export(read(stage_name), stage_name, stage_options);
    x.readings += e.time_min.size();
    x.headings.insert(x.headings.end(), e.headings.begin(), e.headings.end());
    return e;
  };
  if (!files.saturation[k].empty()) x.saturation = stage(files.saturation[k], import::kNeedSaturation);
  for (const std::string& c : files.consolidation[k]) x.consolidations.push_back(stage(c, import::kNeedConsolidation));
  return x;
}

}  // namespace

std::size_t run_sheet(const import::Sheet& sheet, const std::string& sheet_path, const SheetFiles& files,
                      const ReadBytes& read, const std::map<int, results::TestKind>& typed,
                      const std::string& report_sheet, results::Results& results) {
  std::size_t readings = 0;
  std::vector<std::string> headings;
  for (std::size_t k = 0; k < sheet.tests.size(); ++k) {
    const import::SheetTest& t = sheet.tests[k];
    const int number = static_cast<int>(k) + 1;
    const TestExports x = read_test(sheet, sheet_path, t, files, k, read);
    readings += x.readings;
    headings.insert(headings.end(), x.headings.begin(), x.headings.end());
    StageExports stages;
    if (!x.saturation.line.empty()) stages.saturation = {&x.saturation, t.stages ? files.readings[k] : files.saturation[k]};
    for (std::size_t c = 0; c < x.consolidations.size(); ++c) {
      stages.consolidations.push_back(
          {&x.consolidations[c], t.stages ? files.readings[k] : files.consolidation[k][c]});
    }
    // The report sheet's type, where it gives one, is the laboratory's last
    // word on the kind; it must not contradict the test sheet's.
    std::optional<results::KindStatement> from_report;
    if (const auto declared = typed.find(number); declared != typed.end()) {
      from_report = results::kind_of(results::TestModel{}, declared->second);
      if (const auto own = declared_kind(t, x.shearing); own && own->kind.type != declared->second.type) {
        throw InputError(sheet_path, static_cast<std::size_t>(t.type_line ? t.type_line : t.line), 0,
                         "[[test]] " + std::to_string(number) + " is declared " + results::type_name(own->kind.type) +
                             " here and " + results::type_name(declared->second.type) + " in the report sheet " +
                             report_sheet);
      }
    }
    results.add_test(test_from_export(sheet, number, x.shearing, files.readings[k], stages, from_report));
  }
  import::refuse_unmatched_channels(sheet.channels, sheet_path, headings);
  return readings;
}

}  // namespace velmor::standards
