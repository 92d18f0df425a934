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
// or in brackets (square or round):
//   time_min                / Time [s|min|h]
//   axial_displacement_mm   / Axial displacement [mm]
//   axial_load_kn           / Axial load [N|kN]
//   cell_pressure_kpa       / Cell pressure [kPa|MPa]
//   pore_pressure_kpa       / Pore pressure [kPa|MPa]       (optional)
//   volume_change_cm3       / Volume change [cm3|ml|mm3]    (optional)
// Other columns are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/sheet.hpp"

namespace velmor::import {

// The channels in the units of the import: min, mm, kN, kPa, cm3; one value
// per reading. `line` is the export's line of each reading.
struct LoggerExport {
  std::vector<double> time_min, displacement_mm, load_kn, cell_kpa;
  std::optional<std::vector<double>> pore_kpa, volume_cm3;
  std::vector<int> line;
  char delimiter = ',';
};

// Reads an export; `name` is its path in messages. Refusals name the file,
// the line and the column:
//   "cu-1.csv:4: column 3 \"Axial load [lbf]\": unit lbf is not one of N, kN"
//   "cu-1.csv:9: column 2 (Axial displacement [mm]): \"1.2x\" is not a number"
//   "cu-1.csv:3: no column for the axial load (axial_load_kn or \"Axial load [N|kN]\")"
LoggerExport read_export(std::string_view bytes, const std::string& name);

}  // namespace velmor::import
