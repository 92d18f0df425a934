// Hostile inputs and outputs: a value that would underflow the specimen, a
// device or a pipe where a file belongs, lines and files beyond the bounds,
// links at output paths, a file of a batch that crashes or exhausts the
// memory. Each is refused with its file (and line), never a crash or a
// hang, and every file of the user's is left byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the program in the folder, stopped after a minute: a hang fails the
// test with status 124 instead of hanging the suite.
Outcome run_timed(const Scratch& s, const std::string& args, const std::string& limits = "") {
  const std::string cmd = "cd '" + s.dir().string() + "' && " + limits + "timeout 60 '" + VELMOR3_BINARY + "' " +
                          args + " < /dev/null > stdout.txt 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  o.out = slurp(s / "stdout.txt");
  o.err = slurp(s / "stderr.txt");
  fs::remove(s / "stdout.txt");
  fs::remove(s / "stderr.txt");
  return o;
}

// One test of the bundled series, its sheet with `extra` lines added to the
// [[test]] table and `readings` as its export.
std::string sheet_of(const std::string& readings, const std::string& extra = "") {
  return "title = \"hostile\"\n"
         "[[test]]\n"
         "readings = \"" + readings + "\"\n" +
         extra +
         "height_mm = 76.0\n"
         "cell_pressure_kpa = 400\n"
         "back_pressure_kpa = 300\n";
}
const std::string kDiameter = "diameter_mm = 38.0\n";
// What a data file of `import` needs besides.
const std::string kImportable = kDiameter + "mass_g = 168.1\nwater_content_pct = 28.4\nparticle_density_mg_m3 = 2.68\n";

// The scratch folder: the sheet s.toml with its export cu.csv, a data file,
// two FIFOs (pipe, f.json), and a folder `sub`.
void lay_out(const Scratch& s) {
  fs::copy_file(source_path("examples/logger/cu-1.csv"), s / "cu.csv");
  spit(s / "s.toml", sheet_of("cu.csv", kDiameter));
  fs::copy_file(fixture_path("short-form"), s / "d.dat");
  for (const char* fifo : {"pipe", "f.json"}) ASSERT_EQ(::mkfifo((s / fifo).c_str(), 0644), 0);
  fs::create_directory(s / "sub");
}

struct Hostile {
  const char* name;
  // Written into the folder before the run: {file, content}.
  std::vector<std::pair<std::string, std::string>> files;
  std::string args;
  int status;
  std::string message;  // the whole first line of the error stream
  std::vector<std::string> made = {};  // files the run writes besides (a batch's index)
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

std::string long_line(std::size_t n) { return std::string(n, '7') + "\n"; }

class E2eHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(E2eHostile, RefusedWithItsFileAndEveryFileKept) {
  const Hostile& h = GetParam();
  Scratch s(std::string("hostile-") + h.name);
  lay_out(s);
  for (const auto& [file, text] : h.files) spit(s / file, text);
  const auto before = snapshot(s.dir());
  const Outcome o = run_timed(s, h.args);
  EXPECT_EQ(o.status, h.status) << o.err;
  EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), h.message + "\n") << o.err;
  auto after = snapshot(s.dir());
  for (const std::string& m : h.made) EXPECT_EQ(after.erase(m), 1u) << m;
  EXPECT_EQ(after, before);
}

const std::string kTinyDiameter = "diameter_mm = 1e-200\n";

