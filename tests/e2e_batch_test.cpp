// The batch: every file of an archive run in one call. Each report is the one
// a single run writes, the outputs do not depend on the number of jobs, a
// faulty file fails alone, and index.csv tables every test at failure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <vector>

#include "ags_checker.hpp"
#include "writers/index.hpp"
#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

namespace fs = std::filesystem;

float quantity(const nlohmann::json& test, const std::string& name) {
  for (const auto& q : test["specimen"]) {
    if (q["name"] == name) return q["value"].get<float>();
  }
  ADD_FAILURE() << name;
  return 0;
}

std::vector<std::string> lines_of(const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> v;
  for (std::size_t a = 0, b; (b = text.find(end, a)) != std::string::npos; a = b + end.size()) {
    v.push_back(text.substr(a, b - a));
  }
  return v;
}

// The archive: the three fixtures with a file that ends the run at a bad
// number in the middle, and a full-form file cut off inside its third test.
void archive(const Scratch& s) {
  fs::copy_file(fixture_path("short-form"), s / "short.dat");
  fs::copy_file(source_path("tests/fixtures/faulty.dat"), s / "B-7.dat");
  fs::copy_file(fixture_path("full-form"), s / "full.dat");
  const std::string full = slurp(fixture_path("full-form"));
  std::size_t cut = 0;
  for (int k = 0; k < 50; ++k) cut = full.find('\n', cut) + 1;
  spit(s / "cut.dat", full.substr(0, cut));
  fs::copy_file(fixture_path("calibrated-cell"), s / "calcell.dat");
}
const char* const kFiles = "short.dat B-7.dat full.dat cut.dat calcell.dat";

TEST(E2eArchive, ReportsAreTheSingleRunsWhateverTheNumberOfJobs) {
  Scratch one("batch-jobs1"), two("batch-jobs2"), single("batch-single");
  for (const Scratch* s : {&one, &two, &single}) archive(*s);
  const std::string flags = " --out res --json --csv --html --plots ";
  const Outcome o1 = one.run("", std::string("batch --jobs 1") + flags + kFiles);
  const Outcome o2 = two.run("", std::string("batch --jobs 2") + flags + kFiles);
  EXPECT_EQ(o1.status, 1);
  EXPECT_EQ(o2.status, 1);
  const auto files = snapshot(one / "res");
  EXPECT_EQ(files, snapshot(two / "res"));
  // Messages in the order of the files, the same for any number of jobs; only
  // the elapsed time differs.
  auto without_time = [](const std::string& err) { return err.substr(0, err.find("evaluated;")); };
  EXPECT_EQ(without_time(o1.err), without_time(o2.err));

  // Every report, complete or cut short by its error, is the single run's.
  fs::create_directory(single / "res");
  for (const char* stem : {"short", "B-7", "full", "cut", "calcell"}) {
    const std::string data = std::string(stem) + ".dat", report = "res/" + std::string(stem) + ".out";
    const Outcome r = single.run("", data + " " + report);
    EXPECT_EQ(r.status, std::string(stem) == "B-7" || std::string(stem) == "cut" ? 1 : 0) << stem;
    ASSERT_TRUE(files.count(std::string(stem) + ".out")) << stem;
    EXPECT_EQ(files.at(std::string(stem) + ".out"), slurp(single / report)) << stem;
    // The run-ending message of a failed file, with its line and columns.
    if (!r.err.empty()) {
      EXPECT_NE(o1.err.find(r.err), std::string::npos) << r.err << o1.err;
    }
  }
  EXPECT_EQ(files.at("short.out"), slurp(one / "res/short.out"));
  EXPECT_TRUE(files.count("full-csv/tests.csv") && files.count("calcell-plots/set-1-mohr.svg") &&
              files.count("cut.json") && files.count("B-7.html"));

  EXPECT_NE(o1.err.find("velmor3 batch: 3 files run clean, 2 failed; 14 tests evaluated;"),
            std::string::npos)
      << o1.err;
  EXPECT_NE(o1.err.find("  failed: B-7.dat:6:9: error (21): input conversion error, unit 5, file "
                        "B-7.dat; line 6, columns 9-16: \"    1.2x\" (PRCNEW, short-form specimen "
                        "record, field 2)\n"),
            std::string::npos)
      << o1.err;
}

