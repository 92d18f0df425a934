// The JSON document, byte for byte: on every example, on a title in
// windows-1252 bytes, on a run ended by a data error, and with several failure
// criteria. The expected documents in tests/expected/json/ were checked
// against an independent serializer when the writer was introduced; a
// deliberate change of the document rewrites them with
// VELMOR3_UPDATE_EXPECTED=1 (the diff then shows what changed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_support.hpp"
#include "model/run.hpp"
#include "writers/json.hpp"

namespace velmor::e2e {
namespace {

std::string streamed(const results::Results& r, const std::string& data, const std::string& out) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&buf, &size);
  EXPECT_TRUE(writers::write_json(f, r, data, out));
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

struct StreamCase {
  const char* name;
  std::string data;  // the data file's text
  std::vector<std::string> criteria;
};

class JsonStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(JsonStream, SameBytesAsTheExpectedDocument) {
  const StreamCase& c = GetParam();
  Scratch s(std::string("json-stream-") + c.name);
  results::Results r;
  control::Outputs o;
  o.criteria = c.criteria;
  run_kept(s, c.data, o, r);
  std::string doc = streamed(r, "d.dat", "d\xFF.out");
  // The error message names the data file by its path in the scratch folder.
  const std::string dir = (s / "d.dat").parent_path().string();
  for (std::size_t at; (at = doc.find(dir)) != std::string::npos;) doc.replace(at, dir.size(), "SCRATCH");
  const std::string expected = source_path(std::string("tests/expected/json/") + c.name + ".json");
  if (std::getenv("VELMOR3_UPDATE_EXPECTED") != nullptr) spit(expected, doc);
  EXPECT_TRUE(doc == slurp(expected)) << "differs from " << expected
                                      << " (VELMOR3_UPDATE_EXPECTED=1 rewrites it; git diff shows how)";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JsonStream,
    ::testing::Values(StreamCase{"short", slurp(fixture_path("short-form")), {}},
                      StreamCase{"full", slurp(fixture_path("full-form")), {}},
                      StreamCase{"calcell", slurp(fixture_path("calibrated-cell")), {}},
                      StreamCase{"cp1252", with_first_title("PR\xDC" "FUNG 3 - TON, 20\xB0" "C \x81 \"q\"\t"), {}},
                      StreamCase{"faulty", slurp(source_path("tests/fixtures/faulty.dat")), {}},
                      StreamCase{"criteria", slurp(fixture_path("full-form")),
                                 {"deviator", "ratio", "strain=5", "strain=0.5"}}),
    [](const ::testing::TestParamInfo<StreamCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velmor::e2e
