#include "control/run.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <filesystem>
#include <string_view>

#include "ags/from_model.hpp"
#include "ags/writer.hpp"
#include "control/driver.hpp"
#include "core/errors.hpp"
#include "core/guard.hpp"
#include "notation/layout.hpp"
#include "notation/sinks.hpp"
#include "datafile/check.hpp"
#include "writers/charts.hpp"
#include "text/decode.hpp"

namespace velmor::control {
namespace {

constexpr int kDataUnit = 5;
constexpr std::size_t kListedProblems = 20;  // per file, unless all are asked for

std::string where(int unit, const std::string& name) {
  return "unit " + std::to_string(unit) + ", file " + name;
}

[[noreturn]] void open_failed(int err, int unit, const std::string& name) {
  switch (err) {
    case ENOENT:
      if (unit == kDataUnit) throw RunError(ErrorCode::file_not_found, "file not found, " + where(unit, name));
      throw RunError(ErrorCode::open_failed,
                     "cannot create file (no such folder), " + where(unit, name));
    case EEXIST:
      throw RunError(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + where(unit, name));
    case EACCES:
    case EPERM:
    case EROFS:
      throw RunError(ErrorCode::permission_denied,
                     "permission to access file denied, " + where(unit, name));
    case EISDIR:
      throw RunError(ErrorCode::open_failed, "file is a directory, " + where(unit, name));
    default:
      throw RunError(ErrorCode::open_failed, "cannot open file, " + where(unit, name) + ": " +
                                                 std::strerror(err));
  }
}

// Reads the rest of fd onto the end of `content`.
void read_rest(int fd, const std::string& name, std::string& content) {
  std::size_t used = content.size();
  for (;;) {
    if (used == content.size()) content.resize(used < 65536 ? 65536 : 2 * used);
    const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      if (err == EISDIR) open_failed(EISDIR, kDataUnit, name);
      throw RunError(ErrorCode::open_failed, "error reading file, " + where(kDataUnit, name) + ": " +
                                                 std::strerror(err));
    }
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
}

// The data file opened for reading, with its status; it must exist and not
// be a folder.
int open_data_file(const std::string& name, struct stat& st) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) open_failed(errno, kDataUnit, name);
  st = {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    open_failed(EISDIR, kDataUnit, name);
  }
  return fd;
}

// The whole data file; it must exist and be a readable regular file.
std::string read_data_file(const std::string& name) {
  struct stat st {};
  const int fd = open_data_file(name, st);
  std::string content;
  read_rest(fd, name, content);
  ::close(fd);
  return content;
}

// The data file as the lines of a run. A regular file is read into memory
// obtained for it whole and already backed by pages (MAP_POPULATE): touching
// fresh pages one by one cost more than reading the file. The file is read,
// not mapped, so that a file cut short meanwhile cannot fault.
LineSource data_lines(const std::string& name) {
  struct stat st {};
  const int fd = open_data_file(name, st);
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    // One byte more than the size, to see the end with the buffer not full.
    const auto room = static_cast<std::size_t>(st.st_size) + 1;
    void* mem = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                       -1, 0);
    if (mem != MAP_FAILED) {
      std::shared_ptr<const void> keep(mem, [room](const void* p) { ::munmap(const_cast<void*>(p), room); });
      char* buf = static_cast<char*>(mem);
      std::size_t used = 0;
      while (used < room) {
        const ssize_t n = ::read(fd, buf + used, room - used);
        if (n == 0) break;
        if (n < 0) {
          if (errno == EINTR) continue;
          used = room;  // the general path below reports the error
          break;
        }
        used += static_cast<std::size_t>(n);
      }
      if (used < room) {
        ::close(fd);
        return LineSource(std::move(keep), std::string_view(buf, used), kDataUnit, name);
      }
      // The file grew meanwhile (or failed): read it whole from the start.
      if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return LineSource(read_data_file(name), kDataUnit, name);
      }
    }
  }
  std::string content;
  read_rest(fd, name, content);
  ::close(fd);
  return LineSource(std::move(content), kDataUnit, name);
}

// Says which side outputs hold only the tests reduced before a run-ending
// error.
void say_partial(const Outputs& outputs, std::FILE* err) {
  for (const std::string* o : {&outputs.json_file, &outputs.plots_dir, &outputs.html_file, &outputs.csv_dir}) {
    if (!o->empty()) std::fprintf(err, "velmor3: %s holds the tests reduced before the error\n", o->c_str());
  }
}

