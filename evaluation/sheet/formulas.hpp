// The formulas of the triaxial standards for a specimen sheared in a triaxial
// cell, in SI units and double precision, each written once with its source.
// Lengths in mm, areas in mm², volumes in cm³, stresses in kPa; strains are
// fractions, positive in compression. docs/evaluate.md lists them.
#pragma once

#include "model/consolidated.hpp"
#include "model/side_drains.hpp"

namespace velmor::standards {

// The specimen at the end of consolidation: model/consolidated.hpp (the data
// file written from a test sheet starts shearing from it too).
using results::Consolidated;
using results::consolidated;

// Axial strain of shearing from the height at its start (BS 1377-8:1990
// 7.4 and 8.4, the calculations of the undrained and drained tests; ISO
// 17892-9:2018, calculations): ε_a = ΔH / H_c.
double axial_strain(double shortening_mm, double height_c_mm);

// Volumetric strain of shearing from the volume at its start (BS 1377-8:1990
// 8.4): ε_v = −ΔV / V_c, ΔV the volume change (negative for water out).
double volumetric_strain(double volume_change_cm3, double volume_c_cm3);

// Area of the specimen as a right cylinder (BS 1377-8:1990 7.4 undrained,
// 8.4 drained; ISO 17892-9:2018 and ASTM D4767, calculations): undrained
// A = A_c / (1 − ε_a), drained A = A_c (1 − ε_v) / (1 − ε_a).
//   A_c 1134.115, ε_a 0.05: undrained 1193.81; with ε_v 0.02: drained 1169.93
double area_undrained(double area_c_mm2, double eps_a);
double area_drained(double area_c_mm2, double eps_a, double eps_v);

// Deviator stress of the axial force on the area, kN over mm²: q = F / A.
double deviator_kpa(double force_kn, double area_mm2);

// Membrane correction of the deviator stress (ASTM D4767, calculations; the
// membrane an elastic sleeve strained axially with the specimen):
// Δq_m = 4 E_m t_m ε_a / D_c, E_m the membrane's Young's modulus, t_m its
// thickness, D_c the specimen's diameter at the start of shearing. BS
// 1377-8:1990 gives the correction as a chart (Figure 4) for 38 mm
// specimens and 0.2 mm membranes instead of a formula.
//   E_m 1400 kPa, t_m 0.2 mm, ε_a 0.10, D_c 38 mm: 2.947 kPa
double membrane_kpa(double modulus_kpa, double thickness_mm, double eps_a, double diameter_c_mm);

// Correction for filter-paper side drains (BS 1377-8:1990 7.4 with Table 2,
// which tabulates it by diameter: 10 kPa for a 38 mm specimen): the strips
// carry K_fp (model/side_drains.hpp) per metre of the perimeter they cover,
// P_fp, fully from 2 % axial strain on and in proportion to the strain below
// it: Δq_d = min(ε_a / 0.02, 1) K_fp P_fp / A.
//   strips over half the perimeter of a 38 mm specimen, A = 1134.11 mm²,
//   ε_a ≥ 0.02: 10.00 kPa; ε_a 0.01: 5.00 kPa
using results::kFilterPaperKnPerM;
double drains_kpa(double perimeter_mm, double area_mm2, double eps_a);

// Skempton's pore-pressure coefficient of a B check (BS 1377-8:1990 5.3,
// ISO 17892-9:2018 saturation, as publicly described): the rise of the pore
// pressure over the rise of the cell pressure that caused it, drainage
// closed: B = Δu / Δσ_cell.
//   σ_cell 300 -> 350 kPa, u 280.0 -> 328.5 kPa: B = 0.97
double b_value(double du_kpa, double dcell_kpa);

// The drainage factor λ of the coefficient of consolidation from a triaxial
// consolidation (BS 1377-8:1990 6.3 and its table of drainage conditions,
// as publicly described, after Bishop and Henkel): 1 draining at one end, 4
// at both ends, 64 to the radial boundary (filter-paper side drains), 72
// radially and at one end, 100 radially and at both ends. For the two ends
// λ follows from Terzaghi's solution for a specimen twice as high as wide:
// the root-time line reaches U = 1 at T = π/4, so c_v = π H_dr² / (4 t100)
// and with H = 2D, H_dr = H (one end) or H / 2 (both ends), λ = 4D² / H_dr².
enum class Drainage { one_end, both_ends, radial, radial_one_end, radial_both_ends };
double drainage_lambda(Drainage d);

// Coefficient of consolidation from the root-time t100 of an isotropic
// consolidation (BS 1377-8:1990 6.3, as publicly described):
// c_v = π D² / (λ t100). D in mm and t100 in minutes give mm²/min; times
// 525 960 min a year and 10⁻⁶ m² per mm²: m²/year (1.652 D² / (λ t100)).
//   D 38 mm, λ 4, t100 20 min: c_v = 29.82 m²/year
double cv_m2_per_year(double diameter_mm, double lambda, double t100_min);

// Coefficient of volume compressibility of a consolidation: the volumetric
// strain per effective stress it took, m_v = ε_v / Δσ′ (BS 1377-8:1990 6.3;
// BS 1377-6 writes it per increment, ΔV / V_0 · 1000 / Δσ′ in m²/MN).
//   ΔV 3.6 cm³ of V_0 86.19 cm³ (ε_v 0.04177) under Δσ′ 200 kPa: 0.209 m²/MN
double mv_m2_per_mn(double eps_v, double dsigma_eff_kpa);

// The time to failure a shearing should take for the pore pressure to
// equalise (undrained) or dissipate (drained), t_f = F · t100, with F by the
// drainage (BS 1377-8:1990 7.3 and 8.3 and their table of factors, as
// publicly described, after Bishop and Henkel): undrained 0.53 one end, 2.1
// both ends, 1.8 radial, 2.3 radial and one end, 3.0 radial and both ends;
// drained 8.5 one end, 34 both ends. 0 where this program has no factor
// (drained with side drains).
double time_to_failure_factor(Drainage d, bool drained);

// The rate of axial strain from the time to failure, ε̇ = ε_f / t_f, is
// results::rate_from_time_to_failure (model/shearing.hpp): the strain at
// failure is known for certain only once the laboratory's review is.

}  // namespace velmor::standards
