#include "batch/batch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "core/errors.hpp"
#include "writers/index.hpp"
#include "control/evaluate_command.hpp"
#include "control/outputs.hpp"
#include "control/run.hpp"
#include "output/interrupt.hpp"
#include "output/plan.hpp"
#include "model/run.hpp"

namespace velmor::batch {
namespace {

namespace fs = std::filesystem;

// One data file (or test sheet) of the batch and what its run left.
struct Job {
  std::string data;    // as given
  bool sheet = false;  // a test sheet with its logger's exports, evaluated as `velmor3 evaluate` does
  std::string report;  // DIR/STEM.out; none for a test sheet
  control::Outputs outputs;
  int status = 0;
  std::string messages;     // its error stream
  std::string first_error;  // one line, for the summary and the index
  std::string rows;  // its lines of index.csv
  std::size_t tests = 0;
};

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (fs::path(dir) / name).string();
}


bool exists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

// A file's first error on one line, for the summary and the index:
//   "t.dat:6:9: error (21): input conversion error, unit 5, file t.dat; line 6, columns 9-16: ..."
std::string one_line(const Diagnostic& d) {
  std::string line = headline(d);
  if (!d.detail.empty()) {
    std::string detail = d.detail.substr(0, d.detail.find('\n'));
    detail.erase(0, detail.find_first_not_of(' '));
    line += "; " + detail;
  }
  return line;
}

// The outputs of a file checked against the disk as its own run would
// check them, with the message of a batch: the file is named, and a file
// that exists is kept unless --overwrite is given. The slips among all the
// files were refused before the batch started.
bool outputs_free(Job& j, bool overwrite, Kept& kept) {
  const auto refusal = output::check(control::named_outputs(j.report, j.outputs), std::vector<output::Input>{}, overwrite);
  if (!refusal) return true;
  Diagnostic d = refusal->diagnostic;
  d.text += " (" + std::string(j.sheet ? "test sheet " : "data file ") + j.data +
            (d.code == static_cast<int>(ErrorCode::cannot_overwrite) ? "; --overwrite replaces it)" : ")");
  j.status = 1;
  j.messages = render(d);
  kept.keep(d);
  return false;
}

// A stream into memory, closed and freed however its user ends.
struct MemoryStream {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* f = ::open_memstream(&buf, &len);
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    if (f != nullptr) std::fclose(f);
    std::free(buf);
  }
  // What was written, the stream closed.
  std::string text() {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
    return std::string(buf, len);
  }
};

// Runs one file into `results`, its messages onto j.messages (also when
// the run throws).
void run_file(Job& j, bool overwrite, results::Results& results) {
  MemoryStream mem;
  if (mem.f == nullptr) {
    j.status = 1;
    j.messages = "velmor3: error: no memory for the messages of " + j.data + "\n";
    return;
  }
  struct Keep {
    MemoryStream& from;
    std::string& into;
    ~Keep() { into += from.text(); }
  } keep{mem, j.messages};
  if (j.sheet) {
    // Its line of what was evaluated is the index's to say.
    MemoryStream quiet;
    j.status = quiet.f == nullptr ? 1 : control::run_evaluate(j.data, j.outputs, overwrite, quiet.f, mem.f, &results);
  } else {
    j.status = control::run_file(j.data, j.report, overwrite, j.outputs, mem.f, &results);
  }
}

void run_one(Job& j, bool overwrite) {
  Kept kept;
  results::Results results;
  if (outputs_free(j, overwrite, kept)) {
    // Memory exhausted by one file (an export of millions of rows, a
    // library) fails that file alone: the batch goes on with the others.
    std::string why;
    try {
      run_file(j, overwrite, results);
    } catch (const std::bad_alloc&) {
      why = "out of memory: the run of this file stopped";
    } catch (const std::exception& e) {
      why = "the run of this file stopped by an unexpected failure: " + std::string(e.what());
    } catch (...) {
      why = "the run of this file stopped by an unexpected failure";
    }
    if (!why.empty()) {
      const Diagnostic d{j.data, 0, 0, 0, {}, Severity::error, 0, why, {}};
      j.messages += render(d);
      kept.keep(d);
      j.status = 1;  // the tests it evaluated before stay in the index
    }
  }
  if (j.status != 0) j.first_error = kept.first_error() ? one_line(*kept.first_error()) : "failed";
  j.rows = writers::index_rows(j.data, results, j.first_error);
  j.tests = results.tests().size();
}

}  // namespace

