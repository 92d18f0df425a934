#include "control/run.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <filesystem>
#include <string_view>

#include "evaluation/datafile/run.hpp"
#include "control/files.hpp"
#include "inputs/datafile/check.hpp"
#include "output/interrupt.hpp"
#include "core/errors.hpp"
#include "core/guard.hpp"
#include "notation/layout.hpp"
#include "notation/sinks.hpp"
#include "text/decode.hpp"

namespace velmor::control {

using notation::FileSink;
using notation::LineSource;
using notation::RecordSink;
using notation::StringSink;
using notation::write;
namespace {

// Says which side outputs hold only the tests reduced before a run-ending
// error.
void say_partial(const Outputs& outputs, std::FILE* err) {
  for (const std::string* o : {&outputs.json_file, &outputs.plots_dir, &outputs.html_file, &outputs.csv_dir}) {
    if (!o->empty()) std::fprintf(err, "velmor3: %s holds the tests reduced before the error\n", o->c_str());
  }
}

// Reads the data file, checks every output that has a name, and runs with the
// report streamed into its temporary file (kept in memory instead when the
// report goes to a device or a pipe, which nothing may reach before every
// output is checked; the HTML page copies the report from either). The data
// file is read first: when it is missing, no report file is created. When
// the run ends, normally or at an error in the data (the report then ends
// where the error was met), the whole set of outputs is checked again, now
// with the names of the CSV tables and the pictures, and written; the
// report's temporary file is renamed into place with the others.
}  // namespace

int run_files(const std::string& in_field, const std::string& in_name, const std::string& out_field,
              const std::string& out_name, bool overwrite, const Outputs& outputs, std::FILE* err,
              results::Results* kept) {
  results::Results own;
  results::Results& results = kept != nullptr ? *kept : own;
  StringSink in_memory;
  output::TempFile report_file;
  std::optional<FileSink> file_sink;
  int status = 0;
  bool reduced_all = true;  // false when the reduction stopped early
  results.set_criteria(outputs.criteria);
  results.set_typed(typed_kinds(outputs));
  if (outputs.info) results.set_identification(ags::identification(*outputs.info));
  auto write_error = [&] {
    const RunError e(ErrorCode::write_failed, "error writing file, unit 6, file " + out_name);
    emit(err, e.diagnostic());
    return 1;
  };
  try {
    LineSource data = data_lines(in_name);
    if (auto refusal = check_outputs(in_name, out_name, outputs, overwrite)) {
      emit(err, refusal->diagnostic);
      return refusal->status;
    }
    if (auto refusal = report_file.open(out_name, "unit 6, file")) {
      emit(err, refusal->diagnostic);
      return refusal->status;
    }
    if (report_file.stream() != nullptr) file_sink.emplace(report_file.stream(), 6, out_name);
    RecordSink& report = file_sink ? static_cast<RecordSink&>(*file_sink) : in_memory;
    if (outputs.any() || kept != nullptr) {
      results.set_encoding(outputs.encoding.empty() ? text::detected_encoding(data.content())
                                                    : outputs.encoding);
    }
    auto run = std::make_unique<reduction::Run>();
    run->S.INFILE = in_field;
    run->S.OUTFIL = out_field;
    if (outputs.any() || kept != nullptr) run->results = &results;
    try {
      reduction::run_data(data, report, *run);
    } catch (const RunError& e) {
      // The report file would not take its bytes: nothing is written.
      if (file_sink && file_sink->write_failed()) return write_error();
      emit(err, e.diagnostic());
      // A line of text where numbers belong: the file has gone out of step
      // above it. The check says what the line was read as and what may be
      // missing; the message and the report stay as they are.
      const auto context = datafile::check_data(in_name, std::string(data.content())).context;
      if (context.size() > 1) {
        for (const Diagnostic& note : context) emit(err, note);
      }
      results.set_error(e.what());
      status = 1;
      reduced_all = false;
    } catch (...) {
      // Not a data error: a library failed. The report keeps what was
      // written, and so do the other outputs.
      const std::string what = "run of " + in_name;
      guarded(err, what, []() -> int { throw; });
      results.set_error(what + " stopped by an unexpected failure");
      status = 1;
      reduced_all = false;
    }
    if (file_sink) file_sink->flush();
  } catch (const RunError& e) {
    if (file_sink && file_sink->write_failed()) return write_error();
    emit(err, e.diagnostic());
    return 1;
  }
  file_sink.reset();
  if (!report_file.finish()) return write_error();
  const std::string streamed = report_file.release();
  // From here the plan owns the temporary file: write() removes it on an
  // error, a refusal below has to.
  struct Remove {
    const std::string& name;
    bool armed = true;
    ~Remove() {
      if (armed && !name.empty()) output::remove_temp(name);
    }
  } remove_streamed{streamed};
  if (outputs.any() && !review_tests(results, outputs, reduced_all, err)) return 1;
  output::Plan plan;
  if (guarded(err, "building the outputs of " + in_name, [&] {
        RunPlan planned = run_outputs(in_name, out_name, in_memory.text, results, outputs, streamed);
        // An AGS4 file left out (of a run that ended early, or refused):
        // the other files are written.
        for (const Diagnostic& d : planned.not_written) {
          emit(err, d);
          status = 1;
        }
        plan = std::move(planned.plan);
        return 0;
      }) != 0) {
    // The report alone, as far as it went.
    status = 1;
    plan = run_outputs(in_name, out_name, in_memory.text, results, Outputs{}, streamed).plan;
  }
  if (auto refusal = output::check(plan, run_inputs(in_name, outputs), overwrite)) {
    emit(err, refusal->diagnostic);
    return refusal->status;
  }
  remove_streamed.armed = false;
  if (auto refusal = output::write(plan, overwrite)) {
    emit(err, refusal->diagnostic);
    return 1;
  }
  if (!reduced_all) say_partial(outputs, err);
  return status;
}

int run_file(const std::string& data_name, const std::string& report_name, bool overwrite,
             const Outputs& outputs, std::FILE* err, results::Results* results) {
  auto padded = [](std::string s) {
    if (s.size() < 12) s.resize(12, ' ');
    return s;
  };
  return run_files(padded(data_name), data_name, padded(report_name), report_name, overwrite,
                   outputs, err, results);
}

int run_batch(const std::string& data_name, const std::string& report_name, bool overwrite,
              const Outputs& outputs, std::FILE* err) {
  return run_file(data_name, report_name, overwrite, outputs, err);
}

}  // namespace velmor::control
