#include <cmath>
#include <cstdio>

#include "text/escape.hpp"
#include "text/number.hpp"
#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

// A number in a cell as every CSV table writes it; empty when there is none.
std::string cell(const std::optional<double>& x) {
  return x && std::isfinite(*x) ? text::shortest(static_cast<float>(*x)) : std::string();
}

std::string name_of(const char* stem, int number) {
  char b[48];
  std::snprintf(b, sizeof b, "%s-%02d.csv", stem, number);
  return b;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> stages_csv(const std::vector<results::TestModel>& tests) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const results::TestModel& m : tests) {
    const auto& s = m.stages.saturation;
    const std::vector<results::ConsolidationStage>& cs = m.stages.consolidations;
    if (!s && cs.empty()) continue;
    // One row per quantity of the stages: stage, quantity, value, unit.
    std::string t = "stage,quantity,value,unit\r\n";
    auto row = [&](const std::string& stage, const std::string& what, const std::optional<double>& v,
                   const char* unit) {
      t += stage + "," + text::csv_field(what) + "," + cell(v) + "," + unit + "\r\n";
    };
    if (s) {
      for (std::size_t k = 0; k < s->steps.size(); ++k) {
        const results::BCheck& b = s->steps[k];
        const std::string n = "B check " + std::to_string(k + 1) + " ";
        row("saturation", n + "cell pressure before", b.cell_before_kpa, "kPa");
        row("saturation", n + "cell pressure after", b.cell_after_kpa, "kPa");
        row("saturation", n + "pore pressure before", b.u_before_kpa, "kPa");
        row("saturation", n + "pore pressure after", b.u_after_kpa, "kPa");
        row("saturation", n + "back pressure", b.back_kpa, "kPa");
        row("saturation", n + "B", b.B, "");
      }
      row("saturation", "B final", s->B_final, "");
      if (s->volume_change_cm3) row("saturation", "volume change", s->volume_change_cm3, "cm3");
    }
    // A consolidation in several stages numbers them: "consolidation 2".
    auto stage_name = [&](std::size_t k) {
      return cs.size() == 1 ? std::string("consolidation") : "consolidation " + std::to_string(k + 1);
    };
    for (std::size_t k = 0; k < cs.size(); ++k) {
      const results::ConsolidationStage* c = &cs[k];
      const std::string st = stage_name(k);
      row(st, "effective stress at start", c->sigma_eff_start_kpa, "kPa");
      row(st, "effective stress at end", c->sigma_eff_end_kpa, "kPa");
      row(st, "cell pressure", c->cell_kpa, "kPa");
      row(st, "back pressure", c->back_kpa, "kPa");
      row(st, "volume change", c->volume_change_cm3_total, "cm3");
      row(st, "height change", c->height_change_mm, "mm");
      row(st, "lambda (" + (c->drainage.empty() ? std::string("drainage not given") : c->drainage) + ")", c->lambda, "");
      row(st, "dissipation", c->dissipation_pct, "%");
      row(st, "t100", c->t100_min, "min");
      row(st, "cv", c->cv_m2_per_year, "m2/year");
      row(st, "mv", c->mv_m2_per_MN, "m2/MN");
      row(st, "height at end", c->height_mm, "mm");
      row(st, "diameter at end", c->diameter_mm, "mm");
      row(st, "area at end", c->area_mm2, "mm2");
      row(st, "volume at end", c->volume_cm3, "cm3");
      row(st, "void ratio at end", c->void_ratio, "");
      row(st, "water content at end", c->water_content_pct, "%");
      if (k + 1 == cs.size()) {
        row(st, "time to failure from t100", c->time_to_failure_min, "min");
        row(st, "rate of axial strain from t100", c->rate_from_t100_pct_h, "%/h");
      }
    }
    out.emplace_back(name_of("stages", m.number), std::move(t));
    for (std::size_t k = 0; k < cs.size(); ++k) {
      const results::ConsolidationStage& c = cs[k];
      std::string r = "time [min],root time [min^0.5],volume change [cm3]\r\n";
      for (std::size_t i = 0; i < c.time_min.size(); ++i) {
        r += cell(c.time_min[i]) + "," + cell(std::sqrt(c.time_min[i])) + "," + cell(c.volume_change_cm3[i]) + "\r\n";
      }
      // consolidation-NN.csv, or of several stages consolidation-NN-K.csv.
      std::string file = name_of("consolidation", m.number);
      if (cs.size() > 1) file.insert(file.size() - 4, "-" + std::to_string(k + 1));
      out.emplace_back(file, std::move(r));
    }
  }
  return out;
}

}  // namespace velmor::writers
