#include "control/evaluate_command.hpp"

#include <new>

#include "control/files.hpp"
#include "inputs/sheet.hpp"
#include "output/plan.hpp"
#include "evaluation/sheet/run.hpp"
#include "evaluation/sheet/method.hpp"

namespace velmor::control {
namespace {

std::vector<output::Input> inputs_of(const std::string& sheet_path, const import::Sheet& sheet,
                                     const standards::SheetFiles& files, const std::string& info) {
  std::vector<output::Input> inputs{{sheet_path, "test sheet"}};
  if (!info.empty()) inputs.push_back({info, "INFO file"});
  for (std::size_t k = 0; k < sheet.tests.size(); ++k) {
    inputs.push_back({files.readings[k], "logger export"});
    if (!files.saturation[k].empty()) inputs.push_back({files.saturation[k], "logger export"});
    for (const std::string& c : files.consolidation[k]) inputs.push_back({c, "logger export"});
  }
  return inputs;
}

int evaluate(const std::string& sheet_path, const Outputs& outputs, bool overwrite, std::FILE* out,
             std::FILE* err, results::Results* kept);

}  // namespace

std::vector<output::Input> sheet_inputs(const std::string& sheet_path, const std::string& info) {
  try {
    const import::Sheet sheet = import::read_sheet(input_bytes(sheet_path, "a test sheet", "the test sheet"), sheet_path);
    return inputs_of(sheet_path, sheet, standards::files_of(sheet, sheet_path), info);
  } catch (const InputError&) {
    std::vector<output::Input> inputs{{sheet_path, "test sheet"}};
    if (!info.empty()) inputs.push_back({info, "INFO file"});
    return inputs;
  }
}

// Memory exhausted while the sheet is evaluated (an export of millions of
// rows on a small machine) ends this evaluation with a message naming the
// sheet; in a batch the other files go on.
int run_evaluate(const std::string& sheet_path, const Outputs& outputs, bool overwrite, std::FILE* out,
                 std::FILE* err, results::Results* kept) {
  try {
    return evaluate(sheet_path, outputs, overwrite, out, err, kept);
  } catch (const std::bad_alloc&) {
    emit(err, Diagnostic{sheet_path, 0, 0, 0, {}, Severity::error, 0,
                         "out of memory: the evaluation of the sheet and its exports stopped, nothing was written",
                         {}});
    return 1;
  }
}

namespace {

int evaluate(const std::string& sheet_path, const Outputs& outputs, bool overwrite, std::FILE* out,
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

  const standards::SheetFiles files = standards::files_of(sheet, sheet_path);
  const std::vector<output::Input> inputs = inputs_of(sheet_path, sheet, files, outputs.info_file);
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
  results::Identification id = outputs.info ? ags::identification(*outputs.info) : results::Identification{};

  std::size_t readings = 0;
  try {
    readings = standards::run_sheet(
        sheet, sheet_path, files,
        [](const std::string& name) { return input_bytes(name, "a logger export", "the logger export"); }, kinds,
        outputs.info_file, results);
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return 1;
  }

  // The method names the standard followed and what the evaluation took
  // from others, once the kinds are known.
  id.standard = standards::method_statement(results.tests(), id.standard);
  results.set_identification(std::move(id));
  if (!review_tests(results, outputs, true, err)) return 1;
  RunPlan planned = run_outputs(sheet_path, "", "", results, outputs);
  // A refused AGS4 file: nothing is written.
  for (const Diagnostic& d : planned.not_written) emit(err, d);
  if (!planned.not_written.empty()) return 1;
  const output::Plan& plan = planned.plan;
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

}  // namespace
}  // namespace velmor::control
