// No output destroys a file that the user did not ask to replace: the slips
// of the command line, existing side outputs, and write errors, each leaving
// every byte on the disk as it was.
#include <gtest/gtest.h>

#include <new>
#include <unistd.h>

#include <map>

#include "e2e_support.hpp"
#include "output/plan.hpp"

namespace velmor::e2e {
namespace {

namespace fs = std::filesystem;

// A folder as a user leaves it: the data file, a link and a hard link to it,
// an old report, an old JSON document and a CSV folder holding tests.csv.
void lay_out(const Scratch& s) {
  fs::copy_file(fixture_path("short-form"), s / "f.dat");
  fs::create_symlink("f.dat", s / "l.dat");
  fs::create_hard_link(s / "f.dat", s / "h.dat");
  spit(s / "old.out", "OLD REPORT\r\n");
  spit(s / "old.json", "{}\n");
  fs::create_directory(s / "c");
  spit(s / "c/tests.csv", "OLD,CSV\r\n");
  // The INFO file of the AGS4 export, a link and a hard link to it.
  fs::copy_file(source_path("tests/fixtures/short-form.info.toml"), s / "i.toml");
  fs::create_symlink("i.toml", s / "il.toml");
  fs::create_hard_link(s / "i.toml", s / "ih.toml");
  fs::copy_file(s / "i.toml", s / "f.ags");
  fs::copy_file(s / "i.toml", s / "f.html");
  // A data file in the folder that a batch gives another file's tables.
  fs::create_directory(s / "f-csv");
  fs::copy_file(fixture_path("short-form"), s / "f-csv/readings.csv");
}

struct Slip {
  const char* args;
  int status;
  const char* err;
};

class E2eOutputSlip : public ::testing::TestWithParam<Slip> {};

TEST_P(E2eOutputSlip, IsRefusedAndWritesNothing) {
  const Slip& slip = GetParam();
  Scratch s("slip");
  lay_out(s);
  const auto before = snapshot(s.dir());
  const Outcome o = s.run("", slip.args);
  EXPECT_EQ(o.status, slip.status);
  EXPECT_EQ(o.err, slip.err);
  EXPECT_EQ(snapshot(s.dir()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, E2eOutputSlip,
    ::testing::Values(
        Slip{"f.dat f.dat --overwrite", 2,
             "velmor3: error (15): output would replace the data file, unit 6, file f.dat\n"},
        Slip{"f.dat ./f.dat", 2, "velmor3: error (15): output would replace the data file, unit 6, file ./f.dat\n"},
        Slip{"f.dat l.dat --overwrite", 2,
             "velmor3: error (15): output would replace the data file, unit 6, file l.dat\n"},
        Slip{"f.dat n.out --html h.dat --overwrite", 2,
             "velmor3: error (15): output would replace the data file, HTML page h.dat\n"},
        Slip{"f.dat n.out --json f.dat", 2,
             "velmor3: error (15): output would replace the data file, JSON file f.dat\n"},
        Slip{"f.dat n.out --json l.dat", 2,
             "velmor3: error (15): output would replace the data file, JSON file l.dat\n"},
        Slip{"f.dat n.out --plots f.dat", 2,
             "velmor3: error (15): output would replace the data file, SVG folder f.dat\n"},
        Slip{"f.dat n.out --json x --html x", 2,
             "velmor3: error (16): two outputs on one path, JSON file x and HTML page x\n"},
        Slip{"f.dat n.out --json ./n.out", 2,
             "velmor3: error (16): two outputs on one path, unit 6, file n.out and JSON file ./n.out\n"},
        Slip{"f.dat n.out --json x --csv x", 2,
             "velmor3: error (16): two outputs on one path, JSON file x and CSV folder x\n"},
        // Known only once the tests are read: the tables' names.
        Slip{"f.dat n.out --json d/tests.csv --csv d --overwrite", 2,
             "velmor3: error (16): two outputs on one path, JSON file d/tests.csv and CSV file d/tests.csv\n"},
        // The existing report first, then each existing side output.
        Slip{"f.dat old.out --json n.json", 1, "velmor3: error (11): cannot overwrite existing file, unit 6, file old.out\n"},
        Slip{"f.dat n.out --json old.json", 1,
             "velmor3: error (11): cannot overwrite existing file, JSON file old.json\n"},
        Slip{"f.dat n.out --csv c", 1, "velmor3: error (11): cannot overwrite existing file, CSV file c/tests.csv\n"},
        Slip{"f.dat n.out --csv old.json --overwrite", 1,
             "velmor3: error (13): not a folder, CSV folder old.json\n"},
        Slip{"f.dat n.out --json c --overwrite", 1, "velmor3: error (13): file is a directory, JSON file c\n"},
        Slip{"f.dat n.out --html gone/p.html", 1,
             "velmor3: error (13): cannot create file (no such folder), HTML page gone/p.html\n"},
        // The INFO file is an input like the data file, with --overwrite too.
        Slip{"f.dat n.out --ags i.toml --ags-info i.toml --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file, AGS4 file i.toml\n"},
        Slip{"f.dat n.out --json i.toml --ags n.ags --ags-info i.toml", 2,
             "velmor3: error (15): output would replace the INFO file, JSON file i.toml\n"},
        Slip{"f.dat n.out --json il.toml --ags n.ags --ags-info i.toml --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file, JSON file il.toml\n"},
        Slip{"f.dat ih.toml --ags n.ags --ags-info i.toml --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file, unit 6, file ih.toml\n"},
        // A batch checks every output against every file it reads first.
        Slip{"batch --out . --ags --ags-info i.ags f.dat --overwrite", 1,
             "i.ags: error: cannot read the INFO file: No such file or directory\n"},
        Slip{"batch --out . --json f.dat old.json --overwrite", 2,
             "velmor3: error (15): output would replace the data file old.json, JSON file ./old.json; nothing was run\n"},
        Slip{"batch --out . --ags --ags-info f.ags f.dat --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file f.ags, AGS4 file ./f.ags; nothing was run\n"},
        // The INFO file without an AGS4 file, under either name.
        Slip{"f.dat n.out --html i.toml --info i.toml --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file, HTML page i.toml\n"},
        Slip{"f.dat il.toml --ags-info i.toml --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file, unit 6, file il.toml\n"},
        Slip{"batch --out . --html --info f.html f.dat --overwrite", 2,
             "velmor3: error (15): output would replace the INFO file f.html, HTML page ./f.html; nothing was run\n"},
        Slip{"batch --out . --csv f.dat f-csv/readings.csv --overwrite", 2,
             "velmor3: error: the data file f-csv/readings.csv lies in ./f-csv, the folder of the outputs of f.dat; "
             "nothing was run\n"}));

TEST(E2eOutputs, OverwriteReplacesEveryOutputAndLeavesNoTemporaryFile) {
  Scratch s("replace");
  lay_out(s);
  const Outcome o = s.run("", "f.dat old.out --json old.json --csv c --overwrite");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(slurp(s / "old.out").rfind(" *** old.out", 0), 0u);
  EXPECT_EQ(slurp(s / "old.json").rfind("{\n", 0), 0u);
  EXPECT_EQ(slurp(s / "c/tests.csv").rfind("\xEF\xBB\xBFtest,", 0), 0u);
  EXPECT_EQ(slurp(s / "f.dat"), slurp(fixture_path("short-form")));
  for (const auto& [name, text] : snapshot(s.dir())) EXPECT_NE(fs::path(name).filename().string()[0], '.') << name;
}

// Runs the program in the folder through the shell with a file-size limit
// of a few blocks: far less than a report.
Outcome run_limited(const Scratch& s, const std::string& args) {
  const std::string cmd = "cd '" + s.dir().string() + "' && sh -c 'ulimit -f 4; exec \"" + VELMOR3_BINARY +
                          "\" " + args + "' > stdout.txt 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  o.err = slurp(s / "stderr.txt");
  fs::remove(s / "stdout.txt");
  fs::remove(s / "stderr.txt");
  return o;
}

TEST(E2eOutputs, FileSizeLimitLeavesTheOldReportWhole) {
  Scratch s("fsize");
  lay_out(s);
  fs::copy_file(fixture_path("full-form"), s / "ff.dat");
  const auto before = snapshot(s.dir());
  const Outcome o = run_limited(s, "ff.dat old.out --json old.json --overwrite");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "velmor3: error (30): error writing file, unit 6, file old.out\n");
  EXPECT_EQ(snapshot(s.dir()), before);  // the JSON document too: nothing is renamed
}

TEST(E2eOutputs, DataErrorWithOverwriteStillReplacesTheReportWithTheReportSoFar) {
  Scratch s("partial");
  lay_out(s);
  std::string data = slurp(fixture_path("full-form"));
  data.resize(data.find("TEST 2 OF 3") + 20);
  spit(s / "cut.dat", data);
  const Outcome o = s.run("", "cut.dat old.out --overwrite");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("cut.dat:", 0), 0u) << o.err;
  EXPECT_NE(o.err.find(": error (20): end-of-file during read, unit 5, file cut.dat\n"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(s / "old.out").rfind(" *** old.out", 0), 0u);
}

// A pipe (here behind the link /dev/fd/N) is no report file: refused before
// anything is written, so that no write can meet a closed pipe.
TEST(E2eOutputs, PipeAsTheReportIsRefusedBeforeAnyWrite) {
  Scratch s("pipe");
  lay_out(s);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads
  const Outcome o = s.run("", "f.dat /dev/fd/" + std::to_string(fds[1]) + " --overwrite");
  ::close(fds[1]);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "velmor3: error (13): not a regular file (a pipe (FIFO)), unit 6, file /dev/fd/" +
                       std::to_string(fds[1]) + "\n");
}

TEST(OutputWrite, FileThatAppearedAfterTheCheckIsKept) {
  // The check passed when the name was free; the final step must not replace
  // what another program has put there since.
  Scratch s("appeared");
  spit(s / "late.out", "SOMEONE ELSE\n");
  output::Plan plan;
  plan.files.push_back({(s / "late.out").string(), "unit 6, file", output::text_writer("NEW\n")});
  plan.files.push_back({(s / "other.json").string(), "JSON file", output::text_writer("{}\n")});
  const auto refusal = output::write(plan, false);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->status, 1);
  EXPECT_EQ(velmor::render(refusal->diagnostic),
            "velmor3: error (11): cannot overwrite existing file, unit 6, file " + (s / "late.out").string() + "\n");
  std::map<std::string, std::string> expected{{"late.out", "SOMEONE ELSE\n"}};
  EXPECT_EQ(snapshot(s.dir()), expected);
}

TEST(OutputWrite, WriterThatFailsMidwayReplacesNothing) {
  // A streamed output that stops (false, or an exception out of a library,
  // reported with its reason) leaves no part of itself, and the files before
  // it stay unplaced.
  for (bool throws : {false, true}) {
    Scratch s(throws ? "writer-throws" : "writer-fails");
    spit(s / "old.csv", "OLD\n");
    output::Plan plan;
    plan.files.push_back({(s / "r.out").string(), "unit 6, file", output::text_writer("REPORT\n")});
    plan.files.push_back({(s / "old.csv").string(), "CSV file", [throws](std::FILE* f) {
                            std::fputs("HALF", f);
                            if (throws) throw std::bad_alloc();
                            return false;
                          }});
    const auto refusal = output::write(plan, true);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(velmor::render(refusal->diagnostic), throws ? "velmor3: error: writing " + (s / "old.csv").string() + ": std::bad_alloc\n"
                                       : "velmor3: error (30): error writing file, CSV file " +
                                             (s / "old.csv").string() + "\n");
    std::map<std::string, std::string> expected{{"old.csv", "OLD\n"}};
    EXPECT_EQ(snapshot(s.dir()), expected);
  }
}

TEST(OutputCheck, SetOfSeveralRunsRefusesAnOutputThatIsAnyOfItsDataFiles) {
  // A batch checks the outputs of all its files at once, against all its data
  // files, before the first runs; existing outputs are then a matter of each
  // file (checked with `overwrite` here).
  Scratch s("set");
  spit(s / "a.dat", "A\n");
  spit(s / "b.dat", "B\n");
  output::Plan plan = control::named_outputs((s / "a.out").string(), {});
  const output::Plan second = control::named_outputs((s / "b.dat").string(), {});
  plan.files.insert(plan.files.end(), second.files.begin(), second.files.end());
  const std::vector<std::string> data{(s / "a.dat").string(), (s / "b.dat").string()};
  const auto refusal = output::check(plan, data, true);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->status, 2);
  EXPECT_EQ(velmor::render(refusal->diagnostic),
            "velmor3: error (15): output would replace the data file, unit 6, file " + (s / "b.dat").string() + "\n");
  plan.files.pop_back();
  EXPECT_FALSE(output::check(plan, data, true).has_value());
}

