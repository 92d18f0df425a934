// The export of a data logger: one row per reading of the shearing stage, in
// engineering units, as a delimited text file.
//
// Lines before the header row (comments starting with '#', "key: value" or
// "key,value" metadata) are skipped. The header row is the first that names
// at least two channels; its delimiter (tab, semicolon or comma, tried in
// that order) is the file's. With a semicolon or a tab a decimal comma is read
// as a point. Bytes that are not UTF-8 are read as Windows-1252.
//
// Channels, found by name in either case, with the unit after an underscore
// or in brackets (square or round), or named by the sheet's channel map for
// headings that name neither ("DEV 1 INPUT 1" -> "axial load [kN]"); headings
// are compared without their surrounding blanks:
//   time_min                / Time [ms|s|min|h]
//   date_time               / Date time    (a date and time of day: "2026-11-03 08:15:02.5",
//                                           "2026-11-03T08:15", "03.11.2026 08:15:02";
//                                           read when there is no time channel)
//   axial_displacement_mm   / Axial displacement [mm]
//   axial_load_kn           / Axial load [N|kN]
//   cell_pressure_kpa       / Cell pressure [kPa|MPa]       (optional with the sheet's value)
//   back_pressure_kpa       / Back pressure [kPa|MPa]       (optional: the sheet's value)
//   pore_pressure_kpa       / Pore pressure [kPa|MPa]       (optional)
//   volume_change_cm3       / Volume change [cm3|ml|mm3]    (optional)
//   back_volume_cm3         / Back volume [cm3|ml|mm3]      (optional: the back-pressure
//                                           controller's water, its rise a volume change
//                                           of the specimen of the opposite sign)
//   stage                   / Stage                         (optional: the stage number of
//                                           each reading, in an export of a whole test)
// The axial load and displacement are required where the export holds the
// shearing; a saturation export needs the pore pressure, a consolidation
// export the volume change.
// Other columns are ignored, and so is an empty cell after a trailing
// delimiter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/sheet.hpp"

namespace velmor::import {

// The channels in the units of the import: min, mm, kN, kPa, cm3; one value
// per reading. `line` is the export's line of each reading.
// `cell_kpa` and `back_kpa` hold the sheet's value at every reading when the
// export does not record them (`cell_recorded`, `back_recorded` false).
struct LoggerExport {
  std::vector<double> time_min, displacement_mm, load_kn, cell_kpa, back_kpa;
  std::optional<std::vector<double>> pore_kpa, volume_cm3;
  bool cell_recorded = true, back_recorded = false;
  // Without these channels (an export of saturation or consolidation only)
  // their vectors are empty.
  bool displacement_recorded = true, load_recorded = true;
  std::vector<int> line;
  std::vector<int> stage;      // the stage of each reading; empty without a stage column
  int stage_column = 0;        // from 1; 0: none
  std::string stage_heading;   // as written
  int header_line = 0;
  char delimiter = ',';
  std::vector<std::string> headings;  // the header row's cells as written
};

// What the sheet tells the reader: headings mapped to channels, and the cell
// and back pressure of a test whose export does not record them.
// What the export is read for: each stage needs its channels.
inline constexpr unsigned kNeedShear = 1, kNeedSaturation = 2, kNeedConsolidation = 4;
struct ExportOptions {
  const std::vector<ChannelMap>* channels = nullptr;
  std::optional<double> cell_kpa, back_kpa;
  unsigned needs = kNeedShear;
  bool stage_column = false;  // required: the export holds every stage of a test
  // The stages the sheet names (with stage_column): they must follow each
  // other in time as a test runs them, saturation, consolidation, shearing.
  const StageNumbers* stage_order = nullptr;
};

// Why `target` ("axial load [kN]") names no channel with one of its units;
// empty when it does.
std::string channel_problem(std::string_view target);

// Whether an export's heading is the one a channel map names: compared
// without surrounding blanks, in either case ("Load " is " LOAD").
bool same_heading(std::string_view a, std::string_view b);

// A heading of the sheet's channel map that no export of the sheet has
// (`headings`: the header rows read) is refused at the map's line: the
// channel it names would be missing without a word.
//   "s.toml:3: error: [channels] \"Pore pressure\": no export of the sheet has this heading (...)"
void refuse_unmatched_channels(const std::vector<ChannelMap>& channels, const std::string& sheet_path,
                               const std::vector<std::string>& headings);

// Reads an export; `name` is its path in messages. Refusals name the file,
// the line and the column:
//   "cu-1.csv:4: column 3 \"Axial load [lbf]\": unit lbf is not one of N, kN"
//   "cu-1.csv:9: column 2 (Axial displacement [mm]): \"1.2x\" is not a number"
//   "cu-1.csv:3: no column for the axial load (axial_load_kn or \"Axial load [N|kN]\")"
// An export whose stage column holds two stages or more is read only as the
// export of a whole test (`stage_column`); else it is refused with the
// stages it holds, their readings, and the line of the sheet that names
// them, guessed from the readings:
//   "cu-1.csv:3: column 2 (stage): the export holds stages 1 (4 readings), 2 (201 readings) ... Add to the
//    [[test]] the line stages = { saturation = 2, consolidation = 3, shear = 4 } (...)"
LoggerExport read_export(std::string_view bytes, const std::string& name, const ExportOptions& options = {});

// The readings of one stage of an export of a whole test, with their lines;
// `what` names the stage in the refusal of a stage without readings:
//   "cu-1.csv:4: column 6 (Stage): no reading of stage 3, the consolidation the sheet's stages name"
LoggerExport stage_of(const LoggerExport& e, int stage, const char* what, const std::string& name);

}  // namespace velmor::import
