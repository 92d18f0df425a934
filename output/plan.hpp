// Every file a run writes, checked as a whole before the first byte is
// written, then written so that no file is ever half replaced:
//   - an output that is a data file (the same file by device and inode, so
//     links and "./" count) is refused, with or without --overwrite;
//   - two outputs on one path are refused (paths compared after resolving
//     links and "..", and by inode when both exist);
//   - an output path that holds a folder, a device, a pipe (FIFO) or a socket
//     is refused: nothing there can be replaced by a file;
//   - an existing output is refused unless --overwrite is given.
// A symbolic link at an output path is replaced itself, never written
// through, whether it leads to a file or to nothing: --overwrite replaces
// what the path names, never a file elsewhere. A link to a folder, a device,
// a pipe or a socket is refused as they are. (A link among the folders of a
// path is followed: that is where the user keeps the outputs.)
// The first two are slips of the command line (exit status 2), the others
// depend on what is on the disk (exit status 1). A refused plan writes
// nothing: no report, no side output, no folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

#include "core/diagnostic.hpp"
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>



namespace velmor::output {

// Produces a file's content into the stream it is given; false when it
// could not.
using Writer = std::function<bool(std::FILE*)>;

// A writer of `text`, which it keeps.
Writer text_writer(std::string text);

// One file to write: its path as given, what it is in messages ("unit 6,
// file" for the report, "JSON file", "CSV file"...) and the writer of its
// content (none: an empty file), or the temporary file `written` that
// already holds it, written during the run (see TempFile).
struct File {
  std::string path;
  std::string what;
  Writer writer = {};
  std::string written = {};
};

// A folder that receives files (created when missing), by the name given.
struct Folder {
  std::string path;
  std::string what;
};

struct Plan {
  std::vector<File> files;
  std::vector<Folder> folders;
};

// Why a plan is not written: the complete message, one line ending in a line
// feed, naming the file and the rule; and the exit status.
struct Refusal {
  int status = 1;
  Diagnostic diagnostic;
};

// Which file a path names: its device and inode when it exists (so that
// links and "./" count), else its absolute path with links and "." / ".."
// resolved as far as it exists. Two paths name the same file when both exist
// with the same inode, or when their paths are equal.
struct FileKey {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
  bool operator<(const FileKey& o) const;  // for a set of files
};
FileKey file_key(const std::string& path);
bool same_file(const FileKey& a, const FileKey& b);

// The identities of many paths, each folder resolved once. A path whose last
// name is a plain name (neither "." nor "..") and not a link resolves to its
// folder's resolved path followed by that name, exactly as resolving the
// whole path would: one lstat for it, where resolving it anew reads every
// folder on the way. Links and dotted names are resolved in full. For one
// thread; what it learnt of the disk is kept as long as it lives.
class Identities {
 public:
  // What the disk holds at a path: its identity, what stat says of it when it
  // exists (of the file linked to, for a link), whether it is a link, and
  // whether that link leads to nothing.
  struct Found {
    FileKey key;
    struct stat st {};
    bool link = false;
    bool dangling = false;
  };
  Found find(const std::string& path);
  FileKey key(const std::string& path) { return find(path).key; }

 private:
  struct Resolved {
    std::string path;
    bool ok = false;  // resolved without an error (else only lexically)
  };
  // The absolute path `a` resolved: from its folder's when `from_folder`
  // (see above), else in full.
  Resolved resolve(const std::filesystem::path& a, bool from_folder);
  const Resolved& folder(const std::filesystem::path& a);
  std::unordered_map<std::string, Resolved> folders_;
  std::filesystem::path cwd_;  // the working folder, once asked
};

// Checks a plan against the data files and the disk; the first refusal, slips
// before existing files. With `overwrite` only the slips (and outputs that
// cannot be files or folders) are refused: a batch checks its whole set this way
// before its first file runs.
std::optional<Refusal> check(const Plan& plan, const std::vector<std::string>& data_files, bool overwrite);

// A file the run reads, which no output may replace: "data file", "INFO
// file", ...
struct Input {
  std::string path;
  std::string what;
};
// The same against every input: an output that is one of them is refused
// as "output would replace the <what>, ...".
std::optional<Refusal> check(const Plan& plan, const std::vector<Input>& inputs, bool overwrite);

// The temporary file of an output written while the run goes on (the
// report), beside its target, with the mode of the file it replaces (a new
// file's in place of a link). It is removed when destroyed, unless handed to
// the plan with release().
class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // A refusal naming the file when the temporary file cannot be made.
  std::optional<Refusal> open(const std::string& path, const std::string& what);
  // The stream to write (64 KiB buffer); null when there is no temporary file.
  std::FILE* stream() const { return f_; }
  // Flushes and closes the stream, and flushes the file to the disk when it
  // replaces an existing file; false on a write error.
  bool finish();
  // The temporary file's name, now owned by the caller (File::written).
  std::string release();

 private:
  std::FILE* f_ = nullptr;
  std::string temp_;
  bool replaces_ = false;
};

// Writes a checked plan. Every file is first written whole to a new
// temporary file beside it (a file that replaces an existing one is flushed to
// the disk first, so that a crash cannot leave an empty file in its place:
// a new file has nothing to lose); only when all are, each is
// renamed over its target (without `overwrite` never over a file that
// appeared in the meantime; a link at the target is replaced by the rename,
// not followed). On an error no target has been touched, the temporary files
// are gone and the refusal names the file (status 1).
std::optional<Refusal> write(const Plan& plan, bool overwrite);

// Makes `path` and the folders above it that are missing; those it made
// (outermost first) are added to `made` and listed for an interrupt to
// remove while empty (output/interrupt.hpp: forget_folder once the outputs
// are in place).
std::error_code make_folders(const std::string& path, std::vector<std::string>& made);

}  // namespace velmor::output
