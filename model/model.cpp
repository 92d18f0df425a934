#include "model/model.hpp"

#include <cstring>
#include <string_view>

namespace velmor::results {

void Series::reserve(std::size_t n) {
  for (std::vector<double>* v : {&axial_strain_pct, &volumetric_strain_pct, &q_kpa, &sigma1_eff_kpa, &sigma3_eff_kpa,
                                 &u_kpa, &s_eff_kpa, &t_kpa, &p_eff_kpa, &membrane_kpa, &filter_kpa, &time_min}) {
    v->reserve(n);
  }
}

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

namespace velmor::results {

bool Identification::any() const {
  const SampleId& s = sample;
  for (const std::string* t : {&laboratory, &client, &project, &project_name, &report_number, &issued, &checked_by,
                               &approved_by, &standard, &s.location, &s.sample, &s.description}) {
    if (!t->empty()) return true;
  }
  return s.top_m.has_value() || !tests.empty() || !records.empty();
}

const char* const kEvaluationStandard =
    "Readings reduced by the program's own procedure for the data file; specimen area, membrane and side-drain "
    "corrections, failure criteria and strength parameters after the usual triaxial standards (ISO 17892-8 and "
    "-9, BS 1377-8, ASTM D2850, D4767 and D7181).";

std::string Identification::standard_followed() const {
  return standard.empty() ? std::string(kEvaluationStandard) : standard;
}

bool TestRecord::any() const {
  for (const std::string* t : {&date, &operator_name, &apparatus, &preparation, &orientation, &failure_mode}) {
    if (!t->empty()) return true;
  }
  return !sketch.empty();
}

SampleId Identification::of_test(int number) const {
  SampleId s = sample;
  const auto t = tests.find(number);
  if (t == tests.end()) return s;
  const SampleId& own = t->second;
  if (!own.location.empty()) s.location = own.location;
  if (!own.sample.empty()) s.sample = own.sample;
  if (!own.description.empty()) s.description = own.description;
  if (own.top_m) s.top_m = own.top_m;
  if (own.specimen_depth_m) s.specimen_depth_m = own.specimen_depth_m;
  if (!own.sample_type.empty()) s.sample_type = own.sample_type;
  if (!own.specimen_ref.empty()) s.specimen_ref = own.specimen_ref;
  if (!own.type_code.empty()) s.type_code = own.type_code;
  return s;
}

bool TestModel::from_logger_export() const { return std::string_view(data_form) == kLoggerExport; }

}  // namespace velmor::results
