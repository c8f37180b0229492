// The program's own file reads and writes, made safe in one place: a read is bounded by a cap per
// kind of file and refuses what is not a plain file (a FIFO or a device would block or never end);
// a write replaces the whole file through a temporary beside it, so a full disk or a killed process
// leaves the old content; a file that must stay inside a folder (content, the data folder) is
// refused when a link leads it outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The largest file of each kind the program reads; a larger one is refused, naming the file.
inline constexpr size_t kLargestContentJson = size_t(8) << 20;  // scenes, templates, catalogue, skeletons
inline constexpr size_t kLargestPicture = size_t(64) << 20;     // one PNG
inline constexpr size_t kLargestClip = size_t(64) << 20;        // one WAV: some six minutes of stereo
inline constexpr size_t kLargestFont = size_t(64) << 20;        // the UI font
inline constexpr size_t kLargestSettings = size_t(1) << 20;     // services.json, the creatives list
inline constexpr size_t kLargestRecord = size_t(1) << 20;       // one save record (a few hundred bytes)
inline constexpr size_t kLargestSchedule = size_t(4) << 20;     // the reminder schedule
inline constexpr size_t kLargestScript = size_t(16) << 20;      // a simulator script

// How a read ended.
enum class ReadStatus {
  Read,
  Missing,  // no such file
  Refused,  // not a regular file, too large, or leading outside its folder
  Failed,   // the system could not open or read it
};

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string bytes;  // the whole file when read
  std::string error;  // otherwise one line naming the file ("<file>: is a FIFO, not a regular file")
  std::string why;    // the same without the file's name ("is a FIFO, not a regular file")
  bool ok() const { return status == ReadStatus::Read; }
  bool missing() const { return status == ReadStatus::Missing; }
};

// The whole content of the regular file `path`, at most `max_bytes` of it. A FIFO, a device or a
// folder is refused without waiting on it. With `within`, a path that leads outside that folder (a
// link to elsewhere, "..") is refused too.
FileRead ReadFileBounded(const std::filesystem::path& path, size_t max_bytes, const std::filesystem::path& within = {});

// A regular file open for reading in parts (a WAV's samples, a PNG's header), refused as
// ReadFileBounded refuses. Moves; closes on destruction.
class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The open file, or a closed one with `why` set (as FileRead's, without the file's name).
  static RegularFile Open(const std::filesystem::path& path, size_t max_bytes, std::string& why,
                          const std::filesystem::path& within = {}, ReadStatus* status = nullptr);

  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const { return size_; }
  // Reads exactly `count` bytes from `offset`; false on an error or an early end.
  bool ReadAt(uint64_t offset, void* into, size_t count) const;
  // Up to `count` bytes from `offset`; how many were read (fewer at the end of the file, or at an
  // error, whose number goes to `error` when given).
  size_t ReadSome(uint64_t offset, void* into, size_t count, int* error = nullptr) const;
  // The file as a stdio stream for a library that reads one; the caller closes it. Null on failure
  // (the file is then closed).
  std::FILE* ReleaseAsStream();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

struct WriteOptions {
  // Flush the file and its folder to the disk before and after the rename, so the new content
  // survives a power cut (records, caches the program depends on). Off for throw-away output.
  bool durable = true;
  // When set, a path that leads outside this folder through a link is refused (nothing written).
  std::filesystem::path within;
};

// Replaces the whole content of `path` with `bytes`: written to "<path>.tmp" (a stale one, or a link
// planted there, is removed first), checked after the last byte is flushed, synced when durable, and
// renamed over `path`. False with one line in `error` naming the file when any step fails; `path`
// then keeps its old content and the temporary is gone.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                 const WriteOptions& options = {});

// "" when `path`, with every link along it followed (a dangling one too), lies inside `folder`;
// otherwise why not, naming both.
std::string LeavesFolder(const std::filesystem::path& path, const std::filesystem::path& folder);
// The same without the path's name in front ("leads outside /data (to /etc/passwd)").
std::string WhyOutside(const std::filesystem::path& path, const std::filesystem::path& folder);
// `path` with every link along it followed, whether or not its end exists; "" when a link loops.
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// The first of "<base>", "<base>.2", "<base>.3", ... that does not exist, so an earlier copy kept
// aside is never overwritten.
std::filesystem::path FreeNameBeside(const std::filesystem::path& base);

// Says that writes of one file fail once, not at every retry (a full disk fails them all), and
// once more when they work again.
class WriteFailureNotice {
 public:
  // Logs `line` as a warning when it starts a run of failures.
  void Failed(std::string_view line);
  // Ends a run of failures, logging `line` (when given) as information if one was running.
  void Succeeded(std::string_view line = {});
  bool failing() const { return failing_; }

 private:
  bool failing_ = false;
};

}  // namespace engine
