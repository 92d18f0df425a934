// The consolidation in a data file written by import: the height change it
// holds starts the shearing from the height `velmor3 evaluate` gives, from
// the sheet's values or a consolidation export; what the data file cannot
// hold is told in a note with its figures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "inputs/sheet_to_datafile.hpp"
#include "inputs/export.hpp"
#include "inputs/sheet.hpp"

namespace velmor {
namespace {

// A note of import names the sheet it read.
std::string note_on_cu2(const std::string& sheet, const std::string& export_path) {
  return e2e::source_path("examples/logger/" + sheet) + ": note: test 2 (" + export_path +
         "): the data file holds the consolidation as one height change, -0.420 mm (axial strain 0.55 %), from "
         "which its reduction forms an isotropic consolidation: at the start of shear an area of 1121.6 mm2 against "
         "1092.8 mm2 from the measured changes (q 2.6 % lower) and a volumetric strain of consolidation of 1.66 % "
         "against 4.18 %\n";
}

struct Series {
  const char* sheet;   // under examples/logger
  std::string notes;   // import's messages on the standard error
};

class ImportConsolidation : public testing::TestWithParam<Series> {};

// Both bundled sheets of the CU series: the sheet's consolidation values
// (CU-2 with a measured height change) and the consolidation exports (CU-1
// one export of the whole test, CU-2 and CU-3 one per stage; CU-2's records
// the same 0.42 mm and 3.6 cm3).
TEST_P(ImportConsolidation, DataFileStartsShearAtTheHeightEvaluateGives) {
  e2e::Scratch s("import-consolidation");
  const std::string sheet = e2e::source_path(std::string("examples/logger/") + GetParam().sheet);
  const e2e::Outcome ev = s.run("", "evaluate '" + sheet + "' --json e.json");
  ASSERT_EQ(ev.status, 0) << ev.err;
  const e2e::Outcome imp = s.run("", "import '" + sheet + "' -o d.dat");
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, GetParam().notes);
  const e2e::Outcome run = s.run("", "d.dat d.out --json i.json");
  ASSERT_EQ(run.status, 0) << run.err;

