// The preference store's SQLite file: opening it (read-write when it can be, else read-only, so saved
// values are read even from a read-only or full disk), reading every value, and committing a batch of
// changes in one transaction. Made on the owner's thread; afterwards used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Bytes stored as an SQLite BLOB (by another program: we store none): kept exactly, with the kind
// number their row had, and never read as a value.
struct PrefsBytes {
  int kind = 0;
  std::string bytes;
  bool operator==(const PrefsBytes&) const = default;
};

// A stored value: its type is kept with it (0 integer, 1 float, 2 text, as in the file; the index
// of the alternative is the kind written), or the bytes of a BLOB.
using PrefsValue = std::variant<int64_t, double, std::string, PrefsBytes>;
using PrefsValues = std::map<std::string, PrefsValue, std::less<>>;

// One change to commit.
struct PrefsChange {
  enum class Kind { Set, Delete, DeleteAll };
  Kind kind = Kind::Set;
  std::string key;
  PrefsValue value;
};

class PrefsFile {
 public:
  enum class Mode { Unusable, ReadOnly, ReadWrite };
  enum class Result { Done, Busy, Failed };

  // Opens `file` and reads every value into `values`. When it cannot be written, `problem` says why
  // (mode ReadOnly: the values were read; Unusable: nothing could be read). Never changes a file that
  // is damaged or belongs to something else.
  PrefsFile(const std::filesystem::path& file, PrefsValues& values, std::string& problem);
  ~PrefsFile();
  PrefsFile(const PrefsFile&) = delete;
  PrefsFile& operator=(const PrefsFile&) = delete;

  Mode mode() const { return mode_; }

  // Commits the changes, in order, in one transaction (all or nothing). Busy when another connection
  // holds the write lock, Failed (with `error`) for anything else; either way nothing was written.
  Result Commit(std::span<const PrefsChange> changes, std::string& error);

 private:
  bool OpenWritable(const std::filesystem::path& file, std::string& problem);
  bool OpenReadOnly(const std::filesystem::path& file, std::string& problem);
  bool ReadAll(PrefsValues& values, std::string& problem);
  bool Prepare(std::string& problem);
  void Close();
  // Removes the -wal and -shm files beside `file` unless they were there before the opening.
  void RemoveJournalsMadeBy(const std::filesystem::path& file) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* remove_all_ = nullptr;
  Mode mode_ = Mode::Unusable;
  bool journals_before_ = false;
};

}  // namespace engine
