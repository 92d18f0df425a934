#include "inputs/export.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "inputs/delimited.hpp"
#include "text/decode.hpp"
#include "text/escape.hpp"

namespace velmor::import {
namespace {

using inputs::DelimitedError;
using inputs::DelimitedText;

enum Channel { kTime, kDisplacement, kLoad, kCell, kPore, kVolume, kBack, kDateTime, kStage, kBackVolume, kChannels };

struct Unit {
  const char* name;  // as written, compared in lower case
  double factor;     // to the import's unit
};

struct ChannelInfo {
  const char* name;   // in lower case, words separated by one blank
  const char* words;  // in messages
  const char* forms;  // the two ways of writing its heading
  std::vector<Unit> units;
  bool required;
};

const std::array<ChannelInfo, kChannels>& channels() {
  static const std::array<ChannelInfo, kChannels> c = {{
      {"time", "time", "time_min or \"Time [ms|s|min|h]\"",
       {{"ms", 1.0 / 60000}, {"s", 1.0 / 60}, {"min", 1}, {"h", 60}}, true},
      {"axial displacement", "axial displacement", "axial_displacement_mm or \"Axial displacement [mm]\"",
       {{"mm", 1}}, true},
      {"axial load", "axial load", "axial_load_kn or \"Axial load [N|kN]\"", {{"n", 0.001}, {"kn", 1}}, true},
      {"cell pressure", "cell pressure", "cell_pressure_kpa or \"Cell pressure [kPa|MPa]\"",
       {{"kpa", 1}, {"mpa", 1000}}, true},
      {"pore pressure", "pore pressure", "pore_pressure_kpa or \"Pore pressure [kPa|MPa]\"",
       {{"kpa", 1}, {"mpa", 1000}}, false},
      {"volume change", "volume change", "volume_change_cm3 or \"Volume change [cm3|ml|mm3]\"",
       {{"cm3", 1}, {"ml", 1}, {"mm3", 0.001}}, false},
      {"back pressure", "back pressure", "back_pressure_kpa or \"Back pressure [kPa|MPa]\"",
       {{"kpa", 1}, {"mpa", 1000}}, false},
      {"date time", "date and time", "date_time or \"Date time\" (without a unit)", {{"", 1}}, false},
      {"stage", "stage number", "stage or \"Stage\" (without a unit)", {{"", 1}}, false},
      // The water the back-pressure controller holds: what it gains, the
      // specimen loses, so its change is the volume change with the
      // opposite sign.
      {"back volume", "back volume", "back_volume_cm3 or \"Back volume [cm3|ml|mm3]\"",
       {{"cm3", -1}, {"ml", -1}, {"mm3", -0.001}}, false},
  }};
  return c;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The next row of the export; a row that cannot be split is refused with
// its line and cell.
bool next_row(DelimitedText& rows, char delim, std::vector<std::string>& cells, int& line, const std::string& name) {
  try {
    return rows.next(delim, cells, line);
  } catch (const DelimitedError& e) {
    throw InputError(name, static_cast<std::size_t>(e.line), e.column, "column " + std::to_string(e.cell) + ": " + e.what);
  }
}

// A heading split into the channel's name and its unit:
//   "Axial load [kN]" -> {"axial load", "kn"}   "time_min" -> {"time", "min"}
struct Heading {
  int channel = -1;
  std::string unit;  // lower case, "³" as "3"
};

Heading heading(std::string_view cell) {
  std::string s = lower(trim(cell));
  for (std::size_t at; (at = s.find("\xC2\xB3")) != std::string::npos;) s.replace(at, 2, "3");
  std::string name, unit;
  const std::size_t open = s.find_first_of("[(");
  if (open != std::string::npos) {
    const char close = s[open] == '[' ? ']' : ')';
    const std::size_t end = s.find(close, open);
    name = s.substr(0, open);
    unit = s.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
  } else if (const std::size_t us = s.rfind('_'); us != std::string::npos) {
    name = s.substr(0, us);
    unit = s.substr(us + 1);
  } else {
    name = s;
  }
  // Words separated by one blank, whatever separated them.
  std::string words;
  for (char c : name) {
    if (c == '_' || c == '-' || c == ' ' || c == '\t') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += c;
    }
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  if (words == "datetime" || words == "date and time") words = "date time";
  Heading h;
  h.unit = std::string(trim(unit));
  for (int c = 0; c < kChannels; ++c) {
    if (words == channels()[c].name) h.channel = c;
  }
  // "time_min" splits at its last underscore; "axial_displacement" without a
  // unit names the channel whole.
  if (h.channel < 0 && open == std::string::npos) {
    std::string whole;
    for (char c : s) whole += (c == '_' || c == '-') ? ' ' : c;
    for (int c = 0; c < kChannels; ++c) {
      if (whole == channels()[c].name) {
        h.channel = c;
        h.unit.clear();
      }
    }
  }
  return h;
}

// The entry of the sheet's channel map that names a heading; null: none.
const ChannelMap* mapped(std::string_view cell, const ExportOptions& o) {
  if (o.channels == nullptr) return nullptr;
  for (const ChannelMap& m : *o.channels) {
    if (same_heading(m.heading, cell)) return &m;
  }
  return nullptr;
}

// A heading through the sheet's channel map first: a heading the map names
// carries the map's channel and unit.
Heading classify(std::string_view cell, const ExportOptions& o) {
  if (const ChannelMap* m = mapped(cell, o)) return heading(m->target);
  return heading(cell);
}

// Days from 1970-01-01 to a date of the Gregorian calendar.
long days_from_civil(long y, long m, long d) {
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A date and time of day as minutes since 1970-01-01 00:00:
// "2026-11-03 08:15:02.5", "2026-11-03T08:15", "03.11.2026 08:15:02".
bool parse_date_time(std::string_view s, double& minutes) {
  s = trim(s);
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  auto digits = [&](std::size_t at, std::size_t n, long& v) {
    if (at + n > s.size()) return false;
    v = 0;
    for (std::size_t k = at; k < at + n; ++k) {
      if (s[k] < '0' || s[k] > '9') return false;
      v = v * 10 + (s[k] - '0');
    }
    return true;
  };
  long y = 0, mo = 0, d = 0, h = 0, mi = 0;
  std::size_t at = 0;
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d)) return false;
  } else if (s.size() >= 10 && s[2] == '.' && s[5] == '.') {
    if (!digits(0, 2, d) || !digits(3, 2, mo) || !digits(6, 4, y)) return false;
  } else {
    return false;
  }
  at = 10;
  if (at >= s.size() || (s[at] != ' ' && s[at] != 'T')) return false;
  ++at;
  if (!digits(at, 2, h) || at + 2 >= s.size() || s[at + 2] != ':' || !digits(at + 3, 2, mi)) return false;
  at += 5;
  double sec = 0;
  if (at < s.size()) {
    if (s[at] != ':') return false;
    const std::string_view rest = s.substr(at + 1);
    const auto r = fast_float::from_chars(rest.data(), rest.data() + rest.size(), sec);
    if (rest.empty() || rest[0] < '0' || rest[0] > '9' || r.ec != std::errc() || r.ptr != rest.data() + rest.size() ||
        !(sec < 61)) {
      return false;
    }
  }
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59) return false;
  minutes = static_cast<double>(days_from_civil(y, mo, d)) * 1440 + static_cast<double>(h * 60 + mi) + sec / 60;
  return true;
}

