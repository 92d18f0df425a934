// The pictures alone, on a results model made from the fuzz input: every SVG
// is well-formed XML in UTF-8, whatever the numbers.
#include "fuzz/model_from_bytes.hpp"
#include "fuzz/oracle.hpp"
#include "writers/charts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  velmor::results::Results run;
  fuzz::model_from_bytes(in, run);
  for (const auto& [name, svg] : velmor::writers::pictures(run)) {
    if (!fuzz::xml_well_formed(svg) || !fuzz::valid_utf8(svg)) __builtin_trap();
  }
  return 0;
}
