#include "import/export.hpp"

#include <fast_float/fast_float.h>

#include <array>
#include <cmath>

#include "text/decode.hpp"
#include "text/escape.hpp"

namespace velmor::import {
namespace {

enum Channel { kTime, kDisplacement, kLoad, kCell, kPore, kVolume, kChannels };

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
      {"time", "time", "time_min or \"Time [s|min|h]\"", {{"s", 1.0 / 60}, {"min", 1}, {"h", 60}}, true},
      {"axial displacement", "axial displacement", "axial_displacement_mm or \"Axial displacement [mm]\"",
       {{"mm", 1}}, true},
      {"axial load", "axial load", "axial_load_kn or \"Axial load [N|kN]\"", {{"n", 0.001}, {"kn", 1}}, true},
      {"cell pressure", "cell pressure", "cell_pressure_kpa or \"Cell pressure [kPa|MPa]\"",
       {{"kpa", 1}, {"mpa", 1000}}, true},
      {"pore pressure", "pore pressure", "pore_pressure_kpa or \"Pore pressure [kPa|MPa]\"",
       {{"kpa", 1}, {"mpa", 1000}}, false},
      {"volume change", "volume change", "volume_change_cm3 or \"Volume change [cm3|ml|mm3]\"",
       {{"cm3", 1}, {"ml", 1}, {"mm3", 0.001}}, false},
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

// The cells of one line. A cell in double quotes may hold the delimiter; a
// doubled quote inside it is one quote.
void split(std::string_view line, char delim, std::vector<std::string>& cells) {
  cells.clear();
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"' && trim(cell).empty()) {
      quoted = true;
    } else if (c == delim) {
      cells.emplace_back(trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.emplace_back(trim(cell));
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

}  // namespace

LoggerExport read_export(std::string_view bytes, const std::string& name) {
  std::string decoded;
  if (!text::is_utf8(bytes)) {
    decoded = text::decode(bytes, "windows-1252").utf8;
    bytes = decoded;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

  LoggerExport out;
  std::array<int, kChannels> column;  // 0-based; -1: absent
  column.fill(-1);
  char delim = 0;
  std::vector<std::string> cells;
  std::size_t pos = 0;
  int line_no = 0;
  std::size_t widest = 0;
  auto next_line = [&](std::string_view& line) {
    if (pos >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    ++line_no;
    return true;
  };
  auto fail = [&](const std::string& what) -> void { throw ImportError(name + ":" + std::to_string(line_no) + ": " + what); };

  // The header row: the first line naming two channels or more.
  std::string_view line;
  while (delim == 0 && next_line(line)) {
    if (trim(line).empty() || trim(line).front() == '#') continue;
    for (const char d : {'\t', ';', ','}) {
      split(line, d, cells);
      int named = 0;
      for (const std::string& c : cells) named += heading(c).channel >= 0 ? 1 : 0;
      if (named >= 2) {
        delim = d;
        break;
      }
    }
  }
  if (delim == 0) {
    throw ImportError(name + ": no header row naming the channels (time, axial displacement, axial load, cell "
                             "pressure, pore pressure, volume change): is this a logger export?");
  }
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Heading h = heading(cells[k]);
    if (h.channel < 0) continue;
    const ChannelInfo& ch = channels()[h.channel];
    const std::string col = "column " + std::to_string(k + 1) + " \"" + cells[k] + "\": ";
    if (column[h.channel] >= 0) {
      fail(col + "a second column for the " + ch.words + " (the first is column " +
           std::to_string(column[h.channel] + 1) + ")");
    }
    const Unit* unit = nullptr;
    for (const Unit& u : ch.units) {
      if (h.unit == u.name) unit = &u;
    }
    if (unit == nullptr) {
      fail(col + (h.unit.empty() ? "no unit" : "unit " + h.unit + " is not") + " one of the units of the " +
           ch.words + ": " + ch.forms);
    }
    column[h.channel] = static_cast<int>(k);
    widest = std::max(widest, k + 1);
  }
  for (int c = 0; c < kChannels; ++c) {
    if (channels()[c].required && column[c] < 0) {
      fail(std::string("no column for the ") + channels()[c].words + " (" + channels()[c].forms + ")");
    }
  }
  out.delimiter = delim;
  const bool decimal_comma = delim != ',';
  std::array<double, kChannels> factor{};
  std::array<std::string, kChannels> title;
  for (int c = 0; c < kChannels; ++c) {
    if (column[c] < 0) continue;
    const Heading h = heading(cells[static_cast<std::size_t>(column[c])]);
    for (const Unit& u : channels()[c].units) {
      if (h.unit == u.name) factor[c] = u.factor;
    }
    title[c] = cells[static_cast<std::size_t>(column[c])];
  }
  if (column[kPore] >= 0) out.pore_kpa.emplace();
  if (column[kVolume] >= 0) out.volume_cm3.emplace();
  std::vector<double>* target[kChannels] = {&out.time_min, &out.displacement_mm, &out.load_kn, &out.cell_kpa,
                                            out.pore_kpa ? &*out.pore_kpa : nullptr,
                                            out.volume_cm3 ? &*out.volume_cm3 : nullptr};
  while (next_line(line)) {
    if (trim(line).empty() || trim(line).front() == '#') continue;
    split(line, delim, cells);
    if (cells.size() < widest) {
      fail("the row has " + std::to_string(cells.size()) + " column" + (cells.size() == 1 ? "" : "s") +
           ", the header " + std::to_string(widest) + " or more");
    }
    for (int c = 0; c < kChannels; ++c) {
      if (column[c] < 0) continue;
      const std::string& cell = cells[static_cast<std::size_t>(column[c])];
      double v = 0;
      if (!parse_number(cell, decimal_comma, v)) {
        fail("column " + std::to_string(column[c] + 1) + " (" + title[c] + "): \"" + cell + "\" is not a number");
      }
      target[c]->push_back(v * factor[c]);
    }
    if (out.time_min.size() >= 2 && out.time_min.back() < out.time_min[out.time_min.size() - 2]) {
      fail("column " + std::to_string(column[kTime] + 1) + " (" + title[kTime] +
           "): the time goes back from the reading before; the readings must be in the order they were taken");
    }
    out.line.push_back(line_no);
  }
  if (out.line.empty()) throw ImportError(name + ": no readings below the header row");
  return out;
}

}  // namespace velmor::import
