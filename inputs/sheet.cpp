#include "inputs/sheet.hpp"

#include <cmath>
#include <numbers>
#include <cstring>

#include "inputs/export.hpp"
#include "inputs/toml_sheet.hpp"
#include "model/kind.hpp"

namespace velmor::import {
namespace {

enum class Kind { number, text, texts, table };

// Every key a [[test]] table may hold, and whether it must be there.
struct Key {
  const char* name;
  Kind kind;
  bool required;
};

constexpr Key kTestKeys[] = {
    {"readings", Kind::text, false},
    {"shear", Kind::text, false},
    {"saturation", Kind::text, false},
    {"consolidation", Kind::texts, false},
    {"stages", Kind::table, false},
    {"title", Kind::text, false},
    {"diameter_mm", Kind::number, true},
    {"height_mm", Kind::number, true},
    {"mass_g", Kind::number, false},
    {"water_content_pct", Kind::number, false},
    {"final_water_content_pct", Kind::number, false},
    {"particle_density_mg_m3", Kind::number, false},
    {"cell_pressure_kpa", Kind::number, true},
    {"back_pressure_kpa", Kind::number, true},
    {"consolidation_volume_change_cm3", Kind::number, false},
    {"consolidation_height_change_mm", Kind::number, false},
    {"membrane_thickness_mm", Kind::number, false},
    {"membrane_modulus_kpa", Kind::number, false},
    {"side_drains", Kind::text, false},
    {"drainage", Kind::text, false},
    {"type", Kind::text, false},
};

// The sheet's values; every text of it ends up in the data file.
class Reader {
 public:
  explicit Reader(const inputs::TomlSheet& sheet) : sheet_(sheet) {}
  [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const { sheet_.fail(where, what); }
  std::string text(const toml::node& n, const std::string& path) const { return sheet_.text(n, path, "the data file"); }
  double number(const toml::node& n, const std::string& path) const { return sheet_.number(n, path); }
  long long integer(const toml::node& n, const std::string& path) const { return sheet_.integer(n, path); }

 private:
  const inputs::TomlSheet& sheet_;
};

// A quantity that has to be above zero (a dimension, a mass) or at least
// zero (a water content, a pressure).
void check_range(const Reader& r, const toml::node& n, const std::string& path, double v, bool positive) {
  if (positive ? v > 0 : v >= 0) return;
  r.fail(n.source(), path + (positive ? " must be above 0" : " must not be negative"));
}

// A title becomes a title line of the data file: 80 columns (bytes).
void check_title(const Reader& r, const toml::node& n, const std::string& path, const std::string& s) {
  if (s.size() <= 80) return;
  r.fail(n.source(), path + " is " + std::to_string(s.size()) +
                         " bytes long: a title line of the data file holds 80 (a letter such as \u00dc takes two)");
}

// "both ends" -> Boundary::both_ends; nullopt for a text that names none.
std::optional<Boundary> boundary_of(const std::string& s) {
  if (s == "one end") return Boundary::one_end;
  if (s == "both ends") return Boundary::both_ends;
  if (s == "radial") return Boundary::radial;
  if (s == "radial and one end") return Boundary::radial_one_end;
  if (s == "radial and both ends") return Boundary::radial_both_ends;
  return std::nullopt;
}

// A stage number of `stages`, a whole number.
int stage_number(const Reader& r, const toml::node& n, const std::string& path) {
  const long long v = r.integer(n, path);
  if (v < 0 || v > 1000000) r.fail(n.source(), path + " must be a stage number from 0 to 1000000");
  return static_cast<int>(v);
}

// stages = { saturation = 2, consolidation = 3, shear = 4 }: whole numbers,
// each stage once; consolidation = [3, 4] for a consolidation in several
// stages. The shearing is required, the other two are not.
StageNumbers stage_numbers(const Reader& r, const toml::node& n, const std::string& path) {
  const toml::table* t = n.as_table();
  if (t == nullptr) {
    r.fail(n.source(), path + " must be a table of stage numbers, stages = { saturation = 2, consolidation = 3, "
                              "shear = 4 }, not " + inputs::TomlSheet::kind_of(n));
  }
  StageNumbers out;
  for (const auto& [key, value] : *t) {
    const std::string k(key.str());
    const std::string p = path + "." + k;
    if (k == "saturation" || k == "shear") {
      (k == "shear" ? out.shear : out.saturation) = stage_number(r, value, p);
    } else if (k == "consolidation") {
      if (const toml::array* list = value.as_array()) {
        if (list->empty()) r.fail(value.source(), p + " is empty: name the consolidation's stage numbers, [3, 4]");
        for (std::size_t i = 0; i < list->size(); ++i) {
          out.consolidation.push_back(stage_number(r, *list->get(i), p + "[" + std::to_string(i + 1) + "]"));
        }
      } else {
        out.consolidation.push_back(stage_number(r, value, p));
      }
    } else {
      r.fail(value.source(), p + ": a stage is saturation, consolidation or shear");
    }
  }
  if (out.shear == 0) r.fail(n.source(), path + ".shear is required: the stage number of the shearing");
  std::vector<int> nums = out.consolidation;
  nums.push_back(out.saturation);
  nums.push_back(out.shear);
  for (std::size_t a = 0; a < nums.size(); ++a) {
    for (std::size_t b = a + 1; b < nums.size(); ++b) {
      if (nums[a] != 0 && nums[a] == nums[b]) r.fail(n.source(), path + ": two stages have the number " + std::to_string(nums[a]));
    }
  }
  return out;
}

// consolidation = "c.csv", or ["c1.csv", "c2.csv"] for a consolidation in
// several stages, each with its export.
std::vector<std::string> stage_exports(const Reader& r, const toml::node& n, const std::string& path) {
  std::vector<std::string> out;
  const toml::array* list = n.as_array();
  if (list == nullptr) {
    out.push_back(r.text(n, path));
  } else {
    if (list->empty()) r.fail(n.source(), path + " is empty: name the logger's export of each stage, [\"c1.csv\", \"c2.csv\"]");
    for (std::size_t i = 0; i < list->size(); ++i) out.push_back(r.text(*list->get(i), path + "[" + std::to_string(i + 1) + "]"));
  }
  for (const std::string& s : out) {
    if (s.empty()) r.fail(n.source(), path + " is empty: name the logger's export of this stage");
  }
  return out;
}

}  // namespace

Sheet read_sheet(std::string_view raw, const std::string& name) {
  const inputs::TomlSheet file(raw, name, "a test sheet", true);
  const Reader r(file);
  const toml::table& doc = file.doc();
  const toml::source_region top{{1, 1}, {1, 1}, nullptr};
  Sheet sheet;
  for (const auto& [key, node] : doc) {
    const std::string k(key.str());
    const auto& where = key.source().begin.line ? key.source() : node.source();
    if (k == "title") {
      sheet.title = r.text(node, "title");
      check_title(r, node, "title", sheet.title);
    } else if (k == "channels") {
      const toml::table* map = node.as_table();
      if (map == nullptr) r.fail(where, "channels must be a table: [channels] with lines \"HEADING\" = \"axial load [kN]\"");
      for (const auto& [heading, target] : *map) {
        const auto& at = heading.source().begin.line ? heading.source() : target.source();
        const std::string h(heading.str());
        const std::string path = "[channels] \"" + h + "\"";
        const std::string t = r.text(target, path);
        if (const std::string why = channel_problem(t); !why.empty()) r.fail(at, path + ": " + why);
        sheet.channels.push_back({h, t, static_cast<int>(at.begin.line)});
      }
    } else if (k != "test") {
      r.fail(where, "unknown key " + k + " (the top level holds title, [channels] and the [[test]] tables)");
    }
  }
  if (doc.get("title") == nullptr) r.fail(top, "title is required: the data set's title, title = \"...\"");
  const toml::node* tests = doc.get("test");
  if (tests == nullptr) r.fail(top, "no [[test]] table: each test is one [[test]] table with its readings");
  const toml::array* list = tests->as_array();
  if (list == nullptr || !list->is_array_of_tables()) {
    r.fail(tests->source(), "test must be written as [[test]] tables, one per test");
  }
  int number = 0;
  for (const toml::node& node : *list) {
    ++number;
    const toml::table& t = *node.as_table();
    const std::string at = "[[test]] " + std::to_string(number) + ": ";
    SheetTest st;
    st.line = static_cast<int>(t.source().begin.line);
    for (const auto& [key, value] : t) {
      const std::string k(key.str());
      bool known = false;
      for (const Key& want : kTestKeys) known = known || k == want.name;
      if (!known) r.fail(key.source().begin.line ? key.source() : value.source(), at + "unknown key " + k);
    }
    for (const Key& want : kTestKeys) {
      const toml::node* n = t.get(want.name);
      const std::string path = at + want.name;
      if (n == nullptr) {
        if (want.required) r.fail(t.source(), path + " is required");
        continue;
      }
      const std::string_view k = want.name;
      if (want.kind == Kind::table) {
        st.stages = stage_numbers(r, *n, path);
        continue;
      }
      if (want.kind == Kind::texts) {
        st.consolidation = stage_exports(r, *n, path);
        continue;
      }
      if (want.kind == Kind::text) {
        const std::string s = r.text(*n, path);
        if (k == "drainage") {
          if (s == "undrained") {
            st.drainage = Drainage::undrained;
          } else if (s == "drained") {
            st.drainage = Drainage::drained;
          } else if (const auto b = boundary_of(s)) {
            st.boundary = *b;
          } else {
            r.fail(n->source(), path + " is \"" + s + "\": write \"undrained\" or \"drained\" for the shearing, or "
                                "where the water drains: \"one end\", \"both ends\", \"radial\", \"radial and one "
                                "end\" or \"radial and both ends\"");
          }
        } else if (k == "saturation") {
          if (s.empty()) r.fail(n->source(), path + " is empty: name the logger's export of this stage");
          st.saturation = s;
        } else if (k == "readings" || k == "shear") {
          if (!st.readings.empty()) r.fail(n->source(), at + "readings and shear name the same export: give one");
          if (s.empty()) r.fail(n->source(), path + " is empty: name the logger's export of this test");
          st.readings = s;
        } else if (k == "type") {
          if (!results::test_type_of_code(s)) {
            r.fail(n->source(), path + " is \"" + s + "\": write a test type of the AGS4 dictionary (CIUC, CIDC, "
                                "CAUC, CADC, CK0UC, UU...) or CU, CD or UU");
          }
          if (s.size() > 1 && (s.back() == 'E' || s.substr(s.size() - 2) == "EM")) {
            r.fail(n->source(), path + " is \"" + s + "\": extension tests are not evaluated yet");
          }
          st.type = s;
          st.type_line = static_cast<int>(n->source().begin.line);
        } else if (k == "title") {
          check_title(r, *n, path, s);
          st.title = s;
        } else {
          if (s == "none") {
            st.side_drains = SideDrains::none;
          } else if (s == "filter paper") {
            st.side_drains = SideDrains::filter_paper;
          } else {
            r.fail(n->source(), path + " is \"" + s + "\": write \"none\" or \"filter paper\"");
          }
        }
        continue;
      }
      const double v = r.number(*n, path);
      if (k == "diameter_mm") {
        check_range(r, *n, path, v, true);
        st.diameter_mm = v;
      } else if (k == "height_mm") {
        check_range(r, *n, path, v, true);
        st.height_mm = v;
      } else if (k == "mass_g") {
        check_range(r, *n, path, v, true);
        st.mass_g = v;
      } else if (k == "water_content_pct") {
        check_range(r, *n, path, v, false);
        st.water_content_pct = v;
      } else if (k == "final_water_content_pct") {
        check_range(r, *n, path, v, false);
        st.final_water_content_pct = v;
      } else if (k == "particle_density_mg_m3") {
        check_range(r, *n, path, v, true);
        st.particle_density_mg_m3 = v;
      } else if (k == "cell_pressure_kpa") {
        check_range(r, *n, path, v, false);
        st.cell_pressure_kpa = v;
      } else if (k == "back_pressure_kpa") {
        check_range(r, *n, path, v, false);
        st.back_pressure_kpa = v;
      } else if (k == "consolidation_volume_change_cm3") {
        st.consolidation_volume_change_cm3 = v;
      } else if (k == "consolidation_height_change_mm") {
        st.consolidation_height_change_mm = v;
      } else if (k == "membrane_thickness_mm") {
        check_range(r, *n, path, v, false);
        st.membrane_thickness_mm = v;
      } else if (k == "membrane_modulus_kpa") {
        check_range(r, *n, path, v, false);
        st.membrane_modulus_kpa = v;
      }
    }
    if (st.readings.empty()) r.fail(t.source(), at + "readings is required (or shear): the logger's export of shearing");
    // The shearing's drainage said twice must agree.
    if (!st.type.empty() && st.drainage != Drainage::automatic) {
      const bool drained_type = results::test_type_of_code(st.type) == results::TestType::CD;
      if (drained_type != (st.drainage == Drainage::drained)) {
        r.fail(t.get("drainage")->source(), at + "drainage = \"" + (drained_type ? "undrained" : "drained") +
                                                "\" contradicts type = \"" + st.type + "\"");
      }
    }
    if (st.stages && (!st.saturation.empty() || !st.consolidation.empty())) {
      r.fail(t.get("stages")->source(), at + "stages names the stages of the one export readings; the stages' own "
                                             "exports (saturation, consolidation) go without it");
    }
    // The changes of consolidation are measured or written, not both.
    if (!st.consolidation.empty() || (st.stages && !st.stages->consolidation.empty())) {
      for (const char* key : {"consolidation_volume_change_cm3", "consolidation_height_change_mm"}) {
        if (const toml::node* given = t.get(key)) {
          r.fail(given->source(), at + key + " and the consolidation stage's export: the export measures the "
                                             "consolidation, give one of them");
        }
      }
    }
    if (st.membrane_thickness_mm.value_or(0) > 0 && !st.membrane_modulus_kpa) {
      r.fail(t.source(), at + "membrane_modulus_kpa is required with a membrane thickness above 0");
    }
    // The consolidation must leave a specimen.
    const double v0 = st.diameter_mm * st.diameter_mm * std::numbers::pi / 4 * st.height_mm / 1000;  // cm3
    if (st.consolidation_volume_change_cm3 <= -v0) {
      r.fail(t.get("consolidation_volume_change_cm3")->source(),
             at + "consolidation_volume_change_cm3 removes the whole specimen volume");
    }
    if (st.consolidation_height_change_mm.value_or(0) <= -st.height_mm) {
      r.fail(t.get("consolidation_height_change_mm")->source(),
             at + "consolidation_height_change_mm removes the whole specimen height");
    }
    sheet.tests.push_back(std::move(st));
  }
  return sheet;
}

}  // namespace velmor::import