INSTANTIATE_TEST_SUITE_P(
    Table, E2eHostile,
    ::testing::Values(
        // A diameter whose volume underflows to 0, without a consolidation
        // volume: refused at its value, never a read of the absent key.
        Hostile{"tiny-diameter", {{"t.toml", sheet_of("cu.csv", kTinyDiameter)}}, "evaluate t.toml --json r.json", 1,
                "t.toml:4:15: error: [[test]] 1: diameter_mm must be from 1 to 1000"},
        Hostile{"tiny-diameter-import", {{"t.toml", sheet_of("cu.csv", kTinyDiameter)}}, "import t.toml -o r.dat", 1,
                "t.toml:4:15: error: [[test]] 1: diameter_mm must be from 1 to 1000"},
        Hostile{"huge-mass", {{"t.toml", sheet_of("cu.csv", kDiameter + "mass_g = 1e308\n")}},
                "evaluate t.toml --json r.json", 1, "t.toml:5:10: error: [[test]] 1: mass_g must be from 0.1 to 10000000"},
        // Devices and pipes where a file is read: refused at once.
        // (An export evaluate cannot read at all is named where the sheet
        // names it.)
        Hostile{"export-device", {{"t.toml", sheet_of("/dev/zero", kDiameter)}}, "evaluate t.toml --json r.json", 1,
                "t.toml:2: error: [[test]] 1: /dev/zero: is a device, not a logger export"},
        Hostile{"export-pipe", {{"t.toml", sheet_of("pipe", kDiameter)}}, "evaluate t.toml --json r.json", 1,
                "t.toml:2: error: [[test]] 1: pipe: is a pipe (FIFO), not a logger export"},
        Hostile{"import-export-pipe", {{"t.toml", sheet_of("pipe", kImportable)}}, "import t.toml -o r.dat", 1,
                "pipe: error: is a pipe (FIFO), not a logger export"},
        Hostile{"sheet-pipe", {}, "evaluate pipe --json r.json", 1, "pipe: error: is a pipe (FIFO), not a test sheet"},
        Hostile{"sheet-device", {}, "import /dev/urandom -o r.dat", 1,
                "/dev/urandom: error: is a device, not a test sheet"},
        Hostile{"info-device", {}, "evaluate s.toml --json r.json --info /dev/zero", 1,
                "/dev/zero: error: is a device, not an INFO file"},
        Hostile{"info-pipe", {}, "d.dat r.out --html r.html --info pipe", 1,
                "pipe: error: is a pipe (FIFO), not an INFO file"},
        Hostile{"sketch-pipe", {{"i.toml", "[test.1]\nsketch = \"pipe\"\n"}}, "evaluate s.toml --json r.json --info i.toml",
                1, "i.toml:2:10: error: [test.1] sketch: cannot read pipe: not a file"},
        Hostile{"data-pipe", {}, "pipe r.out", 1,
                "velmor3: error (13): not a regular file (a pipe (FIFO)), unit 5, file pipe"},
        Hostile{"folder", {}, "evaluate sub --json r.json", 1, "sub: error: is a folder, not a test sheet"},
        // Lines beyond 1 MiB, with their line.
        Hostile{"export-line", {{"long.csv", slurp(source_path("examples/logger/cu-1.csv")) + long_line(1 << 21)},
                                {"t.toml", sheet_of("long.csv", kDiameter)}},
                "evaluate t.toml --json r.json", 1,
                "long.csv:126: error: line is 2097152 bytes long: a line is read up to 1 MiB"},
        Hostile{"sheet-line", {{"t.toml", "# x\n#" + long_line((1 << 20) + 1)}}, "evaluate t.toml --json r.json", 1,
                "t.toml:2: error: line is 1048578 bytes long: a line is read up to 1 MiB"},
        // A pipe, a device or a folder at an output path: nothing there can
        // be replaced by a file, with --overwrite or not.
        Hostile{"output-pipe", {}, "evaluate s.toml --json pipe --overwrite", 1,
                "velmor3: error (13): not a regular file (a pipe (FIFO)), JSON file pipe"},
        Hostile{"report-pipe", {}, "d.dat pipe --overwrite", 1,
                "velmor3: error (13): not a regular file (a pipe (FIFO)), unit 6, file pipe"},
        Hostile{"output-device", {}, "d.dat r.out --html /dev/null --overwrite", 1,
                "velmor3: error (13): not a regular file (a device), HTML page /dev/null"},
        Hostile{"batch-output-pipe", {{"f.dat", slurp(fixture_path("short-form"))}}, "batch --json --overwrite f.dat", 1,
                "velmor3: error (13): not a regular file (a pipe (FIFO)), JSON file f.json (data file f.dat)",
                {"index.csv"}}),
    [](const ::testing::TestParamInfo<Hostile>& p) {
      std::string name = p.param.name;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

// A symbolic link at an output path is replaced itself, whether it leads to a
// file or to nothing; the file it leads to is never written. Without
// --overwrite both are existing files.
TEST(E2eHostileLinks, LinkAtAnOutputIsReplacedNeverWrittenThrough) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "live");
    Scratch s("hostile-link");
    lay_out(s);
    fs::create_directory(s / "outside");
    if (!dangling) spit(s / "outside/kept.json", "KEPT\n");
    fs::create_symlink("../outside/kept.json", s / "sub/link.json");
    const auto before = snapshot(s.dir());
    const Outcome refused = run_timed(s, "evaluate s.toml --json sub/link.json");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "velmor3: error (11): cannot overwrite existing file, JSON file sub/link.json\n");
    EXPECT_EQ(snapshot(s.dir()), before);

    const Outcome o = run_timed(s, "evaluate s.toml --json sub/link.json --overwrite");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(fs::is_symlink(s / "sub/link.json"));
    EXPECT_EQ(nlohmann::json::parse(slurp(s / "sub/link.json"))["program"], "velmor3");
    if (dangling) {
      EXPECT_FALSE(fs::exists(s / "outside/kept.json"));
    } else {
      EXPECT_EQ(slurp(s / "outside/kept.json"), "KEPT\n");
    }
  }
}

