// A failure nobody expected ends the step with one message naming it and
// status 1; what was written before stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "core/guard.hpp"

namespace velmor {
namespace {

std::string run_guarded(int (*f)()) {
  std::FILE* err = std::tmpfile();
  std::fputs("before\n", err);
  const int status = guarded(err, "writing r.json", f);
  std::rewind(err);
  char buf[256] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, err);
  std::fclose(err);
  return std::to_string(status) + ":" + std::string(buf, n);
}

TEST(ControlGuard, ReportsWhatFailedAndWhy) {
  EXPECT_EQ(run_guarded([]() -> int { throw std::runtime_error("invalid UTF-8 byte at index 3"); }),
            "1:before\nvelmor3: error: writing r.json: invalid UTF-8 byte at index 3\n");
  EXPECT_EQ(run_guarded([]() -> int { throw std::bad_alloc(); }),
            "1:before\nvelmor3: error: writing r.json: std::bad_alloc\n");
  EXPECT_EQ(run_guarded([]() -> int { throw 42; }),
            "1:before\nvelmor3: error: writing r.json: unknown exception\n");
  EXPECT_EQ(run_guarded([]() -> int { return 3; }), "3:before\n");
}

}  // namespace
}  // namespace velmor
