// Writing a checked plan: each file whole to a temporary file beside its
// target, flushed to the disk, then renamed over the target. A rename inside
// one folder is atomic, so a reader (or a crash) sees the old file or the new
// one, never a mixture; an error before the renames leaves every target as it
// was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/errors.hpp"
#include "core/guard.hpp"
#include "output/plan.hpp"

#include "output/interrupt.hpp"

namespace velmor::output {
namespace fs = std::filesystem;
namespace {

Refusal failed(ErrorCode code, const std::string& text) { return {1, RunError(code, text).diagnostic()}; }

Refusal open_failed(int err, const File& f) {
  switch (err) {
    case ENOENT:
      return failed(ErrorCode::open_failed, "cannot create file (no such folder), " + f.what + " " + f.path);
    case ENOTDIR:
      return failed(ErrorCode::open_failed, "cannot create file (a part of its path is not a folder), " + f.what +
                                                " " + f.path);
    case EEXIST:
      return failed(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + f.what + " " + f.path);
    case EACCES:
    case EPERM:
      return failed(ErrorCode::permission_denied, "permission to access file denied, " + f.what + " " + f.path);
    case EROFS:
      return failed(ErrorCode::permission_denied, "cannot create file (read-only file system), " + f.what + " " + f.path);
    case ENOSPC:
    case EDQUOT:
      return failed(ErrorCode::write_failed, "cannot create file (" + std::string(std::strerror(err)) + "), " +
                                                 f.what + " " + f.path);
    default:
      return failed(ErrorCode::open_failed,
                    "cannot open file, " + f.what + " " + f.path + ": " + std::strerror(err));
  }
}

// `err`: the system's reason where it gave one (no space left on device).
Refusal write_failed(const File& f, int err = 0) {
  return failed(ErrorCode::write_failed, "error writing file, " + f.what + " " + f.path +
                                             (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
}

// A write that failed, or a writer that threw (`why`: its reason).
Refusal not_written(const File& f, const std::string& why, int err) {
  return why.empty() ? write_failed(f, err) : Refusal{1, failure("writing " + f.path, why)};
}

// The process's umask, read once: setting it to read it back would, for that
// moment, give the files and folders that other threads make the wrong mode.
// Linux shows it in /proc; elsewhere it is read the old way, on the first
// file of the run.
mode_t read_umask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned m = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &m) == 1;
    }
    std::fclose(f);
    if (found) return static_cast<mode_t>(m);
  }
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

mode_t process_umask() {
  static const mode_t m = read_umask();
  return m;
}

// Moves the finished temporary file to the target. Without `overwrite` a
// target that appeared since the check is kept: the rename refuses to replace
// it, or, where the file system cannot rename that way, a hard link is made
// (which fails on an existing name) and the temporary name removed.
int place(const std::string& temp, const std::string& target, bool overwrite) {
  if (overwrite) return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
#if defined(__EMSCRIPTEN__)
  // The page's files live in its own memory, where nothing else writes
  // between the check and the rename, and which has neither a rename that
  // refuses to replace nor hard links.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return EEXIST;
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
#else
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(temp.c_str(), target.c_str()) != 0) return errno;
  remove_temp(temp);
  return 0;
#endif
}

struct Staged {
  const File* file;
  std::string target;
  std::string temp;
  bool replaced = false;
};

// Where `f` goes: the path itself, a link there included (the rename
// replaces the link, never the file it leads to), whether something is
// there, and the mode the new file takes: the old file's, or a new file's in
// place of a link.
struct Target {
  std::string path;
  bool exists = false;
  mode_t mode = 0;
};

Target target_of(const std::string& path) {
  Target t{path};
  struct stat st {};
  t.exists = ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
  t.mode = st.st_mode & 07777;
  return t;
}

// A new temporary file beside the target, with the old file's mode (or the
// mode a new file gets); the descriptor, or -1 with errno set.
int make_temp(const Target& t, std::string& temp) {
  const fs::path target(t.path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = create_temp(temp, O_CLOEXEC);
  if (fd < 0) {
    temp.clear();
    return -1;
  }
  ::fchmod(fd, t.exists ? t.mode : (0666 & ~process_umask()));
  return fd;
}

// The content of `f` into the open descriptor (which is closed). A writer
// that throws (memory, a library) has not written a whole file: false, with
// the reason in `why`.
bool fill(int fd, const File& f, bool replaces, std::string& why, int& err) {
  std::FILE* out = ::fdopen(fd, "w");
  if (out == nullptr) {
    err = errno;
    ::close(fd);
    return false;
  }
  std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
  bool ok = true;
  try {
    if (f.writer) ok = f.writer(out);
  } catch (const std::exception& e) {
    why = e.what();
    ok = false;
  } catch (...) {
    why = "unknown exception";
    ok = false;
  }
  // The system's reason for a failed write (errno of this thread) is kept
  // as the first call that failed left it.
  errno = 0;
  ok = ok && std::fflush(out) == 0 && !std::ferror(out);
  if (ok && replaces) ok = ::fsync(fd) == 0;
  if (!ok) err = errno;
  const bool closed = std::fclose(out) == 0;
  if (!closed && err == 0) err = errno;
  return closed && ok;
}

// A file whose writer produces its content into its open temporary file.
struct Job {
  const File* file;
  int fd;  // closed by fill_all (-1 then)
  bool replaces;
  bool ok = false;
  std::string why = {};
  int err = 0;  // the system's reason for a failed write
};

// Runs the writers of `jobs`, on as many threads as there are cores (at
// most one per file): each document is produced from the results, which no
// writer changes, into a file of its own. On return every descriptor is
// closed; the result is the first job in plan order whose file could not be
// written whole (its reason in `why` when its writer threw), or null.
const Job* fill_all(std::vector<Job>& jobs) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      jobs[i].ok = fill(jobs[i].fd, *jobs[i].file, jobs[i].replaces, jobs[i].why, jobs[i].err);
      jobs[i].fd = -1;
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  try {
    for (std::size_t n = 1; n < std::min(cores, jobs.size()); ++n) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had: the writers left run on this one.
  }
  work();
  for (std::thread& h : helpers) h.join();
  for (const Job& j : jobs) {
    if (!j.ok) return &j;
  }
  return nullptr;
}

}  // namespace

