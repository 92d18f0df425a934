// The results model: every reduced test as the outputs beside the report see
// it, built once per run from the reduced state (evaluation/datafile/to_model.hpp) and
// read by every writer. Each quantity is named once with its unit.
//   - The quantities the report prints keep the report's own names, units
//     and single-precision values (Quantity, ReadingColumn): the JSON
//     document and the CSV tables give them as they are.
//   - The engineering view is in SI units and double precision: the series
//     of each test, its specimen in mm, %, Mg/m3 and kPa, and (model/
//     evaluation.hpp) its failure points and the strength fits.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/kind.hpp"
#include "model/stage_record.hpp"

namespace velmor::results {

// A value the report prints, with its name there and its unit.
struct Quantity {
  const char* name;
  const char* unit;
  float value;
};

// A per-reading column of the report's tables (Table 1, Table 2, kPa table).
struct ReadingColumn {
  const char* name;
  const char* unit;
  std::vector<float> values;  // reading 1 first
};

// Per reading, stresses in kPa and strains in %, both strains positive in
// compression (the specimen shortening, its volume decreasing). t is half the deviator
// stress, the same in total and effective stresses. `membrane_kpa` and
// `filter_kpa` are the corrections the reduction took off the deviator
// stress (membrane, filter paper). `time_min` is the time elapsed since the
// first reading, one per reading, or empty when the readings carry none.
struct Series {
  std::vector<double> axial_strain_pct, volumetric_strain_pct, q_kpa, sigma1_eff_kpa, sigma3_eff_kpa,
      u_kpa, s_eff_kpa, t_kpa, p_eff_kpa, membrane_kpa, filter_kpa;
  std::vector<double> time_min;
  int size() const { return static_cast<int>(q_kpa.size()); }
  // Room for n readings in every column.
  void reserve(std::size_t n);
};

// The specimen in the units of a test report, each rounded to single
// precision as the reduction stores its own values.
struct Specimen {
  // As set up, before consolidation.
  double diameter_mm = 0, height_mm = 0, mass_g = 0;
  double water_content_pct = 0;
  double bulk_density_mg_m3 = 0, dry_density_mg_m3 = 0, particle_density_mg_m3 = 0;
  double void_ratio = 0, porosity = 0, saturation_pct = 0;
  // At the end of consolidation, the start of shear: the area from the
  // laboratory's ratio to the initial one, the height as strained equally in
  // all directions; the void ratio and porosity follow from the volume, and
  // their changes are % of the initial values. Strains positive in
  // compression, %.
  double consolidated_diameter_mm = 0, consolidated_height_mm = 0, consolidated_dry_density_mg_m3 = 0;
  double consolidated_void_ratio = 0, consolidated_porosity = 0;
  double void_ratio_change_pct = 0, porosity_change_pct = 0;
  double consolidation_axial_strain_pct = 0, consolidation_volumetric_strain_pct = 0;
  double pore_pressure_start_kpa = 0;  // at the start of shear
  // After the test, and its change (% of the initial value); not given: not
  // measured.
  std::optional<double> final_water_content_pct, water_content_change_pct;
};

// The corrections the reduction applied to a test, with the values it used,
// in SI units; the values at failure are those of the failure point.
struct Corrections {
  // Membrane: its extension modulus (0: no correction) and the membrane
  // dimension used with it.
  double membrane_modulus_kn_m = 0, membrane_dimension_mm = 0;
  // Filter-paper side drains: the perimeter they cover (0: none) and the
  // load they carry per unit length when fully mobilised.
  double drains_perimeter_mm = 0, drains_load_kn_m = 0;
  // Area: a right cylinder throughout, or, from the first reading marked
  // past the shear plane, the overlap of the two halves sliding on a plane
  // inclined at `plane_inclination_deg` to the horizontal.
  int shear_plane_from_reading = 0;  // 0: no shear plane
  double plane_inclination_deg = 0;
  // Ram: its area and weight; either the thrust of the cell pressure on the
  // ram or the ram's weight was taken off the axial load.
  double ram_area_mm2 = 0, ram_weight_n = 0;
  bool ram_thrust_deducted = false;  // else its weight
  // The rate of axial strain the press was set to (the data file's strain
  // rate over the height at the start of shear); 0: not given. The rate the
  // readings show is that of the failure point (FailurePoint).
  double set_rate_of_strain_pct_h = 0;
};

// Where the pore pressure of a test's readings comes from (TestModel::pore_water).
enum class PoreWater { none, back_pressure, measured };

// The data form of a test evaluated from a logger's export (a test sheet).
inline constexpr const char* kLoggerExport = "logger export";

struct TestModel {
  int number = 0;    // NTEST
  int data_set = 1;  // from 1, in the order of the data file
  bool new_data_set_follows = false;  // the next test starts a data set
  // Decoded to UTF-8 once, trailing blanks removed.
  std::array<std::string, 3> titles;
  const char* data_form = "";    // "short", "full", "special apparatus" or kLoggerExport
  bool from_logger_export() const;
  const char* report_form = "";  // "full tables", "kPa table" or "none"
  float KPRINT = 0;              // the report form as read
  double cell_pressure_kpa = 0;
  // What the readings' u is. `none`: no reading carries a pore pressure
  // (every u is exactly 0): such a test is taken as undrained without
  // measurement, its effective stresses are its total stresses and it reports
  // c_u = q/2. `back_pressure`: a drained test without a transducer carries
  // the back pressure that drainage held as its u: its effective stresses
  // stand, its u and Δu were never measured. `measured`: a transducer read it.
  PoreWater pore_water = PoreWater::none;
  // The effective stresses stand on a pore pressure (measured or held).
  bool pore_pressures() const { return pore_water != PoreWater::none; }
  // A transducer read the pore pressure.
  bool pore_measured() const { return pore_water == PoreWater::measured; }
  // A burette, a volume channel or a cell-volume reading measured the
  // specimen's volume while shearing; without one its volumetric strain is
  // 0 or a correction, not a measurement, and says nothing of drainage.
  bool volume_measured = false;
  // The kind as the way in settled it: the test sheet's declaration, or the
  // readings by infer_kind (model/evaluation.hpp) where the kind decides the
  // evaluation itself (the area of a drained test). Empty: the evaluation
  // settles it from the report sheet's declaration or the readings.
  std::optional<KindStatement> kind;
  int IFAIL = 0;                 // the report's failure reading as it printed it
  int failure_reading = 0;       // the same when it is a reading of the test, else 0
  std::optional<int> ultimate_reading;  // IULT, of report form 9 only
  Specimen specimen;
  Corrections corrections;
  // As the report prints them: specimen blocks and summary lines, and the
  // per-reading columns.
  std::vector<Quantity> specimen_values, summary_values;
  std::vector<ReadingColumn> readings;
  int reading_count = 0;  // rows of the report's reading tables
  Series series;
  // Saturation and consolidation as the logger recorded them; empty for a
  // test of the data file and one without those exports.
  Stages stages;

