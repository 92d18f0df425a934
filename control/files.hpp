// The files of a run by their units: the data file (unit 5) read whole, and
// the errors of opening a file, worded as the run reports them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "notation/layout.hpp"

namespace velmor::control {

inline constexpr int kDataUnit = 5;

// The most bytes read of one input file (1 GiB). A logger's export of a
// whole test runs to tens of MB and a data file to a few; a file beyond
// this is no input of a test and would only exhaust the memory.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;


// "unit 5, file NAME"
std::string where(int unit, const std::string& name);

// Throws the RunError of a failed open of `name` on `unit` (errno `err`).
[[noreturn]] void open_failed(int err, int unit, const std::string& name);

// The data file opened for reading, with its status; it must exist and be a
// regular file of at most kMaxInputBytes. Throws RunError.
int open_data_file(const std::string& name, struct stat& st);

// The whole data file; it must exist and be a readable regular file.
std::string read_data_file(const std::string& name);

// The data file as the lines of a run.
notation::LineSource data_lines(const std::string& name);

// A whole input file of a command (a CSV table, a test sheet, a logger
// export, an INFO file) into `text`; false after one line on `err` when it
// is not a regular file, is larger than kMaxInputBytes or cannot be read:
//   "NAME: error: is a folder, not <kind>"   (a device, a pipe (FIFO), a socket)
//   "NAME: error: is 2147483648 bytes long: <what> is read up to 1 GiB"
//   "NAME: error: cannot read <what>: <reason>"
bool read_input(const std::string& name, const char* kind, const char* what, std::string& text,
                std::FILE* err);
// The same, thrown as an InputError.
std::string input_bytes(const std::string& name, const char* kind, const char* what);

}  // namespace velmor::control
