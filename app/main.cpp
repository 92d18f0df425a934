// velmor3: evaluation of triaxial compression tests.
//
//   velmor3                          interactive run: banner, two prompts
//   velmor3 DATAFILE REPORTFILE      the same run without dialogue
//   velmor3 check [--all] DATAFILE...
//                                    list the problems of data files
//   velmor3 batch [--out DIR] [--jobs N] [--overwrite] [--json] [--csv] [--plots] [--html]
//                 [--info INFO] [--ags] FILE...
//                                    run every file: DIR/STEM.out each, DIR/index.csv
//   --json FILE, --csv DIR, --plots DIR, --html FILE, --ags FILE
//                                    results for other tools, with either run
//   --info INFO (or --ags-info)      the test report's sheet: laboratory, client,
//                                    project, sample; needed by --ags
//   --encoding NAME                  code page of the data file's titles
//   velmor3 envelope FILE... [--json OUT] [--criterion NAME]
//                                    c' and phi' from failure points of CSV or JSON files
//   velmor3 import SHEET -o DATAFILE [--overwrite]
//                                    a data file from a test sheet and logger exports
//   velmor3 evaluate SHEET [--json FILE] [--csv DIR] [--plots DIR] [--html FILE] [--ags FILE]
//                    [--info INFO] [--criterion NAME]... [--overwrite]
//                                    the outputs of a run from a test sheet and logger
//                                    exports, by the standards' formulas in SI units
//   --criterion NAME                 failure criterion of the results beside the report
//   velmor3 --help | --version
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "batch/batch.hpp"
#include "control/envelope_command.hpp"
#include "control/evaluate_command.hpp"
#include "control/import_command.hpp"
#include "core/errors.hpp"
#include "core/guard.hpp"
#include "output/interrupt.hpp"
#include "control/check.hpp"
#include "control/dialogue.hpp"
#include "control/run.hpp"
#include "model/criteria.hpp"
#include "text/decode.hpp"