TEST(E2eArchive, IndexHasEveryTestAtFailureAndARowPerFailedFile) {
  Scratch s("batch-index");
  archive(s);
  const Outcome o = s.run("", std::string("batch --json ") + kFiles);
  ASSERT_EQ(o.status, 1) << o.err;
  const std::vector<std::string> rows = lines_of(slurp(s / "index.csv"));
  ASSERT_EQ(rows.size(), 1u + 6 + 1 + 3 + 3 + 3) << slurp(s / "index.csv");
  EXPECT_EQ(rows[0].rfind("\xEF\xBB\xBF" "file,test,title,data form,cell pressure [kPa],", 0), 0u) << rows[0];
  // In the order of the files: short (6 tests), B-7 (error before its first
  // test), full (3), cut (2 tests, then the error), calcell (3).
  EXPECT_EQ(rows[7],
            "B-7.dat,,,,,,,,,,,,,,\"B-7.dat:6:9: error (21): input conversion error, unit 5, file B-7.dat; line 6, "
            "columns 9-16: \"\"    1.2x\"\" (PRCNEW, short-form specimen record, field 2)\"");
  EXPECT_EQ(rows[11].rfind("cut.dat,1,", 0), 0u);
  EXPECT_EQ(rows[12].rfind("cut.dat,2,", 0), 0u);
  EXPECT_EQ(rows[13],
            "cut.dat,,,,,,,,,,,,,,\"cut.dat:50: error (20): end-of-file during read, unit 5, file cut.dat; the file "
            "ends after line 50\"");
  EXPECT_EQ(rows[16].rfind("calcell.dat,3,", 0), 0u);

  // A row against the file's own JSON document: the values at the failure
  // reading, the kPa columns doubled for the full deviator.
  const nlohmann::json t = nlohmann::json::parse(slurp(s / "full.json"))["tests"][1];
  const int F = t["failure_reading"].get<int>();
  auto at_failure = [&](const std::string& column) {
    for (const auto& c : t["readings"]) {
      if (c["name"] == column) return c["values"][F - 1].get<float>();
    }
    ADD_FAILURE() << column;
    return 0.0f;
  };
  std::vector<std::string> cells;
  std::string row = rows[9];
  const std::string title = "\"FULL FORM - CONSOLIDATED UNDRAINED WITH PORE PRESSURE, SILTY CLAY, B-7 AT 6 M\"";
  ASSERT_NE(row.find(title), std::string::npos) << row;
  row.replace(row.find(title), title.size(), "T");
  for (std::istringstream in(row); std::getline(in, cells.emplace_back(), ',');) {
  }
  cells.pop_back();
  ASSERT_EQ(cells.size(), 15u) << row;
  EXPECT_EQ(cells[0], "full.dat");
  EXPECT_EQ(cells[1], "2");
  EXPECT_EQ(cells[3], "full");
  EXPECT_FLOAT_EQ(std::stof(cells[4]), 98.07f * quantity(t, "CELLPR"));
  EXPECT_EQ(std::stof(cells[5]), at_failure("AXSTRN"));
  EXPECT_EQ(std::stof(cells[6]), 2 * at_failure("DEVKPA"));
  EXPECT_EQ(std::stof(cells[9]), at_failure("PPKPA"));
  EXPECT_EQ(cells[10], "effective");  // the pore pressures were read
  EXPECT_EQ(cells[11], "CU");
  EXPECT_EQ(std::stof(cells[12]), t["time_to_failure_h"].get<float>());
  EXPECT_NEAR(std::stod(cells[8]) - std::stod(cells[7]), std::stod(cells[6]), 0.01);  // S1' - S3'
  // Its burette shows the volume of an undrained specimen changing.
  EXPECT_EQ(cells[13], "undrained_but_volume_changed");
  EXPECT_EQ(cells[14], "ok");
}