  const auto e = nlohmann::json::parse(e2e::slurp(s / "e.json"))["interpretation"]["tests"];
  const auto i = nlohmann::json::parse(e2e::slurp(s / "i.json"))["interpretation"]["tests"];
  ASSERT_EQ(e.size(), 3u);
  ASSERT_EQ(i.size(), 3u);
  const double measured_mm[] = {76 * (1 - 2.1 / 86.1932 / 3), 76 - 0.42, 76 * (1 - 5.8 / 86.1932 / 3)};
  for (std::size_t t = 0; t < 3; ++t) {
    const auto& a = e[t]["specimen"]["consolidated"];
    const auto& b = i[t]["specimen"]["consolidated"];
    EXPECT_NEAR(a["height_mm"].get<double>(), measured_mm[t], 1e-3) << t;
    // HSOFSH from DHFRB, a field of five decimals of a cm.
    EXPECT_NEAR(b["height_mm"].get<double>(), a["height_mm"].get<double>(), 1e-4) << t;
    EXPECT_NEAR(b["axial_strain_pct"].get<double>(), a["axial_strain_pct"].get<double>(), 2e-4) << t;
  }
  // Where the consolidation was isotropic the data file holds its volume
  // change too; CU-2's is the one it cannot hold (the note).
  for (const std::size_t t : {0u, 2u}) {
    EXPECT_NEAR(i[t]["specimen"]["consolidated"]["volumetric_strain_pct"].get<double>(),
                e[t]["specimen"]["consolidated"]["volumetric_strain_pct"].get<double>(), 1e-3)
        << t;
  }
  EXPECT_NEAR(i[1]["specimen"]["consolidated"]["volumetric_strain_pct"].get<double>(), 1.66, 0.005);
  EXPECT_NEAR(e[1]["specimen"]["consolidated"]["volumetric_strain_pct"].get<double>(), 4.18, 0.005);
}

std::string saturation_note(const std::string& sheet, int n, const std::string& export_path) {
  return e2e::source_path("examples/logger/" + sheet) + ": note: test " + std::to_string(n) + " (" + export_path +
         "): the saturation stage is not in the data file, which has no place for it; velmor3 evaluate reports it\n";
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, ImportConsolidation,
    testing::Values(Series{"sheet.toml", note_on_cu2("sheet.toml", e2e::source_path("examples/logger/cu-2.csv"))},
                    Series{"series.toml", saturation_note("series.toml", 1, e2e::source_path("examples/logger/cu-1-test.csv")) +
                                              saturation_note("series.toml", 2, e2e::source_path("examples/logger/cu-2.csv")) +
                                              saturation_note("series.toml", 3, e2e::source_path("examples/logger/cu-3.txt")) +
                                              note_on_cu2("series.toml", e2e::source_path("examples/logger/cu-2.csv"))}),
    [](const auto& p) { return std::string(p.param.sheet).substr(0, std::string(p.param.sheet).find('.')); });

// ------------------------------------------------------------ compose

struct Consolidation {
  const char* what;
  double dv_cm3;
  std::optional<double> dh_mm;
  double dhfrb_cm;    // the field as written
  const char* note;   // after "test 1 (t.csv): "; empty: none
};

class ImportConsolidationNote : public testing::TestWithParam<Consolidation> {};

// D 38, H 76: V_0 86.1932 cm3, A_0 1134.11 mm2.
TEST_P(ImportConsolidationNote, DhfrbIsTheHeightChangeAndTheNoteTellsWhatTheFileCannotHold) {
  const Consolidation& c = GetParam();
  import::Sheet sheet;
  sheet.title = "consolidation";
  import::SheetTest t;
  t.readings = "t.csv";
  t.diameter_mm = 38;
  t.height_mm = 76;
  t.mass_g = 168;
  t.water_content_pct = 28;
  t.particle_density_mg_m3 = 2.68;
  t.cell_pressure_kpa = 400;
  t.back_pressure_kpa = 300;
  t.consolidation_volume_change_cm3 = c.dv_cm3;
  t.consolidation_height_change_mm = c.dh_mm;
  sheet.tests.push_back(t);
  const import::LoggerExport e = import::read_export(
      "time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa\n0,0,0,400\n1,0.1,0.05,400\n", "t.csv");
  const import::Composed data = import::compose(sheet, {e}, {"t.csv"});

  // DHFRB: the first field of the specimen's second record (line 7).
  std::istringstream lines(data.text);
  std::string line;
  for (int k = 0; k < 7; ++k) std::getline(lines, line);
  EXPECT_EQ(std::stod(line.substr(0, 8)), c.dhfrb_cm) << line;
  if (*c.note == '\0') {
    EXPECT_TRUE(data.notes.empty()) << data.notes[0];
  } else {
    ASSERT_EQ(data.notes.size(), 1u);
    EXPECT_EQ(data.notes[0], std::string("test 1 (t.csv): ") + c.note);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportConsolidationNote,
    testing::Values(
        // Isotropic: a third of 3.4806 % axial, H 76 mm to 75.118; A_0 (1 - 2 eps_a) within 0.03 % of A_c.
        Consolidation{"isotropic", -3.0, std::nullopt, 0.08817, ""},
        // Unconsolidated: no height change (the reduction reads 0 as none given).
        Consolidation{"none", 0.0, std::nullopt, 0.0, ""},
        // Measured 0.42 mm with 1.4290 cm3, three times its strain: the file holds both.
        Consolidation{"measured isotropic", -1.4290, -0.42, 0.042, ""},
        // Measured 0.42 mm with 3.6 cm3: A_0 (1 - 2 x 0.5526 %) = 1121.6 mm2, A_c = A_0 (1 - 4.1767 %) /
        // (1 - 0.5526 %) = 1092.8 mm2; eps_v 3 x 0.5526 % = 1.66 %.
        Consolidation{"measured anisotropic", -3.6, -0.42, 0.042,
                      "the data file holds the consolidation as one height change, -0.420 mm (axial strain 0.55 %), "
                      "from which its reduction forms an isotropic consolidation: at the start of shear an area of "
                      "1121.6 mm2 against 1092.8 mm2 from the measured changes (q 2.6 % lower) and a volumetric "
                      "strain of consolidation of 1.66 % against 4.18 %"},
        // A swelling specimen, its height measured and no volume change given (0, as evaluate takes it).
        Consolidation{"swelling", 0.0, 0.5, -0.05,
                      "the data file holds the consolidation as one height change, 0.500 mm (axial strain -0.66 %), "
                      "from which its reduction forms an isotropic consolidation: at the start of shear an area of "
                      "1149.0 mm2 against 1126.7 mm2 from the measured changes (q 1.9 % lower) and a volumetric "
                      "strain of consolidation of -1.97 % against 0.00 %"},
        // Isotropic but large: 20 cm3, eps_v 23.204 %, eps_a 7.7346 %: A_0 (1 - 2 eps_a) = 958.7 mm2 above
        // A_c = A_0 (1 - eps_v) / (1 - eps_a) = 944.0 mm2 by 1.6 %.
        Consolidation{"large isotropic", -20.0, std::nullopt, 0.58783,
                      "the data file holds the consolidation as one height change, -5.878 mm (axial strain 7.73 %), "
                      "from which its reduction forms an isotropic consolidation: at the start of shear an area of "
                      "958.7 mm2 against 944.0 mm2 from the measured changes (q 1.5 % lower) and a volumetric strain "
                      "of consolidation of 23.20 % against 23.20 %"}),
    [](const auto& p) {
      std::string n = p.param.what;
      for (char& ch : n) ch = ch == ' ' ? '_' : ch;
      return n;
    });

// ------------------------------------------------------------ refusal

// A consolidation export whose volume change exceeds the specimen's volume
// leaves nothing to shear: refused with the export's last line, nothing written.
TEST(ImportConsolidationExport, LeavingNoSpecimenIsRefusedWithItsLastLine) {
  e2e::Scratch s("import-consolidation-refused");
  e2e::spit(s / "s.toml",
            "title = \"x\"\n[[test]]\nshear = \"t.csv\"\nconsolidation = \"c.csv\"\ndiameter_mm = 38\nheight_mm = 76\n"
            "mass_g = 168\nwater_content_pct = 28\nparticle_density_mg_m3 = 2.68\ncell_pressure_kpa = 400\n"
            "back_pressure_kpa = 300\n");
  e2e::spit(s / "t.csv", "time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa\n0,0,0,400\n1,0.1,0.05,400\n");
  e2e::spit(s / "c.csv", "time_min,cell_pressure_kpa,back_pressure_kpa,volume_change_cm3\n0,400,300,0\n10,400,300,-50\n"
                         "20,400,300,-90\n");
  const e2e::Outcome o = s.run("", "import s.toml -o d.dat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "c.csv:4: error: the volume change or axial displacement of consolidation leaves no "
                   "specimen\n");
  EXPECT_FALSE(std::filesystem::exists(s / "d.dat"));
}

}  // namespace
}  // namespace velmor
