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
//
// The manual page (docs/velmor3.1) and the shell completion (completion/velmor3)
// describe the same options; tests/e2e_cli_test.cpp keeps the three in step.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

// Only the version macros of the libraries compiled into the program.
#if __has_include(<toml++/impl/version.h>)
#include <toml++/impl/version.h>
#else
#include <toml++/toml.h>
#endif
#include <fast_float/fast_float.h>
#if __has_include(<nlohmann/json_fwd.hpp>)
#include <nlohmann/json_fwd.hpp>
#endif

#include "batch/batch.hpp"
#include "control/envelope_command.hpp"
#include "control/evaluate_command.hpp"
#include "control/import_command.hpp"
#include "core/errors.hpp"
#include "core/guard.hpp"
#include "output/interrupt.hpp"
#include "control/check.hpp"
#include "control/dialogue.hpp"
#include "control/files.hpp"
#include "control/run.hpp"
#include "model/criteria.hpp"
#include "text/decode.hpp"

// Set by CMake for the program's own targets; a build without them still says
// what it knows.
#ifndef VELMOR3_GIT_COMMIT
#define VELMOR3_GIT_COMMIT "unknown"
#endif
#ifndef VELMOR3_BUILD_TYPE
#define VELMOR3_BUILD_TYPE "unknown"
#endif