TEST(E2eArchive, ExistingOutputFailsThatFileAlone) {
  Scratch s("batch-existing");
  archive(s);
  fs::create_directory(s / "res");
  spit(s / "res/full.json", "kept");
  const Outcome o = s.run("", "batch --out res --json short.dat full.dat calcell.dat");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(slurp(s / "res/full.json"), "kept");
  EXPECT_FALSE(fs::exists(s / "res/full.out"));
  EXPECT_TRUE(fs::exists(s / "res/short.out") && fs::exists(s / "res/calcell.json"));
  EXPECT_NE(o.err.find("cannot overwrite existing file, JSON file res/full.json (data file full.dat; "
                       "--overwrite replaces it)"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(s / "index.csv")) << "the index goes into the output folder";
  EXPECT_NE(slurp(s / "res/index.csv").find("full.dat,,,"), std::string::npos);

  // With --overwrite every output is replaced; the index too.
  const Outcome again = s.run("", "batch --out res --json --overwrite short.dat full.dat calcell.dat");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(slurp(s / "res/full.json"), "kept");
}

// --ags: one AGS4 file per data file from one INFO, each passing the rules;
// an existing one fails its file alone; an INFO refused stops the batch
// before anything runs.
// Two batches started together into one folder, without --overwrite: one
// writes its index, the other fails (refused at the start, or its index not
// renamed over the first); index.csv is one batch's whole table.
TEST(E2eArchive, TwoBatchesIntoOneFolderDoNotReplaceEachOther) {
  Scratch s("batch-twice");
  fs::copy_file(fixture_path("full-form"), s / "a.dat");
  fs::copy_file(fixture_path("short-form"), s / "b.dat");
  const std::string dir = s.dir().string();
  spit(s / "twice.sh", "cd '" + dir + "'\n'" + VELMOR3_BINARY + "' batch --out out a.dat 2> one.txt & one=$!\n'" +
                            VELMOR3_BINARY + "' batch --out out b.dat 2> two.txt & two=$!\n" +
                            "wait $one; echo $? > one.rc\nwait $two; echo $? > two.rc\n");
  ASSERT_EQ(std::system(("bash '" + (s / "twice.sh").string() + "'").c_str()), 0);
  const int one = std::stoi(slurp(s / "one.rc")), two = std::stoi(slurp(s / "two.rc"));
  EXPECT_TRUE((one == 0) != (two == 0)) << one << " " << two << "\n" << slurp(s / "one.txt") << slurp(s / "two.txt");
  const std::string index = slurp(s / "out/index.csv");
  const std::string winner = one == 0 ? "a.dat" : "b.dat", loser = one == 0 ? "b.dat" : "a.dat";
  EXPECT_NE(index.find(winner + ",1,"), std::string::npos) << index;
  EXPECT_EQ(index.find(loser), std::string::npos) << index;
  for (const auto& e : fs::directory_iterator(s / "out")) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();  // no temporary file left
  }
}

TEST(E2eArchive, AgsFilePerDataFile) {
  Scratch s("batch-ags");
  archive(s);
  spit(s / "info.toml",
       "[project]\nid = \"P1\"\n[transfer]\nrecipient = \"R\"\n[location]\nid = \"BH1\"\n"
       "[sample]\nref = \"1\"\ntop = 2.5\n");
  const Outcome o = s.run("", "batch --out res --ags --ags-info info.toml short.dat calcell.dat");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto dict = ags::check::dictionary(
      ags::check::parse(slurp(source_path("tests/fixtures/ags4-dictionary-rows.ags"))));
  for (const char* f : {"res/short.ags", "res/calcell.ags"}) {
    ASSERT_TRUE(fs::exists(s / f)) << f;
    const auto b = ags::check::breaches(ags::check::parse(slurp(s / f)), dict);
    EXPECT_TRUE(b.empty()) << f << ": " << (b.empty() ? "" : b.front());
  }
  // A single run gives the same file (the transfer date is today's in both).
  ASSERT_EQ(s.run("", "short.dat one.out --ags one.ags --ags-info info.toml").status, 0);
  EXPECT_EQ(slurp(s / "res/short.ags"), slurp(s / "one.ags"));

  fs::create_directory(s / "res2");
  spit(s / "res2/calcell.ags", "kept");
  const Outcome kept = s.run("", "batch --out res2 --ags --ags-info info.toml short.dat calcell.dat");
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(slurp(s / "res2/calcell.ags"), "kept");
  EXPECT_FALSE(fs::exists(s / "res2/calcell.out"));
  EXPECT_TRUE(fs::exists(s / "res2/short.ags"));

  spit(s / "bad.toml", "[project]\nid = \"P1\"\n");
  const auto before = snapshot(s.dir());
  const Outcome refused = s.run("", "batch --out res3 --ags --ags-info bad.toml short.dat");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("bad.toml:1:1: error: TRAN_RECV: [transfer] recipient is required"), std::string::npos)
      << refused.err;
  EXPECT_EQ(snapshot(s.dir()), before);
}

