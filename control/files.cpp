#include "control/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/errors.hpp"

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

std::string not_a_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a pipe (FIFO)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

namespace {

// `name` opened for reading with its status. O_NONBLOCK lets a pipe open at
// once where it would wait for a writer; what was opened is then told by
// fstat, on the descriptor itself, so that nothing can be swapped in between.
// -1 with errno set when it cannot be opened.
int open_input(const std::string& name, struct stat& st) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  st = {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  // A regular file ignores O_NONBLOCK; it is cleared all the same.
  if (S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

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
  auto refuse = [&](const std::string& text) { return InputError(name, 0, 0, text); };
  auto cannot = [&](int err) { return refuse(std::string("cannot read ") + what + ": " + std::strerror(err)); };
  struct stat st {};
  const int fd = open_input(name, st);
  if (fd < 0) throw cannot(errno);
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close_it{fd};
  if (const std::string is = not_a_file(st); !is.empty()) throw refuse("is " + is + ", not " + kind);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::string too_long = std::string(what) + " is read up to 1 GiB";
  if (size > kMaxInputBytes) throw refuse(size_words(size) + ": " + too_long);
  // Read whole into a string of the file's size (a logger's export runs to
  // tens of MB: a stream that grows as it reads copies it several times).
  std::string text;
  try {
    text.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw refuse(std::string("cannot read ") + what + ": no memory for its " + std::to_string(size) + " bytes");
  }
  for (char buf[1 << 16];;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // A file that grows while it is read stops at the bound.
      if (text.size() + static_cast<std::size_t>(n) > kMaxInputBytes) throw refuse("grew while read: " + too_long);
      try {
        text.append(buf, static_cast<std::size_t>(n));
      } catch (const std::bad_alloc&) {
        throw refuse(std::string("cannot read ") + what + ": out of memory after " + std::to_string(text.size()) +
                     " bytes");
      }
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      throw cannot(errno);
    }
  }
  return text;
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
