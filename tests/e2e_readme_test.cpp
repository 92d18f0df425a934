// Every command the README gives runs as it is written, from a copy of the
// repository's examples, after a build: a README that names a missing file or
// an option the program no longer has fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

namespace fs = std::filesystem;

// The lines of the README's ```sh blocks, comments after the command removed.
std::vector<std::string> readme_commands() {
  std::istringstream in(slurp(source_path("README.md")));
  std::vector<std::string> out;
  bool in_sh = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      in_sh = !in_sh && line == "```sh";
      continue;
    }
    if (!in_sh) continue;
    if (const auto hash = line.find("  #"); hash != std::string::npos) line.resize(hash);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

TEST(E2eReadme, EveryCommandRunsAsWritten) {
  const std::vector<std::string> commands = readme_commands();
  ASSERT_FALSE(commands.empty());
  Scratch s("readme");
  fs::copy(source_path("examples"), s / "examples", fs::copy_options::recursive);
  const std::string program = "build/velmor3 ";
  for (const std::string& c : commands) {
    // The set-up commands are scripts of the repository; they run in CI.
    if (c.rfind("bash ", 0) == 0) {
      EXPECT_TRUE(fs::exists(source_path(c.substr(5)))) << c;
      continue;
    }
    ASSERT_EQ(c.rfind(program, 0), 0u) << "a README command this test cannot run: " << c;
    const Outcome o = s.run("", c.substr(program.size()));
    EXPECT_EQ(o.status, 0) << c << "\n" << o.err;
  }
  // What the commands say they make is there.
  for (const char* made :
       {"uu.out", "cu.out", "cu.json", "reports/index.csv", "reports/special.out", "logger.dat", "logger.html"}) {
    EXPECT_TRUE(fs::exists(s / made)) << made;
  }
}

}  // namespace
}  // namespace velmor::e2e
