/*
 * Builds a report's method sentence from a span of tests. One pass sets flags for unconsolidated
 * and consolidated kinds, membrane and side-drain corrections, and consolidation stages. Then the
 * followed standard is chosen, and the formulas taken from other standards are appended, grouped
 * by standard.
 */
#include "evaluation/sheet/method.hpp"

#include <vector>

namespace velmor::standards {
namespace {

// A formula the evaluation may apply, the standard it comes from, and the
// name by which a statement of that standard is recognised.
struct Source {
  const char* formula;
  const char* standard;
  // Substring looked for in the statement. When it is found, the formula counts as within the
  // followed standard and is not listed as a deviation.
  const char* family;
};
constexpr Source kMembrane{"membrane correction", "ASTM D4767", "D4767"};
constexpr Source kDrains{"filter-paper side-drain correction", "BS 1377-8:1990", "1377"};
constexpr Source kConsolidation{"coefficient of consolidation c_v and time to failure from t100", "BS 1377-8:1990",
                                "1377"};

}  // namespace

std::string method_statement(std::span<const results::TestModel> tests, const std::string& followed) {
  bool unconsolidated = false, consolidated = false, membrane = false, drains = false, stages = false;
  for (const results::TestModel& m : tests) {
    // A test with no kind counts as consolidated, because uu is then false.
    const bool uu = m.kind && m.kind->kind.type == results::TestType::UU;
    (uu ? unconsolidated : consolidated) = true;
    membrane = membrane || m.corrections.membrane_modulus_kn_m > 0;
    drains = drains || m.corrections.drains_perimeter_mm > 0;
    stages = stages || !m.stages.consolidations.empty();
  }
  std::string out = followed;
  if (out.empty()) {
    if (consolidated) {
      out = "ISO 17892-9:2018, consolidated triaxial compression tests on water saturated soils";
    }
    if (unconsolidated) {
      out += std::string(out.empty() ? "" : "; ") +
             "ISO 17892-8:2018, unconsolidated undrained triaxial test" + (consolidated ? " (the UU tests)" : "");
    }
    // An empty span sets neither flag, so the ISO 17892-9 text stands as the default.
    if (out.empty()) out = "ISO 17892-9:2018, consolidated triaxial compression tests on water saturated soils";
  }
  // The order of the pushes sets the order listed. Grouping joins only neighbouring entries, so
  // the two BS 1377 formulas share one group when both are used.
  std::vector<const Source*> used;
  if (membrane) used.push_back(&kMembrane);
  if (drains) used.push_back(&kDrains);
  if (stages) used.push_back(&kConsolidation);
  // Formulas of one standard go together: "a and b after S".
  std::string deviations;
  for (std::size_t i = 0; i < used.size();) {
    std::size_t j = i + 1;
    while (j < used.size() && std::string(used[j]->standard) == used[i]->standard) ++j;
    if (out.find(used[i]->family) == std::string::npos) {
      std::string formulas;
      for (std::size_t k = i; k < j; ++k) {
        // Commas separate the formulas, with " and " before the last: two give "a and b", three
        // give "a, b and c".
        formulas += std::string(k == i ? "" : k + 1 == j ? " and " : ", ") + used[k]->formula;
      }
      deviations += std::string(deviations.empty() ? "" : "; ") + formulas + " after " + used[i]->standard;
    }
    i = j;
  }
  out += "; logger readings evaluated in SI units";
  if (!deviations.empty()) out += "; formulas from other standards: " + deviations;
  return out + ".";
}

}  // namespace velmor::standards
