#include "inputs/sheet_to_datafile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include "model/consolidated.hpp"
#include "model/side_drains.hpp"
#include "notation/layout.hpp"
#include "text/number.hpp"

namespace velmor::import {
namespace {

constexpr double kPi = std::numbers::pi;
// The reduction's kg/cm2 to kPa factor; kgf to kN follows from it.
constexpr double kKpaPerKgcm2 = 98.07;
constexpr double kNewtonPerKgf = kKpaPerKgcm2 / 10;
constexpr double kKpaPerPsi = 6.894757293168361;
using results::kFilterPaperKnPerM;

constexpr double kPrcons = 0.01;  // kgf per ring division
constexpr double kDialk = 0.001;  // cm per dial division

const notation::Layout& header_layout() {
  static const notation::Layout l("(9F8.0)");
  return l;
}
const notation::Layout& title_layout() {
  static const notation::Layout l("(20A4)");
  return l;
}
const notation::Layout& reading_layout() {
  static const notation::Layout l("(6F4.0,6F8.0)");
  return l;
}

class TextSink : public notation::RecordSink {
 public:
  explicit TextSink(std::string& out) : out_(out) {}
  void record(std::string_view rec) override {
    out_.append(rec);
    out_ += '\n';
  }

 private:
  std::string& out_;
};

using notation::OutItem;

// The value a field will be read back as (the reduction reads single precision).
double as_read(double x, int w) {
  float v = 0;
  notation::parse_numeric_field(notation::entry_f(x, w), v);
  return v;
}

void title_line(TextSink& sink, const std::string& line) {
  std::string padded = line.substr(0, 80);
  padded.resize(80, ' ');
  std::vector<OutItem> words;
  for (std::size_t k = 0; k < 20; ++k) words.emplace_back(std::string_view(padded).substr(4 * k, 4));
  notation::write(sink, title_layout(), words);
}

// A pressure in a message: one decimal, none when it is whole.
std::string kpa_text(double x) { return text::fixed_trimmed(x, 1); }

// The data file holds one quantity of the consolidation, its height change
// DHFRB, from which the reduction forms an isotropic consolidation: axial
// strain ε = DHFRB / H, volumetric strain 3 ε, area at the start of shear
// A_0 (1 − 2 ε). Where that is not the specimen `c` (a measured height change
// with a volume change that is not three times its strain; or, to second
// order, a large isotropic one), what it makes of the area, q = F / A and the
// volumetric strain, in words; empty when the area is within 0.5 % and the
// volumetric strain within 0.1 % of strain. d, h, dhfrb in cm as the reduction
// reads them.
std::string consolidation_note(const results::Consolidated& c, double d, double h, double dhfrb) {
  const double eps = dhfrb / h;
  const double area = kPi * d * d / 4 * (1 - 2 * eps) * 100;  // mm2
  const double eps_v = 3 * eps;
  if (std::fabs(area / c.area_mm2 - 1) <= 0.005 && std::fabs(eps_v - c.eps_v) <= 0.001) return "";
  // q = F / A: the data file's q over the measured specimen's, in %.
  const double q_pct = (c.area_mm2 / area - 1) * 100;
  return "the data file holds the consolidation as one height change, " + text::fixed_shown(-dhfrb * 10, 3) +
         " mm (axial strain " + text::fixed_shown(eps * 100, 2) +
         " %), from which its reduction forms an isotropic consolidation: at the start of shear an area of " +
         text::fixed_shown(area, 1) + " mm2 against " + text::fixed_shown(c.area_mm2, 1) +
         " mm2 from the measured changes (q " + text::fixed_shown(std::fabs(q_pct), 1) + " % " +
         (q_pct < 0 ? "lower" : "higher") + ") and a volumetric strain of consolidation of " +
         text::fixed_shown(eps_v * 100, 2) + " % against " + text::fixed_shown(c.eps_v * 100, 2) + " %";
}

}  // namespace

void require_for_datafile(const Sheet& sheet, const std::string& sheet_path) {
  for (std::size_t k = 0; k < sheet.tests.size(); ++k) {
    const SheetTest& t = sheet.tests[k];
    for (const auto& [key, value] : {std::pair{"mass_g", t.mass_g}, std::pair{"water_content_pct", t.water_content_pct},
                                     std::pair{"particle_density_mg_m3", t.particle_density_mg_m3}}) {
      if (std::isnan(value)) {
        throw InputError(Diagnostic{sheet_path, static_cast<std::size_t>(t.line), 0, 0, key, Severity::error, 0,
                                    "[[test]] " + std::to_string(k + 1) + ": " + key +
                                        " is required by the data file (velmor3 evaluate leaves out what depends "
                                        "on it)",
                                    {}});
      }
    }
  }
}

Composed compose(const Sheet& sheet, const std::vector<LoggerExport>& exports, const std::vector<std::string>& names) {
  Composed out;
  std::string& text = out.text;
  TextSink sink(text);
  // One data set: short form with the pore pressure read as it stands (KDATA
  // 3, KPPDIR 1), the fits with and without intercept (PARREG 3), the report
  // in kPa (KPRINT 7), and a gauge record.
  notation::write(sink, header_layout(),
                  {OutItem::entry(3), OutItem::entry(1), OutItem::entry(kPrcons), OutItem::entry(0), OutItem::entry(0),
                   OutItem::entry(0), OutItem::entry(3), OutItem::entry(7), OutItem::entry(1)});
  // Gauge: the load as the logger gives it (PSETPR 2), the cell pressure in
  // psi, no top cap or extra weight, the dial constant, no leakage.
  const double cpslop = as_read(kKpaPerPsi / kKpaPerKgcm2, 8);
  notation::write(sink, header_layout(),
                  {OutItem::entry(2), OutItem::entry(0), OutItem::entry(cpslop), OutItem::entry(0), OutItem::entry(0),
                   OutItem::entry(0), OutItem::entry(0), OutItem::entry(kDialk), OutItem::entry(0)});

  for (std::size_t k = 0; k < sheet.tests.size(); ++k) {
    const SheetTest& t = sheet.tests[k];
    const LoggerExport& e = exports[k];
    const std::string& name = names[k];
    const std::size_t n = e.time_min.size();
    const std::string test = "test " + std::to_string(k + 1) + " (" + name + ")";

    // Cell pressure: one value per test in this form, the mean of the channel.
    const double cell = std::accumulate(e.cell_kpa.begin(), e.cell_kpa.end(), 0.0) / static_cast<double>(n);
    const auto [lo, hi] = std::minmax_element(e.cell_kpa.begin(), e.cell_kpa.end());
    if (*hi - *lo > 1.0) {
      out.notes.push_back(test + ": the cell pressure varies from " + kpa_text(*lo) + " to " + kpa_text(*hi) +
                          " kPa; the data file holds one cell pressure per test, the mean " + kpa_text(cell) +
                          " kPa");
    }
    if (std::fabs(cell - t.cell_pressure_kpa) > 1.0) {
      out.notes.push_back(test + ": the export's cell pressure, " + kpa_text(cell) + " kPa, is not the sheet's " +
                          kpa_text(t.cell_pressure_kpa) + " kPa; the data file holds the export's");
    }

    // Specimen at the start of shear. DHFRB is the height change of
    // consolidation: the measured one, else that of an isotropic
    // consolidation (one third of the volumetric strain axial), so that the
    // reduction's height at the start of shear, H - DHFRB, is the specimen's.
    const double d = t.diameter_mm / 10, h = t.height_mm / 10;  // cm
    const double* dh = t.consolidation_height_change_mm ? &*t.consolidation_height_change_mm : nullptr;
    const results::Consolidated c = results::consolidated(t.diameter_mm, t.height_mm,
                                                          t.consolidation_volume_change_cm3, dh);
    const double dhfrb = (t.height_mm - c.height_mm) / 10;
    if (const std::string note = consolidation_note(c, as_read(d, 8), as_read(h, 8), as_read(dhfrb, 8));
        !note.empty()) {
      out.notes.push_back(test + ": " + note);
    }

    const bool membrane = t.membrane_thickness_mm.value_or(0) > 0;
    // Extension modulus of the membrane, E t, in kgf/cm; the membrane's
    // dimension is its perimeter.
    const double extm = membrane ? *t.membrane_modulus_kpa * *t.membrane_thickness_mm / 1000 * 10 / kNewtonPerKgf : 0;
    const double pm = membrane ? kPi * d : 0;
    const bool drains = t.side_drains == SideDrains::filter_paper;
    const double pcfpsd = drains ? kPi * d / 2 : 0;
    const double actkfp = drains ? kFilterPaperKnPerM * 10 / kNewtonPerKgf : 0;

    const double wc = t.water_content_pct / 100;
    const double wcfin = t.final_water_content_pct.value_or(0) / 100;
    const bool volume = e.volume_cm3.has_value();

    // The test's own title first: the line that names a test in a table of
    // many; then the data set's.
    title_line(sink, t.title.empty() ? "Test " + std::to_string(k + 1) : t.title);
    title_line(sink, sheet.title);
    title_line(sink, "Cell pressure " + kpa_text(cell) + " kPa, back pressure " + kpa_text(t.back_pressure_kpa) +
                         " kPa; readings of a data logger");

    try {
      notation::write(sink, header_layout(),
                      {OutItem::entry(cell / (cpslop * kKpaPerKgcm2)), OutItem::entry(0), OutItem::entry(t.mass_g),
                       OutItem::entry(wc), OutItem::entry(t.particle_density_mg_m3), OutItem::entry(d),
                       OutItem::entry(h), OutItem::entry(extm), OutItem::entry(pm),
                       OutItem::entry(dhfrb), OutItem::entry(pcfpsd), OutItem::entry(actkfp), OutItem::entry(45),
                       OutItem::entry(wcfin), OutItem::entry(volume ? 2 : 1), OutItem::entry(0),
                       OutItem::entry(static_cast<double>(n)), OutItem::entry(0)});
    } catch (const std::range_error& x) {
      throw InputError(name, 0, 0, test + ": a value of the specimen does not fit the data file: " + x.what());
    }

    // The burette reads the volume change from the first reading on, its
    // lowest value at 0 so that the 4 columns keep the most decimals.
    double base = 0;
    if (volume) {
      const double v_first = (*e.volume_cm3)[0];
      for (double v : *e.volume_cm3) base = std::max(base, v_first - v);
    }
    const double t0 = e.time_min[0], s0 = e.displacement_mm[0];
    for (std::size_t i = 0; i < n; ++i) {
      // Time since the first reading as day, hour and minute.
      const double m = e.time_min[i] - t0;
      const double day = std::floor(m / 1440);
      const double hour = std::floor((m - day * 1440) / 60);
      const double minute = m - day * 1440 - hour * 60;
      const double vol = volume ? base + (*e.volume_cm3)[i] - (*e.volume_cm3)[0] : 0;
      const double pp = e.pore_kpa ? (*e.pore_kpa)[i] / kKpaPerKgcm2 : 0;
      const double sdial = (e.displacement_mm[i] - s0) / 10 / kDialk;
      // The reduction adds half the specimen's weight to the ring's load (the
      // load at mid-height of a specimen loaded at its top); the logger's load
      // is the load on the specimen as the standards take it, so the ring
      // reads that half weight less.
      const double prdial = (e.load_kn[i] * 1000 / kNewtonPerKgf - t.mass_g / 2000) / kPrcons;
      try {
        notation::write(sink, reading_layout(),
                        {OutItem::entry(day), OutItem::entry(hour), OutItem::entry(minute), OutItem::entry(vol),
                         OutItem::entry(0), OutItem::entry(1), OutItem::entry(pp), OutItem::entry(sdial),
                         OutItem::entry(prdial), OutItem::entry(0), OutItem::entry(0), OutItem::entry(0)});
      } catch (const notation::EntryDoesNotFit& x) {
        // Which reading's quantity, as the export gave it.
        const std::size_t item = x.item;
        char b[160];
        if (item <= 3) {
          std::snprintf(b, sizeof b, "the time, %.9g min after the first reading,", m);
        } else if (item == 4) {
          std::snprintf(b, sizeof b, "the volume change, %.9g cm3 from the first reading,", (*e.volume_cm3)[i] - (*e.volume_cm3)[0]);
        } else if (item == 7) {
          std::snprintf(b, sizeof b, "the pore pressure, %.9g kPa,", (*e.pore_kpa)[i]);
        } else if (item == 8) {
          std::snprintf(b, sizeof b, "the axial displacement, %.9g mm from the first reading,", e.displacement_mm[i] - s0);
        } else {
          std::snprintf(b, sizeof b, "the axial load, %.9g kN,", e.load_kn[i]);
        }
        throw InputError(name, static_cast<std::size_t>(e.line[i]), 0, std::string(b) +
                          " is beyond what its field of the data file holds");
      }
    }
  }
  return out;
}

}  // namespace velmor::import
