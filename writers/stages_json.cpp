#include "writers/stage_outputs.hpp"

namespace velmor::writers {
namespace {

void number(text::JsonWriter& w, const char* key, double x) {
  w.key(key);
  w.number(static_cast<float>(x));
}

}  // namespace

void write_stages_json(text::JsonWriter& w, const results::TestModel& m) {
  if (const auto& s = m.stages.saturation) {
    w.key("saturation");
    w.begin_object();
    w.key("steps");
    w.begin_array();
    for (const results::BCheck& c : s->steps) {
      w.begin_object();
      w.key("line");
      w.integer(c.line);
      number(w, "time_min", c.time_min);
      number(w, "cell_before_kpa", c.cell_before_kpa);
      number(w, "cell_after_kpa", c.cell_after_kpa);
      number(w, "u_before_kpa", c.u_before_kpa);
      number(w, "u_after_kpa", c.u_after_kpa);
      number(w, "back_kpa", c.back_kpa);
      number(w, "B", c.B);
      w.end_object();
    }
    w.end_array();
    w.key("B_final");
    w.number(s->B_final);
    number(w, "cell_end_kpa", s->cell_end_kpa);
    number(w, "back_end_kpa", s->back_end_kpa);
    number(w, "u_end_kpa", s->u_end_kpa);
    w.key("volume_change_cm3");
    w.number(s->volume_change_cm3);
    w.end_object();
  }
  const std::vector<results::ConsolidationStage>& cs = m.stages.consolidations;
  if (cs.empty()) return;
  auto write_stage = [&w](const results::ConsolidationStage* c) {
    w.begin_object();
    w.key("drainage");
    if (c->drainage.empty()) {
      w.null();
    } else {
      w.string(c->drainage);
    }
    w.key("lambda");
    w.number(c->lambda);
    number(w, "cell_kpa", c->cell_kpa);
    number(w, "back_kpa", c->back_kpa);
    number(w, "sigma_eff_start_kpa", c->sigma_eff_start_kpa);
    number(w, "sigma_eff_end_kpa", c->sigma_eff_end_kpa);
    number(w, "volume_change_cm3", c->volume_change_cm3_total);
    w.key("height_change_mm");
    w.number(c->height_change_mm);
    w.key("dissipation_pct");
    w.number(c->dissipation_pct);
    w.key("t100_min");
    w.number(c->t100_min);
    w.key("cv_m2_per_year");
    w.number(c->cv_m2_per_year);
    w.key("mv_m2_per_MN");
    w.number(c->mv_m2_per_MN);
    w.key("no_t100");
    if (c->no_t100.empty()) {
      w.null();
    } else {
      w.string(c->no_t100);
    }
    w.key("root_time_line");
    if (c->line) {
      w.begin_object();
      number(w, "intercept_cm3", c->line->intercept_cm3);
      number(w, "slope_cm3_per_root_min", c->line->slope_cm3_per_root_min);
      number(w, "end_cm3", c->line->end_cm3);
      w.key("readings");
      w.integer(c->line->readings);
      w.end_object();
    } else {
      w.null();
    }
    w.key("end");
    w.begin_object();
    number(w, "height_mm", c->height_mm);
    number(w, "diameter_mm", c->diameter_mm);
    number(w, "area_mm2", c->area_mm2);
    number(w, "volume_cm3", c->volume_cm3);
    number(w, "void_ratio", c->void_ratio);
    number(w, "water_content_pct", c->water_content_pct);
    number(w, "axial_strain_pct", c->axial_strain_pct);
    number(w, "volumetric_strain_pct", c->volumetric_strain_pct);
    w.end_object();
    w.key("time_to_failure_min");
    w.number(c->time_to_failure_min);
    w.key("rate_from_t100_pct_h");
    w.number(c->rate_from_t100_pct_h);
    w.key("readings");
    w.begin_object();
    for (const bool time : {true, false}) {
      w.key(time ? "time_min" : "volume_change_cm3");
      w.begin_array();
      for (double x : time ? c->time_min : c->volume_change_cm3) w.number(static_cast<float>(x));
      w.end_array();
    }
    w.end_object();
    w.end_object();
  };
  // The stage the shearing starts from, as a consolidation in one stage
  // has always been written; of several, every stage besides.
  w.key("consolidation");
  write_stage(&cs.back());
  if (cs.size() > 1) {
    w.key("consolidation_stages");
    w.begin_array();
    for (const results::ConsolidationStage& c : cs) write_stage(&c);
    w.end_array();
  }
}

}  // namespace velmor::writers