// The text of the AGS4 file, of a run that reduced every test; a partial
// run gives none, since an AGS4 file is taken as the laboratory's complete
// issue. Empty when not written (the reason is on `err`).
std::optional<std::string> ags_text(const results::Results& results, const Outputs& outputs, bool complete,
                                    std::FILE* err) {
  const char* name = outputs.ags_file.c_str();
  if (!complete) {
    std::fprintf(err, "velmor3: %s not written: the run ended before every test was reduced\n", name);
    return std::nullopt;
  }
  try {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &utc);
    return ags::write_ags(*outputs.ags_info, ags::from_model(results), today);
  } catch (const ags::ExportError& e) {
    std::fprintf(err, "velmor3: %s not written: %s\n", name, e.what());
    return std::nullopt;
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
int run_files(const std::string& in_field, const std::string& in_name, const std::string& out_field,
              const std::string& out_name, bool overwrite, const Outputs& outputs, std::FILE* err,
              results::Results* kept = nullptr) {
  results::Results own;
  results::Results& results = kept != nullptr ? *kept : own;
  StringSink in_memory;
  output::TempFile report_file;
  std::optional<FileSink> file_sink;
  int status = 0;
  results.set_criteria(outputs.criteria);
  auto write_error = [&] {
    const RunError e(ErrorCode::write_failed, "error writing file, unit 6, file " + out_name);
    std::fputs(e.message().c_str(), err);
    return 1;
  };
  try {
    LineSource data = data_lines(in_name);
    if (auto refusal = check_outputs(in_name, out_name, outputs, overwrite)) {
      std::fputs(refusal->message.c_str(), err);
      return refusal->status;
    }
    if (auto refusal = report_file.open(out_name, "unit 6, file")) {
      std::fputs(refusal->message.c_str(), err);
      return refusal->status;
    }
    if (report_file.stream() != nullptr) file_sink.emplace(report_file.stream(), 6, out_name);
    RecordSink& report = file_sink ? static_cast<RecordSink&>(*file_sink) : in_memory;
    if (outputs.any() || kept != nullptr) {
      results.set_encoding(outputs.encoding.empty() ? text::detected_encoding(data.content())
                                                    : outputs.encoding);
    }
    auto run = std::make_unique<Run>();
    run->S.INFILE = in_field;
    run->S.OUTFIL = out_field;
    if (outputs.any() || kept != nullptr) run->results = &results;
    try {
      run_data(data, report, *run);
    } catch (const RunError& e) {
      // The report file would not take its bytes: nothing is written.
      if (file_sink && file_sink->write_failed()) return write_error();
      std::fputs(e.message().c_str(), err);
      results.set_error(e.what());
      status = 1;
    } catch (...) {
      // Not a data error: a library failed. The report keeps what was
      // written, and so do the other outputs.
      const std::string what = "run of " + in_name;
      guarded(err, what, []() -> int { throw; });
      results.set_error(what + " stopped by an unexpected failure");
      status = 1;
    }
    if (file_sink) file_sink->flush();
  } catch (const RunError& e) {
    if (file_sink && file_sink->write_failed()) return write_error();
    std::fputs(e.message().c_str(), err);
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
      if (armed && !name.empty()) ::unlink(name.c_str());
    }
  } remove_streamed{streamed};
  output::Plan plan;
  if (guarded(err, "building the outputs of " + in_name, [&] {
        plan = run_outputs(in_name, out_name, in_memory.text, results, outputs, streamed);
        if (!outputs.ags_file.empty() && outputs.ags_info) {
          if (auto text = ags_text(results, outputs, status == 0, err)) {
            plan.files.push_back({outputs.ags_file, "AGS4 file", output::text_writer(std::move(*text))});
          } else {
            status = 1;
          }
        }
        return 0;
      }) != 0) {
    // The report alone, as far as it went.
    status = 1;
    plan = run_outputs(in_name, out_name, in_memory.text, results, Outputs{}, streamed);
  }
  if (auto refusal = output::check(plan, {in_name}, overwrite)) {
    std::fputs(refusal->message.c_str(), err);
    return refusal->status;
  }
  remove_streamed.armed = false;
  if (auto refusal = output::write(plan, overwrite)) {
    std::fputs(refusal->message.c_str(), err);
    return 1;
  }
  if (status != 0) say_partial(outputs, err);
  return status;
}

