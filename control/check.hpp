// `velmor3 check`: data files read the way a run reads them, every problem
// listed, no report written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmor::control {

// The problems of every file on `out` (the first 20, or with `all` every
// one), then a summary line per file. Returns 0 when all are clean, 1 when
// any has errors (or cannot be read), 3 when there are warnings only.
int run_check(const std::vector<std::string>& names, std::FILE* out, std::FILE* err, bool all = false);

}  // namespace velmor::control