// Refused before anything runs: exit 2, nothing written.
// A test sheet among the data files is evaluated as `velmor3 evaluate` would,
// into the outputs asked for, and its tests join the index.
TEST(E2eArchive, TestSheetsRunBesideDataFiles) {
  Scratch s("batch-sheet");
  fs::copy_file(fixture_path("short-form"), s / "short.dat");
  for (const auto& e : fs::directory_iterator(source_path("examples/logger"))) {
    fs::copy_file(e.path(), s / e.path().filename());
  }
  fs::rename(s / "sheet.toml", s / "logger.toml");
  const Outcome o = s.run("", "batch --json --out out short.dat logger.toml");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::exists(s / "out/short.out"));
  EXPECT_FALSE(fs::exists(s / "out/logger.out"));
  const std::vector<std::string> rows = lines_of(slurp(s / "out/index.csv"));
  ASSERT_EQ(rows.size(), 1u + 6 + 3) << slurp(s / "out/index.csv");
  for (int k = 1; k <= 3; ++k) {
    const std::string& row = rows[static_cast<std::size_t>(6 + k)];
    EXPECT_EQ(row.rfind("logger.toml," + std::to_string(k) + ",", 0), 0u) << row;
    EXPECT_NE(row.find(",logger export,"), std::string::npos) << row;
    EXPECT_EQ(row.substr(row.size() - 3), ",ok") << row;
  }
  // The sheet's document is the one of its own evaluation.
  const Outcome single = s.run("", "evaluate logger.toml --json single.json");
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(slurp(s / "out/logger.json"), slurp(s / "single.json"));
}

TEST(E2eArchive, RefusedBeforeAnythingRuns) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"batch short.dat sub/short.dat",
       "short.dat and sub/short.dat have the same name short: their outputs would be the same files"},
      {"batch --out sub full.dat sub/short.out",
       "output would replace the data file sub/short.out, unit 6, file sub/short.out"},
      {"batch --out link full.dat a.dat", "two outputs on one path, unit 6, file link/full.out and unit 6, file link/a.out"},
      // The folder of a later file's tables, reached through ".." and a link.
      {"batch --csv --out sub/.. csvlink/x.dat full.dat",
       "the data file csvlink/x.dat lies in sub/../full-csv, the folder of the outputs of full.dat"},
      {"batch --out old full.dat", "old/index.csv exists (--overwrite replaces it)"},
      {"batch --jobs 0 full.dat", "--jobs"},
      // A test sheet has no fixed-column report: without an output it would make nothing.
      {"batch full.dat logger.toml", "the test sheet logger.toml makes no report of its own: give --json"},
      {"batch", "FILE is required"},
  };
  for (const Case& c : cases) {
    Scratch s("batch-refused");
    archive(s);
    fs::create_directories(s / "sub");
    fs::copy_file(fixture_path("short-form"), s / "sub/short.dat");
    fs::copy_file(fixture_path("short-form"), s / "sub/short.out");
    fs::copy_file(fixture_path("short-form"), s / "short.out");
    fs::copy_file(fixture_path("full-form"), s / "a.dat");
    // link/a.out is the same file as link/full.out.
    fs::create_directories(s / "link");
    spit(s / "link/full.out", "");
    fs::create_symlink("full.out", s / "link/a.out");
    fs::create_directories(s / "old");
    spit(s / "old/index.csv", "");
    fs::create_directories(s / "full-csv");
    fs::copy_file(fixture_path("short-form"), s / "full-csv/x.dat");
    fs::create_directory_symlink("full-csv", s / "csvlink");
    const auto before = snapshot(s.dir());
    const Outcome o = s.run("", c.args);
    EXPECT_EQ(o.status, 2) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(snapshot(s.dir()), before) << c.args;
  }
}

}  // namespace
}  // namespace velmor::e2e

namespace velmor::e2e {
namespace {

// Options that apply to every file of the batch reach every file, wherever
// they stand among the file names; each file's JSON document is the one of
// its single run with the same options.
TEST(E2eArchive, CriteriaAndEncodingApplyToEveryFile) {
  Scratch s("batch-criteria");
  fs::copy_file(fixture_path("short-form"), s / "short.dat");
  fs::copy_file(fixture_path("full-form"), s / "full.dat");
  const Outcome o = s.run("", "batch --out b --json --criterion ratio short.dat --criterion strain=5 full.dat");
  ASSERT_EQ(o.status, 0) << o.err;
  const Outcome single = s.run("", "short.dat one.out --json one.json --criterion ratio --criterion strain=5");
  ASSERT_EQ(single.status, 0) << single.err;
  for (const char* stem : {"short", "full"}) {
    const nlohmann::json doc = nlohmann::json::parse(slurp(s / "b" / (std::string(stem) + ".json")));
    EXPECT_EQ(doc["interpretation"]["criteria"], nlohmann::json({"ratio", "strain=5"})) << stem;
  }
  EXPECT_EQ(nlohmann::json::parse(slurp(s / "b/short.json"))["interpretation"],
            nlohmann::json::parse(slurp(s / "one.json"))["interpretation"]);
}

}  // namespace
}  // namespace velmor::e2e
