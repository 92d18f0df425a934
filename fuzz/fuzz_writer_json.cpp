// The JSON writer alone, on a results model made from the fuzz input: the
// document is always JSON in UTF-8.
#include "fuzz/model_from_bytes.hpp"
#include "fuzz/oracle.hpp"
#include "text/out.hpp"
#include "writers/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  velmor::results::Results run;
  fuzz::model_from_bytes(in, run);
  const std::string doc = velmor::text::capture(
      [&](std::FILE* f) { return velmor::writers::write_json(f, run, "fuzz.dat", "fuzz.out"); });
  if (!fuzz::json_accepted(doc) || !fuzz::valid_utf8(doc)) __builtin_trap();
  return 0;
}