bool parse_number(std::string_view cell, bool decimal_comma, double& v) {
  std::string_view s = trim(cell);
  std::string buf;
  if (decimal_comma && s.find(',') != std::string_view::npos) {
    buf.assign(s);
    for (char& c : buf) {
      if (c == ',') c = '.';
    }
    s = buf;
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = fast_float::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// The records of an export as they are read: the current row's cells and
// line, and the refusal at that row.
struct Rows {
  Rows(std::string_view bytes, const std::string& file) : text(bytes, true), name(file) {}
  DelimitedText text;
  const std::string& name;
  std::vector<std::string> cells;
  int line = 0;

  // The next row split at `delim`; false at the end of the text.
  bool next(char delim) { return next_row(text, delim, cells, line, name); }
  // At the current row's line, and at the column where the cell `cell` (from
  // 0) starts; no column for a fault of the row as a whole.
  [[noreturn]] void fail(const std::string& what, long cell = -1) const {
    const std::vector<std::size_t>& at = text.columns();
    throw InputError(name, static_cast<std::size_t>(line),
                     cell >= 0 && static_cast<std::size_t>(cell) < at.size() ? at[static_cast<std::size_t>(cell)] : 0,
                     what);
  }
};

// The header row: the first line naming two channels or more, split at the
// first delimiter (tab, semicolon, comma) that shows them. Lines before it
// are skipped; it becomes the current row. Returns its delimiter.
char find_header(Rows& rows, const ExportOptions& options) {
  char delim = 0;
  for (std::string_view line = rows.text.peek_line(); delim == 0 && !line.empty(); line = rows.text.peek_line()) {
    for (const char d : {'\t', ';', ','}) {
      DelimitedText::split(line, d, rows.cells);
      int named = 0;
      for (const std::string& c : rows.cells) named += classify(c, options).channel >= 0 ? 1 : 0;
      if (named >= 2) {
        delim = d;
        break;
      }
    }
    if (delim == 0) rows.text.skip_line();
  }
  if (delim == 0) {
    throw InputError(rows.name, 0, 0, "no header row naming the channels (time, axial displacement, axial load, cell "
                                      "pressure, pore pressure, volume change): is this a logger export? Headings "
                                      "that name no channel are mapped to channels by the sheet's [channels] table");
  }
  rows.next(delim);
  return delim;
}

// Where the header puts each channel and how its cells are read.
struct Columns {
  std::array<int, kChannels> at;            // 0-based; -1: absent
  std::array<double, kChannels> factor{};   // to the import's unit
  std::array<std::string, kChannels> title;  // the heading as written
  std::size_t widest = 0;                   // the cells a row must have
  std::size_t headings = 0;                 // the cells of the header row
  bool by_date = false;                     // the date and time give the time
  bool volume() const { return at[kVolume] >= 0 || at[kBackVolume] >= 0; }
};

// The header row's headings as channels. A channel in two columns, or
// with a unit that is not one of its own, is refused at its heading; a
// heading that names no channel is ignored.
Columns classify_headings(const Rows& header, const ExportOptions& options) {
  Columns out;
  out.at.fill(-1);
  const std::vector<std::string>& cells = header.cells;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Heading h = classify(cells[k], options);
    if (h.channel < 0) continue;
    // The back volume is the volume change read the other way round: one
    // column of the two.
    if ((h.channel == kVolume && out.at[kBackVolume] >= 0) || (h.channel == kBackVolume && out.at[kVolume] >= 0)) {
      header.fail("column " + std::to_string(k + 1) + " \"" + cells[k] + "\": a second column for the volume change "
                  "(the first is column " + std::to_string(std::max(out.at[kVolume], out.at[kBackVolume]) + 1) + ")",
                  static_cast<long>(k));
    }
    const ChannelInfo& ch = channels()[h.channel];
    const std::string col = "column " + std::to_string(k + 1) + " \"" + cells[k] + "\": ";
    if (out.at[h.channel] >= 0) {
      header.fail(col + "a second column for the " + ch.words + " (the first is column " +
                      std::to_string(out.at[h.channel] + 1) + ")",
                  static_cast<long>(k));
    }
    const Unit* unit = nullptr;
    for (const Unit& u : ch.units) {
      if (h.unit == u.name) unit = &u;
    }
    // A heading that carries a unit of its channel says what its cells are
    // in; a map that reads them in another unit would scale every reading.
    if (const ChannelMap* m = mapped(cells[k], options)) {
      const Heading own = heading(cells[k]);
      bool own_unit = false;
      for (const Unit& u : ch.units) own_unit = own_unit || own.unit == u.name;
      if (own_unit && own.unit != h.unit) {
        header.fail(col + "the sheet's [channels] (line " + std::to_string(m->line) + ") reads it as \"" + m->target +
                        "\", in a unit its heading does not give: give the heading's own unit in the map",
                    static_cast<long>(k));
      }
    }
    if (unit == nullptr) {
      header.fail(col + (h.unit.empty() ? "no unit" : "unit " + h.unit + " is not") + " one of the units of the " +
                      ch.words + ": " + ch.forms,
                  static_cast<long>(k));
    }
    out.at[h.channel] = static_cast<int>(k);
    out.factor[h.channel] = unit->factor;
    out.title[h.channel] = cells[k];
    out.widest = std::max(out.widest, k + 1);
  }
  out.headings = cells.size();
  // A date-and-time column times the readings only when no column gives the
  // time itself.
  out.by_date = out.at[kTime] < 0 && out.at[kDateTime] >= 0;
  if (!out.by_date) out.at[kDateTime] = -1;
  return out;
}

// The channels the stages read from the export, refused at the header row
// when missing: the shearing its load and displacement, the saturation its
// pore pressure, the consolidation its volume change; the time (or a date
// and time) always, and the cell pressure unless the sheet gives it.
void require_columns(const Rows& header, const Columns& columns, const ExportOptions& options) {
  const std::array<int, kChannels>& column = columns.at;
  const bool shear = options.needs & kNeedShear;
  if ((options.needs & kNeedConsolidation) && !columns.volume()) {
    header.fail("no column for the volume change of consolidation (volume_change_cm3 or \"Volume change "
                "[cm3|ml|mm3]\", or the back-pressure controller's back_volume_cm3 or \"Back volume [cm3|ml|mm3]\")");
  }
  if ((options.needs & kNeedSaturation) && column[kPore] < 0) {
    header.fail("no column for the pore pressure, which the B checks of saturation read (pore_pressure_kpa or "
                "\"Pore pressure [kPa|MPa]\")");
  }
  if (options.stage_column && column[kStage] < 0) {
    header.fail("no column for the stage number, which the sheet's stages = {...} reads (stage or \"Stage\")");
  }
  for (int c = 0; c < kChannels; ++c) {
    const bool wanted = channels()[c].required && !(c == kTime && columns.by_date) &&
                        !(c == kCell && options.cell_kpa) && (shear || (c != kDisplacement && c != kLoad));
    if (wanted && column[c] < 0) {
      header.fail(std::string("no column for the ") + channels()[c].words + " (" + channels()[c].forms +
                  (c == kTime ? ", or a date and time: " + std::string(channels()[kDateTime].forms) : std::string()) +
                  ")");
    }
  }
}

// The readings below the header row, one per row, in the import's units;
// `lines` is room for them. A cell pressure or back pressure the export does
// not record is the sheet's at every reading. A row that is short, a cell
// that is not a number (a date and time, a stage number) or a time that goes
// back is refused at its cell.
LoggerExport read_rows(Rows& rows, const Columns& columns, char delim, const ExportOptions& options,
                       std::size_t lines) {
  const std::array<int, kChannels>& column = columns.at;
  const std::array<std::string, kChannels>& title = columns.title;
  LoggerExport out;
  out.delimiter = delim;
  if (column[kPore] >= 0) out.pore_kpa.emplace();
  if (columns.volume()) out.volume_cm3.emplace();
  out.displacement_recorded = column[kDisplacement] >= 0;
  out.load_recorded = column[kLoad] >= 0;
  if (column[kStage] >= 0) {
    out.stage_column = column[kStage] + 1;
    out.stage_heading = title[kStage];
  }
  for (std::vector<double>* v : {&out.time_min, &out.displacement_mm, &out.load_kn, &out.cell_kpa, &out.back_kpa}) {
    v->reserve(lines);
  }
  if (out.pore_kpa) out.pore_kpa->reserve(lines);
  if (out.volume_cm3) out.volume_cm3->reserve(lines);
  out.line.reserve(lines);
  out.cell_recorded = column[kCell] >= 0;
  out.back_recorded = column[kBack] >= 0;
  std::vector<double>* target[kChannels] = {&out.time_min, &out.displacement_mm, &out.load_kn, &out.cell_kpa,
                                            out.pore_kpa ? &*out.pore_kpa : nullptr,
                                            out.volume_cm3 ? &*out.volume_cm3 : nullptr,
                                            &out.back_kpa, &out.time_min, nullptr,
                                            out.volume_cm3 ? &*out.volume_cm3 : nullptr};
  const bool decimal_comma = delim != ',';
  const int time_column = columns.by_date ? column[kDateTime] : column[kTime];
  const int time_channel = columns.by_date ? kDateTime : kTime;
  double first_date = 0;
  while (rows.next(delim)) {
    const std::vector<std::string>& cells = rows.cells;
    if (cells.size() < columns.widest) {
      rows.fail("the row has " + std::to_string(cells.size()) + " column" + (cells.size() == 1 ? "" : "s") +
                ", the header " + std::to_string(columns.widest) + " or more");
    }
    // A cell beyond the headings belongs to no channel: its row was split
    // where the header was not (a decimal comma in a comma-separated file, a
    // delimiter inside a value), and its values may have moved. Empty cells
    // there (a trailing delimiter) hold nothing.
    for (std::size_t k = columns.headings; k < cells.size(); ++k) {
      if (trim(cells[k]).empty()) continue;
      rows.fail("the row has " + std::to_string(cells.size()) + " columns, the header " +
                    std::to_string(columns.headings) + ": \"" + cells[k] + "\" in column " + std::to_string(k + 1) +
                    " has no heading" +
                    (delim == ',' ? " (a decimal comma in a comma-separated export splits its numbers in two)" : ""),
                static_cast<long>(k));
    }
    for (int c = 0; c < kChannels; ++c) {
      if (column[c] < 0) continue;
      const std::string& cell = cells[static_cast<std::size_t>(column[c])];
      double v = 0;
      if (c == kDateTime) {
        if (!parse_date_time(cell, v)) {
          rows.fail("column " + std::to_string(column[c] + 1) + " (" + title[c] + "): \"" + cell +
                        "\" is not a date and time such as 2026-11-03 08:15:02.5 or 03.11.2026 08:15:02",
                    column[c]);
        }
        // Minutes from the first reading.
        if (out.line.empty()) first_date = v;
        target[c]->push_back(v - first_date);
        continue;
      }
      if (!parse_number(cell, decimal_comma, v)) {
        rows.fail("column " + std::to_string(column[c] + 1) + " (" + title[c] + "): \"" + cell + "\" is not a number",
                  column[c]);
      }
      if (c == kStage) {
        if (v != std::floor(v) || v < 0 || v > 1000000) {
          rows.fail("column " + std::to_string(column[c] + 1) + " (" + title[c] + "): \"" + cell +
                        "\" is not a stage number (a whole number from 0)",
                    column[c]);
        }
        out.stage.push_back(static_cast<int>(v));
        continue;
      }
      target[c]->push_back(v * columns.factor[c]);
    }
    if (!out.cell_recorded) out.cell_kpa.push_back(options.cell_kpa.value_or(0));
    if (!out.back_recorded) out.back_kpa.push_back(options.back_kpa.value_or(0));
    if (out.time_min.size() >= 2 && out.time_min.back() < out.time_min[out.time_min.size() - 2]) {
      rows.fail("column " + std::to_string(time_column + 1) + " (" + title[time_channel] +
                    "): the time goes back from the reading before; the readings must be in the order they were "
                    "taken",
                time_column);
    }
    out.line.push_back(rows.line);
  }
  return out;
}

// What one stage of an export holds: its readings and the changes the guess
// of its part in the test reads.
struct StageSpan {
  int number = 0;
  std::size_t readings = 0;
  double load_range = 0, back_range = 0, displacement_gain = 0, volume_change = 0;
};

// An export whose stage column tells two stages or more apart, read with no
// `stages` in the sheet: read whole, the set-up, saturation and
// consolidation would be sheared in silence, so it is refused with the
// stages it holds and the sheet's line that names them. The numbers are
// guessed from the readings where they allow it: the shearing is the stage
// whose axial load ranges widest (else whose displacement grows most, else
// the last); of the stages before it, the saturation is the one whose back
// pressure ranges widest, by more than the 1 kPa of a hold, where the pore
// pressure is recorded; the consolidation, those after the saturation whose
// volume changes by 0.01 cm3 or more.
void refuse_stages_unnamed(const LoggerExport& e, const std::string& name) {
  std::vector<StageSpan> spans;  // in the order of their first reading
  std::vector<double> lo_load, hi_load, lo_back, hi_back, first_disp, first_vol;
  for (std::size_t i = 0; i < e.stage.size(); ++i) {
    std::size_t k = 0;
    while (k < spans.size() && spans[k].number != e.stage[i]) ++k;
    if (k == spans.size()) {
      spans.push_back({e.stage[i]});
      lo_load.push_back(e.load_recorded ? e.load_kn[i] : 0);
      hi_load.push_back(lo_load.back());
      lo_back.push_back(e.back_kpa[i]);
      hi_back.push_back(e.back_kpa[i]);
      first_disp.push_back(e.displacement_recorded ? e.displacement_mm[i] : 0);
      first_vol.push_back(e.volume_cm3 ? (*e.volume_cm3)[i] : 0);
    }
    StageSpan& s = spans[k];
    ++s.readings;
    if (e.load_recorded) {
      lo_load[k] = std::min(lo_load[k], e.load_kn[i]);
      hi_load[k] = std::max(hi_load[k], e.load_kn[i]);
      s.load_range = hi_load[k] - lo_load[k];
    }
    lo_back[k] = std::min(lo_back[k], e.back_kpa[i]);
    hi_back[k] = std::max(hi_back[k], e.back_kpa[i]);
    s.back_range = hi_back[k] - lo_back[k];
    if (e.displacement_recorded) s.displacement_gain = e.displacement_mm[i] - first_disp[k];
    if (e.volume_cm3) s.volume_change = (*e.volume_cm3)[i] - first_vol[k];
  }
  if (spans.size() < 2) return;

  std::size_t shear = spans.size() - 1;
  for (const bool by_load : {true, false}) {
    double best = 0;
    bool found = false;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      const double x = by_load ? spans[k].load_range : spans[k].displacement_gain;
      if (x > best) {
        best = x;
        shear = k;
        found = true;
      }
    }
    if (found) break;
  }
  std::size_t saturation = shear;  // none
  double widest = 1.0;             // kPa, the pressures of a hold
  for (std::size_t k = 0; k < shear && e.pore_kpa; ++k) {
    if (spans[k].back_range > widest) {
      widest = spans[k].back_range;
      saturation = k;
    }
  }
  std::vector<int> consolidation;
  for (std::size_t k = saturation == shear ? 0 : saturation + 1; k < shear; ++k) {
    if (std::fabs(spans[k].volume_change) >= 0.01) consolidation.push_back(spans[k].number);
  }
  std::string line = "stages = { ";
  if (saturation != shear) line += "saturation = " + std::to_string(spans[saturation].number) + ", ";
  if (consolidation.size() == 1) line += "consolidation = " + std::to_string(consolidation[0]) + ", ";
  if (consolidation.size() > 1) {
    line += "consolidation = [";
    for (std::size_t k = 0; k < consolidation.size(); ++k) line += (k ? ", " : "") + std::to_string(consolidation[k]);
    line += "], ";
  }
  line += "shear = " + std::to_string(spans[shear].number) + " }";

  std::string held;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    held += k == 0 ? "" : k + 1 == spans.size() ? " and " : ", ";
    held += std::to_string(spans[k].number) + " (" + std::to_string(spans[k].readings) + " reading" +
            (spans[k].readings == 1 ? "" : "s") + ")";
  }
  throw InputError(name, static_cast<std::size_t>(e.header_line), 0, "column " + std::to_string(e.stage_column) + " (" +
                    e.stage_heading + "): the export holds stages " + held +
                    ", and the sheet's [[test]] names none of them: read whole, every stage would be evaluated as "
                    "shearing. Add to the [[test]] the line " + line +
                    " (the numbers guessed from the readings: check them against the logger's record)");
}

