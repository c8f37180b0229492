// POSIX file calls, so the data reaches the disk (fsync) before the rename makes it the record.
#include "game/data/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it must be called straight after the failing call, before another one can
// overwrite it.
std::string Describe(const char* step, const std::filesystem::path& path) {
  return std::string(step) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may accept only part of the data, so the loop continues from the bytes already done;
    // an interrupted call is simply repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The rename is only durable once the folder's entry list is on disk.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
  // A bare file name has an empty parent path, which stands for the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Describe("cannot open the folder", folder);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = Describe("cannot flush the folder", folder);
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::filesystem::path temp = path;
  // The temporary file sits beside the target, "a.txt.tmp" for "a.txt", because a rename replaces
  // atomically only within one file system.
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Describe("cannot create", temp);
    return false;
  }
  bool written = WriteAll(fd, bytes);
  if (!written) error = Describe("cannot write", temp);
  if (written && ::fsync(fd) != 0) {
    error = Describe("cannot flush", temp);
    written = false;
  }
  // The file is closed even after a failure, but a close error is reported only when no earlier
  // error is already held.
  if (::close(fd) != 0 && written) {
    error = Describe("cannot close", temp);
    written = false;
  }
  if (!written) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = Describe("cannot replace", path);
    ::unlink(temp.c_str());
    return false;
  }
  // A failure here returns false although the new content has already replaced the old file.
  return SyncFolder(path.parent_path(), error);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file leaves the error text untouched, so a caller that passes an empty string can
    // tell absent from unreadable.
    if (errno != ENOENT) error = Describe("cannot open", path);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Describe("cannot read", path);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

// Tries the base name, then base.2, base.3 and so on; it creates nothing, so the name is not
// reserved.
std::filesystem::path FreeNameBeside(const std::filesystem::path& base) {
  std::error_code ec;
  if (!std::filesystem::exists(base, ec)) return base;
  for (int i = 2;; ++i) {
    std::filesystem::path candidate = base;
    candidate += ".";
    candidate += std::to_string(i);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}
