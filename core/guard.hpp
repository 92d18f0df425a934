// The last line of defence: a failure that no part of the program expected
// (a library's exception, memory exhausted) ends the step with a message that
// names the step, never with an abort.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "core/diagnostic.hpp"

namespace velmor {

// The message for a failed step:
//   failure_message("writing r.json", "bad alloc") -> "velmor3: error: writing r.json: bad alloc\n"
inline Diagnostic failure(const std::string& what_failed, const std::string& why) {
  return Diagnostic{{}, 0, 0, 0, {}, Severity::error, 0, what_failed + ": " + why, {}};
}
inline std::string failure_message(const std::string& what_failed, const std::string& why) {
  return render(failure(what_failed, why));
}

// Runs `f()` (returning an exit status); anything it throws is reported on
// `err` with failure_message and gives status 1. What `f` wrote stays written.
template <class F>
int guarded(std::FILE* err, const std::string& what_failed, F&& f) noexcept {
  try {
    try {
      return f();
    } catch (const std::exception& e) {
      emit(err, failure(what_failed, e.what()));
    } catch (...) {
      emit(err, failure(what_failed, "unknown exception"));
    }
  } catch (...) {
    // Even the message could not be built (memory exhausted).
    std::fputs("velmor3: error: out of memory\n", err);
  }
  return 1;
}

}  // namespace velmor
