// Every output beside the fixed-column report, made in memory from one
// results model and judged: the JSON document parses, the CSV tables are
// UTF-8, the HTML page and every SVG picture parse as XML in UTF-8. A target
// that breaks a judgement traps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/oracle.hpp"
#include "model/run.hpp"
#include "writers/charts.hpp"
#include "writers/csv.hpp"
#include "writers/json.hpp"
#include "writers/page.hpp"

namespace fuzz {

inline void require(bool ok) {
  if (!ok) __builtin_trap();
}

inline void require_xml(std::string_view text) {
  require(xml_well_formed(text));
  require(valid_utf8(text));
}

// `pictures`: the pictures and the page too (the dearest writers).
inline void every_output(const velmor::results::Results& results, const std::string& input,
                         const std::string& report, bool pictures = true) {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  require(velmor::writers::write_json(f, results, input, report));
  std::fclose(f);
  const std::string json(buf, len);
  std::free(buf);
  require(json_accepted(json));
  for (const auto& [name, table] : velmor::writers::csv_tables(results)) require(valid_utf8(table));
  if (!pictures) return;
  for (const auto& [name, svg] : velmor::writers::pictures(results)) require_xml(svg);
  const std::string html = velmor::writers::html_page(results, input, report);
  require_xml(std::string_view(html).substr(html.find("<html")));
}

}  // namespace fuzz
