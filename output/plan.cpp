#include "output/plan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "core/errors.hpp"

namespace velmor::output {
namespace fs = std::filesystem;
namespace {

Refusal refused(ErrorCode code, const std::string& text) {
  const bool slip = code == ErrorCode::output_is_data || code == ErrorCode::outputs_collide;
  return {slip ? 2 : 1, RunError(code, text).message()};
}

// The path with links and "." / ".." resolved as far as it exists; the
// missing rest is kept lexically.
fs::path normal(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  if (ec) a = p;
  fs::path n = fs::weakly_canonical(a, ec);
  if (ec) n = a;
  n = n.lexically_normal();
  if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
  return n;
}

struct Entry {
  std::string path;
  std::string what;
  bool folder = false;
  fs::path norm;
  bool exists = false;  // stat follows links
  bool dangling = false;
  struct stat st {};
  FileKey key() const { return {exists, st.st_dev, st.st_ino, norm.string()}; }
};

Entry entry(const std::string& path, const std::string& what, bool folder) {
  Entry e{path, what, folder, normal(path)};
  e.exists = ::stat(path.c_str(), &e.st) == 0;
  struct stat l {};
  e.dangling = !e.exists && ::lstat(path.c_str(), &l) == 0;
  return e;
}

bool same_entry(const Entry& a, const Entry& b) { return a.norm == b.norm || same_file(a.key(), b.key()); }

bool put(std::FILE* f, std::string_view text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

}  // namespace

FileKey file_key(const std::string& path) {
  FileKey k;
  struct stat st {};
  k.exists = ::stat(path.c_str(), &st) == 0;
  if (k.exists) {
    k.dev = st.st_dev;
    k.ino = st.st_ino;
  }
  k.path = normal(path).string();
  return k;
}

bool same_file(const FileKey& a, const FileKey& b) {
  return a.exists && b.exists ? a.dev == b.dev && a.ino == b.ino : a.path == b.path;
}

bool FileKey::operator<(const FileKey& o) const {
  // The same order for the same file: by inode when both exist.
  if (exists != o.exists) return exists < o.exists;
  if (exists) return std::tie(dev, ino) < std::tie(o.dev, o.ino);
  return path < o.path;
}

Writer text_writer(std::string text) {
  return [text = std::move(text)](std::FILE* f) { return put(f, text); };
}

std::optional<Refusal> check(const Plan& plan, const std::vector<std::string>& data_files, bool overwrite) {
  std::vector<Input> inputs;
  for (const std::string& d : data_files) inputs.push_back({d, "data file"});
  return check(plan, inputs, overwrite);
}

std::optional<Refusal> check(const Plan& plan, const std::vector<Input>& inputs, bool overwrite) {
  std::vector<Entry> all;
  for (const File& f : plan.files) all.push_back(entry(f.path, f.what, false));
  for (const Folder& d : plan.folders) all.push_back(entry(d.path, d.what, true));
  std::vector<std::pair<FileKey, const Input*>> read;
  for (const Input& in : inputs) {
    FileKey k = file_key(in.path);
    if (k.exists) read.emplace_back(std::move(k), &in);
  }

  // Slips of the command line first: they are wrong whatever is on the disk.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Entry& e = all[i];
    for (const auto& [key, in] : read) {
      if (e.exists && same_file(e.key(), key)) {
        return refused(ErrorCode::output_is_data, "output would replace the " + in->what + ", " + e.what + " " + e.path);
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      const Entry& f = all[j];
      if (e.folder && f.folder) continue;  // CSV tables and pictures may share a folder
      if (same_entry(e, f)) {
        return refused(ErrorCode::outputs_collide,
                       "two outputs on one path, " + f.what + " " + f.path + " and " + e.what + " " + e.path);
      }
    }
  }

  // Then what is on the disk.
  std::vector<fs::path> folders;
  for (const Entry& e : all) {
    if (e.folder) folders.push_back(e.norm);
  }
  for (const Entry& e : all) {
    if (e.folder) {
      if (e.exists && !S_ISDIR(e.st.st_mode)) return refused(ErrorCode::open_failed, "not a folder, " + e.what + " " + e.path);
      continue;
    }
    if (e.exists && S_ISDIR(e.st.st_mode)) return refused(ErrorCode::open_failed, "file is a directory, " + e.what + " " + e.path);
    if ((e.exists || e.dangling) && !overwrite) {
      return refused(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + e.what + " " + e.path);
    }
    // A write-protected file is not replaced either, although the folder
    // would let a rename do it.
    if (e.exists && ::access(e.path.c_str(), W_OK) != 0) {
      return refused(ErrorCode::permission_denied, "permission to access file denied, " + e.what + " " + e.path);
    }
    const fs::path parent = e.norm.parent_path();
    bool planned = false;
    for (const fs::path& d : folders) planned = planned || d == parent;
    if (planned) continue;
    struct stat pst {};
    if (::stat(parent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode)) {
      return refused(ErrorCode::open_failed, "cannot create file (no such folder), " + e.what + " " + e.path);
    }
    // The new file is made beside the old one, so the folder must take it.
    if (S_ISREG(e.st.st_mode) || !e.exists) {
      if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        return refused(ErrorCode::permission_denied, "permission to access file denied, " + e.what + " " + e.path);
      }
    }
  }
  return std::nullopt;
}

}  // namespace velmor::output
