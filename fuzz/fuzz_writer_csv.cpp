// The CSV writers alone (and the batch's index rows), on a results model
// made from the fuzz input: every table is UTF-8, every row has the cells of
// its header.
#include "fuzz/model_from_bytes.hpp"
#include "fuzz/oracle.hpp"
#include "writers/csv.hpp"
#include "writers/index.hpp"

namespace {

// Cells of each record of an RFC 4180 text; false when it is not one.
bool rectangular(const std::string& s) {
  std::size_t i = s.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  long want = -1;
  while (i < s.size()) {
    long cells = 1;
    for (;;) {
      if (i < s.size() && s[i] == '"') {
        for (++i;; ++i) {
          if (i >= s.size()) return false;
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              ++i;
              continue;
            }
            ++i;
            break;
          }
        }
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\r') {
          if (s[i] == '"' || s[i] == '\n') return false;
          ++i;
        }
      }
      if (i < s.size() && s[i] == ',') {
        ++i;
        ++cells;
        continue;
      }
      if (s.compare(i, 2, "\r\n") != 0) return false;
      i += 2;
      break;
    }
    if (want < 0) want = cells;
    if (cells != want) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  velmor::results::Results run;
  fuzz::model_from_bytes(in, run);
  for (const auto& [name, table] : velmor::writers::csv_tables(run)) {
    if (!fuzz::valid_utf8(table) || !rectangular(table)) __builtin_trap();
  }
  const std::string index = velmor::writers::kIndexHeader + velmor::writers::index_rows("fuzz.dat", run, run.error());
  if (!fuzz::valid_utf8(index) || !rectangular(index)) __builtin_trap();
  return 0;
}
