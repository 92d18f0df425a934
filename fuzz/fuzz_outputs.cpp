// Any bytes as a data file, run with every output beside the report, all in
// memory: the JSON document must parse, the HTML page and every SVG picture
// must parse as XML, and the CSV tables must be UTF-8, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "evaluation/datafile/run.hpp"
#include "core/errors.hpp"
#include "notation/sinks.hpp"
#include "fuzz/oracle.hpp"
#include "writers/charts.hpp"
#include "writers/csv.hpp"
#include "writers/json.hpp"
#include "writers/page.hpp"
#include "model/run.hpp"
#include "text/decode.hpp"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

void require_xml(std::string_view text) {
  require(fuzz::xml_well_formed(text));
  require(fuzz::valid_utf8(text));
}

}  // namespace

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
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  require(velmor::writers::write_json(f, results, "fuzz.dat", "fuzz.out"));
  std::fclose(f);
  const std::string json(buf, len);
  std::free(buf);
  require(fuzz::json_accepted(json));
  for (const auto& [name, table] : velmor::writers::csv_tables(results)) require(fuzz::valid_utf8(table));
  for (const auto& [name, svg] : velmor::writers::pictures(results)) require_xml(svg);
  const std::string html = velmor::writers::html_page(results, "fuzz.dat", "fuzz.out");
  require_xml(std::string_view(html).substr(html.find("<html")));
  return 0;
}
