// A test of the results model from the test sheet and the logger's export of
// its shearing, evaluated by the standards' formulas (evaluation/sheet/formulas.hpp)
// in SI units and double precision: the second way into the model, beside
// the data file and its reduction. The report's own view (its quantities and
// reading columns) stays empty; every output reads the engineering view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inputs/export.hpp"
#include "inputs/sheet.hpp"
#include "model/model.hpp"

namespace velmor::standards {


// The kind the sheet declares (`type`, else `drainage` = "undrained" or
// "drained"); nullopt when it declares none. Without a pore channel an
// undrained test is read in total stresses.
std::optional<results::KindStatement> declared_kind(const import::SheetTest& t, const import::LoggerExport& e);

// Test `number` (from 1) of the sheet, sheared as its export records. Every
// reading gives q, u, σ3′ and the strains with the cell and back pressure of
// that reading; without a pore-pressure channel a drained test's pore
// pressure is its back pressure and an undrained one is a total-stress test.
// The kind is the one declared (`declared_elsewhere`, the report sheet's,
// over the test sheet's), else the one the readings give by the model's
// rule (results::infer_kind); a drained test's area takes its volume change.
// The failure reading is the first of the largest q. Throws
// InputError naming the export's file and line for a reading that
// has no specimen left (ε_a ≥ 1 or ε_v ≥ 1).
//
// With the exports of its saturation and consolidation stages (`stages`),
// the test carries their record (evaluation/sheet/stages.hpp) and its shearing
// starts from the specimen they left: the volume change the saturation's
// export records and the measured change of every consolidation stage, in
// place of the sheet's consolidation_volume_change_cm3 and
// consolidation_height_change_mm (which count, with the saturation's, where
// no consolidation export is given); a stage that leaves no specimen is
// refused with its export's last line.
struct StageExport {
  const import::LoggerExport* readings = nullptr;
  std::string name;  // in messages
};
struct StageExports {
  StageExport saturation;
  std::vector<StageExport> consolidations;  // in the order they were run
};
results::TestModel test_from_export(const import::Sheet& sheet, int number, const import::LoggerExport& e,
                                    const std::string& name, const StageExports& stages = {},
                                    const std::optional<results::KindStatement>& declared_elsewhere = std::nullopt);

}  // namespace velmor::standards
