#include "output/plan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/errors.hpp"

namespace velmor::output {
namespace fs = std::filesystem;
namespace {

Refusal refused(ErrorCode code, const std::string& text) {
  const bool slip = code == ErrorCode::output_is_data || code == ErrorCode::outputs_collide;
  return {slip ? 2 : 1, RunError(code, text).diagnostic()};
}

// `a` with links and "." / ".." resolved as far as it exists; the missing
// rest is kept lexically. `ok`: resolved without an error.
std::string normal(const fs::path& a, bool& ok) {
  std::error_code ec;
  fs::path n = fs::weakly_canonical(a, ec);
  ok = !ec;
  if (ec) n = a;
  n = n.lexically_normal();
  if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
  return n.string();
}

// Whether a path's resolved path is its folder's followed by its name, from
// what lstat said of it (`there`: found, `l` its status, else errno in
// `err`): the name is no link, or nothing by it exists, the folder either
// (weakly_canonical then keeps the missing rest lexically).
bool derivable(bool there, const struct stat& l, int err) {
  return there ? !S_ISLNK(l.st_mode) : err == ENOENT || err == ENOTDIR;
}

struct Entry {
  std::string path;
  std::string what;
  bool folder = false;
  Identities::Found found;
  const FileKey& key() const { return found.key; }
  bool exists() const { return found.key.exists; }
  const std::string& norm() const { return found.key.path; }
};

bool put(std::FILE* f, std::string_view text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

}  // namespace

FileKey file_key(const std::string& path) { return Identities().key(path); }

Identities::Found Identities::find(const std::string& path) {
  Found f;
  struct stat l {};
  const bool there = ::lstat(path.c_str(), &l) == 0;
  const int err = errno;
  if (there && !S_ISLNK(l.st_mode)) {
    f.key.exists = true;
    f.st = l;
  } else if (there) {
    f.link = true;
    f.key.exists = ::stat(path.c_str(), &f.st) == 0;
    f.dangling = !f.key.exists;
    if (!f.key.exists) f.st = {};
  }
  if (f.key.exists) {
    f.key.dev = f.st.st_dev;
    f.key.ino = f.st.st_ino;
  }
  // fs::absolute asks for the working folder every time.
  const fs::path p(path);
  std::error_code ec;
  if (p.is_relative() && !p.empty() && cwd_.empty()) cwd_ = fs::current_path(ec);
  if (p.empty() || ec) {
    bool ok = false;
    f.key.path = normal(p, ok);
  } else {
    f.key.path = resolve(p.is_absolute() ? p : cwd_ / p, derivable(there, l, err)).path;
  }
  return f;
}

Identities::Resolved Identities::resolve(const fs::path& a, bool from_folder) {
  const fs::path name = a.filename();
  if (from_folder && !name.empty() && name != "." && name != ".." && a.has_parent_path()) {
    const Resolved& d = folder(a.parent_path());
    if (d.ok) return {(fs::path(d.path) / name).string(), true};
  }
  Resolved r;
  r.path = normal(a, r.ok);
  return r;
}

const Identities::Resolved& Identities::folder(const fs::path& a) {
  if (const auto at = folders_.find(a.native()); at != folders_.end()) return at->second;
  struct stat l {};
  const bool there = ::lstat(a.c_str(), &l) == 0;
  Resolved r = resolve(a, derivable(there, l, errno));
  return folders_.emplace(a.native(), std::move(r)).first->second;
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
  // Every path is resolved once, and each output looked up among those before
  // it by path and by inode: a run's tables and pictures can be thousands.
  Identities ids;
  std::vector<Entry> all;
  all.reserve(plan.files.size() + plan.folders.size());
  for (const File& f : plan.files) all.push_back({f.path, f.what, false, ids.find(f.path)});
  for (const Folder& d : plan.folders) all.push_back({d.path, d.what, true, ids.find(d.path)});
  using Inode = std::pair<dev_t, ino_t>;
  std::map<Inode, const Input*> read;  // the first input of each existing file
  for (const Input& in : inputs) {
    const FileKey k = ids.key(in.path);
    if (k.exists) read.emplace(Inode{k.dev, k.ino}, &in);
  }

  // Slips of the command line first: they are wrong whatever is on the disk.
  // The first earlier output on the same path or inode: any for a file, a
  // file for a folder (CSV tables and pictures may share a folder).
  struct First {
    std::size_t any = SIZE_MAX;
    std::size_t file = SIZE_MAX;
  };
  std::unordered_map<std::string, First> by_path;
  std::map<Inode, First> by_inode;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Entry& e = all[i];
    const Inode inode{e.key().dev, e.key().ino};
    if (e.exists()) {
      if (const auto in = read.find(inode); in != read.end()) {
        return refused(ErrorCode::output_is_data,
                       "output would replace the " + in->second->what + ", " + e.what + " " + e.path);
      }
    }
    First& at_path = by_path[e.norm()];
    First* at_inode = e.exists() ? &by_inode[inode] : nullptr;
    const std::size_t j = e.folder ? std::min(at_path.file, at_inode ? at_inode->file : SIZE_MAX)
                                   : std::min(at_path.any, at_inode ? at_inode->any : SIZE_MAX);
    if (j != SIZE_MAX) {
      const Entry& f = all[j];
      return refused(ErrorCode::outputs_collide,
                     "two outputs on one path, " + f.what + " " + f.path + " and " + e.what + " " + e.path);
    }
    for (First* first : {&at_path, at_inode}) {
      if (first == nullptr) continue;
      first->any = std::min(first->any, i);
      if (!e.folder) first->file = std::min(first->file, i);
    }
  }

