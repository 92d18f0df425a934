// A group of the AGS4 file as rows of text by heading, and the file's text
// from its groups: no I/O.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ags/dictionary.hpp"

namespace velmor::ags {

using Row = std::map<std::string, std::string>;  // heading -> text as written; missing: empty

struct Table {
  const Group* group;
  std::vector<Row> rows;
};

// The groups in the order given, each with its GROUP, HEADING, UNIT and TYPE
// lines and a DATA line per row, a blank line between groups; a group
// without rows is left out, so is a heading written only when given that no
// row gives. Every field quoted with inner quotes doubled, every line ends
// in CR LF.
std::string serialise(const std::vector<const Table*>& tables);

}  // namespace velmor::ags
