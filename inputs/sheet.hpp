// The test sheet of an import: what a laboratory writes down about each
// specimen (dimensions, mass, water content, pressures, membrane, drains) and
// where the logger's export of its shearing stage lies, as TOML.
#pragma once

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.hpp"

namespace velmor::import {


enum class SideDrains { none, filter_paper };

// How the specimen was sheared, where the sheet's `drainage` says it
// ("undrained", "drained"); `automatic`: not said (the `type`, else the
// readings, tell). `drainage` otherwise names the boundary of consolidation
// (Boundary).
enum class Drainage { automatic, undrained, drained };

// Where the pore water leaves the specimen while it consolidates: through
// the porous discs at one end or both, or the filter-paper side drains to
// the radial boundary, alone or with one or both ends. `unknown`: not given.
enum class Boundary { unknown, one_end, both_ends, radial, radial_one_end, radial_both_ends };

// The stage numbers of one export that holds a whole test, its stage column
// telling them apart: stages = { saturation = 2, consolidation = 3, shear = 4 },
// or consolidation = [3, 4] for a consolidation in several stages, in the
// order they were run. 0 (or no consolidation number): the stage is not in
// the export.
struct StageNumbers {
  int saturation = 0, shear = 0;
  std::vector<int> consolidation;
};

inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// One [[test]] table. Lengths in mm, masses in g, pressures in kPa.
struct SheetTest {
  int line = 0;          // of its [[test]] header in the sheet
  std::string readings;  // the export's path as written (relative to the sheet); key readings or shear
  // The exports of the saturation and consolidation stages (empty: none),
  // or, with `stages`, the stages of `readings`. A consolidation run in
  // several stages has an export of each, in their order:
  // consolidation = ["c1.csv", "c2.csv"].
  std::string saturation;
  std::vector<std::string> consolidation;
  std::optional<StageNumbers> stages;
  Boundary boundary = Boundary::unknown;
  std::string title;     // empty: not given
  double diameter_mm = 0, height_mm = 0;
  // Not given: NaN, and every quantity that depends on them is left out
  // (densities, void ratio, saturation), never computed from an invented value.
  double mass_g = kNotGiven, water_content_pct = kNotGiven, particle_density_mg_m3 = kNotGiven;
  std::optional<double> final_water_content_pct;
  double cell_pressure_kpa = 0, back_pressure_kpa = 0;
  double consolidation_volume_change_cm3 = 0;  // negative for a decrease
  // Negative for a decrease; not given: not measured.
  std::optional<double> consolidation_height_change_mm;
  std::optional<double> membrane_thickness_mm, membrane_modulus_kpa;
  SideDrains side_drains = SideDrains::none;
  Drainage drainage = Drainage::automatic;
  // The test's kind as the laboratory declared it: a code of the AGS4
  // dictionary (CIUC, CIDC, CAUC, UU...) or CU, CD, UU; empty: not given.
  std::string type;
  int type_line = 0;
};

// One entry of the sheet's [channels] table: a heading of the export as
// written and the channel with its unit it carries, "axial load [kN]".
struct ChannelMap {
  std::string heading, target;
  int line = 0;
};

struct Sheet {
  std::string title;
  std::vector<ChannelMap> channels;
  std::vector<SheetTest> tests;
};

// Reads the sheet's text; `name` is the file name used in messages. An
// unknown key, a missing one, a value of the wrong kind or out of its range
// is refused with its line:
//   "sheet.toml:7: [[test]] 2: diameter_mm must be a number, not a text"
//   "sheet.toml:4: [[test]] 1: unknown key diametre_mm"
Sheet read_sheet(std::string_view text, const std::string& name);

}  // namespace velmor::import
