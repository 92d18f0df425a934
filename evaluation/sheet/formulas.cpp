/*
 * Evaluates each triaxial formula from the header as one expression of its arguments, with no
 * shared state. Two switches map the drainage boundary to λ and to the time-to-failure factor, and
 * give 0 for any case they do not list.
 */
#include "evaluation/sheet/formulas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmor::standards {

double axial_strain(double shortening_mm, double height_c_mm) { return shortening_mm / height_c_mm; }

double volumetric_strain(double volume_change_cm3, double volume_c_cm3) {
  return (0.0 - volume_change_cm3) / volume_c_cm3;  // +0 for no change
}

double area_undrained(double area_c_mm2, double eps_a) { return area_c_mm2 / (1 - eps_a); }

double area_drained(double area_c_mm2, double eps_a, double eps_v) {
  return area_c_mm2 * (1 - eps_v) / (1 - eps_a);
}

// kN over mm² is kN/mm², and 1 kN/mm² is 10⁶ kPa: 1 kN on 1000 mm² gives 1000 kPa.
double deviator_kpa(double force_kn, double area_mm2) { return force_kn / area_mm2 * 1e6; }

double membrane_kpa(double modulus_kpa, double thickness_mm, double eps_a, double diameter_c_mm) {
  return 4 * modulus_kpa * thickness_mm * eps_a / diameter_c_mm;
}

double drains_kpa(double perimeter_mm, double area_mm2, double eps_a) {
  // Strain over 2 % gives the share of the strips' load that is mobilised, clamped to 0–1: ε_a
  // 0.01 gives 0.5, 0.03 gives 1, and a negative strain gives 0.
  const double mobilised = std::clamp(eps_a / 0.02, 0.0, 1.0);
  // kN/m times mm over mm²: 1000 kPa.
  return mobilised * kFilterPaperKnPerM * perimeter_mm / area_mm2 * 1000;
}

double b_value(double du_kpa, double dcell_kpa) { return du_kpa / dcell_kpa; }

double drainage_lambda(Drainage d) {
  switch (d) {
    case Drainage::one_end: return 1;
    case Drainage::both_ends: return 4;
    case Drainage::radial: return 64;
    case Drainage::radial_one_end: return 72;
    case Drainage::radial_both_ends: return 100;
  }
  // Reached only for a value outside the five listed enumerators.
  return 0;
}

double cv_m2_per_year(double diameter_mm, double lambda, double t100_min) {
  constexpr double kMinutesPerYear = 365.25 * 24 * 60;
  return std::numbers::pi * diameter_mm * diameter_mm / (lambda * t100_min) * kMinutesPerYear * 1e-6;
}

double mv_m2_per_mn(double eps_v, double dsigma_eff_kpa) { return eps_v / dsigma_eff_kpa * 1000; }

double time_to_failure_factor(Drainage d, bool drained) {
  // Drained tests have factors only for drainage at the ends, so each radial kind gives 0.
  if (drained) return d == Drainage::one_end ? 8.5 : d == Drainage::both_ends ? 34 : 0;
  switch (d) {
    case Drainage::one_end: return 0.53;
    case Drainage::both_ends: return 2.1;
    case Drainage::radial: return 1.8;
    case Drainage::radial_one_end: return 2.3;
    case Drainage::radial_both_ends: return 3.0;
  }
  return 0;
}

}  // namespace velmor::standards
