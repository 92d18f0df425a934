#include "inputs/sheet.hpp"

#include <cmath>
#include <numbers>
#include <cstring>

#include "inputs/export.hpp"
#include "inputs/toml_sheet.hpp"
#include "model/kind.hpp"

namespace velmor::import {
namespace {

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

// One value of a [[test]] table as a key's reader sees it: the node, the
// key's path in messages ("[[test]] 2: diameter_mm") and the test's prefix
// ("[[test]] 2: ").
struct Value {
  const Reader& r;
  const toml::node& node;
  const std::string& path;
  const std::string& at;
  [[noreturn]] void fail(const std::string& what) const { r.fail(node.source(), what); }
  std::string text() const { return r.text(node, path); }
};

// Reads one key's value into the test, refusing a value of the wrong kind or
// out of its range.
using ReadKey = void (*)(const Value&, SheetTest&);

// The values a quantity of the sheet may take, in its key's unit: what a
// specimen of a triaxial cell can be, from the smallest laboratory specimen
// to the largest cells for rockfill, with room to spare. A value outside is
// a slip of the keyboard or of a unit, and inside it no formula of the
// evaluation leaves the finite numbers (a diameter of 1e-200 mm would make
// the specimen's volume 0).
struct Range {
  double low, high;
  const char* words;  // "from 1 to 1000"
};
constexpr Range kSize{1, 1000, "from 1 to 1000"};                  // diameter, mm
constexpr Range kHeight{1, 2000, "from 1 to 2000"};                // mm
constexpr Range kMass{0.1, 1e7, "from 0.1 to 10000000"};           // g: up to 10 t
constexpr Range kWater{0, 2000, "from 0 to 2000"};                 // %: peats reach 1500
constexpr Range kParticleDensity{1, 10, "from 1 to 10"};           // Mg/m3
constexpr Range kPressure{0, 1e5, "from 0 to 100000"};             // kPa: 100 MPa
constexpr Range kVolumeChange{-1e7, 1e7, "from -10000000 to 10000000"};  // cm3
constexpr Range kHeightChange{-2000, 2000, "from -2000 to 2000"};  // mm
constexpr Range kMembraneThickness{0, 10, "from 0 to 10"};         // mm
constexpr Range kMembraneModulus{0, 1e7, "from 0 to 10000000"};    // kPa

// A number into the member `Field`, refused outside its range.
template <auto Field, const Range& range>
void number_into(const Value& v, SheetTest& st) {
  const double x = v.r.number(v.node, v.path);
  if (!(x >= range.low && x <= range.high)) v.fail(v.path + " must be " + range.words);
  st.*Field = x;
}

// readings = "cu-1.csv", or shear = "cu-1.csv": the export of the shearing,
// named once.
void read_readings(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  if (!st.readings.empty()) v.fail(v.at + "readings and shear name the same export: give one");
  if (s.empty()) v.fail(v.path + " is empty: name the logger's export of this test");
  st.readings = s;
}

void read_saturation(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  if (s.empty()) v.fail(v.path + " is empty: name the logger's export of this stage");
  st.saturation = s;
}

void read_consolidation(const Value& v, SheetTest& st) { st.consolidation = stage_exports(v.r, v.node, v.path); }

void read_stages(const Value& v, SheetTest& st) { st.stages = stage_numbers(v.r, v.node, v.path); }

void read_title(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  check_title(v.r, v.node, v.path, s);
  st.title = s;
}

void read_side_drains(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  if (s == "none") {
    st.side_drains = SideDrains::none;
  } else if (s == "filter paper") {
    st.side_drains = SideDrains::filter_paper;
  } else {
    v.fail(v.path + " is \"" + s + "\": write \"none\" or \"filter paper\"");
  }
}

// The shearing's drainage ("undrained", "drained"), or the boundary the
// water leaves through while the specimen consolidates.
void read_drainage(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  if (s == "undrained") {
    st.drainage = Drainage::undrained;
  } else if (s == "drained") {
    st.drainage = Drainage::drained;
  } else if (const auto b = boundary_of(s)) {
    st.boundary = *b;
  } else {
    v.fail(v.path + " is \"" + s + "\": write \"undrained\" or \"drained\" for the shearing, or "
                    "where the water drains: \"one end\", \"both ends\", \"radial\", \"radial and one "
                    "end\" or \"radial and both ends\"");
  }
}

// A test type of the AGS4 dictionary or CU, CD, UU; extension tests are not
// evaluated.
void read_type(const Value& v, SheetTest& st) {
  const std::string s = v.text();
  if (!results::test_type_of_code(s)) {
    v.fail(v.path + " is \"" + s + "\": write a test type of the AGS4 dictionary (CIUC, CIDC, "
                    "CAUC, CADC, CK0UC, UU...) or CU, CD or UU");
  }
  if (s.size() > 1 && (s.back() == 'E' || s.substr(s.size() - 2) == "EM")) {
    v.fail(v.path + " is \"" + s + "\": extension tests are not evaluated yet");
  }
  st.type = s;
  st.type_line = static_cast<int>(v.node.source().begin.line);
}

// Every key a [[test]] table may hold, whether it must be there, and how its
// value is read. The keys are read in this order, so that of two faults the
// one of the earlier key is reported.
struct Key {
  const char* name;
  bool required;
  ReadKey read;
};

constexpr Key kTestKeys[] = {
    {"readings", false, read_readings},
    {"shear", false, read_readings},
    {"saturation", false, read_saturation},
    {"consolidation", false, read_consolidation},
    {"stages", false, read_stages},
    {"title", false, read_title},
    {"diameter_mm", true, number_into<&SheetTest::diameter_mm, kSize>},
    {"height_mm", true, number_into<&SheetTest::height_mm, kHeight>},
    {"mass_g", false, number_into<&SheetTest::mass_g, kMass>},
    {"water_content_pct", false, number_into<&SheetTest::water_content_pct, kWater>},
    {"final_water_content_pct", false, number_into<&SheetTest::final_water_content_pct, kWater>},
    {"particle_density_mg_m3", false, number_into<&SheetTest::particle_density_mg_m3, kParticleDensity>},
    {"cell_pressure_kpa", true, number_into<&SheetTest::cell_pressure_kpa, kPressure>},
    {"back_pressure_kpa", true, number_into<&SheetTest::back_pressure_kpa, kPressure>},
    {"consolidation_volume_change_cm3", false, number_into<&SheetTest::consolidation_volume_change_cm3, kVolumeChange>},
    {"consolidation_height_change_mm", false, number_into<&SheetTest::consolidation_height_change_mm, kHeightChange>},
    {"membrane_thickness_mm", false, number_into<&SheetTest::membrane_thickness_mm, kMembraneThickness>},
    {"membrane_modulus_kpa", false, number_into<&SheetTest::membrane_modulus_kpa, kMembraneModulus>},
    {"side_drains", false, read_side_drains},
    {"drainage", false, read_drainage},
    {"type", false, read_type},
};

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
        // Headings are matched without case: "T" and "t" are one heading.
        for (const ChannelMap& before : sheet.channels) {
          if (same_heading(before.heading, h)) {
            r.fail(at, path + ": the heading of [channels] \"" + before.heading + "\" (line " +
                           std::to_string(before.line) + ") again; headings are matched in either case");
          }
        }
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
      want.read(Value{r, *n, path, at}, st);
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
    // The consolidation must leave a specimen. A key not given is a change
    // of 0, which leaves it whole; the place of the refusal is the key's,
    // else its test's.
    auto place_of = [&](const char* key) -> const toml::source_region& {
      const toml::node* n = t.get(key);
      return n != nullptr ? n->source() : t.source();
    };
    const double v0 = st.diameter_mm * st.diameter_mm * std::numbers::pi / 4 * st.height_mm / 1000;  // cm3
    if (st.consolidation_volume_change_cm3 <= -v0) {
      r.fail(place_of("consolidation_volume_change_cm3"),
             at + "consolidation_volume_change_cm3 removes the whole specimen volume");
    }
    if (st.consolidation_height_change_mm.value_or(0) <= -st.height_mm) {
      r.fail(place_of("consolidation_height_change_mm"), at + "consolidation_height_change_mm removes the whole specimen height");
    }
    sheet.tests.push_back(std::move(st));
  }
  return sheet;
}

}  // namespace velmor::import
