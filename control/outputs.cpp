#include "control/outputs.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "ags/dictionary.hpp"
#include "ags/writer.hpp"
#include "text/out.hpp"
#include "writers/charts.hpp"
#include "writers/csv.hpp"
#include "writers/json.hpp"
#include "writers/page.hpp"

namespace velmor::control {
namespace fs = std::filesystem;
using output::Plan;
using output::Refusal;

namespace {

const char* const kReport = "unit 6, file";

// The date of the day in UTC, yyyy-mm-dd.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

Plan named_outputs(const std::string& report_file, const Outputs& o) {
  Plan p;
  if (!report_file.empty()) p.files.push_back({report_file, kReport});
  if (!o.json_file.empty()) p.files.push_back({o.json_file, "JSON file"});
  if (!o.html_file.empty()) p.files.push_back({o.html_file, "HTML page"});
  if (!o.ags_file.empty()) p.files.push_back({o.ags_file, "AGS4 file"});
  if (!o.csv_dir.empty()) p.folders.push_back({o.csv_dir, "CSV folder"});
  if (!o.plots_dir.empty()) p.folders.push_back({o.plots_dir, "SVG folder"});
  return p;
}

RunPlan run_outputs(const std::string& data_file, const std::string& report_file, const std::string& report_text,
                    const results::Results& results, const Outputs& o, const std::string& report_written) {
  // Every writer reads the one results model of the run, and its one
  // evaluation (failure points and fits), made before the writers start.
  if (o.any()) results.evaluation();
  RunPlan planned;
  Plan& p = planned.plan;
  if (report_file.empty()) {
    // A run without the fixed-column report (`velmor3 evaluate`).
  } else if (report_written.empty()) {
    p.files.push_back({report_file, kReport, output::text_writer(report_text)});
  } else {
    p.files.push_back({report_file, kReport, {}, report_written});
  }
  if (!o.json_file.empty()) {
    // Written straight into its file as it is produced: on a data logger's
    // run the document is many times the size of the report.
    p.files.push_back({o.json_file, "JSON file", [&results, data_file, report_file](std::FILE* f) {
                         return writers::write_json(f, results, data_file, report_file);
                       }});
  }
  if (!o.csv_dir.empty()) {
    p.folders.push_back({o.csv_dir, "CSV folder"});
    for (auto& [name, writer] : writers::csv_writers(results)) {
      p.files.push_back({(fs::path(o.csv_dir) / name).string(), "CSV file", std::move(writer)});
    }
  }
  if (!o.plots_dir.empty()) {
    p.folders.push_back({o.plots_dir, "SVG folder"});
    for (writers::PictureWriter& w : writers::picture_writers(results)) {
      p.files.push_back({(fs::path(o.plots_dir) / w.name).string(), "SVG picture",
                         [draw = std::move(w.draw)](std::FILE* f) {
                           text::Out out(f);
                           draw(out);
                           return out.flush();
                         }});
    }
  }
  if (!o.html_file.empty()) {
    p.files.push_back({o.html_file, "HTML page", [&results, data_file, report_file](std::FILE* f) {
                         return writers::write_html_page(f, results, data_file, report_file);
                       }});
  }
  if (!o.ags_file.empty()) {
    try {
      p.files.push_back({o.ags_file, "AGS4 file", output::text_writer(ags::write_ags(results, today()))});
    } catch (const InputError& e) {
      Diagnostic d = e.diagnostic();
      d.file = o.ags_file;
      d.text = "not written: " + d.text;
      planned.not_written.push_back(std::move(d));
    }
  }
  return planned;
}

std::map<int, results::TestKind> typed_kinds(const Outputs& outputs) {
  return outputs.info ? ags::declared_kinds(*outputs.info) : std::map<int, results::TestKind>{};
}

bool review_tests(results::Results& results, const Outputs& outputs, bool complete, std::FILE* err) {
  if (!outputs.info) return true;
  std::vector<results::ReviewChoice> choices;
  for (results::ReviewChoice& c : ags::review_choices(*outputs.info, outputs.info_file)) {
    bool reduced = complete;
    for (const results::TestModel& m : results.tests()) reduced = reduced || m.number == c.test;
    if (reduced) choices.push_back(std::move(c));
  }
  try {
    results.set_review(results::review_of(results.tests(), choices));
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return false;
  }
  return true;
}

std::vector<output::Input> run_inputs(const std::string& data_file, const Outputs& outputs) {
  std::vector<output::Input> in{{data_file, "data file"}};
  if (!outputs.info_file.empty()) in.push_back({outputs.info_file, "INFO file"});
  return in;
}

std::optional<Refusal> check_outputs(const std::string& data_file, const std::string& report_file,
                                     const Outputs& outputs, bool overwrite) {
  return output::check(named_outputs(report_file, outputs), run_inputs(data_file, outputs), overwrite);
}

}  // namespace velmor::control
