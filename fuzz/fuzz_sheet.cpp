// Any bytes as a test sheet with its logger's exports, evaluated as
// `velmor3 evaluate` does and every output made in memory: a refusal naming
// the sheet or one of its exports, or outputs that the judges accept.
//
// The input is the sheet, then each export after a line "%%% NAME" (in
// ASCII, also after a UTF-16 text) that names it as the sheet does:
//   title = "CU"            <- sheet.toml
//   [[test]]
//   readings = "cu-1.csv"
//   ...
//   %%% cu-1.csv            <- the export cu-1.csv, up to the next such line
//   time_min,axial_load_kn,...
// A name the input does not hold cannot be read, as a missing file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/diagnostic.hpp"
#include "evaluation/sheet/method.hpp"
#include "evaluation/sheet/run.hpp"
#include "fuzz/every_output.hpp"
#include "inputs/sheet.hpp"
#include "model/run.hpp"

namespace {

constexpr std::string_view kMark = "%%% ";

struct Files {
  std::string_view sheet;
  std::map<std::string, std::string_view, std::less<>> exports;
};

// The sheet and the exports of one input.
Files split(std::string_view in) {
  Files f;
  auto next_mark = [&](std::size_t from) {
    for (std::size_t at = from; at < in.size(); ++at) {
      at = in.find(kMark, at);
      if (at == std::string_view::npos) return in.size();
      // At a line's start, in UTF-8 or after UTF-16's line feed.
      if (at == 0 || in[at - 1] == '\n' || (at >= 2 && in[at - 1] == '\0' && in[at - 2] == '\n')) return at;
    }
    return in.size();
  };
  std::size_t mark = next_mark(0);
  f.sheet = in.substr(0, mark);
  while (mark < in.size()) {
    const std::size_t name_at = mark + kMark.size();
    const std::size_t eol = std::min(in.find('\n', name_at), in.size());
    const std::string name(in.substr(name_at, eol - name_at));
    const std::size_t body = std::min(eol + 1, in.size());
    mark = next_mark(body);
    f.exports.emplace(name, in.substr(body, mark - body));
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const Files files = split(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string sheet_path = "sheet.toml";
  // A refusal names the sheet or an export it names.
  auto placed = [&](const InputError& e) {
    const std::string& file = e.diagnostic().file;
    fuzz::require(file == sheet_path || files.exports.count(file) != 0);
    fuzz::require(!e.diagnostic().text.empty());
  };
  import::Sheet sheet;
  try {
    sheet = import::read_sheet(files.sheet, sheet_path);
  } catch (const InputError& e) {
    placed(e);
    return 0;
  }
  const standards::SheetFiles names = standards::files_of(sheet, sheet_path);
  auto read = [&](const std::string& name) {
    const auto found = files.exports.find(name);
    if (found == files.exports.end()) throw InputError(name, 0, 0, "cannot open the file");
    return std::string(found->second);
  };
  results::Results results;
  try {
    standards::run_sheet(sheet, sheet_path, names, read, {}, "", results);
  } catch (const InputError& e) {
    placed(e);
    return 0;
  }
  results::Identification id;
  id.standard = standards::method_statement(results.tests(), id.standard);
  results.set_identification(std::move(id));
  results.evaluation();
  // The pictures and the page, nine tenths of the time of an input, for
  // one input in eight (by its length, so that a replay repeats it).
  fuzz::every_output(results, sheet_path, "", size % 8 == 0);
  return 0;
}