// The stages a sheet names follow each other in time as a test runs them:
// saturation, consolidation (in its stages' order), shearing. A reading of
// a named stage after one of a later stage is a stray row or a stage named
// wrongly, refused at its line.
void refuse_stages_out_of_order(const LoggerExport& e, const StageNumbers& s, const std::string& name) {
  std::vector<std::pair<int, std::string>> order;  // stage number, what the sheet names it
  if (s.saturation) order.emplace_back(s.saturation, "saturation");
  for (const int c : s.consolidation) order.emplace_back(c, "consolidation");
  order.emplace_back(s.shear, "shearing");
  auto rank = [&](int stage) {
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (order[k].first == stage) return static_cast<int>(k);
    }
    return -1;
  };
  int latest = -1;
  std::size_t latest_at = 0;
  for (std::size_t i = 0; i < e.stage.size(); ++i) {
    const int r = rank(e.stage[i]);
    if (r < 0) continue;
    if (r < latest) {
      const auto& [now, now_what] = order[static_cast<std::size_t>(r)];
      const auto& [before, before_what] = order[static_cast<std::size_t>(latest)];
      throw InputError(name, static_cast<std::size_t>(e.line[i]), 0,
                       "column " + std::to_string(e.stage_column) + " (" + e.stage_heading + "): a reading of stage " +
                           std::to_string(now) + " (the " + now_what + ") after one of stage " +
                           std::to_string(before) + " (the " + before_what + ", line " +
                           std::to_string(e.line[latest_at]) +
                           "): the stages the sheet names must follow each other in time, saturation, "
                           "consolidation, shearing");
    }
    if (r > latest) {
      latest = r;
      latest_at = i;
    }
  }
}

}  // namespace

