// A run with every output interrupted by SIGINT, SIGTERM or SIGHUP at
// several moments: no temporary file is left, the old outputs are as they
// were or wholly new, and the process ends with the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/data.hpp"
#include "e2e_support.hpp"

extern char** environ;

namespace velmor::e2e {
namespace {

namespace fs = std::filesystem;

// Hidden files that the writing of outputs leaves only while it runs.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (!n.empty() && n[0] == '.') out.push_back(e.path().string());
  }
  return out;
}

TEST(E2eInterrupt, LeavesNoTemporaryFileAndEndsWithTheSignal) {
  Scratch s("interrupt");
  spit(s / "big.dat", bench::full_form_data(60, 400));
  spit(s / "big2.dat", bench::full_form_data(60, 400));
  const std::string old_report = "OLD REPORT\r\n";
  int interrupted = 0;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Milliseconds after the first temporary file; a single run, then a batch.
    for (const auto& [ms, batch] : {std::pair{5, false}, {40, false}, {120, false}, {250, false}, {10, true},
                                    {80, true}, {200, true}, {400, true}}) {
      spit(s / "r.out", old_report);
      const std::string dir = s.dir().string();
      // A single run, and a batch of two files at once.
      std::vector<std::string> args = {VELMOR3_BINARY, dir + "/big.dat", dir + "/r.out", "--overwrite",
                                       "--json", dir + "/r.json", "--csv", dir + "/csv", "--plots", dir + "/svg",
                                       "--html", dir + "/r.html"};
      if (batch) {
        args = {VELMOR3_BINARY, "batch", "--out", dir + "/b", "--overwrite", "--json", "--csv", "--plots", "--html",
                dir + "/big.dat", dir + "/big2.dat"};
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 2, (dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      pid_t pid = 0;
      ASSERT_EQ(posix_spawn(&pid, VELMOR3_BINARY, &fa, nullptr, argv.data(), environ), 0);
      posix_spawn_file_actions_destroy(&fa);
      // From the moment the first output is in the making (its temporary
      // file exists): the program is running, with its signals taken.
      for (int wait = 0; wait < 2000 && temporaries(s.dir()).empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ::kill(pid, sig);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      const std::string err = slurp(s / "stderr.txt");
      if (WIFSIGNALED(status)) {
        ++interrupted;
        EXPECT_EQ(WTERMSIG(status), sig) << ms;
        EXPECT_EQ(err.rfind("velmor3: interrupted by SIG", 0), 0u) << err;
        // The report is the old one or the whole new one, never a part.
        const std::string report = slurp(s / "r.out");
        EXPECT_TRUE(report == old_report || report.size() > 1000000) << report.size();
      } else {
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;  // finished before the signal came
      }
      EXPECT_EQ(temporaries(s.dir()), std::vector<std::string>{}) << sig << " after " << ms << " ms";
      // No folder made for outputs that never came is left behind, empty.
      for (const auto& e : fs::recursive_directory_iterator(s.dir())) {
        if (e.is_directory()) {
          EXPECT_FALSE(fs::is_empty(e.path())) << e.path() << ", " << sig << " after " << ms << " ms";
        }
      }
    }
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace velmor::e2e
