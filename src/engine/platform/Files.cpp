// POSIX calls throughout: a read opens without blocking and checks what it opened before reading, a
// write syncs before the rename that makes it the file.
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Links followed before a path is taken to loop, as the system itself does.
constexpr int kMostLinks = 40;

std::string Describe(const char* step, int error) { return std::string(step) + " (" + std::strerror(error) + ")"; }

std::string Describe(const char* step, const fs::path& path, int error) {
  return path.string() + ": " + Describe(step, error);
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string Size(uint64_t bytes) {
  if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (uint64_t(1) << 10) && bytes % (uint64_t(1) << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string TooLarge(uint64_t max_bytes) {
  return "is larger than " + Size(max_bytes) + ", the most this program reads of such a file";
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

namespace {

// Walks `parts` (the next one last) on from `done`, a path whose links are all followed already,
// following each link met on the way; "" when a link loops. One lstat a part.
fs::path ResolveFrom(fs::path done, std::vector<fs::path> todo) {
  auto push_parts = [&todo](const fs::path& p) {
    const fs::path relative = p.relative_path();
    std::vector<fs::path> parts(relative.begin(), relative.end());
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  std::error_code ec;
  int links = 0;
  while (!todo.empty()) {
    const fs::path part = std::move(todo.back());
    todo.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / part;
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      done = std::move(next);
      continue;
    }
    if (++links > kMostLinks) return {};
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) return {};
    if (target.is_absolute()) done = target.root_path();
    push_parts(target);
  }
  return done;
}

// The parts of `path` that follow those of `folder` (the next one last), when `path` is written as
// `folder` followed by more; nothing otherwise. Written, not resolved: no file is looked at.
std::optional<std::vector<fs::path>> PartsBeyond(const fs::path& path, const fs::path& folder) {
  if (path.is_absolute() != folder.is_absolute()) return std::nullopt;
  auto p = path.begin();
  for (const fs::path& part : folder) {
    if (part.empty()) continue;  // a trailing separator
    while (p != path.end() && p->empty()) ++p;
    if (p == path.end() || *p != part) return std::nullopt;
    ++p;
  }
  std::vector<fs::path> rest(p, path.end());
  std::reverse(rest.begin(), rest.end());
  return rest;
}

// Why `path` leads outside `folder` ("" when it does not), and where it leads in `resolved`. A path
// written inside the folder is walked on from the folder's own resolution, which is what the walk of
// the whole path reaches there: each part of the folder is looked at once, not twice.
// ResolveLinks of a folder that every read from it names (the content folder, a few hundred times a
// start). A walk costs a look at each of its parts; the answer is kept and used again while the
// folder's name still reaches the very folder the kept path does (a look at each), and walked afresh
// once it reaches another.
fs::path ResolvedFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path absolute = folder.is_absolute() ? folder : fs::current_path(ec) / folder;
  struct stat named {};
  if (::stat(absolute.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) return ResolveLinks(absolute);
  struct Kept {
    fs::path resolved;
    dev_t device;
    ino_t inode;
  };
  static std::mutex mutex;
  static std::map<std::string, Kept> kept;
  {
    std::lock_guard lock(mutex);
    if (auto it = kept.find(absolute.native()); it != kept.end()) {
      struct stat there {};
      if (it->second.device == named.st_dev && it->second.inode == named.st_ino &&
          ::lstat(it->second.resolved.c_str(), &there) == 0 && there.st_dev == named.st_dev &&
          there.st_ino == named.st_ino)
        return it->second.resolved;
    }
  }
  fs::path resolved = ResolveLinks(absolute);
  if (resolved.empty()) return resolved;
  std::lock_guard lock(mutex);
  if (kept.size() >= 64) kept.clear();  // folders named once each (a test's own) do not pile up
  kept[absolute.native()] = Kept{resolved, named.st_dev, named.st_ino};
  return resolved;
}

std::string Outside(const fs::path& path, const fs::path& folder, fs::path& resolved) {
  const fs::path base = ResolvedFolder(folder);
  if (base.empty()) return "its links lead round in a loop";
  std::optional<std::vector<fs::path>> beyond = PartsBeyond(path, folder);
  resolved = beyond ? ResolveFrom(base, std::move(*beyond)) : ResolveLinks(path);
  if (resolved.empty()) return "its links lead round in a loop";
  const fs::path relative = resolved.lexically_relative(base);
  if (!relative.empty() && *relative.begin() != "..") return "";
  std::string why = "leads outside " + folder.string();
  if (resolved != path) why += " (to " + resolved.string() + ")";
  return why;
}

}  // namespace

fs::path ResolveLinks(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
  const fs::path relative = absolute.relative_path();
  std::vector<fs::path> parts(relative.begin(), relative.end());
  std::reverse(parts.begin(), parts.end());
  return ResolveFrom(absolute.root_path(), std::move(parts));
}

std::string WhyOutside(const fs::path& path, const fs::path& folder) {
  fs::path resolved;
  return Outside(path, folder, resolved);
}

std::string LeavesFolder(const fs::path& path, const fs::path& folder) {
  std::string why = WhyOutside(path, folder);
  return why.empty() ? why : path.string() + ": " + why;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

RegularFile RegularFile::Open(const fs::path& path, size_t max_bytes, std::string& why, const fs::path& within,
                              ReadStatus* status) {
  auto fail = [&](ReadStatus s, std::string reason) {
    why = std::move(reason);
    if (status) *status = s;
    return RegularFile();
  };
  fs::path open_path = path;
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (!within.empty()) {
    // The place checked is the place opened: a link put there since is refused, not followed.
    if (std::string outside = Outside(path, within, open_path); !outside.empty())
      return fail(ReadStatus::Refused, outside);
    flags |= O_NOFOLLOW;
  }
  // Non-blocking, so a FIFO without a writer cannot hold the open; what it is is checked next.
  int fd;
  do fd = ::open(open_path.c_str(), flags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(ReadStatus::Missing, "not found");
    if (e == ELOOP) return fail(ReadStatus::Refused, "is a link that is not followed here");
    return fail(ReadStatus::Failed, Describe("cannot be opened", e));
  }
  RegularFile file;
  file.fd_ = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(ReadStatus::Failed, Describe("cannot be read", errno));
  if (!S_ISREG(st.st_mode)) return fail(ReadStatus::Refused, "is " + KindOf(st.st_mode) + ", not a regular file");
  if (uint64_t(st.st_size) > max_bytes) return fail(ReadStatus::Refused, TooLarge(max_bytes));
  // Reads of a regular file wait for the disk as they should.
  const int now = ::fcntl(fd, F_GETFL);
  if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  file.size_ = uint64_t(st.st_size);
  if (status) *status = ReadStatus::Read;
  return file;
}

size_t RegularFile::ReadSome(uint64_t offset, void* into, size_t count, int* error) const {
  size_t done = 0;
  auto* out = static_cast<char*>(into);
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && error) *error = errno;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

bool RegularFile::ReadAt(uint64_t offset, void* into, size_t count) const {
  return fd_ >= 0 && ReadSome(offset, into, count) == count;
}

std::FILE* RegularFile::ReleaseAsStream() {
  if (fd_ < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd_, "rb");
  if (!stream) ::close(fd_);
  fd_ = -1;
  return stream;
}

FileRead ReadFileBounded(const fs::path& path, size_t max_bytes, const fs::path& within) {
  FileRead out;
  auto fail = [&](ReadStatus status, std::string why) {
    out.bytes.clear();
    out.bytes.shrink_to_fit();
    out.status = status;
    out.why = std::move(why);
    out.error = path.string() + ": " + out.why;
    return std::move(out);
  };
  std::string why;
  ReadStatus status = ReadStatus::Failed;
  RegularFile file = RegularFile::Open(path, max_bytes, why, within, &status);
  if (!file.is_open()) return fail(status, why);
  // The size is where reading starts, not where it stops: a file can grow while it is read, and some
  // (the kernel's) say 0 and have content.
  int error = 0;
  out.bytes.resize(size_t(file.size()));
  size_t got = file.ReadSome(0, out.bytes.data(), out.bytes.size(), &error);
  if (got == out.bytes.size() && error == 0) {
    constexpr size_t kChunk = 64 << 10;
    while (true) {
      const size_t at = out.bytes.size();
      if (at > max_bytes) break;
      out.bytes.resize(at + std::min(kChunk, max_bytes + 1 - at));
      const size_t more = file.ReadSome(at, out.bytes.data() + at, out.bytes.size() - at, &error);
      got = at + more;
      if (more < out.bytes.size() - at) break;
    }
  }
  out.bytes.resize(got);
  if (got > max_bytes) return fail(ReadStatus::Refused, TooLarge(max_bytes));
  if (error != 0) return fail(ReadStatus::Failed, Describe("cannot be read", error));
  out.status = ReadStatus::Read;
  return out;
}

bool ReplaceFile(const fs::path& path, std::string_view bytes, std::string& error, const WriteOptions& options) {
  if (!options.within.empty())
    if (std::string why = LeavesFolder(path, options.within); !why.empty()) {
      error = why + "; it is not written";
      return false;
    }
  fs::path temp = path;
  temp += ".tmp";
  // Created afresh, never opened through whatever lies there (a leftover, or a link to elsewhere).
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    error = Describe("cannot remove the old temporary file", temp, errno);
    return false;
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Describe("cannot be created", temp, errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) error = Describe("cannot be written", path, errno);
  if (ok && options.durable && ::fsync(fd) != 0) {
    error = Describe("cannot be flushed to the disk", path, errno);
    ok = false;
  }
  // Some file systems report a failed write only here.
  if (::close(fd) != 0 && ok) {
    error = Describe("cannot be written", path, errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = Describe("cannot be replaced", path, errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (options.durable) {
    // The rename is on the disk once the folder's list is; a folder that cannot be synced (some
    // network file systems) still holds the new file.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

fs::path FreeNameBeside(const fs::path& base) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(base, ec))) return base;
  for (int i = 2;; ++i) {
    fs::path candidate = base;
    candidate += "." + std::to_string(i);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

void WriteFailureNotice::Failed(std::string_view line) {
  if (!failing_) Log::Warning(line);
  failing_ = true;
}

void WriteFailureNotice::Succeeded(std::string_view line) {
  if (failing_ && !line.empty()) Log::Info(line);
  failing_ = false;
}

}  // namespace engine