std::string channel_problem(std::string_view target) {
  const Heading h = heading(target);
  if (h.channel < 0) {
    std::string names;
    for (const ChannelInfo& c : channels()) names += std::string(names.empty() ? "" : ", ") + c.name;
    return "\"" + std::string(trim(target)) + "\" names no channel: write one of " + names +
           ", with its unit in brackets, such as \"axial load [kN]\"";
  }
  const ChannelInfo& ch = channels()[h.channel];
  for (const Unit& u : ch.units) {
    if (h.unit == u.name) return {};
  }
  return (h.unit.empty() ? "\"" + std::string(trim(target)) + "\" has no unit" : "unit " + h.unit + " is not") +
         std::string(h.unit.empty() ? ": write one of the units of the " : " one of the units of the ") + ch.words +
         ": " + ch.forms;
}

LoggerExport read_export(std::string_view bytes, const std::string& name, const ExportOptions& options) {
  if (const std::size_t line = inputs::overlong_line(bytes)) {
    throw InputError(name, line, 0, inputs::overlong_line_words(bytes, line));
  }
  std::string decoded;
  if (auto wide = text::utf16_text(bytes)) {
    decoded = std::move(*wide);
    bytes = decoded;
  } else if (!text::is_utf8(bytes)) {
    decoded = text::decode(bytes, "windows-1252").utf8;
    bytes = decoded;
  }
  Rows rows(bytes, name);
  const char delim = find_header(rows, options);
  const int header_line = rows.line;
  const Columns columns = classify_headings(rows, options);
  require_columns(rows, columns, options);
  // Room for a reading per line, so that a long export is not copied as its
  // columns grow.
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  std::vector<std::string> headings = rows.cells;
  LoggerExport out = read_rows(rows, columns, delim, options, lines);
  out.header_line = header_line;
  out.headings = std::move(headings);
  if (out.line.empty()) throw InputError(name, 0, 0, "no readings below the header row");
  if (!options.stage_column && out.stage_column != 0) refuse_stages_unnamed(out, name);
  if (options.stage_order != nullptr && out.stage_column != 0) refuse_stages_out_of_order(out, *options.stage_order, name);
  return out;
}

