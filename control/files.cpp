#include "control/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.hpp"
#include "core/read_file.hpp"

namespace velmor::control {

using notation::LineSource;

std::string where(int unit, const std::string& name) {
  return "unit " + std::to_string(unit) + ", file " + name;
}

[[noreturn]] void open_failed(int err, int unit, const std::string& name) {
  switch (err) {
    case ENOENT:
      if (unit == kDataUnit) throw RunError(ErrorCode::file_not_found, "file not found, " + where(unit, name));
      throw RunError(ErrorCode::open_failed,
                     "cannot create file (no such folder), " + where(unit, name));
    case EEXIST:
      throw RunError(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + where(unit, name));
    case EACCES:
    case EPERM:
    case EROFS:
      throw RunError(ErrorCode::permission_denied,
                     "permission to access file denied, " + where(unit, name));
    case EISDIR:
      throw RunError(ErrorCode::open_failed, "file is a directory, " + where(unit, name));
    default:
      throw RunError(ErrorCode::open_failed, "cannot open file, " + where(unit, name) + ": " +
                                                 std::strerror(err));
  }
}

// Reads the rest of fd onto the end of `content`, up to the bound (a file
// that grows while it is read is cut there and refused).
void read_rest(int fd, const std::string& name, std::string& content) {
  std::size_t used = content.size();
  for (;;) {
    if (used > kMaxInputBytes) {
      ::close(fd);
      throw RunError(ErrorCode::open_failed, "file grew beyond a data file's 1 GiB while read, " + where(kDataUnit, name));
    }
    if (used == content.size()) content.resize(used < 65536 ? 65536 : 2 * used);
    const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      if (err == EISDIR) open_failed(EISDIR, kDataUnit, name);
      throw RunError(ErrorCode::open_failed, "error reading file, " + where(kDataUnit, name) + ": " +
                                                 std::strerror(err));
    }
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
}

namespace {

std::string size_words(std::uint64_t bytes) { return "is " + std::to_string(bytes) + " bytes long"; }

}  // namespace

// The data file opened for reading, with its status; it must exist and be a
// regular file within the bound.
int open_data_file(const std::string& name, struct stat& st) {
  const int fd = open_input(name, st);
  if (fd < 0) open_failed(errno, kDataUnit, name);
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    open_failed(EISDIR, kDataUnit, name);
  }
  if (const std::string is = not_a_file(st); !is.empty()) {
    ::close(fd);
    throw RunError(ErrorCode::open_failed, "not a regular file (" + is + "), " + where(kDataUnit, name));
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes) {
    ::close(fd);
    throw RunError(ErrorCode::open_failed, "file " + size_words(static_cast<std::uint64_t>(st.st_size)) +
                                               ", more than a data file's 1 GiB, " + where(kDataUnit, name));
  }
  return fd;
}

// The whole data file; it must exist and be a readable regular file.
std::string read_data_file(const std::string& name) {
  struct stat st {};
  const int fd = open_data_file(name, st);
  std::string content;
  read_rest(fd, name, content);
  ::close(fd);
  return content;
}

// The data file as the lines of a run. A regular file is read into memory
// obtained for it whole and already backed by pages (MAP_POPULATE): touching
// fresh pages one by one cost more than reading the file. The file is read,
// not mapped, so that a file cut short meanwhile cannot fault.
LineSource data_lines(const std::string& name) {
  struct stat st {};
  const int fd = open_data_file(name, st);
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    // One byte more than the size, to see the end with the buffer not full.
    const auto room = static_cast<std::size_t>(st.st_size) + 1;
    void* mem = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                       -1, 0);
    if (mem != MAP_FAILED) {
      std::shared_ptr<const void> keep(mem, [room](const void* p) { ::munmap(const_cast<void*>(p), room); });
      char* buf = static_cast<char*>(mem);
      std::size_t used = 0;
      while (used < room) {
        const ssize_t n = ::read(fd, buf + used, room - used);
        if (n == 0) break;
        if (n < 0) {
          if (errno == EINTR) continue;
          used = room;  // the general path below reports the error
          break;
        }
        used += static_cast<std::size_t>(n);
      }
      if (used < room) {
        ::close(fd);
        return LineSource(std::move(keep), std::string_view(buf, used), kDataUnit, name);
      }
      // The file grew meanwhile (or failed): read it whole from the start.
      if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return LineSource(read_data_file(name), kDataUnit, name);
      }
    }
  }
  std::string content;
  read_rest(fd, name, content);
  ::close(fd);
  return LineSource(std::move(content), kDataUnit, name);
}

std::string input_bytes(const std::string& name, const char* kind, const char* what) {
  using O = FileRead::Outcome;
  std::string text;
  const FileRead r = read_regular_file(name, kMaxInputBytes, text);
  const std::string cannot = std::string("cannot read ") + what + ": ";
  switch (r.outcome) {
    case O::ok:
      return text;
    case O::not_a_file:
      throw InputError(name, 0, 0, "is " + r.is + ", not " + kind);
    case O::too_large:
      throw InputError(name, 0, 0, size_words(r.size) + ": " + what + " is read up to 1 GiB");
    case O::no_memory:
      throw InputError(name, 0, 0, cannot + "no memory for its " + std::to_string(r.size) + " bytes");
    case O::cannot_open:
    case O::read_error:
      break;
  }
  throw InputError(name, 0, 0, cannot + std::strerror(r.err));
}

bool read_input(const std::string& name, const char* kind, const char* what, std::string& text,
                std::FILE* err) {
  try {
    text = input_bytes(name, kind, what);
    return true;
  } catch (const InputError& e) {
    emit(err, e.diagnostic());
    return false;
  }
}

}  // namespace velmor::control