// Paths resolved from their folder's resolved path name the file that
// resolving them in full names: through links to folders and files, "." and
// "..", missing folders, a link to nothing and a name under a file.
TEST(OutputIdentities, ResolvedFromTheFolderAsInFull) {
  Scratch s("identities");
  fs::create_directories(s / "d");
  spit(s / "d/f", "F\n");
  fs::create_directory_symlink("d", s / "l");
  fs::create_symlink("d/f", s / "fl");
  fs::create_symlink("gone", s / "dl");
  const fs::path real = fs::canonical(s.dir());
  struct Case {
    const char* path;
    const char* resolved;
    bool exists;
  };
  const Case cases[] = {
      {"d/f", "d/f", true},          {"l/f", "d/f", true},           {"fl", "d/f", true},
      {"l", "d", true},              {"l/../d/f", "d/f", true},      {"d/./f", "d/f", true},
      {"d/new", "d/new", false},     {"l/new", "d/new", false},      {"d/gone/../f", "d/f", false},
      {"gone/x/y", "gone/x/y", false}, {"dl", "dl", false},          {"d/f/x", "d/f/x", false},
  };
  // One set of identities for all, so that later paths reuse the folders of
  // earlier ones.
  output::Identities ids;
  const output::FileKey file = output::file_key((s / "d/f").string());
  for (const Case& c : cases) {
    const std::string path = (s / c.path).string();
    const output::FileKey k = ids.key(path);
    EXPECT_EQ(k.path, (real / c.resolved).string()) << c.path;
    EXPECT_EQ(k.exists, c.exists) << c.path;
    EXPECT_EQ(k.path, output::file_key(path).path) << c.path;
    if (std::string(c.resolved) == "d/f") {
      EXPECT_TRUE(output::same_file(k, file)) << c.path;
    }
  }
}

}  // namespace
}  // namespace velmor::e2e