  // The report's quantity or column of that name; null when there is none.
  const Quantity* quantity(const char* name) const;
  const ReadingColumn* column(const char* name) const;
};

// The names and units of the report's quantities and reading columns, in
// the order every test holds them (also for a run without tests); the lists
// are those of model/headings.hpp.
struct Heading {
  const char* name;
  const char* unit;
  // In words, ASCII without commas ("t = (sigma1 - sigma3)/2: half the
  // deviator stress"); null for the summary lines.
  const char* meaning;
};
std::vector<Heading> specimen_headings();
std::vector<Heading> summary_headings();
std::vector<Heading> reading_headings();

// Appends a reading to a series from σ3′, q, u and the strains; s′, t, p′
// and σ1′ follow.
void push_reading(Series& s, double axial_pct, double volumetric_pct, double sigma3_eff, double q, double u,
                  double membrane = 0, double filter = 0);

// One row of the envelope table the report prints: normal and shear stress
// of the two envelope columns, kPa.
struct EnvelopePoint {
  std::array<float, 2> SIG, TAU;
};

// One envelope pass of the report: its fit kind and, per column, the values
// it computed (a value it did not compute is empty).
struct EnvelopePass {
  bool power = false;  // power curve (KFIT 8), else linear
  int IPARRG = 0;
  struct Column {
    float COFCOR = 0;
    std::optional<float> PHIORG_deg, COFC0, PHILRG_deg, COHESN_kPa, BEXPNT, ACONST;
  };
  std::array<Column, 2> columns;
};

// What the data file does not know about its tests: the sheet of the test
// report, as the laboratory gave it (UTF-8; empty: not given).
struct SampleId {
  std::string location, sample, description;
  std::optional<double> top_m, specimen_depth_m;
  std::string sample_type;   // how the sample was taken, a code (U: undisturbed)
  std::string specimen_ref;  // of a test; empty: its data set's number
  std::string type_code;     // the test type code declared for a test (CIUC, UU, ...); empty: its kind's
};
// A picture given by the laboratory, as its bytes and their media type
// (image/png, image/jpeg, image/svg+xml); `file` is its name as given.
struct Image {
  std::string media_type, bytes, file;
  bool empty() const { return bytes.empty(); }
};
// How a test was run, as the laboratory recorded it (empty: not given).
struct TestRecord {
  std::string date;  // yyyy-mm-dd
  std::string operator_name, apparatus, preparation, orientation, failure_mode;
  Image sketch;      // of the specimen after failure
  bool any() const;
};
// What the evaluation follows when the sheet names no standard: the
// reduction is the program's own, the derived quantities those of the usual
// triaxial standards.
extern const char* const kEvaluationStandard;
struct Identification {
  std::string laboratory, client, project, project_name, report_number;
  std::string issued;  // yyyy-mm-dd
  std::string recipient;      // to whom the results are sent
  std::string transfer_date;  // of sending them, yyyy-mm-dd; empty: the day the file is made
  std::string checked_by, approved_by;
  std::string standard;            // as the sheet names it; empty: kEvaluationStandard
  SampleId sample;                 // of every test
  std::map<int, SampleId> tests;   // by test number: what differs for that test
  std::map<int, TestRecord> records;  // by test number
  // Whether the sheet gives anything the page shows (the recipient, the
  // transfer date and the codes are the AGS4 file's alone).
  bool any() const;
  // The sample of a test: its own values over those of every test.
  SampleId of_test(int number) const;
  // The standard followed: the sheet's, else the evaluation's own statement.
  std::string standard_followed() const;
};

// A title line that held bytes the encoding could not decode (now U+FFFD).
struct TextProblem {
  int test = 0;                     // NTEST
  int line = 0;                     // title line, 1 to 3
  std::vector<std::size_t> columns; // 1-based byte positions in the line
};

}  // namespace velmor::results
