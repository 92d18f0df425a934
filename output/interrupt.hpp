// The temporary files of outputs in the making, kept in one list so that an
// interrupted process (SIGINT, SIGTERM, SIGHUP) leaves none behind: the old
// outputs stay as they were, the new ones not yet renamed into place are
// gone, and the process ends with the signal's usual status.
#pragma once

#include <cstdio>
#include <string>

namespace velmor::output {

// mkostemp(pattern) with the new file on the list (atomically: an interrupt
// finds it listed as soon as it exists). The descriptor, or -1 with errno.
int create_temp(std::string& pattern, int flags);

// Off the list, once it was renamed into place (or the name is gone).
void forget_temp(const std::string& path);

// Removed, and off the list.
void remove_temp(const std::string& path);

// A folder made for outputs, listed until they are in place (forget_folder):
// an interrupt removes it after the temporary files when nothing else is
// in it, the innermost first, so that no new empty folder is left.
void list_folder(const std::string& path);
void forget_folder(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP remove every listed file, write one
// line to `err` and end the process with the signal. Call first in main(),
// before any thread starts: the threads inherit the blocked signals, and one
// thread of its own waits for them.
void handle_interrupts(std::FILE* err);

}  // namespace velmor::output