namespace {

int run(int argc, char** argv) {
  if (argc == 1) return velmor::control::run_dialogue(stdin, stdout, stderr);

  CLI::App app{
      "velmor3 evaluates triaxial compression tests: it reads the laboratory's data file,\n"
      "reduces every test and writes a fixed-column report with the strength envelopes.\n"
      "Without arguments it asks for the two file names at the console.",
      "velmor3"};
  app.footer(
      "No output may be the data file or share a path with another output (exit status 2), no\n"
      "existing file is replaced without --overwrite (exit status 1), and a file is replaced\n"
      "only by a new one written whole beside it, so that a write error leaves the old one.");
  app.set_version_flag("--version", std::string("velmor3 ") + VELMOR3_VERSION);
  std::vector<std::string> names;
  bool overwrite = false;
  app.add_option("DATAFILE REPORTFILE", names,
                 "data file to read and report file to create (must not exist)")
      ->expected(2);
  app.add_flag("--overwrite", overwrite, "replace the report file and side outputs when they exist");
  velmor::control::Outputs outputs;
  app.add_option("--json", outputs.json_file, "also write the results as one JSON document");
  app.add_option("--csv", outputs.csv_dir, "also write the results as CSV tables into this folder");
  app.add_option("--plots", outputs.plots_dir, "also draw the results as SVG pictures into this folder");
  app.add_option("--html", outputs.html_file, "also write a self-contained HTML page of the results");
  const auto known_encoding = [](const std::string& name) -> std::string {
    if (!velmor::text::known_encoding(name)) {
      return "unknown encoding '" + name + "' (iconv -l lists the known names)";
    }
    if (!velmor::text::ascii_compatible(name)) {
      return "encoding '" + name + "' cannot be that of a data file: its digits, letters and blanks are not those of "
             "ASCII (a one-byte code page such as cp437, cp850, latin1 or cp1252 is)";
    }
    return {};
  };
  app.add_option("--encoding", outputs.encoding,
                 "code page of the data file's titles for the results beside the report, any name\n"
                 "iconv knows (cp437, cp850, latin1, cp1252, utf-8...); default: UTF-8 when the\n"
                 "file is valid UTF-8, else windows-1252")
      ->check(known_encoding);
  const auto criterion_name = [](const std::string& name) {
    return velmor::results::parse_criterion(name)
               ? std::string()
               : "unknown failure criterion '" + name + "' (deviator, ratio or strain=X)";
  };
  app.add_option("--criterion", outputs.criteria,
                 "failure criterion of the results beside the report (JSON, CSV, pictures, page,\n"
                 "AGS4): deviator (default), ratio or strain=X (X in % axial strain); repeatable")
      ->allow_extra_args(false)
      ->check(criterion_name);
  std::string info_file;
  auto* ags = app.add_option("--ags", outputs.ags_file,
                             "also write the results as an AGS4 file (needs --info)");
  auto* info = app.add_option("--info,--ags-info", info_file,
                              "TOML file of the test report's sheet for every output: laboratory, client,\n"
                              "report number, project, location, sample, checked and approved by");
  ags->needs(info);

  CLI::App* check = app.add_subcommand(
      "check", "read data files the way a run does and list every problem; write no report");
  std::vector<std::string> check_names;
  check->add_option("DATAFILE", check_names, "data files to check")->required();
  bool check_all = false;
  check->add_flag("--all", check_all, "list every problem (default: the first 20 of each file)");
  CLI::App* batch = app.add_subcommand(
      "batch", "run every data file given, each into its own report, with a table of all tests");
  velmor::batch::Options batch_options;
  batch->add_option("FILE", batch_options.files, "data files to run, and test sheets (.toml) to evaluate")->required();
  batch->add_option("--out", batch_options.out_dir,
                    "folder of the reports and index.csv (default: the current folder)");
  batch->add_option("--jobs", batch_options.jobs, "files run at the same time (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  batch->add_flag("--overwrite", batch_options.overwrite, "replace outputs that exist");
  batch->add_flag("--json", batch_options.json, "also write DIR/STEM.json for every file");
  batch->add_flag("--csv", batch_options.csv, "also write the folder DIR/STEM-csv for every file");
  batch->add_flag("--plots", batch_options.plots, "also draw into the folder DIR/STEM-plots");
  batch->add_flag("--html", batch_options.html, "also write DIR/STEM.html for every file");
  batch->add_option("--encoding", batch_options.encoding, "code page of the data files' titles, as for a run")
      ->check(known_encoding);
  batch->add_option("--criterion", batch_options.criteria, "failure criterion, as for a run; repeatable")
      ->allow_extra_args(false)
      ->check(criterion_name);
  std::string batch_info;
  auto* bags = batch->add_flag("--ags", batch_options.ags, "also write DIR/STEM.ags for every file (needs --info)");
  auto* binfo = batch->add_option("--info,--ags-info", batch_info, "INFO file of every file's outputs, as for a run");
  bags->needs(binfo);
  CLI::App* envelope = app.add_subcommand(
      "envelope", "strength parameters c' and phi' from failure points of CSV tables (columns "
                  "sigma3_eff_kpa, sigma1_eff_kpa) and JSON documents of earlier runs");
  std::vector<std::string> envelope_files;
  std::string envelope_json;
  std::string envelope_criterion = "deviator";
  envelope->add_option("FILE", envelope_files, "CSV tables and JSON results documents")->required();
  envelope->add_option("--json", envelope_json, "also write the fits as {\"fits\": [...]} to this new file");
  envelope->add_option("--criterion", envelope_criterion,
                       "failure criterion of the points taken from JSON documents (default deviator)")
      ->check(criterion_name);
  CLI::App* import = app.add_subcommand(
      "import", "write a data file from a test sheet (TOML) and the data logger's export of each test");
  std::string import_sheet, import_out;
  bool import_overwrite = false;
  import->add_option("SHEET", import_sheet, "test sheet: the specimens and the export of each test")->required();
  import->add_option("-o,--out", import_out, "data file to write")->required();
  import->add_flag("--overwrite", import_overwrite, "replace the data file when it exists");
  CLI::App* evaluate = app.add_subcommand(
      "evaluate", "evaluate a test sheet (TOML) and the data logger's export of each test by the standards'\n"
                  "formulas in SI units into the outputs of a run (no data file, no fixed-column report)");
  std::string evaluate_sheet, evaluate_info;
  bool evaluate_overwrite = false;
  velmor::control::Outputs evaluate_outputs;
  evaluate->add_option("SHEET", evaluate_sheet, "test sheet: the specimens and the export of each test")->required();
  evaluate->add_option("--json", evaluate_outputs.json_file, "write the results as one JSON document");
  evaluate->add_option("--csv", evaluate_outputs.csv_dir, "write the results as CSV tables into this folder");
  evaluate->add_option("--plots", evaluate_outputs.plots_dir, "draw the results as SVG pictures into this folder");
  evaluate->add_option("--html", evaluate_outputs.html_file, "write a self-contained HTML page of the results");
  evaluate->add_option("--criterion", evaluate_outputs.criteria, "failure criterion, as for a run; repeatable")
      ->allow_extra_args(false)
      ->check(criterion_name);
  auto* eags = evaluate->add_option("--ags", evaluate_outputs.ags_file, "write the results as an AGS4 file (needs --info)");
  auto* einfo = evaluate->add_option("--info,--ags-info", evaluate_info, "INFO file of the test report's sheet, as for a run");
  eags->needs(einfo);
  evaluate->add_flag("--overwrite", evaluate_overwrite, "replace outputs that exist");
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
    if (!check->parsed() && names.size() != 2 && !names.empty()) {
      throw CLI::ArgumentMismatch("DATAFILE REPORTFILE: both names are required");
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("velmor3 %s\n", VELMOR3_VERSION);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "velmor3: %s\nRun 'velmor3 --help' for usage.\n", e.what());
    return 2;
  }
  // The INFO file is read before the run (its name is checked with the other
  // outputs): a refusal leaves no report and no other output behind. In a
  // batch it is read once, before any file runs. Only an AGS4 export needs
  // its required keys.
  auto read_info = [](const std::string& name, bool for_ags) -> std::optional<velmor::ags::Info> {
    errno = 0;
    std::ifstream f(name, std::ios::binary);
    const int why = errno;
    std::ostringstream text;
    text << f.rdbuf();
    if (!f) {
      std::fputs(velmor::RunError(velmor::ErrorCode::file_not_found,
                                  "cannot read INFO file " + name + (why != 0 ? ": " + std::string(std::strerror(why)) : ""))
                     .message()
                     .c_str(),
                 stderr);
      return std::nullopt;
    }
    try {
      return velmor::ags::read_info(text.str(), name, for_ags ? velmor::ags::Use::ags : velmor::ags::Use::report);
    } catch (const velmor::InputError& e) {
      std::fputs(e.message().c_str(), stderr);
      return std::nullopt;
    }
  };
  if (batch->parsed()) {
    if (!batch_info.empty()) {
      batch_options.info = read_info(batch_info, batch_options.ags);
      if (!batch_options.info) return 1;
      batch_options.info_file = batch_info;
    }
    return velmor::batch::run(batch_options, stderr);
  }
  if (evaluate->parsed()) {
    if (!evaluate_info.empty()) {
      evaluate_outputs.info = read_info(evaluate_info, !evaluate_outputs.ags_file.empty());
      if (!evaluate_outputs.info) return 1;
      evaluate_outputs.info_file = evaluate_info;
    }
    return velmor::control::run_evaluate(evaluate_sheet, evaluate_outputs, evaluate_overwrite, stdout, stderr);
  }
  if (import->parsed()) {
    return velmor::control::run_import(import_sheet, import_out, import_overwrite, stdout, stderr);
  }
  if (envelope->parsed()) {
    return velmor::control::run_envelope(envelope_files, envelope_json, envelope_criterion, stdout, stderr);
  }
  if (check->parsed()) return velmor::control::run_check(check_names, stdout, stderr, check_all);
  if (!info_file.empty()) {
    outputs.info = read_info(info_file, !outputs.ags_file.empty());
    if (!outputs.info) return 1;
    outputs.info_file = info_file;
  }
  // Options without file names: the interactive run with those outputs.
  if (names.empty()) return velmor::control::run_dialogue(stdin, stdout, stderr, outputs);
  return velmor::control::run_batch(names[0], names[1], overwrite, outputs, stderr);
}

}  // namespace

// No exception leaves the program: whatever escapes a run is reported with
// what failed, and the files written so far stay.
int main(int argc, char** argv) {
  // A file-size limit or a closed pipe makes a write fail with an error that
  // the run reports (exit status 1), instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // An interrupt removes the temporary files of the outputs being written.
  velmor::output::handle_interrupts(stderr);
#if defined(__EMSCRIPTEN__)
  // The page's memory file system starts with a umask that leaves new files
  // unreadable (0777); a shell's usual one instead.
  ::umask(022);
#endif
  return velmor::guarded(stderr, "velmor3 stopped", [&] { return run(argc, argv); });
}
