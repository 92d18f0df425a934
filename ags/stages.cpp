/*
 * Turns a test's recorded saturation and consolidation stages into its TRET stage fields: the
 * final B value with a sentence on the B checks, and from the consolidation stages the back
 * pressure, the drainage boundary and a sentence giving each stage's t100, cv and mv. Fields of a
 * stage the test lacks keep their kNone or empty values.
 */
#include "ags/stages.hpp"

#include "text/number.hpp"

namespace velmor::ags {

void stage_values(const results::TestModel& m, TestValues& v) {
  if (const auto& s = m.stages.saturation) {
    if (s->B_final) v.b_value = static_cast<float>(*s->B_final);
    // With 2 B checks and a final B of 0.97 the text ends "2 B checks, final B 0.97"; a single
    // check gives "1 B check", without the s.
    v.saturation = "Back pressure, B checked by increments of cell pressure with the back pressure held; " +
                   std::to_string(s->steps.size()) + " B check" + (s->steps.size() == 1 ? "" : "s") +
                   (s->B_final ? ", final B " + text::fixed(*s->B_final, 2) : std::string());
  }
  const std::vector<results::ConsolidationStage>& cs = m.stages.consolidations;
  if (!cs.empty()) {
    // Back pressure, drainage and rate come from the last stage, the one that ends consolidation
    // before shear.
    const results::ConsolidationStage* c = &cs.back();
    v.back_kPa = static_cast<float>(c->back_kpa);
    // "both ends" -> "Both ends", as the dictionary's example "Radial".
    if (!c->drainage.empty()) v.drainage = static_cast<char>(c->drainage[0] - 'a' + 'A') + c->drainage.substr(1);
    std::string d = "Isotropic";
    if (cs.size() > 1) d += " in " + std::to_string(cs.size()) + " stages";
    if (!c->drainage.empty()) d += ", drainage to " + c->drainage;
    // Each stage's t100, cv and mv; of several stages, numbered.
    for (std::size_t k = 0; k < cs.size(); ++k) {
      const results::ConsolidationStage& s = cs[k];
      d += cs.size() > 1 ? "; stage " + std::to_string(k + 1) + ":" : ";";
      d += s.t100_min ? " t100 " + text::fixed(*s.t100_min, 1) + " min" : std::string(" no t100");
      if (s.cv_m2_per_year) d += ", cv " + text::fixed(*s.cv_m2_per_year, 2) + " m2/year";
      if (s.mv_m2_per_MN) d += ", mv " + text::fixed(*s.mv_m2_per_MN, 3) + " m2/MN";
    }
    if (c->rate_from_t100_pct_h) d += "; rate of axial strain from t100 " + text::fixed(*c->rate_from_t100_pct_h, 2) + " %/hr";
    v.consolidation = d;
  }
}

}  // namespace velmor::ags
