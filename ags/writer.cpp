#include "ags/writer.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "ags/dictionary.hpp"
#include "ags/format.hpp"

namespace velmor::ags {
using text::ascii;
namespace {

// A file row: every field quoted, inner quotes doubled.
std::string row(const char* kind, const std::vector<std::string>& fields) {
  std::string s = std::string("\"") + kind + "\"";
  for (const std::string& f : fields) {
    s += ",\"";
    for (char c : f) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    s += '"';
  }
  return s + "\r\n";
}

struct Table {
  const Group* group;
  std::vector<std::map<std::string, std::string>> rows;  // heading -> text
};

// The keys of a sample and of a specimen, as written.
struct Specimen {
  std::string location, sample_top, sample_ref, sample_type, sample_id, ref, depth;
  auto sample() const { return std::tie(location, sample_top, sample_ref, sample_type, sample_id); }
  auto all() const { return std::tie(location, sample_top, sample_ref, sample_type, sample_id, ref, depth); }
  bool operator<(const Specimen& o) const { return all() < o.all(); }
  void put(std::map<std::string, std::string>& r) const {
    r["LOCA_ID"] = location;
    r["SAMP_TOP"] = sample_top;
    r["SAMP_REF"] = sample_ref;
    r["SAMP_TYPE"] = sample_type;
    r["SAMP_ID"] = sample_id;
    r["SPEC_REF"] = ref;
    r["SPEC_DPTH"] = depth;
  }
};

std::string depth(double m) { return format_dp(static_cast<float>(m), 2); }

}  // namespace

std::string criterion_text(const std::string& criterion) {
  if (criterion == "deviator") return "Maximum deviator stress";
  if (criterion == "ratio") return "Maximum effective principal stress ratio";
  if (criterion.rfind("strain=", 0) == 0) return "Axial strain of " + criterion.substr(7) + " %";
  return criterion;
}

std::string write_ags(const Info& info, const Export& values, const std::string& today) {
  if (values.tests.empty()) throw InputError(std::string(), 0, 0, "no test to export");
  for (const auto& entry : info.tests) {
    const int number = entry.first;
    const bool found = std::any_of(values.tests.begin(), values.tests.end(),
                                   [&](const TestValues& t) { return t.number == number; });
    if (!found) throw InputError(std::string(), 0, 0, "[test." + std::to_string(number) + "] of the INFO file: the run has no test " +
                                  std::to_string(number));
  }
  auto set_of = [&](int set) {
    for (const SetValues& s : values.sets) {
      if (s.set == set) return s;
    }
    return SetValues{set, kNone, kNone, ""};
  };

  Table proj{&group("PROJ"), {{{"PROJ_ID", ascii(info.project_id)}, {"PROJ_NAME", ascii(info.project_name)}}}};
  Table tran{&group("TRAN"),
             {{{"TRAN_ISNO", "1"},
               {"TRAN_DATE", info.date.empty() ? today : info.date},
               {"TRAN_PROD", "velmor3"},
               {"TRAN_STAT", "Draft"},
               {"TRAN_DESC", "Triaxial test results"},
               {"TRAN_AGS", "4.1.1"},
               {"TRAN_RECV", ascii(info.recipient)},
               {"TRAN_DLIM", "|"},
               {"TRAN_RCON", "+"}}}};
  Table loca{&group("LOCA"), {}}, samp{&group("SAMP"), {}};
  Table treg{&group("TREG"), {}}, tret{&group("TRET"), {}};
  Table trig{&group("TRIG"), {}}, trit{&group("TRIT"), {}};
  std::set<std::string> locations;
  std::set<std::tuple<std::string, std::string, std::string, std::string, std::string>> samples;
  std::map<Specimen, std::pair<int, std::size_t>> treg_sets, trig_sets;  // specimen -> set, row
  std::set<std::pair<Specimen, std::string>> tret_keys, trit_keys;
  std::set<std::pair<std::string, std::string>> codes;  // (heading, code)

  // A test's specimen key and its type code. The kind of test is the
  // model's (an INFO type already decided it); INFO's code, when given, is
  // the one written.
  auto info_of = [&](const TestValues& t) {
    const auto it = info.tests.find(t.number);
    return it == info.tests.end() ? TestInfo{} : it->second;
  };
  auto specimen_of = [&](const TestValues& t, const TestInfo& ti) {
    Specimen s;
    s.location = ascii(ti.location.value_or(info.location));
    const double top = ti.sample_top.value_or(info.sample_top.value_or(0));
    s.sample_top = depth(top);
    s.sample_ref = ascii(ti.sample_ref.value_or(info.sample_ref));
    s.sample_type = ascii(info.sample_type);
    s.ref = ascii(ti.specimen_ref.value_or(std::to_string(t.set)));
    s.depth = depth(ti.specimen_depth.value_or(top));
    return s;
  };
  auto type_of = [&](const TestValues& t, const TestInfo& ti) { return ascii(ti.type.value_or(t.type)); };
  // The default specimen key is the data set's number. A data set whose
  // tests of one group (TREG or TRIG) are of more than one type, CU and CD
  // tests of one series, cannot share a key (one specimen row has one
  // type): each type gets its own, the number with the code, "1-CIUC" and
  // "1-CIDC". A key INFO gives stays as given.
  std::map<std::pair<bool, Specimen>, std::set<std::string>> default_key_types;
  for (const TestValues& t : values.tests) {
    const TestInfo ti = info_of(t);
    if (!ti.specimen_ref) default_key_types[{t.total_stress, specimen_of(t, ti)}].insert(type_of(t, ti));
  }

  for (const TestValues& t : values.tests) {
    const TestInfo ti = info_of(t);
    Specimen s = specimen_of(t, ti);
    const std::string type = type_of(t, ti);
    const bool total = t.total_stress;
    if (!ti.specimen_ref && default_key_types[{total, s}].size() > 1) s.ref += "-" + type;
    const std::string tesn = std::to_string(t.number);

    if (locations.insert(s.location).second) loca.rows.push_back({{"LOCA_ID", s.location}});
    if (samples.insert(s.sample()).second) {
      samp.rows.push_back({{"LOCA_ID", s.location}, {"SAMP_TOP", s.sample_top}, {"SAMP_REF", s.sample_ref},
                           {"SAMP_TYPE", s.sample_type}, {"SAMP_ID", s.sample_id}});
      codes.insert({"SAMP_TYPE", s.sample_type});
    }
    auto& sets = total ? trig_sets : treg_sets;
    Table& general = total ? trig : treg;
    const std::string description = ascii(ti.description.value_or(""));
    const std::string preparation = ascii(ti.preparation);
    const std::string type_heading = total ? "TRIG_TYPE" : "TREG_TYPE";
    const auto known = sets.find(s);
    if (known == sets.end()) {
      sets[s] = {t.set, general.rows.size()};
      std::map<std::string, std::string> r;
      s.put(r);
      r["SPEC_DESC"] = description;
      r["SPEC_PREP"] = preparation;
      r[type_heading] = type;
      r[total ? "TRIG_METH" : "TREG_METH"] = ascii(values.method);
      if (!total) {
        const SetValues sv = set_of(t.set);
        r["TREG_COH"] = format_dp(sv.cohesion_kPa, 1);
        r["TREG_PHI"] = format_dp(sv.phi_deg, 1);
        r["TREG_FCR"] = ascii(criterion_text(sv.criterion));
      }
      codes.insert({type_heading, type});
      general.rows.push_back(r);
    } else {
      // Tests of one specimen row share its set, description and type.
      auto& r = general.rows[known->second.second];
      const std::string clash = known->second.first != t.set ? "data sets " + std::to_string(known->second.first) +
                                                                   " and " + std::to_string(t.set)
                                : !description.empty() && !r["SPEC_DESC"].empty() && description != r["SPEC_DESC"]
                                    ? std::string("two descriptions")
                                : !preparation.empty() && !r["SPEC_PREP"].empty() && preparation != r["SPEC_PREP"]
                                    ? std::string("two specimen preparations")
                                : r[type_heading] != type ? "types " + r[type_heading] + " and " + type
                                                          : std::string();
      if (!clash.empty()) {
        throw InputError(std::string(), 0, 0, "test " + tesn + ": specimen " + s.ref + " of sample " + s.sample_ref + " at " +
                          s.location + " would have " + clash + "; give the test its own specimen_ref in [test." +
                          tesn + "]");
      }
      if (r["SPEC_DESC"].empty()) r["SPEC_DESC"] = description;
      if (r["SPEC_PREP"].empty()) r["SPEC_PREP"] = preparation;
    }
    if (!(total ? trit_keys : tret_keys).insert({s, tesn}).second) {
      throw InputError(std::string(), 0, 0, "test " + tesn + " appears twice under specimen " + s.ref);
    }
    std::map<std::string, std::string> r;
    s.put(r);
    const std::string p = total ? "TRIT_" : "TRET_";
    const Group& g = group(total ? "TRIT" : "TRET");
    auto put = [&](const std::string& heading, float v) {
      const auto h = std::find_if(g.headings.begin(), g.headings.end(),
                                  [&](const Heading& x) { return x.name == p + heading; });
      r[p + heading] = format_type(v, h->type);
    };
    r[p + "TESN"] = tesn;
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
    // The test's titles as its remark: decoded from the data file's code
    // page first, so that any code page ends in the same ASCII.
    std::string remark;
    for (const std::string& line : t.title) {
      const std::string a = ascii(line);
      const auto b = a.find_first_not_of(' '), e = a.find_last_not_of(' ');
      if (b == std::string::npos) continue;
      remark += (remark.empty() ? "" : " / ") + a.substr(b, e - b + 1);
    }
    if (!t.review.empty()) remark += (remark.empty() ? "" : " / ") + ascii(t.review);
    r[p + "REM"] = remark;
    // The mode of failure as the laboratory words it, a code of its own.
    if (const std::string mode = ascii(ti.failure_mode); !mode.empty()) {
      r[p + "MODE"] = mode;
      codes.insert({p + "MODE", mode});
    }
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
    (total ? trit : tret).rows.push_back(r);
  }

  Table abbr{&group("ABBR"), {}};
  for (const auto& [heading, code] : codes) {
    const std::string_view d = code_description(heading, code);
    abbr.rows.push_back({{"ABBR_HDNG", heading}, {"ABBR_CODE", code},
                         {"ABBR_DESC", d.empty() ? "Code of the laboratory" : std::string(d)}});
  }
  std::vector<const Table*> data = {&loca, &samp, &treg, &tret, &trig, &trit};
  std::set<std::string> units, types;
  std::vector<const Table*> all = {&proj, &tran, &abbr};
  all.insert(all.end(), data.begin(), data.end());
  for (const Table* t : all) {
    if (t->rows.empty()) continue;
    for (const Heading& h : t->group->headings) {
      if (!h.unit.empty()) units.insert(std::string(h.unit));
      types.insert(std::string(h.type));
    }
  }
  types.insert("X");  // UNIT and TYPE themselves
  Table unit{&group("UNIT"), {}}, type{&group("TYPE"), {}};
  for (const std::string& u : units) {
    unit.rows.push_back({{"UNIT_UNIT", u}, {"UNIT_DESC", std::string(unit_description(u))}});
  }
  for (const std::string& t : types) {
    type.rows.push_back({{"TYPE_TYPE", t}, {"TYPE_DESC", std::string(type_description(t))}});
  }

  std::string out;
  for (const Table* t : {&proj, &tran, &unit, &type, &abbr, &loca, &samp, &treg, &tret, &trig, &trit}) {
    if (t->rows.empty()) continue;  // no group without rows
    if (!out.empty()) out += "\r\n";
    std::vector<std::string> names, hunits, htypes;
    std::vector<const Heading*> written;
    for (const Heading& h : t->group->headings) {
      const bool given = std::any_of(t->rows.begin(), t->rows.end(), [&](const auto& r) {
        const auto v = r.find(std::string(h.name));
        return v != r.end() && !v->second.empty();
      });
      if (h.when_given && !given) continue;
      written.push_back(&h);
      names.emplace_back(h.name);
      hunits.emplace_back(h.unit);
      htypes.emplace_back(h.type);
    }
    out += row("GROUP", {std::string(t->group->name)});
    out += row("HEADING", names);
    out += row("UNIT", hunits);
    out += row("TYPE", htypes);
    for (const auto& r : t->rows) {
      std::vector<std::string> fields;
      for (const Heading* h : written) {
        const auto v = r.find(std::string(h->name));
        fields.push_back(v == r.end() ? "" : v->second);
      }
      out += row("DATA", fields);
    }
  }
  return out;
}

}  // namespace velmor::ags
