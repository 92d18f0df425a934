#include "output/interrupt.hpp"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace velmor::output {
namespace {

// The list and its lock. The interrupt is handled by an ordinary thread
// (sigwait), not in a signal handler, so it may take the lock: it never
// sees a half-made entry, and nothing is created after it has cleaned up.
std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::set<std::string>& listed() {
  static std::set<std::string> s;
  return s;
}
std::vector<std::string>& folders() {  // in the order they were made
  static std::vector<std::string> v;
  return v;
}

// The interrupts this process takes: one that it inherited as ignored (a
// job started with nohup, or in the background of a script) stays ignored.
sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&set, sig);
  }
  return set;
}

std::string_view signal_name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
  }
}

}  // namespace

int create_temp(std::string& pattern, int flags) {
  const std::lock_guard<std::mutex> guard(lock());
  const int fd = ::mkostemp(pattern.data(), flags);
  if (fd >= 0) {
    try {
      listed().insert(pattern);
    } catch (...) {
      ::close(fd);
      ::unlink(pattern.c_str());
      errno = ENOMEM;
      return -1;
    }
  }
  return fd;
}

void forget_temp(const std::string& path) {
  const std::lock_guard<std::mutex> guard(lock());
  listed().erase(path);
}

void remove_temp(const std::string& path) {
  const std::lock_guard<std::mutex> guard(lock());
  ::unlink(path.c_str());
  listed().erase(path);
}

void list_folder(const std::string& path) {
  const std::lock_guard<std::mutex> guard(lock());
  folders().push_back(path);
}

void forget_folder(const std::string& path) {
  const std::lock_guard<std::mutex> guard(lock());
  std::vector<std::string>& v = folders();
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    if (*it == path) {
      v.erase(std::next(it).base());
      break;
    }
  }
}

void handle_interrupts(std::FILE* err) {
#if defined(__EMSCRIPTEN__)
  // A page gets no signals: closing it ends everything, its files included.
  (void)err;
  return;
#endif
  const sigset_t set = interrupts();
  if (sigisemptyset(&set) || pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread([set, err] {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    // Held to the end: no writer makes a new file after this.
    lock().lock();
    const std::size_t n = listed().size();
    for (const std::string& p : listed()) ::unlink(p.c_str());
    // rmdir removes a folder only when it is empty: one that holds a
    // finished output, or anything else, stays.
    for (auto it = folders().rbegin(); it != folders().rend(); ++it) ::rmdir(it->c_str());
    std::fprintf(err, "velmor3: interrupted by %s: outputs not yet in place were not written (%zu temporary file%s removed)\n",
                 std::string(signal_name(sig)).c_str(), n, n == 1 ? "" : "s");
    std::fflush(err);
    // The signal's own end: default action, unblocked on this thread.
    ::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
  }).detach();
}

}  // namespace velmor::output
