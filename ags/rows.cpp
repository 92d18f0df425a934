#include "ags/rows.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "ags/format.hpp"
#include "text/ascii.hpp"

namespace velmor::ags {
using text::ascii;
namespace {

void put_keys(const Specimen& s, Row& r) {
  r["LOCA_ID"] = s.location;
  r["SAMP_TOP"] = s.sample_top;
  r["SAMP_REF"] = s.sample_ref;
  r["SAMP_TYPE"] = s.sample_type;
  r["SAMP_ID"] = s.sample_id;
  r["SPEC_REF"] = s.ref;
  r["SPEC_DPTH"] = s.depth;
}

// The test's titles as its remark, then the laboratory's review: decoded
// from the data file's code page first, so that any code page ends in the
// same ASCII.
std::string remark(const TestValues& t) {
  std::string remark;
  for (const std::string& line : t.title) {
    const std::string a = ascii(line);
    const auto b = a.find_first_not_of(' '), e = a.find_last_not_of(' ');
    if (b == std::string::npos) continue;
    remark += (remark.empty() ? "" : " / ") + a.substr(b, e - b + 1);
  }
  if (!t.review.empty()) remark += (remark.empty() ? "" : " / ") + ascii(t.review);
  return remark;
}

SetValues set_of(const Export& values, int set) {
  for (const SetValues& s : values.sets) {
    if (s.set == set) return s;
  }
  return SetValues{set, kNone, kNone, ""};
}

}  // namespace

std::string criterion_text(const std::string& criterion) {
  if (criterion == "deviator") return "Maximum deviator stress";
  if (criterion == "ratio") return "Maximum effective principal stress ratio";
  if (criterion.rfind("strain=", 0) == 0) return "Axial strain of " + criterion.substr(7) + " %";
  return criterion;
}

Table proj_rows(const results::Identification& id) {
  return {&group("PROJ"), {{{"PROJ_ID", ascii(id.project)}, {"PROJ_NAME", ascii(id.project_name)}}}};
}

Table tran_rows(const results::Identification& id, const std::string& today) {
  return {&group("TRAN"),
          {{{"TRAN_ISNO", "1"},
            {"TRAN_DATE", id.transfer_date.empty() ? today : id.transfer_date},
            {"TRAN_PROD", "velmor3"},
            {"TRAN_STAT", "Draft"},  // the laboratory issues it
            {"TRAN_DESC", "Triaxial test results"},
            {"TRAN_AGS", "4.1.1"},
            {"TRAN_RECV", ascii(id.recipient)},
            {"TRAN_DLIM", "|"},
            {"TRAN_RCON", "+"}}}};
}

Table loca_rows(const std::vector<KeyedTest>& tests) {
  Table t{&group("LOCA"), {}};
  std::set<std::string> seen;
  for (const KeyedTest& k : tests) {
    if (seen.insert(k.key.location).second) t.rows.push_back({{"LOCA_ID", k.key.location}});
  }
  return t;
}

Table samp_rows(const std::vector<KeyedTest>& tests) {
  Table t{&group("SAMP"), {}};
  std::set<std::tuple<std::string, std::string, std::string, std::string, std::string>> seen;
  for (const KeyedTest& k : tests) {
    const Specimen& s = k.key;
    if (!seen.insert(s.sample()).second) continue;
    t.rows.push_back({{"LOCA_ID", s.location}, {"SAMP_TOP", s.sample_top}, {"SAMP_REF", s.sample_ref},
                      {"SAMP_TYPE", s.sample_type}, {"SAMP_ID", s.sample_id}});
  }
  return t;
}

Table specimen_rows(const std::vector<KeyedTest>& tests, const Export& values, bool total) {
  Table t{&group(total ? "TRIG" : "TREG"), {}};
  std::map<Specimen, std::size_t> row_of;
  for (const KeyedTest& k : tests) {
    if (k.total_stress != total) continue;
    const auto [at, fresh] = row_of.try_emplace(k.key, t.rows.size());
    if (!fresh) {
      // Its tests agree (check_specimens): the first that gives a
      // description or a preparation gives the row's.
      Row& r = t.rows[at->second];
      if (r["SPEC_DESC"].empty()) r["SPEC_DESC"] = k.description;
      if (r["SPEC_PREP"].empty()) r["SPEC_PREP"] = k.preparation;
      continue;
    }
    Row r;
    put_keys(k.key, r);
    r["SPEC_DESC"] = k.description;
    r["SPEC_PREP"] = k.preparation;
    r[total ? "TRIG_TYPE" : "TREG_TYPE"] = k.type;
    r[total ? "TRIG_METH" : "TREG_METH"] = ascii(values.method);
    if (!total) {
      const SetValues sv = set_of(values, k.test->set);
      r["TREG_COH"] = format_dp(sv.cohesion_kPa, 1);
      r["TREG_PHI"] = format_dp(sv.phi_deg, 1);
      r["TREG_FCR"] = ascii(criterion_text(sv.criterion));
    }
    t.rows.push_back(std::move(r));
  }
  return t;
}

Table test_rows(const std::vector<KeyedTest>& tests, bool total) {
  const Group& g = group(total ? "TRIT" : "TRET");
  const std::string p = total ? "TRIT_" : "TRET_";
  Table table{&g, {}};
  for (const KeyedTest& k : tests) {
    if (k.total_stress != total) continue;
    const TestValues& t = *k.test;
    Row r;
    put_keys(k.key, r);
    // A number in the format of its heading's data type.
    auto put = [&](const std::string& heading, float v) {
      const auto h = std::find_if(g.headings.begin(), g.headings.end(),
                                  [&](const Heading& x) { return x.name == p + heading; });
      r[p + heading] = format_type(v, h->type);
    };
    r[p + "TESN"] = std::to_string(t.number);
    put("SDIA", t.diameter_mm);
    put(total ? "SLEN" : "LEN", t.length_mm);
    put("IMC", t.water_initial_pct);
    put("FMC", t.water_final_pct);
    put("BDEN", t.bulk_density);
    put("DDEN", t.dry_density);
    put("CELL", t.cell_kPa);
    put("STRN", t.strain_pct);
    put("DEVF", t.deviator_kPa);
    put("CU", t.cu_kPa);
    // TRIT_RATE is in % per minute.
    if (total) put("RATE", t.rate_pct_h / 60);
    r[p + "REM"] = remark(t);
    // The mode of failure as the laboratory words it, a code of its own.
    if (!k.failure_mode.empty()) r[p + "MODE"] = k.failure_mode;
    if (!total) {
      put("IVR", t.void_ratio);
      put("SATR", t.saturation_pct);
      put("CONP", t.consolidation_kPa);
      put("PWPI", t.pore_start_kPa);
      put("VERT", t.consolidation_axial_pct);
      put("VOLM", t.consolidation_volumetric_pct);
      put("STRR", t.rate_pct_h);
      put("PWPF", t.pore_failure_kPa);
      put("STV", t.volumetric_pct);
      put("MEMB", t.membrane_kPa);
      put("FILC", t.filter_kPa);
      put("EP50", t.strain50_pct);
      put("E50", t.e50_MPa);
      put("BVAL", t.b_value);
      put("BACK", t.back_kPa);
      r[p + "SAT"] = ascii(t.saturation);
      r[p + "CONS"] = ascii(t.consolidation);
      r[p + "DRN"] = ascii(t.drainage);
    }
    table.rows.push_back(std::move(r));
  }
  return table;
}

Table abbr_rows(const std::vector<const Table*>& tables) {
  std::set<std::pair<std::string, std::string>> codes;  // (heading, code)
  for (const Table* t : tables) {
    for (const Heading& h : t->group->headings) {
      if (h.type != "PA") continue;
      for (const Row& r : t->rows) {
        const auto v = r.find(std::string(h.name));
        if (v != r.end() && !v->second.empty()) codes.insert({std::string(h.name), v->second});
      }
    }
  }
  Table abbr{&group("ABBR"), {}};
  for (const auto& [heading, code] : codes) {
    const std::string_view d = code_description(heading, code);
    abbr.rows.push_back({{"ABBR_HDNG", heading}, {"ABBR_CODE", code},
                         {"ABBR_DESC", d.empty() ? "Code of the laboratory" : std::string(d)}});
  }
  return abbr;
}

Table unit_rows(const std::vector<const Table*>& tables) {
  std::set<std::string> units;
  for (const Table* t : tables) {
    if (t->rows.empty()) continue;
    for (const Heading& h : t->group->headings) {
      if (!h.unit.empty()) units.insert(std::string(h.unit));
    }
  }
  Table unit{&group("UNIT"), {}};
  for (const std::string& u : units) {
    unit.rows.push_back({{"UNIT_UNIT", u}, {"UNIT_DESC", std::string(unit_description(u))}});
  }
  return unit;
}

Table type_rows(const std::vector<const Table*>& tables) {
  std::set<std::string> types{"X"};  // UNIT and TYPE themselves
  for (const Table* t : tables) {
    if (t->rows.empty()) continue;
    for (const Heading& h : t->group->headings) types.insert(std::string(h.type));
  }
  Table type{&group("TYPE"), {}};
  for (const std::string& t : types) {
    type.rows.push_back({{"TYPE_TYPE", t}, {"TYPE_DESC", std::string(type_description(t))}});
  }
  return type;
}

}  // namespace velmor::ags
