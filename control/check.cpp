#include "control/check.hpp"

#include "control/files.hpp"
#include "core/errors.hpp"
#include "core/guard.hpp"
#include "inputs/datafile/check.hpp"

namespace velmor::control {
namespace {

constexpr std::size_t kListedProblems = 20;  // per file, unless all are asked for

}  // namespace

int run_check(const std::vector<std::string>& names, std::FILE* out, std::FILE* err, bool all) {
  int status = 0;
  for (const std::string& name : names) {
    std::string content;
    try {
      content = read_data_file(name);
    } catch (const RunError& e) {
      emit(err, e.diagnostic());
      status = 1;
      continue;
    }
    const int s = guarded(err, "checking " + name, [&] {
      const datafile::CheckResult r = datafile::check_data(name, std::move(content));
      for (const std::string& m : datafile::problem_lines(name, r, all ? 0 : kListedProblems)) {
        std::fprintf(out, "%s\n", m.c_str());
      }
      std::fprintf(out, "%s\n", r.summary.c_str());
      return r.status();
    });
    if (s == 1 || (s == 3 && status == 0)) status = s;
  }
  return status;
}

}  // namespace velmor::control