std::error_code make_folders(const std::string& path, std::vector<std::string>& made) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return {};
  std::vector<std::string> missing;
  for (fs::path p = fs::absolute(path, ec).lexically_normal(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    if (!p.has_filename()) continue;
    missing.insert(missing.begin(), p.string());
  }
  // Listed before they exist: an interrupt that comes while they are made
  // still finds them (and one that came before blocks the listing).
  for (const std::string& p : missing) list_folder(p);
  fs::create_directories(path, ec);
  if (ec) {
    for (const std::string& p : missing) forget_folder(p);
    return ec;
  }
  made.insert(made.end(), missing.begin(), missing.end());
  return {};
}

std::optional<Refusal> write(const Plan& plan, bool overwrite) {
  std::vector<std::string> created;
  std::vector<Staged> staged;
  std::vector<Job> produced;
  auto undo = [&](Refusal r) {
    for (const Job& j : produced) {
      if (j.fd >= 0) ::close(j.fd);
    }
    for (const Staged& s : staged) {
      if (!s.temp.empty()) remove_temp(s.temp);
    }
    for (const File& f : plan.files) {  // written during the run, not yet reached
      if (!f.written.empty() && ::access(f.written.c_str(), F_OK) == 0) remove_temp(f.written);
    }
    std::error_code ec;
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      fs::remove(*it, ec);
      forget_folder(*it);
    }
    return r;
  };

  // Each folder made is remembered, outermost first, to remove them on an error.
  for (const Folder& d : plan.folders) {
    if (const std::error_code ec = make_folders(d.path, created)) {
      return undo(failed(ErrorCode::open_failed, "cannot create folder, " + d.what + " " + d.path + ": " + ec.message()));
    }
  }

  for (const File& f : plan.files) {
    const Target t = target_of(f.path);
    if (!f.written.empty()) {  // written during the run
      staged.push_back({&f, t.path, f.written});
      continue;
    }
    std::string temp;
    const int fd = make_temp(t, temp);
    if (fd < 0) return undo(open_failed(errno, f));
    staged.push_back({&f, t.path, temp});
    produced.push_back({&f, fd, t.exists});
  }
  if (const Job* j = fill_all(produced)) return undo(not_written(*j->file, j->why, j->err));

  for (std::size_t i = 0; i < staged.size(); ++i) {
    Staged& s = staged[i];
    // Without `overwrite` the rename replaces nothing, or fails.
    struct stat there {};
    s.replaced = overwrite && ::lstat(s.target.c_str(), &there) == 0;
    const int err = place(s.temp, s.target, overwrite);
    if (err != 0) return undo(open_failed(err, *s.file));
    forget_temp(s.temp);
    s.temp.clear();
  }

  // A rename that replaced a file reaches the disk with its folder. (New
  // files are not waited for: a crash can lose them, but nothing else.)
  std::unordered_set<std::string> folders;
  for (const Staged& s : staged) {
    if (!s.replaced) continue;
    const fs::path folder = fs::path(s.target).has_parent_path() ? fs::path(s.target).parent_path() : fs::path(".");
    if (!folders.insert(folder.string()).second) continue;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  for (const std::string& p : created) forget_folder(p);
  return std::nullopt;
}

}  // namespace velmor::output

namespace velmor::output {

TempFile::~TempFile() {
  if (f_ != nullptr) std::fclose(f_);
  if (!temp_.empty()) remove_temp(temp_);
}

std::optional<Refusal> TempFile::open(const std::string& path, const std::string& what) {
  const Target t = target_of(path);
  const int fd = make_temp(t, temp_);
  if (fd < 0) return open_failed(errno, File{path, what});
  replaces_ = t.exists;
  f_ = ::fdopen(fd, "w");
  if (f_ == nullptr) {
    ::close(fd);
    return write_failed(File{path, what});
  }
  return std::nullopt;
}

bool TempFile::finish() {
  if (f_ == nullptr) return true;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  if (ok && replaces_) ok = ::fsync(fileno(f_)) == 0;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  return ok;
}

std::string TempFile::release() {
  std::string t = std::move(temp_);
  temp_.clear();
  return t;
}

}  // namespace velmor::output
