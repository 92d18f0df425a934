#include "control/envelope_command.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/fits.hpp"
#include "inputs/points.hpp"
#include "control/files.hpp"
#include "output/plan.hpp"
#include "writers/json.hpp"

namespace velmor::control {
namespace {

std::string cell(const std::optional<double>& x, int decimals) {
  if (!x || !std::isfinite(*x)) return "-";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, *x);
  return b;
}

void print_fits(std::FILE* out, const std::vector<results::Fit>& fits) {
  std::fprintf(out, "%-5s %-7s %10s %10s %8s %4s %8s  %s\n", "plane", "origin", "phi' [deg]", "c' [kPa]", "M", "n",
               "R2", "sigma3' [kPa]");
  for (const results::Fit& f : fits) {
    std::string range = "-";
    if (f.sigma3_eff_range_kpa) {
      char b[64];
      std::snprintf(b, sizeof b, "%.6g to %.6g", f.sigma3_eff_range_kpa->first, f.sigma3_eff_range_kpa->second);
      range = b;
    }
    std::fprintf(out, "%-5s %-7s %10s %10s %8s %4d %8s  %s%s%s\n", results::plane_name(f.plane),
                 f.through_origin ? "yes" : "no", cell(f.phi_deg, 2).c_str(), cell(f.c_kpa, 2).c_str(),
                 cell(f.M, 4).c_str(), f.n, cell(f.r2, 4).c_str(), range.c_str(), f.reason.empty() ? "" : "  ",
                 f.reason.c_str());
  }
}


}  // namespace

int run_envelope(const std::vector<std::string>& files, const std::string& json_file,
                 const std::string& criterion, std::FILE* out, std::FILE* err) {
  if (!json_file.empty()) {
    // The document is a new file: never one of the files read (links count),
    // never over an existing file, written whole beside its place and renamed
    // into it, so that a failed write leaves nothing behind.
    output::Identities ids;
    const output::FileKey document = ids.key(json_file);
    for (const std::string& name : files) {
      if (output::same_file(document, ids.key(name))) {
        emit(err, Diagnostic{json_file, 0, 0, 0, {}, Severity::error, 0,
                                     "is " + name + ", one of the files read; the fits are not written over it", {}});
        return 2;
      }
    }
    if (document.exists) {
      emit(err, Diagnostic{json_file, 0, 0, 0, {}, Severity::error, 0,
                                   "cannot overwrite existing file (name a new one)", {}});
      return 1;
    }
  }
  std::vector<results::Point> points;
  for (const std::string& name : files) {
    std::string text;
    if (!read_input(name, "a file", "file", text, err)) return 1;
    try {
      const auto p = results::read_points(text, name, criterion);
      points.insert(points.end(), p.begin(), p.end());
    } catch (const InputError& e) {
      emit(err, e.diagnostic());
      return 1;
    }
  }
  if (points.size() < 2) {
    std::string names;
    for (const std::string& n : files) names += (names.empty() ? "" : ", ") + n;
    emit(err, Diagnostic{{}, 0, 0, 0, {}, Severity::error, 0,
                                 "envelope: " + names + ": fewer than two failure points (" +
                                     std::to_string(points.size()) +
                                     "): a fit needs two or more; give more files or another --criterion",
                                 {}});
    return 1;
  }
  const std::vector<results::Fit> fits = results::fit_envelopes(points);
  std::fprintf(out, "criterion %s, %zu points\n", criterion.c_str(), points.size());
  print_fits(out, fits);
  if (json_file.empty()) return 0;

  output::Plan plan;
  plan.files.push_back({json_file, "JSON file", [&](std::FILE* f) { return writers::write_fits_json(f, fits); }});
  if (auto refusal = output::write(plan, false)) {
    emit(err, refusal->diagnostic);
    return 1;
  }
  return 0;
}

}  // namespace velmor::control
