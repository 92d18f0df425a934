// The rows of each group of the AGS4 file, one function a group: from the
// results model's identification (PROJ, TRAN), from the tests under their
// specimen keys (LOCA, SAMP, TREG and TRET, TRIG and TRIT), and from the
// rows made (ABBR, UNIT, TYPE). Values as written: ASCII text, numbers in
// the formats of their headings' data types.
#pragma once

#include <string>
#include <vector>

#include "ags/specimens.hpp"
#include "ags/table.hpp"
#include "ags/values.hpp"
#include "model/model.hpp"

namespace velmor::ags {

Table proj_rows(const results::Identification& id);
// `today` (yyyy-mm-dd) stands in for a transfer date the sheet leaves out.
Table tran_rows(const results::Identification& id, const std::string& today);

// One row per location and per sample, in the order the tests use them.
Table loca_rows(const std::vector<KeyedTest>& tests);
Table samp_rows(const std::vector<KeyedTest>& tests);

// TREG (`total` false) or TRIG: one row per specimen key of the group's
// tests, with the data set's c' and phi' in TREG.
Table specimen_rows(const std::vector<KeyedTest>& tests, const Export& values, bool total);
// TRET or TRIT: one row per test of the group.
Table test_rows(const std::vector<KeyedTest>& tests, bool total);

// ABBR: every code of the tables (each value of a heading of type PA), with
// the dictionary's description or that of a code of the laboratory.
Table abbr_rows(const std::vector<const Table*>& tables);
// UNIT and TYPE: every unit and every data type of the groups that have rows.
Table unit_rows(const std::vector<const Table*>& tables);
Table type_rows(const std::vector<const Table*>& tables);

// TREG_FCR for a criterion name: "deviator" -> "Maximum deviator stress".
std::string criterion_text(const std::string& criterion);

}  // namespace velmor::ags
