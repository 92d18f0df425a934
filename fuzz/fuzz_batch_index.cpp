// Any file name, titles, error text and failure values through the batch
// index (index.csv): the text must be valid UTF-8 and read back with an
// RFC 4180 parser as the header plus one row per test and one for the error,
// every row with the header's number of columns and the right status.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "writers/index.hpp"
#include "evaluation/datafile/to_model.hpp"
#include "fuzz/oracle.hpp"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

using Record = std::vector<std::string>;

// Strict RFC 4180: records end with CR LF; a field is either plain (no quote,
// CR or LF) or quoted with "" for a quote inside. Any other shape fails.
std::vector<Record> parse_csv(const std::string& s) {
  std::vector<Record> records;
  std::size_t i = 0;
  while (i < s.size()) {
    Record r;
    for (;;) {
      std::string f;
      if (i < s.size() && s[i] == '"') {
        ++i;
        for (;;) {
          require(i < s.size());
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              f += '"';
              i += 2;
            } else {
              ++i;
              break;
            }
          } else {
            f += s[i++];
          }
        }
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\r') {
          require(s[i] != '"' && s[i] != '\n');
          f += s[i++];
        }
      }
      r.push_back(f);
      require(i < s.size());
      if (s[i] == ',') {
        ++i;
        continue;
      }
      require(s.compare(i, 2, "\r\n") == 0);
      i += 2;
      break;
    }
    records.push_back(r);
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  velmor::results::Results results;
  const char* named[] = {"utf-8", "windows-1252", "cp437", "UTF-16LE", "SHIFT_JIS"};
  results.set_encoding(named[in.ConsumeIntegralInRange<int>(0, 4)]);
  const std::string file = in.ConsumeRandomLengthString(256);
  const std::string error = in.ConsumeRandomLengthString(512);
  const int tests = in.ConsumeIntegralInRange<int>(0, 4);
  for (int t = 1; t <= tests; ++t) {
    std::array<std::string, 3> titles;
    for (std::string& line : titles) line = in.ConsumeRandomLengthString(160);
    velmor::TestState S;
    S.NTEST = t;
    S.KDATA = in.ConsumeIntegralInRange<int>(0, 9);
    S.KSPEC = in.ConsumeIntegralInRange<int>(0, 1);
    S.SICONV = in.ConsumeFloatingPoint<float>();
    S.CELLPR = in.ConsumeFloatingPoint<float>();
    velmor::ReadingTable R;
    const int rows = in.ConsumeIntegralInRange<int>(1, 4);
    R.clear(rows);
    S.TCFAIL = in.ConsumeFloatingPoint<float>();
    // Readings are numbered from 1; 0 is a test without a failure reading.
    S.IFAIL = in.ConsumeIntegralInRange<int>(0, rows);
    for (velmor::Column* c : {&R.AXSTRN, &R.DEVKPA, &R.SIG3EF, &R.SIG1EF, &R.PPKPA}) {
      if (S.IFAIL >= 1) (*c)(S.IFAIL) = in.ConsumeFloatingPoint<float>();
    }
    velmor::results::record_test(results, titles, S, R);
  }

  const std::string csv = velmor::writers::kIndexHeader + velmor::writers::index_rows(file, results, error);
  require(fuzz::valid_utf8(csv));
  const std::vector<Record> records = parse_csv(csv);
  require(records.size() == 1 + static_cast<std::size_t>(tests) + (error.empty() ? 0 : 1));
  for (const Record& r : records) require(r.size() == records[0].size());
  for (std::size_t k = 1; k < records.size(); ++k) {
    const std::string& status = records[k].back();
    if (k <= static_cast<std::size_t>(tests)) require(status == "ok");
    else require(!status.empty());
  }
  return 0;
}