bool same_heading(std::string_view a, std::string_view b) { return lower(trim(a)) == lower(trim(b)); }

void refuse_unmatched_channels(const std::vector<ChannelMap>& channels, const std::string& sheet_path,
                               const std::vector<std::string>& headings) {
  for (const ChannelMap& m : channels) {
    bool found = false;
    for (const std::string& h : headings) found = found || same_heading(m.heading, h);
    if (!found) {
      throw InputError(sheet_path, static_cast<std::size_t>(m.line), 0,
                       "[channels] \"" + m.heading + "\": no export of the sheet has this heading, so the " +
                           m.target + " it names would be missing (check its spelling against the export's header row)");
    }
  }
}

LoggerExport stage_of(const LoggerExport& e, int stage, const char* what, const std::string& name) {
  LoggerExport out;
  out.delimiter = e.delimiter;
  out.cell_recorded = e.cell_recorded;
  out.back_recorded = e.back_recorded;
  out.displacement_recorded = e.displacement_recorded;
  out.load_recorded = e.load_recorded;
  out.header_line = e.header_line;
  if (e.pore_kpa) out.pore_kpa.emplace();
  if (e.volume_cm3) out.volume_cm3.emplace();
  auto take = [](std::vector<double>& to, const std::vector<double>& from, std::size_t i) {
    if (i < from.size()) to.push_back(from[i]);
  };
  for (std::size_t i = 0; i < e.stage.size(); ++i) {
    if (e.stage[i] != stage) continue;
    take(out.time_min, e.time_min, i);
    take(out.displacement_mm, e.displacement_mm, i);
    take(out.load_kn, e.load_kn, i);
    take(out.cell_kpa, e.cell_kpa, i);
    take(out.back_kpa, e.back_kpa, i);
    if (e.pore_kpa) take(*out.pore_kpa, *e.pore_kpa, i);
    if (e.volume_cm3) take(*out.volume_cm3, *e.volume_cm3, i);
    out.line.push_back(e.line[i]);
  }
  if (out.line.empty()) {
    throw InputError(name, static_cast<std::size_t>(e.header_line), 0, "column " + std::to_string(e.stage_column) +
                      " (" + e.stage_heading + "): no reading of stage " + std::to_string(stage) + ", the " + what +
                      " the sheet's stages name");
  }
  return out;
}

}  // namespace velmor::import
