// Any bytes as a data file, run with every output beside the report, all in
// memory: the JSON document must parse, the HTML page and every SVG picture
// must parse as XML, and the CSV tables must be UTF-8, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/errors.hpp"
#include "evaluation/datafile/run.hpp"
#include "fuzz/every_output.hpp"
#include "model/run.hpp"
#include "notation/sinks.hpp"
#include "text/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  velmor::results::Results results;
  // The detected encoding, and now and then a named one, multi-byte included.
  const char* named[] = {"cp437", "utf-8", "UTF-16LE", "SHIFT_JIS"};
  results.set_encoding(size % 5 == 4 ? velmor::text::detected_encoding(content) : named[size % 5 % 4]);
  velmor::notation::LineSource src(content, 5, "fuzz.dat");
  velmor::notation::StringSink out;
  auto run = std::make_unique<velmor::reduction::Run>();
  run->S.INFILE = "fuzz.dat    ";
  run->S.OUTFIL = "fuzz.out    ";
  run->results = &results;
  try {
    velmor::reduction::run_data(src, out, *run);
  } catch (const velmor::RunError& e) {
    results.set_error(e.what());
  }
  fuzz::every_output(results, "fuzz.dat", "fuzz.out");
  return 0;
}
