// The check of the layers (cmake/layers.cmake) on small trees of its own: a
// tree whose includes all run down passes; an include that runs back up, or
// to a layer not used, or out of the layers, stops it with the file, the
// line and the two layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.hpp"

namespace velmor::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A tree of the given files (path, text) in the scratch folder; the check
// run on it.
Outcome check_tree(const Scratch& s, const Files& files) {
  for (const auto& [path, text] : files) {
    std::filesystem::create_directories((s / path).parent_path());
    spit(s / path, text);
  }
  const std::string cmd = "'" + std::string(VELMOR3_CMAKE) + "' -DVELMOR3_TREE='" + s.dir().string() +
                          "' -P '" + source_path("cmake/layers.cmake") + "' > '" + (s / "out.txt").string() +
                          "' 2> '" + (s / "err.txt").string() + "'";
  const int rc = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  o.out = slurp(s / "out.txt");
  o.err = slurp(s / "err.txt");
  return o;
}

// Headers of the layers below, of the file's own folder and of libraries.
const Files kClean = {
    {"core/real.hpp", "#pragma once\n#include <cmath>\n"},
    {"text/number.hpp", "#pragma once\n#include \"core/real.hpp\"\n"},
    {"model/run.hpp", "#pragma once\n#include <vector>\n#include \"core/real.hpp\"\n#include \"text/number.hpp\"\n"},
    {"model/run.cpp", "#include \"model/run.hpp\"\n#include \"run.hpp\"\n"},
    {"writers/json.cpp", "#include <fmt/core.h>\n#include \"model/run.hpp\"\n#include \"writers/json.hpp\"\n"},
    {"app/main.cpp", "#include \"writers/json.hpp\"\n#include \"model/run.hpp\"\n#include <sys/stat.h>\n"},
    {"tests/run_test.cpp", "#include \"writers/json.hpp\"\n"},
};

TEST(Layers, ATreeWhoseIncludesRunDownPasses) {
  Scratch s("layers-clean");
  const Outcome o = check_tree(s, kClean);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("layers: 6 files, every include runs down"), std::string::npos) << o.out;
}

TEST(Layers, AnIncludeThatRunsUpOrAcrossStopsTheCheck) {
  struct Case {
    const char* what;
    std::string path, text, message;
  };
  const std::vector<Case> cases = {
      {"model up to the writers", "model/fits.cpp", "#include <cmath>\n\n#include \"writers/json.hpp\"\n",
       "model/fits.cpp:3: #include \"writers/json.hpp\": layer model includes layer writers, which is above it"},
      {"a writer reading an input", "writers/csv.cpp", "#include \"model/run.hpp\"\n#include \"inputs/sheet.hpp\"\n",
       "writers/csv.cpp:2: #include \"inputs/sheet.hpp\": layer writers includes layer inputs, which it does not "
       "use (it uses: core text model)"},
      {"up by a relative path", "inputs/datafile/reader.hpp",
       "#pragma once\n#include \"../../evaluation/sheet/method.hpp\"\n",
       "inputs/datafile/reader.hpp:2: #include \"../../evaluation/sheet/method.hpp\": layer inputs includes layer "
       "evaluation, which is above it"},
      {"out of the layers", "core/guard.hpp", "#pragma once\n#include \"tests/e2e_support.hpp\"\n",
       "core/guard.hpp:2: #include \"tests/e2e_support.hpp\": layer core includes tests/, which is no layer of the "
       "program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("layers-faulty");
    Files files = kClean;
    files.emplace_back("tests/e2e_support.hpp", "#pragma once\n");
    files.emplace_back(c.path, c.text);
    const Outcome o = check_tree(s, files);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

TEST(Layers, EveryIncludeThatRunsUpIsListed) {
  Scratch s("layers-two");
  Files files = kClean;
  files.emplace_back("core/chars.cpp", "#include \"model/run.hpp\"\n");
  files.emplace_back("text/escape.cpp", "#include \"core/real.hpp\"\n#include \"app/main.hpp\"\n");
  const Outcome o = check_tree(s, files);
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("core/chars.cpp:1: #include \"model/run.hpp\": layer core includes layer model"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("text/escape.cpp:2: #include \"app/main.hpp\": layer text includes layer app"),
            std::string::npos)
      << o.err;
}

}  // namespace
}  // namespace velmor::e2e