namespace {

#define VELMOR3_STR2(x) #x
#define VELMOR3_STR(x) VELMOR3_STR2(x)

// What `--version` prints: the version on the first line (scripts read it),
// then what this binary was built from and with.
std::string version_text() {
  std::string compiler;
#if defined(__EMSCRIPTEN__)
  compiler = "emscripten " VELMOR3_STR(__EMSCRIPTEN_major__) "." VELMOR3_STR(__EMSCRIPTEN_minor__) "." VELMOR3_STR(
      __EMSCRIPTEN_tiny__) " (clang " __clang_version__ ")";
#elif defined(__clang__)
  compiler = "clang " VELMOR3_STR(__clang_major__) "." VELMOR3_STR(__clang_minor__) "." VELMOR3_STR(__clang_patchlevel__);
#elif defined(__GNUC__)
  compiler = "GCC " VELMOR3_STR(__GNUC__) "." VELMOR3_STR(__GNUC_MINOR__) "." VELMOR3_STR(__GNUC_PATCHLEVEL__);
#else
  compiler = "unknown";
#endif
  // fast_float has carried its version in a macro only since its 5th release.
#if defined(FASTFLOAT_VERSION_MAJOR)
  const std::string fast_float =
      "fast_float " VELMOR3_STR(FASTFLOAT_VERSION_MAJOR) "." VELMOR3_STR(FASTFLOAT_VERSION_MINOR) "." VELMOR3_STR(
          FASTFLOAT_VERSION_PATCH);
#else
  const std::string fast_float = "fast_float (version not in its headers)";
#endif
#if defined(NLOHMANN_JSON_VERSION_MAJOR)
  const std::string json = "nlohmann-json " VELMOR3_STR(NLOHMANN_JSON_VERSION_MAJOR) "." VELMOR3_STR(
      NLOHMANN_JSON_VERSION_MINOR) "." VELMOR3_STR(NLOHMANN_JSON_VERSION_PATCH);
#else
  const std::string json = "nlohmann-json (version not in its headers)";
#endif
  return std::string("velmor3 ") + VELMOR3_VERSION + "\n" +
         "commit:    " VELMOR3_GIT_COMMIT "\n"
         "build:     " VELMOR3_BUILD_TYPE "\n"
         "compiler:  " + compiler + "\n" +
         "libraries: CLI11 " CLI11_VERSION ", toml++ " VELMOR3_STR(TOML_LIB_MAJOR) "." VELMOR3_STR(
             TOML_LIB_MINOR) "." VELMOR3_STR(TOML_LIB_PATCH) ", " +
         fast_float + ", " + json + "\n";
}

std::string known_encoding(const std::string& name) {
  if (!velmor::text::known_encoding(name)) {
    return "unknown encoding '" + name + "' (iconv -l lists the known names)";
  }
  if (!velmor::text::ascii_compatible(name)) {
    return "encoding '" + name + "' cannot be that of a data file: its digits, letters and blanks are not those of "
           "ASCII (a one-byte code page such as cp437, cp850, latin1 or cp1252 is)";
  }
  return {};
}

std::string criterion_name(const std::string& name) {
  return velmor::results::parse_criterion(name) ? std::string()
                                                : "unknown failure criterion '" + name + "' (deviator, ratio or strain=X)";
}

// One output beside the report: its file or folder name (a run, `evaluate`)
// or, in a batch, whether to write it (named from --out and each file's stem).
struct Slot {
  std::string* name = nullptr;
  bool* wanted = nullptr;
  const char* help = "";
};

CLI::Option* add_slot(CLI::App& cmd, const std::string& flag, const Slot& s) {
  return s.name ? cmd.add_option(flag, *s.name, s.help) : cmd.add_flag(flag, *s.wanted, s.help);
}

// The options of the outputs beside a report, shared by the plain run, `batch`
// and `evaluate`; what differs between them is where each lands and the help.
// No --encoding where no data file is read (`evaluate`).
struct OutputOptions {
  bool* overwrite = nullptr;
  const char* overwrite_help = "";
  Slot json, csv, plots, html, ags;
  std::string* encoding = nullptr;
  const char* encoding_help = "";
  std::vector<std::string>* criteria = nullptr;
  const char* criterion_help = "";
  std::string* info_file = nullptr;
  const char* info_help = "";
};

void add_output_options(CLI::App& cmd, const OutputOptions& o) {
  cmd.add_flag("--overwrite", *o.overwrite, o.overwrite_help);
  add_slot(cmd, "--json", o.json);
  add_slot(cmd, "--csv", o.csv);
  add_slot(cmd, "--plots", o.plots);
  add_slot(cmd, "--html", o.html);
  if (o.encoding) cmd.add_option("--encoding", *o.encoding, o.encoding_help)->check(known_encoding);
  cmd.add_option("--criterion", *o.criteria, o.criterion_help)->allow_extra_args(false)->check(criterion_name);
  auto* ags = add_slot(cmd, "--ags", o.ags);
  auto* info = cmd.add_option("--info,--ags-info", *o.info_file, o.info_help);
  ags->needs(info);
}

// What each command line gives, filled by the parse.
struct PlainRun {
  std::vector<std::string> names;
  bool overwrite = false;
  velmor::control::Outputs outputs;
  std::string info_file;
};
struct Check {
  CLI::App* cmd = nullptr;
  std::vector<std::string> names;
  bool all = false;
};
struct Batch {
  CLI::App* cmd = nullptr;
  velmor::batch::Options options;
  std::string info_file;
};
struct Envelope {
  CLI::App* cmd = nullptr;
  std::vector<std::string> files;
  std::string json;
  std::string criterion = "deviator";
};
struct Import {
  CLI::App* cmd = nullptr;
  std::string sheet, out;
  bool overwrite = false;
};
struct Evaluate {
  CLI::App* cmd = nullptr;
  std::string sheet, info_file;
  bool overwrite = false;
  velmor::control::Outputs outputs;
};
struct CommandLine {
  PlainRun run;
  Check check;
  Batch batch;
  Envelope envelope;
  Import import;
  Evaluate evaluate;
};

void declare_run(CLI::App& app, PlainRun& a) {
  app.footer(
      "No output may be the data file or share a path with another output (exit status 2), no\n"
      "existing file is replaced without --overwrite (exit status 1), and a file is replaced\n"
      "only by a new one written whole beside it, so that a write error leaves the old one.");
  app.set_version_flag("--version", std::string("velmor3 ") + VELMOR3_VERSION,
                       "print the version, the build and the libraries compiled in, and exit");
  app.add_option("DATAFILE REPORTFILE", a.names, "data file to read and report file to create (must not exist)")
      ->expected(2);
  velmor::control::Outputs& o = a.outputs;
  add_output_options(
      app, {.overwrite = &a.overwrite,
            .overwrite_help = "replace the report file and side outputs when they exist",
            .json = {&o.json_file, nullptr, "also write the results as one JSON document"},
            .csv = {&o.csv_dir, nullptr, "also write the results as CSV tables into this folder"},
            .plots = {&o.plots_dir, nullptr, "also draw the results as SVG pictures into this folder"},
            .html = {&o.html_file, nullptr, "also write a self-contained HTML page of the results"},
            .ags = {&o.ags_file, nullptr, "also write the results as an AGS4 file (needs --info)"},
            .encoding = &o.encoding,
            .encoding_help = "code page of the data file's titles for the results beside the report, any name\n"
                             "iconv knows (cp437, cp850, latin1, cp1252, utf-8...); default: UTF-8 when the\n"
                             "file is valid UTF-8, else windows-1252",
            .criteria = &o.criteria,
            .criterion_help = "failure criterion of the results beside the report (JSON, CSV, pictures, page,\n"
                              "AGS4): deviator (default), ratio or strain=X (X in % axial strain); repeatable",
            .info_file = &a.info_file,
            .info_help = "TOML file of the test report's sheet for every output: laboratory, client,\n"
                         "report number, project, location, sample, checked and approved by"});
}

void declare_check(CLI::App& app, Check& a) {
  a.cmd = app.add_subcommand("check", "read data files the way a run does and list every problem; write no report");
  a.cmd->add_option("DATAFILE", a.names, "data files to check")->required();
  a.cmd->add_flag("--all", a.all, "list every problem (default: the first 20 of each file)");
}

void declare_batch(CLI::App& app, Batch& a) {
  a.cmd = app.add_subcommand("batch",
                             "run every data file given, each into its own report, with a table of all tests");
  velmor::batch::Options& o = a.options;
  a.cmd->add_option("FILE", o.files, "data files to run, and test sheets (.toml) to evaluate")->required();
  a.cmd->add_option("--out", o.out_dir, "folder of the reports and index.csv (default: the current folder)");
  a.cmd->add_option("--jobs", o.jobs, "files run at the same time (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  add_output_options(*a.cmd, {.overwrite = &o.overwrite,
                              .overwrite_help = "replace outputs that exist",
                              .json = {nullptr, &o.json, "also write DIR/STEM.json for every file"},
                              .csv = {nullptr, &o.csv, "also write the folder DIR/STEM-csv for every file"},
                              .plots = {nullptr, &o.plots, "also draw into the folder DIR/STEM-plots"},
                              .html = {nullptr, &o.html, "also write DIR/STEM.html for every file"},
                              .ags = {nullptr, &o.ags, "also write DIR/STEM.ags for every file (needs --info)"},
                              .encoding = &o.encoding,
                              .encoding_help = "code page of the data files' titles, as for a run",
                              .criteria = &o.criteria,
                              .criterion_help = "failure criterion, as for a run; repeatable",
                              .info_file = &a.info_file,
                              .info_help = "INFO file of every file's outputs, as for a run"});
}

