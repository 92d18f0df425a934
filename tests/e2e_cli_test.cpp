// The command line as a shell user meets it: --version, the manual page
// against every --help, and the bash completion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

using Options = std::set<std::string>;

// The commands; "" is the run of one data file, whose options the page lists
// under OPTIONS, the others each under COMMANDS.
const std::vector<std::string> kCommands = {"", "check", "batch", "envelope", "import", "evaluate"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every "--name" in a piece of text.
void long_options(const std::string& text, Options& into) {
  static const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) into.insert(i->str());
}

// The long options of a help text: the first column of the lines that start
// with a dash ("  -o,--out TEXT REQUIRED   data file to write").
Options help_options(const std::string& help) {
  Options found;
  for (const std::string& line : lines_of(help)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != '-') continue;
    long_options(line.substr(start, line.find(' ', start) - start), found);
  }
  return found;
}

// The commands the help lists after "Subcommands:".
std::vector<std::string> help_commands(const std::string& help) {
  std::vector<std::string> found;
  bool in = false;
  for (const std::string& line : lines_of(help)) {
    if (line.rfind("Subcommands:", 0) == 0) {
      in = true;
    } else if (in && line.rfind("  ", 0) == 0 && line.find_first_not_of(' ') == 2) {
      found.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else if (in && !line.empty() && line[0] != ' ') {
      in = false;
    }
  }
  return found;
}

// The long options of the manual page by command: the tags of the .TP
// paragraphs under OPTIONS ("") and under each ".SS command" of COMMANDS.
std::map<std::string, Options> page_options(const std::string& page) {
  std::map<std::string, Options> found;
  std::string section, command;
  bool tag = false;
  for (std::string line : lines_of(page)) {
    for (std::size_t p; (p = line.find("\\-")) != std::string::npos;) line.replace(p, 2, "-");
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      command.clear();
    } else if (line.rfind(".SS ", 0) == 0) {
      command = line.substr(4);
    } else if (line == ".TP") {
      tag = true;
      continue;
    } else if (tag && (section == "OPTIONS" || (section == "COMMANDS" && !command.empty()))) {
      long_options(line, found[command]);
    }
    tag = false;
  }
  return found;
}

TEST(E2eCli, VersionNamesTheBuildCompilerAndLibraries) {
  Scratch s("version");
  const Outcome o = s.run("", "--version");
  EXPECT_EQ(o.status, 0);
  const std::vector<std::string> lines = lines_of(o.out);
  ASSERT_GE(lines.size(), 5u) << o.out;
  EXPECT_EQ(lines[0], std::string("velmor3 ") + VELMOR3_VERSION);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("commit: +([0-9a-f]{12}|unknown)"))) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("build: +\\S+"))) << lines[2];
  // The compiler as CMake found it when it configured the build.
  EXPECT_EQ(lines[3].rfind("compiler:", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find(VELMOR3_CXX_COMPILER_VERSION), std::string::npos) << lines[3];
  for (const char* library : {"CLI11 ", "toml++ ", "fast_float", "nlohmann-json"}) {
    EXPECT_NE(lines[4].find(library), std::string::npos) << library << " in " << lines[4];
  }
  EXPECT_EQ(o.err, "");
}

TEST(E2eCli, ManualPageListsTheOptionsOfEveryHelpAndNoOther) {
  Scratch s("manual");
  const std::string text = slurp(source_path("docs/velmor3.1"));
  EXPECT_NE(text.find(std::string("\"velmor3 ") + VELMOR3_VERSION + "\""), std::string::npos)
      << "the page's title line names another version";
  const std::map<std::string, Options> page = page_options(text);
  const Outcome top = s.run("", "--help");
  ASSERT_EQ(top.status, 0);
  EXPECT_EQ(help_commands(top.out), std::vector<std::string>(kCommands.begin() + 1, kCommands.end()));
  for (const std::string& command : kCommands) {
    SCOPED_TRACE("velmor3 " + command + " --help");
    const Outcome help = command.empty() ? top : s.run("", command + " --help");
    EXPECT_EQ(help.status, 0);
    const Options options = help_options(help.out);
    EXPECT_TRUE(options.count("--help")) << help.out;
    const auto listed = page.find(command);
    ASSERT_NE(listed, page.end()) << "no section of the manual page for it";
    EXPECT_EQ(listed->second, options);
  }
  EXPECT_EQ(page.size(), kCommands.size());
}

