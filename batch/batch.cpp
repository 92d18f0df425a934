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
#include <thread>
#include <tuple>
#include <unordered_map>

#include "core/errors.hpp"
#include "writers/index.hpp"
#include "control/evaluate_command.hpp"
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

std::vector<std::string> output_names(const Job& j) {
  std::vector<std::string> v;
  if (!j.report.empty()) v.push_back(j.report);
  for (const std::string* o : {&j.outputs.json_file, &j.outputs.csv_dir, &j.outputs.plots_dir,
                               &j.outputs.html_file, &j.outputs.ags_file}) {
    if (!o->empty()) v.push_back(*o);
  }
  return v;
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

void run_one(Job& j, bool overwrite) {
  Kept kept;
  for (const std::string& o : output_names(j)) {
    if (!overwrite && exists(o)) {
      j.status = 1;
      const RunError e(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + o + " (data file " + j.data +
                                                        "; --overwrite replaces it)");
      j.messages = e.message();
      kept.keep(e.diagnostic());
      break;
    }
  }
  results::Results results;
  if (j.status == 0) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* mem = ::open_memstream(&buf, &len);
    if (mem == nullptr) {
      j.status = 1;
      j.messages = "velmor3: error: no memory for the messages of " + j.data + "\n";
    } else {
      if (j.sheet) {
        // Its line of what was evaluated is the index's to say.
        char* said = nullptr;
        std::size_t said_len = 0;
        std::FILE* quiet = ::open_memstream(&said, &said_len);
        j.status = quiet == nullptr ? 1 : control::run_evaluate(j.data, j.outputs, overwrite, quiet, mem, &results);
        if (quiet != nullptr) std::fclose(quiet);
        std::free(said);
      } else {
        j.status = control::run_file(j.data, j.report, overwrite, j.outputs, mem, &results);
      }
      std::fclose(mem);
      j.messages.assign(buf, len);
      std::free(buf);
    }
  }
  if (j.status != 0) j.first_error = kept.first_error() ? one_line(*kept.first_error()) : "failed";
  j.rows = writers::index_rows(j.data, results, j.first_error);
  j.tests = results.tests().size();
}

}  // namespace

int run(const Options& opt, std::FILE* err) {
  const auto start = std::chrono::steady_clock::now();
  auto refuse = [&](const std::string& why) {
    std::fprintf(err, "velmor3 batch: %s; nothing was run\n", why.c_str());
    return 2;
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
  // Every file the batch reads, which no output may be, and the folders that
  // hold data files (the first data file in each). Each path is resolved
  // once and looked up by its identity: an archive has thousands of files.
  output::Identities ids;
  std::map<output::FileKey, std::string> inputs, outputs;
  std::unordered_map<std::string, const Job*> holding;
  for (const Job& j : jobs) {
    const output::FileKey k = ids.key(j.data);
    inputs.emplace(k, (j.sheet ? "the test sheet " : "the data file ") + j.data);
    holding.emplace(fs::path(k.path).parent_path().string(), &j);
  }
  if (!opt.info_file.empty()) inputs.emplace(ids.key(opt.info_file), "the INFO file " + opt.info_file);
  std::vector<std::pair<std::string, output::FileKey>> all_outputs{{index, ids.key(index)}};
  // The tables and pictures of a file are named only when it has run: a
  // data file in a folder that receives them could be replaced by one.
  struct Receiving {
    const Job* job;
    std::string folder;
    std::string resolved;
  };
  std::vector<Receiving> receiving;
  for (const Job& j : jobs) {
    for (std::string& o : output_names(j)) {
      output::FileKey k = ids.key(o);
      if (o == j.outputs.csv_dir || o == j.outputs.plots_dir) receiving.push_back({&j, o, k.path});
      all_outputs.emplace_back(std::move(o), std::move(k));
    }
  }
  for (const auto& [o, k] : all_outputs) {
    if (const auto d = inputs.find(k); d != inputs.end()) return refuse("output " + o + " would be " + d->second);
    if (const auto [at, fresh] = outputs.emplace(k, o); !fresh) {
      return refuse("two outputs on one file: " + at->second + " and " + o);
    }
  }
  for (const Receiving& r : receiving) {
    if (const auto d = holding.find(r.resolved); d != holding.end()) {
      return refuse("the data file " + d->second->data + " lies in " + r.folder + ", the folder of the outputs of " +
                    r.job->data);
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
