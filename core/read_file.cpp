#include "core/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace velmor {

std::string not_a_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a pipe (FIFO)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

int open_input(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes, std::string& text) {
  using O = FileRead::Outcome;
  FileRead r;
  text.clear();
  struct stat st {};
  const int fd = open_input(path, st);
  if (fd < 0) return {O::cannot_open, errno, {}, 0};
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close_it{fd};
  r.is = not_a_file(st);
  if (!r.is.empty()) {
    r.outcome = O::not_a_file;
    return r;
  }
  r.size = static_cast<std::uint64_t>(st.st_size);
  if (r.size > max_bytes) {
    r.outcome = O::too_large;
    return r;
  }
  // Read into a string of the file's size: one allocation, no copies as it
  // grows (a logger's export runs to tens of MB).
  try {
    text.reserve(static_cast<std::size_t>(r.size));
    for (char buf[1 << 16];;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        // A file that grows while it is read stops at the bound.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
          r.size = text.size() + static_cast<std::size_t>(n);
          r.outcome = O::too_large;
          text.clear();
          return r;
        }
        text.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        r.outcome = O::read_error;
        r.err = errno;
        text.clear();
        return r;
      }
    }
  } catch (const std::bad_alloc&) {
    r.outcome = O::no_memory;
    std::string().swap(text);
  }
  return r;
}

}  // namespace velmor