int run(const Options& opt, std::FILE* err) {
  const auto start = std::chrono::steady_clock::now();
  // A slip of the command line: the batch as a whole is refused (status 2).
  auto refuse_with = [&](Diagnostic d) {
    d.text += "; nothing was run";
    emit(err, d);
    return 2;
  };
  auto refuse = [&](const std::string& why) {
    return refuse_with(Diagnostic{{}, 0, 0, 0, {}, Severity::error, 0, why, {}});
  };

  // Names of every output; refusals before anything runs.
  std::vector<Job> jobs(opt.files.size());
  std::map<std::string, std::string> stems;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& j = jobs[i];
    j.data = opt.files[i];
    const std::string stem = fs::path(j.data).stem().string();
    if (stem.empty()) return refuse("no report name can be made from \"" + j.data + "\"");
    if (const auto [at, fresh] = stems.emplace(stem, j.data); !fresh) {
      return refuse(at->second + " and " + j.data + " have the same name " + stem +
                    ": their outputs would be the same files");
    }
    // A test sheet (.toml) has no fixed-column report: its outputs are those
    // asked for.
    j.sheet = fs::path(j.data).extension() == ".toml";
    if (j.sheet && !(opt.json || opt.csv || opt.plots || opt.html || opt.ags)) {
      return refuse("the test sheet " + j.data + " makes no report of its own: give --json, --csv, --plots, --html "
                    "or --ags");
    }
    if (!j.sheet) j.report = in_dir(opt.out_dir, stem + ".out");
    if (opt.json) j.outputs.json_file = in_dir(opt.out_dir, stem + ".json");
    if (opt.csv) j.outputs.csv_dir = in_dir(opt.out_dir, stem + "-csv");
    if (opt.plots) j.outputs.plots_dir = in_dir(opt.out_dir, stem + "-plots");
    if (opt.html) j.outputs.html_file = in_dir(opt.out_dir, stem + ".html");
    if (opt.ags) j.outputs.ags_file = in_dir(opt.out_dir, stem + ".ags");
    j.outputs.info = opt.info;
    j.outputs.info_file = opt.info_file;
    j.outputs.encoding = opt.encoding;
    j.outputs.criteria = opt.criteria;
  }
  const std::string index = in_dir(opt.out_dir, "index.csv");
  // Every file the batch reads, which no output may replace: the data files,
  // the test sheets with every export they name, the INFO file. Each is
  // named in a refusal, since a batch reads thousands.
  std::vector<output::Input> inputs;
  for (const Job& j : jobs) {
    if (!j.sheet) {
      inputs.push_back({j.data, "data file " + j.data});
      continue;
    }
    for (output::Input& in : control::sheet_inputs(j.data, {})) {
      in.what += " " + in.path + (in.path == j.data ? "" : " of " + j.data);
      inputs.push_back(std::move(in));
    }
  }
  if (!opt.info_file.empty()) inputs.push_back({opt.info_file, "INFO file " + opt.info_file});
  // Every output whose name is known now, checked against them and against
  // each other as a single run checks its own: the slips refuse the batch.
  // What the disk holds at each (an existing file, a pipe) is checked by each
  // file as it starts, and fails that file alone.
  output::Plan all;
  all.files.push_back({index, "batch index"});
  for (const Job& j : jobs) {
    output::Plan own = control::named_outputs(j.report, j.outputs);
    for (output::File& f : own.files) all.files.push_back(std::move(f));
    for (output::Folder& d : own.folders) all.folders.push_back(std::move(d));
  }
  if (const auto refusal = output::check(all, inputs, true); refusal && refusal->status == 2) {
    return refuse_with(refusal->diagnostic);
  }
  // The CSV tables and pictures of a file are named only when it has run, so
  // they are checked by that run against its own inputs. A file the batch
  // reads that lies in a folder receiving them could be replaced by one:
  // refused here, by the folder.
  output::Identities ids;
  std::unordered_map<std::string, const output::Input*> holding;
  for (const output::Input& in : inputs) holding.emplace(fs::path(ids.key(in.path).path).parent_path().string(), &in);
  for (const Job& j : jobs) {
    for (const std::string* folder : {&j.outputs.csv_dir, &j.outputs.plots_dir}) {
      if (folder->empty()) continue;
      if (const auto d = holding.find(ids.key(*folder).path); d != holding.end()) {
        return refuse("the " + d->second->what + " lies in " + *folder + ", the folder of the outputs of " + j.data);
      }
    }
  }
  if (!opt.overwrite && exists(index)) {
    return refuse(index + " exists (--overwrite replaces it)");
  }
  // The folder of the outputs, if this batch makes it: an interrupt before
  // anything is in it leaves none behind.
  std::vector<std::string> made;
  if (!opt.out_dir.empty()) {
    if (const std::error_code ec = output::make_folders(opt.out_dir, made)) {
      emit(err, Diagnostic{opt.out_dir, 0, 0, 0, {}, Severity::error, 0,
                           "cannot create the folder of the outputs: " + ec.message(), {}});
      return 1;
    }
  }

  // Workers take the next file by an atomic index; every run has its own
  // state, so runs of different files share nothing but the progress counts.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::max<std::size_t>(1, std::min<std::size_t>(opt.jobs == 0 ? cores : opt.jobs, jobs.size()));
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> done(jobs.size(), 0);
  std::string current;
  std::size_t finished = 0;
  std::vector<std::thread> pool;
  for (std::size_t w = 0; w < workers && !jobs.empty(); ++w) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        {
          const std::lock_guard<std::mutex> lock(m);
          current = jobs[i].data;
        }
        run_one(jobs[i], opt.overwrite);
        {
          const std::lock_guard<std::mutex> lock(m);
          done[i] = 1;
          ++finished;
        }
        cv.notify_one();
      }
    });
  }

  // Messages in the order of the files, whatever order the runs end in; the
  // progress line only on a terminal, cleared before every message.
  const bool tty = ::isatty(::fileno(err)) != 0;
  std::size_t printed = 0;
  {
    std::unique_lock<std::mutex> lock(m);
    while (printed < jobs.size()) {
      cv.wait_for(lock, std::chrono::milliseconds(200));
      if (tty) std::fputs("\r\033[K", err);
      for (; printed < jobs.size() && done[printed]; ++printed) {
        std::fputs(jobs[printed].messages.c_str(), err);
      }
      if (tty && printed < jobs.size()) {
        // One line: a long path is shown by its end.
        const std::string shown =
            current.size() > 48 ? "..." + current.substr(current.size() - 45) : current;
        std::fprintf(err, "velmor3 batch: %zu/%zu files done, running %s", finished, jobs.size(),
                     shown.c_str());
      }
      std::fflush(err);
    }
  }
  for (std::thread& t : pool) t.join();

  int status = 0;
  std::size_t failed = 0, tests = 0;
  std::string index_text = writers::kIndexHeader;
  for (const Job& j : jobs) {
    if (j.status != 0) ++failed;
    tests += j.tests;
    index_text += j.rows;
  }
  if (failed > 0) status = 1;
  // Written like every other output: whole, beside the old one, then
  // renamed into place; without --overwrite never over a file that appeared
  // while the batch ran.
  output::Plan plan;
  plan.files.push_back({index, "index", output::text_writer(std::move(index_text))});
  bool index_failed = false;
  if (auto refusal = output::write(plan, opt.overwrite)) {
    emit(err, refusal->diagnostic);
    status = 1;
    index_failed = true;
  }
  for (const std::string& folder : made) output::forget_folder(folder);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(err, "velmor3 batch: %zu file%s run clean, %zu failed; %zu test%s evaluated;%s %.2f s\n",
               jobs.size() - failed, jobs.size() - failed == 1 ? "" : "s", failed, tests,
               tests == 1 ? "" : "s", index_failed ? " index.csv not written;" : "", seconds);
  for (const Job& j : jobs) {
    // The error names its place; the file is named before it where the
    // place is not in that file (an output, the program).
    if (j.status != 0) {
      const bool placed = j.first_error.rfind(j.data + ":", 0) == 0;
      std::fprintf(err, "  failed: %s%s%s\n", placed ? "" : j.data.c_str(), placed ? "" : ": ", j.first_error.c_str());
    }
  }
  return status;
}

}  // namespace velmor::batch