TEST(E2eCli, ManualPageReaderFindsOptionsPerCommand) {
  // A page whose batch section has lost --jobs and gained --bogus.
  const auto page = page_options(
      ".SH OPTIONS\n.TP\n\\fB\\-\\-info\\fR \\fIINFO\\fR, \\fB\\-\\-ags\\-info\\fR \\fIINFO\\fR\nthe sheet, see "
      "\\-\\-json\n.SH COMMANDS\n.SS batch\n.TP\n\\fB\\-\\-bogus\\fR\n.SH EXIT STATUS\n.TP\n.B 0\n\\-\\-all\n");
  EXPECT_EQ(page.at(""), (Options{"--info", "--ags-info"}));
  EXPECT_EQ(page.at("batch"), (Options{"--bogus"}));
  EXPECT_EQ(page.size(), 2u);
  EXPECT_EQ(help_options("Options:\n  -o,--out TEXT REQUIRED      data file to write\n"
                         "  --ags TEXT Needs: --info     an AGS4 file\n      see --json\n"),
            (Options{"--out", "--ags"}));
}

TEST(E2eCli, BashCompletion) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  Scratch s("completion");
  // The folder the names are completed in, and nothing else in it.
  std::filesystem::create_directories(s / "here" / "sub");
  for (const char* f : {"a.dat", "B.DAT", "s.toml", "t.csv", "t.tsv", "x.json", "r.out", "p.html"}) {
    spit(s / "here" / f, "");
  }
  // The words as bash splits the command line ("--criterion=" is two), the
  // last one being completed; the candidates, sorted.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{""}, "B.DAT a.dat batch check envelope evaluate import sub"},
      {{"ev"}, "evaluate"},
      {{"a.dat", ""}, "r.out sub"},
      {{"a.dat", "r.out", ""}, ""},
      {{"--csv", ""}, "sub"},
      {{"--json", "=", ""}, "sub x.json"},
      {{"--info", ""}, "s.toml sub"},
      {{"--criterion", ""}, "deviator ratio strain="},
      {{"--criterion", "st"}, "strain="},
      {{"--enc"}, "--encoding"},
      {{"--json", "x.json", "a"}, "a.dat"},
      {{"check", "--"}, "--all --help"},
      {{"check", "a.dat", ""}, "B.DAT a.dat sub"},
      {{"batch", ""}, "B.DAT a.dat s.toml sub"},
      {{"batch", "--json", ""}, "B.DAT a.dat s.toml sub"},  // a flag in a batch
      {{"batch", "--out", ""}, "sub"},
      {{"batch", "--criterion", "=", ""}, "deviator ratio strain="},
      {{"envelope", ""}, "sub t.csv t.tsv x.json"},
      {{"import", "s.toml", "-"}, "--help --out --overwrite -o"},
      {{"import", "s.toml", "-o", ""}, "B.DAT a.dat sub"},
      {{"evaluate", ""}, "s.toml sub"},
      {{"evaluate", "--"}, "--ags --ags-info --criterion --csv --help --html --info --json --overwrite --plots"},
  };
  std::string script = "source '" + source_path("completion/velmor3") +
                       "'\n"
                       "complete -p velmor3 >/dev/null || echo 'not registered'\n"
                       "t() { COMP_WORDS=(velmor3 \"$@\"); COMP_CWORD=$#; COMPREPLY=(); _velmor3;"
                       " printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd ' '; }\n";
  for (const auto& [words, expected] : cases) {
    script += "t";
    for (const std::string& w : words) script += " '" + w + "'";
    script += "\n";
  }
  spit(s / "complete.sh", script);
  const std::string cmd = "cd '" + (s / "here").string() + "' && bash ../complete.sh >../out.txt 2>../err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<std::string> got = lines_of(slurp(s / "out.txt"));
  EXPECT_EQ(slurp(s / "err.txt"), "");
  ASSERT_EQ(got.size(), cases.size()) << slurp(s / "out.txt");
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::string line = "velmor3";
    for (const std::string& w : cases[k].first) line += " " + w;
    EXPECT_EQ(got[k], cases[k].second) << line << "<Tab>";
  }
}

}  // namespace
}  // namespace velmor::e2e
