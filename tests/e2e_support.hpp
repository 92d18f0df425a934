// Runs the velmor3 program in a scratch folder, as an operator would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "control/run.hpp"
#include "model/run.hpp"

namespace velmor::e2e {

inline std::string source_path(const std::string& rel) {
  return std::string(VELMOR3_SOURCE_DIR) + "/" + rel;
}

// The data files the checked reports were made from, by the name of their
// report: every data form and report form, kept as test fixtures.
//   fixture_path("short-form") -> ".../tests/fixtures/short-form.dat"
inline std::string fixture_path(const std::string& name) { return source_path("tests/fixtures/" + name + ".dat"); }

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// Every file under the folder (links as their target's name), by path.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string rel = std::filesystem::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      files[rel] = "-> " + std::filesystem::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      files[rel] = slurp(e.path());
    } else {
      files[rel] = "(folder)";
    }
  }
  return files;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A scratch folder of its own for one test.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmor3-e2e-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& f) const { return dir_ / f; }

  // Runs the program in the folder with `input` on its standard input and the
  // given arguments.
  Outcome run(const std::string& input, const std::string& args = "") const {
    spit(dir_ / "stdin.txt", input);
    const std::string cmd = "cd '" + dir_.string() + "' && '" + VELMOR3_BINARY + "' " + args +
                            " < stdin.txt > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = slurp(dir_ / "stdout.txt");
    o.err = slurp(dir_ / "stderr.txt");
    std::filesystem::remove(dir_ / "stdin.txt");
    std::filesystem::remove(dir_ / "stdout.txt");
    std::filesystem::remove(dir_ / "stderr.txt");
    return o;
  }

 private:
  std::filesystem::path dir_;
};

// The short-form fixture with its first title line replaced by `bytes`.
inline std::string with_first_title(const std::string& bytes) {
  std::string data = slurp(fixture_path("short-form"));
  const std::size_t line3 = data.find('\n', data.find('\n') + 1) + 1;
  data.replace(line3, data.find('\n', line3) - line3, bytes);
  return data;
}

// Runs the data file's text in-process, as d.dat into d.out in the scratch
// folder, with the given outputs; the results are kept in `r`.
inline void run_kept(const Scratch& s, const std::string& data, const control::Outputs& o, results::Results& r) {
  spit(s / "d.dat", data);
  std::FILE* err = std::tmpfile();
  control::run_file((s / "d.dat").string(), (s / "d.out").string(), false, o, err, &r);
  std::fclose(err);
}

}  // namespace velmor::e2e