void declare_envelope(CLI::App& app, Envelope& a) {
  a.cmd = app.add_subcommand("envelope",
                             "strength parameters c' and phi' from failure points of CSV tables (columns "
                             "sigma3_eff_kpa, sigma1_eff_kpa) and JSON documents of earlier runs");
  a.cmd->add_option("FILE", a.files, "CSV tables and JSON results documents")->required();
  a.cmd->add_option("--json", a.json, "also write the fits as {\"fits\": [...]} to this new file");
  a.cmd->add_option("--criterion", a.criterion, "failure criterion of the points taken from JSON documents (default deviator)")
      ->check(criterion_name);
}

void declare_import(CLI::App& app, Import& a) {
  a.cmd = app.add_subcommand("import",
                             "write a data file from a test sheet (TOML) and the data logger's export of each test");
  a.cmd->add_option("SHEET", a.sheet, "test sheet: the specimens and the export of each test")->required();
  a.cmd->add_option("-o,--out", a.out, "data file to write")->required();
  a.cmd->add_flag("--overwrite", a.overwrite, "replace the data file when it exists");
}

void declare_evaluate(CLI::App& app, Evaluate& a) {
  a.cmd = app.add_subcommand(
      "evaluate", "evaluate a test sheet (TOML) and the data logger's export of each test by the standards'\n"
                  "formulas in SI units into the outputs of a run (no data file, no fixed-column report)");
  a.cmd->add_option("SHEET", a.sheet, "test sheet: the specimens and the export of each test")->required();
  velmor::control::Outputs& o = a.outputs;
  add_output_options(*a.cmd, {.overwrite = &a.overwrite,
                              .overwrite_help = "replace outputs that exist",
                              .json = {&o.json_file, nullptr, "write the results as one JSON document"},
                              .csv = {&o.csv_dir, nullptr, "write the results as CSV tables into this folder"},
                              .plots = {&o.plots_dir, nullptr, "draw the results as SVG pictures into this folder"},
                              .html = {&o.html_file, nullptr, "write a self-contained HTML page of the results"},
                              .ags = {&o.ags_file, nullptr, "write the results as an AGS4 file (needs --info)"},
                              .criteria = &o.criteria,
                              .criterion_help = "failure criterion, as for a run; repeatable",
                              .info_file = &a.info_file,
                              .info_help = "INFO file of the test report's sheet, as for a run"});
}

