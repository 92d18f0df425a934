// Any bytes as a data file for `check`: a list of problems and a summary,
// never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "inputs/datafile/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmor::datafile::CheckResult r =
      velmor::datafile::check_data("fuzz.dat", std::string(reinterpret_cast<const char*>(data), size));
  if (r.summary.empty()) __builtin_trap();
  return 0;
}