// A load of 1e308 kN is a finite reading whose stresses are not: the JSON
// document names each such value and is not complete.
TEST(E2eHostileResults, ResultsThatAreNotFiniteAreNamedAndTheDocumentIsNotComplete) {
  Scratch s("hostile-overflow");
  lay_out(s);
  std::string csv = slurp(s / "cu.csv");
  // The load of the last reading (third column) made 1e308.
  std::size_t last = csv.rfind('\n', csv.size() - 2) + 1;
  std::size_t c2 = csv.find(',', csv.find(',', last) + 1) + 1;
  csv.replace(c2, csv.find(',', c2) - c2, "1e308");
  spit(s / "cu.csv", csv);
  const Outcome o = run_timed(s, "evaluate s.toml --json r.json");
  ASSERT_EQ(o.status, 0) << o.err;
  const nlohmann::json doc = nlohmann::json::parse(slurp(s / "r.json"));
  EXPECT_FALSE(doc["complete"].get<bool>());
  const auto& q = doc["interpretation"]["tests"][0]["series"]["q_kpa"];
  const std::string place = "interpretation.tests[0].series.q_kpa[" + std::to_string(q.size() - 1) + "]";
  EXPECT_TRUE(q.back().is_null());
  const auto& listed = doc["non_finite"];
  EXPECT_NE(std::find(listed.begin(), listed.end(), place), listed.end()) << listed.dump();
  EXPECT_NE(doc["error"].get<std::string>().find(" not a finite number"), std::string::npos);
}

// A batch: a sheet that would crash, a data file beside it; one sheet whose
// export is named as another file's report, one whose export is named as
// the index. The crash fails its file alone; the names are refused before
// anything runs, with --overwrite too.
TEST(E2eHostileBatch, CrashingSheetFailsAloneAndNoOutputReplacesAnInput) {
  Scratch s("hostile-batch");
  lay_out(s);
  spit(s / "bad.toml", sheet_of("cu.csv", kTinyDiameter));
  const Outcome o = run_timed(s, "batch --json --out res d.dat bad.toml");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("bad.toml:4:15: error: [[test]] 1: diameter_mm must be from 1 to 1000"), std::string::npos)
      << o.err;
  EXPECT_TRUE(fs::exists(s / "res/d.json"));
  EXPECT_FALSE(fs::exists(s / "res/bad.json"));
  const std::string index = slurp(s / "res/index.csv");
  EXPECT_NE(index.find("bad.toml,,,"), std::string::npos) << index;
  for (const auto& e : fs::directory_iterator(s / "res")) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();  // no temporary file left
  }

  struct Case {
    const char* export_name;
    std::string message;
  };
  const Case cases[] = {
      {"d.out", "velmor3: error (15): output would replace the logger export d.out of e.toml, unit 6, file d.out; "
                "nothing was run\n"},
      {"index.csv", "velmor3: error (15): output would replace the logger export index.csv of e.toml, batch index "
                    "index.csv; nothing was run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_name);
    fs::copy_file(s / "cu.csv", s / c.export_name, fs::copy_options::overwrite_existing);
    spit(s / "e.toml", sheet_of(c.export_name, kDiameter));
    const auto before = snapshot(s.dir());
    const Outcome refused = run_timed(s, "batch --json --overwrite d.dat e.toml");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, c.message);
    EXPECT_EQ(snapshot(s.dir()), before);
  }
}

// Memory that runs out while one file is read fails that file, named, and
// the batch goes on. The export is a sparse file of 1 GiB (the bound, so
// read), under a limit of the address space that cannot hold it.
TEST(E2eHostileBatch, OutOfMemoryFailsThatFileAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not run under a limit of the address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  GTEST_SKIP() << "a sanitizer's shadow memory does not run under a limit of the address space";
#endif
#endif
  Scratch s("hostile-memory");
  lay_out(s);
  {
    const int fd = ::open((s / "big.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  spit(s / "big.toml", sheet_of("big.csv", kDiameter));
  const std::string limit = "ulimit -v 786432 && ";  // 768 MiB
  const Outcome one = run_timed(s, "evaluate big.toml --json r.json", limit);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, "big.toml:2: error: [[test]] 1: big.csv: cannot read the logger export: no memory for its "
                     "1073741824 bytes\n");
  const Outcome o = run_timed(s, "batch --jobs 1 --json --out res big.toml s.toml d.dat", limit);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("big.toml:2: error: [[test]] 1: big.csv: cannot read the logger export: no memory"),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(fs::exists(s / "res/s.json") && fs::exists(s / "res/d.json")) << o.err;
  EXPECT_NE(slurp(s / "res/index.csv").find("big.toml,,,"), std::string::npos);
}

}  // namespace
}  // namespace velmor::e2e