// The INFO file is read before the run (its name is checked with the other
// outputs): a refusal leaves no report and no other output behind. In a
// batch it is read once, before any file runs. Only an AGS4 export needs
// its required keys.
std::optional<velmor::ags::Info> read_info(const std::string& name, bool for_ags) {
    try {
      const std::string text = velmor::control::input_bytes(name, "an INFO file", "the INFO file");
      return velmor::ags::read_info(text, name, for_ags ? velmor::ags::Use::ags : velmor::ags::Use::report);
    } catch (const velmor::InputError& e) {
      std::fputs(e.message().c_str(), stderr);
      return std::nullopt;
    }
}

// Runs what the command line asked for; its exit status.
int dispatch(CommandLine& c) {
  if (c.batch.cmd->parsed()) {
    velmor::batch::Options& o = c.batch.options;
    if (!c.batch.info_file.empty()) {
      o.info = read_info(c.batch.info_file, o.ags);
      if (!o.info) return 1;
      o.info_file = c.batch.info_file;
    }
    return velmor::batch::run(o, stderr);
  }
  if (c.evaluate.cmd->parsed()) {
    velmor::control::Outputs& o = c.evaluate.outputs;
    if (!c.evaluate.info_file.empty()) {
      o.info = read_info(c.evaluate.info_file, !o.ags_file.empty());
      if (!o.info) return 1;
      o.info_file = c.evaluate.info_file;
    }
    return velmor::control::run_evaluate(c.evaluate.sheet, o, c.evaluate.overwrite, stdout, stderr);
  }
  if (c.import.cmd->parsed()) {
    return velmor::control::run_import(c.import.sheet, c.import.out, c.import.overwrite, stdout, stderr);
  }
  if (c.envelope.cmd->parsed()) {
    return velmor::control::run_envelope(c.envelope.files, c.envelope.json, c.envelope.criterion, stdout, stderr);
  }
  if (c.check.cmd->parsed()) return velmor::control::run_check(c.check.names, stdout, stderr, c.check.all);
  PlainRun& r = c.run;
  if (!r.info_file.empty()) {
    r.outputs.info = read_info(r.info_file, !r.outputs.ags_file.empty());
    if (!r.outputs.info) return 1;
    r.outputs.info_file = r.info_file;
  }
  // Options without file names: the interactive run with those outputs.
  if (r.names.empty()) return velmor::control::run_dialogue(stdin, stdout, stderr, r.outputs);
  return velmor::control::run_batch(r.names[0], r.names[1], r.overwrite, r.outputs, stderr);
}

int run(int argc, char** argv) {
  if (argc == 1) return velmor::control::run_dialogue(stdin, stdout, stderr);

  CLI::App app{
      "velmor3 evaluates triaxial compression tests: it reads the laboratory's data file,\n"
      "reduces every test and writes a fixed-column report with the strength envelopes.\n"
      "Without arguments it asks for the two file names at the console.",
      "velmor3"};
  CommandLine c;
  declare_run(app, c.run);
  declare_check(app, c.check);
  declare_batch(app, c.batch);
  declare_envelope(app, c.envelope);
  declare_import(app, c.import);
  declare_evaluate(app, c.evaluate);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
    if (!c.check.cmd->parsed() && c.run.names.size() != 2 && !c.run.names.empty()) {
      throw CLI::ArgumentMismatch("DATAFILE REPORTFILE: both names are required");
    }
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "velmor3: %s\nRun 'velmor3 --help' for usage.\n", e.what());
    return 2;
  }
  return dispatch(c);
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
