#include "model/model.hpp"

#include <cstring>

namespace velmor::results {

void push_reading(Series& s, double axial_pct, double volumetric_pct, double sigma3_eff, double q, double u,
                  double membrane, double filter) {
  const double sigma1_eff = sigma3_eff + q;
  s.axial_strain_pct.push_back(axial_pct);
  s.volumetric_strain_pct.push_back(volumetric_pct);
  s.q_kpa.push_back(q);
  s.sigma1_eff_kpa.push_back(sigma1_eff);
  s.sigma3_eff_kpa.push_back(sigma3_eff);
  s.u_kpa.push_back(u);
  s.s_eff_kpa.push_back((sigma1_eff + sigma3_eff) / 2);
  s.t_kpa.push_back(q / 2);
  s.p_eff_kpa.push_back((sigma1_eff + 2 * sigma3_eff) / 3);
  s.membrane_kpa.push_back(membrane);
  s.filter_kpa.push_back(filter);
}

const Quantity* TestModel::quantity(const char* name) const {
  for (const auto* list : {&specimen_values, &summary_values}) {
    for (const Quantity& q : *list) {
      if (std::strcmp(q.name, name) == 0) return &q;
    }
  }
  return nullptr;
}

const ReadingColumn* TestModel::column(const char* name) const {
  for (const ReadingColumn& c : readings) {
    if (std::strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

}  // namespace velmor::results
