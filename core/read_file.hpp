// Reading an input file whole, the one way every reader does: opened without
// waiting (O_NONBLOCK: a pipe opens at once instead of waiting for a writer),
// told by fstat on the opened file, so that nothing can be swapped in
// between, whether it is a regular file, and read up to a bound. A folder, a
// device, a pipe or a socket is no input: /dev/zero would never end.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace velmor {

// What a file that is not a regular file is, for a refusal: "a folder",
// "a device", "a pipe (FIFO)", "a socket"; empty for a regular file.
std::string not_a_file(const struct stat& st);

// `path` opened for reading, with its status; -1 with errno set when it
// cannot be opened.
int open_input(const std::string& path, struct stat& st);

struct FileRead {
  enum class Outcome { ok, cannot_open, not_a_file, too_large, no_memory, read_error };
  Outcome outcome = Outcome::ok;
  int err = 0;             // errno: cannot_open, read_error
  std::string is;          // not_a_file: "a device"...
  std::uint64_t size = 0;  // the file's bytes (too_large: as large at least)
};

// The whole regular file `path` into `text` (replaced), at most `max_bytes`.
FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes, std::string& text);

}  // namespace velmor