  // Then what is on the disk; each folder that receives a file is looked at
  // once.
  std::unordered_set<std::string> folders;
  for (const Entry& e : all) {
    if (e.folder) folders.insert(e.norm());
  }
  struct Parent {
    bool folder = false;
    int writable = -1;  // not yet asked
  };
  std::unordered_map<std::string, Parent> parents;
  for (const Entry& e : all) {
    const struct stat& st = e.found.st;
    if (e.folder) {
      if (e.exists() && !S_ISDIR(st.st_mode)) return refused(ErrorCode::open_failed, "not a folder, " + e.what + " " + e.path);
      continue;
    }
    // A link is replaced itself (see above), in its own folder. What it
    // leads to is looked at only to refuse what the path stands for when
    // that is no file.
    const bool link = e.found.link;
    if (e.exists() && S_ISDIR(st.st_mode)) {
      return refused(ErrorCode::open_failed, "file is a directory, " + e.what + " " + e.path);
    }
    // A device would be written into and a pipe would wait for a reader: an
    // output is a file.
    if (e.exists() && !S_ISREG(st.st_mode)) {
      const char* is = S_ISFIFO(st.st_mode) ? "a pipe (FIFO)" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
      return refused(ErrorCode::open_failed, std::string("not a regular file (") + is + "), " + e.what + " " + e.path);
    }
    if ((e.exists() || link) && !overwrite) {
      return refused(ErrorCode::cannot_overwrite, "cannot overwrite existing file, " + e.what + " " + e.path);
    }
    // A write-protected file is not replaced either, although the folder
    // would let a rename do it.
    if (!link && e.exists() && ::access(e.path.c_str(), W_OK) != 0) {
      return refused(ErrorCode::permission_denied, "permission to access file denied, " + e.what + " " + e.path);
    }
    const fs::path own(e.path);
    const std::string parent = link ? ids.key(own.has_parent_path() ? own.parent_path().string() : ".").path
                                    : fs::path(e.norm()).parent_path().string();
    if (folders.count(parent) != 0) continue;
    const auto [at, fresh] = parents.try_emplace(parent);
    Parent& p = at->second;
    if (fresh) {
      struct stat pst {};
      p.folder = ::stat(parent.c_str(), &pst) == 0 && S_ISDIR(pst.st_mode);
    }
    if (!p.folder) {
      return refused(ErrorCode::open_failed, "cannot create file (no such folder), " + e.what + " " + e.path);
    }
    // The new file is made beside the old one, so the folder must take it.
    if (p.writable < 0) p.writable = ::access(parent.c_str(), W_OK | X_OK) == 0 ? 1 : 0;
    if (p.writable == 0) {
      return refused(ErrorCode::permission_denied, "permission to access file denied, " + e.what + " " + e.path);
    }
  }
  return std::nullopt;
}

}  // namespace velmor::output