// Writes one record of the banner: a star at positions 5 and 74 with the
// text centred between them.
std::string framed_line_layout(std::string_view text) {
  const std::size_t before = (68 - text.size()) / 2;
  const std::size_t after = 68 - text.size() - before;
  return "(TR4,('*'),TR" + std::to_string(before) + ",'" + std::string(text) + "',TR" +
         std::to_string(after) + ",('*'))";
}

void write_banner(RecordSink& con) {
  static const Layout l1("(/,/,/,TR4,24('*  '),/,TR4,('*'),TR68,('*'))");
  static const Layout l2("(TR4,('*'),TR22,'VELMOR3: PROGRAM FOR THE',TR22,('*'))");
  static const Layout l3("(TR4,('*'),TR21,'EVALUATION OF THE TRIAXIAL',TR21,('*'))");
  static const Layout l4("(TR4,('*'),TR26,'COMPRESSION TEST',TR26,('*'))");
  static const Layout l5("(TR4,('*'),TR68,('*'))");
  static const Layout credit1(framed_line_layout("DATA REDUCTION FOR THE SOIL MECHANICS LABORATORY"));
  static const Layout credit2(framed_line_layout("STRESSES, CORRECTIONS AND STRENGTH ENVELOPES"));
  static const Layout l8("(TR4,('*'),TR29,'Jul 2006-V',TR29,('*'))");
  static const Layout l10("(TR4,24('*  '),/,/,/)");
  static const Layout l11("(' *** WARNING:  NO BLANK LINES SHOULD EXIST BEFORE OR AFTER DATA FILE !!!',/,/,/)");
  for (const Layout* l : {&l1, &l2, &l3, &l4, &l5, &credit1, &credit2, &l5, &l8, &l5, &l10, &l11}) {
    write(con, *l, {});
  }
}

// One typed line from the console, without its line end; empty at the end of
// the input.
std::string read_console_line(std::FILE* in) {
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string name_field(const std::string& typed) {
  std::string f = typed.substr(0, 12);
  f.resize(12, ' ');
  return f;
}

std::string file_name(const std::string& field) {
  const auto first = field.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = field.find_last_not_of(' ');
  return field.substr(first, last - first + 1);
}

int run_dialogue(std::FILE* in, std::FILE* out, std::FILE* err, const Outputs& outputs) {
  static const Layout prompt_in("(' PLEASE ENTER INPUT FILE NAME (e.g. : --------.DAT):  ')");
  static const Layout prompt_out("(' PLEASE ENTER OUTPUT FILE NAME (e.g : --------.OUT):  ')");
  ConsoleSink con(out);
  write_banner(con);
  write(con, prompt_in, {});
  std::fflush(out);
  const std::string in_field = name_field(read_console_line(in));
  write(con, prompt_out, {});
  std::fflush(out);
  const std::string out_field = name_field(read_console_line(in));
  std::fflush(out);
  for (const std::string* f : {&in_field, &out_field}) {
    if (file_name(*f).empty()) {
      const RunError e(ErrorCode::no_file_name, std::string("no file name given for the ") +
                                                    (f == &in_field ? "data file, unit 5" : "report file, unit 6"));
      std::fputs(e.message().c_str(), err);
      return 1;
    }
  }
  return run_files(in_field, file_name(in_field), out_field, file_name(out_field), false, outputs,
                   err);
}

int run_check(const std::vector<std::string>& names, std::FILE* out, std::FILE* err, bool all) {
  int status = 0;
  for (const std::string& name : names) {
    std::string content;
    try {
      content = read_data_file(name);
    } catch (const RunError& e) {
      std::fputs(e.message().c_str(), err);
      status = 1;
      continue;
    }
    const int s = guarded(err, "checking " + name, [&] {
      const datafile::CheckResult r = datafile::check_data(name, std::move(content));
      for (const std::string& m : datafile::problem_lines(name, r, all ? 0 : kListedProblems)) {
        std::fprintf(out, "%s\n", m.c_str());
      }
      std::fprintf(out, "%s\n", r.summary.c_str());
      return r.status();
    });
    if (s == 1 || (s == 3 && status == 0)) status = s;
  }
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
