// Opening order: read-write (WAL journal, so a committed change survives a killed process); when the
// file or its folder cannot be written, read-only; when even that needs a write (a WAL file needs its
// shared-memory file beside it), read it as immutable, which is exact only when no WAL file is left.
#include "engine/platform/PrefsFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/platform/Files.h"

namespace engine {
namespace {

// How long the writer's connection waits for another process's write lock per attempt; the writer
// runs off the frame loop, so this wait stalls nothing.
constexpr int kBusyWaitMs = 100;

constexpr const char* kReadOnly = "the file or its folder is read-only";

// SQLite's own text for the last failure, with the system's cause where it has one: a full disk makes
// SQLite say "disk I/O error" as often as "database or disk is full".
std::string Message(sqlite3* db) {
  if (!db) return "out of memory";
  const int code = sqlite3_errcode(db);
  const int system =
      code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN ? sqlite3_system_errno(db) : 0;
  if (code == SQLITE_FULL || system == ENOSPC || system == EDQUOT) return "the disk is full";
  std::string text = sqlite3_errmsg(db);
  if (system != 0) text += std::string(" (") + std::strerror(system) + ")";
  return text;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = Message(db);
  return false;
}

// 1 when the query's first column of its first row is non-zero, 0 when zero, -1 on error.
int Query(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
  int result = sqlite3_step(statement) == SQLITE_ROW ? (sqlite3_column_int(statement, 0) != 0) : -1;
  sqlite3_finalize(statement);
  return result;
}

}  // namespace

PrefsFile::PrefsFile(const std::filesystem::path& file, PrefsValues& values, std::string& problem) {
  // A store that is a link out of its folder is not the data folder's: it is neither read nor written.
  if (std::string outside = WhyOutside(file, file.parent_path()); !outside.empty()) {
    problem = "Preference store " + file.string() + " is unusable: it " + outside;
    return;
  }
  std::string write_problem;
  if (OpenWritable(file, write_problem) && ReadAll(values, write_problem)) {
    mode_ = Mode::ReadWrite;
    return;
  }
  Close();
  values.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    problem = "Preference store " + file.string() + " cannot be opened: " + write_problem;
    return;
  }
  std::string read_problem;
  const bool read = OpenReadOnly(file, read_problem) && ReadAll(values, read_problem);
  // Nothing is written from here on, so the file is closed, and the journal files the failed opening
  // left beside it (a full disk lets SQLite make them, but not use them) go too.
  Close();
  RemoveJournalsMadeBy(file);
  if (read) {
    mode_ = Mode::ReadOnly;
    problem = "Preference store " + file.string() + " cannot be written (" + write_problem +
              "): its values are read, and changes are kept in memory for this run only";
    return;
  }
  values.clear();
  // A damaged or foreign file fails both ways for the same reason; a read-only one for two.
  problem = "Preference store " + file.string() + " is unusable: " + write_problem;
  if (write_problem == kReadOnly) problem += ", and reading it failed: " + read_problem;
}

PrefsFile::~PrefsFile() { Close(); }

void PrefsFile::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  sqlite3_finalize(remove_all_);
  upsert_ = remove_ = remove_all_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void PrefsFile::RemoveJournalsMadeBy(const std::filesystem::path& file) const {
  if (journals_before_) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path journal = file;
    journal += suffix;
    std::error_code ec;
    std::filesystem::remove(journal, ec);
  }
}

bool PrefsFile::OpenWritable(const std::filesystem::path& file, std::string& problem) {
  // Journal files already there belong to a connection of another process; those are never removed.
  std::error_code ec;
  journals_before_ =
      std::filesystem::exists(file.string() + "-wal", ec) || std::filesystem::exists(file.string() + "-shm", ec);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    problem = Message(db_);
    return false;
  }
  // SQLite opens a file it may not write read-only without saying so.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    problem = kReadOnly;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // Only an empty database becomes a store; one with tables of its own belongs to something else.
  const int has_table = Query(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs';");
  const int has_others = Query(db_, "SELECT count(*) FROM sqlite_master WHERE name != 'prefs';");
  if (has_table < 0 || has_others < 0) {
    problem = Message(db_);
    return false;
  }
  if (!has_table && has_others) {
    problem = "the file holds a database that is not a preference store";
    return false;
  }
  if (!has_table && !Exec(db_, "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);", problem))
    return false;
  // The statements check the table's columns before anything (the journal mode included) is changed.
  return Prepare(problem) && Exec(db_, "PRAGMA journal_mode=WAL;", problem) &&
         Exec(db_, "PRAGMA synchronous=NORMAL;", problem);
}

bool PrefsFile::OpenReadOnly(const std::filesystem::path& file, std::string& problem) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      Query(db_, "SELECT count(*) FROM sqlite_master;") >= 0)
    return true;
  problem = Message(db_);
  Close();
  // Without its shared-memory file a WAL database cannot be read in a folder nobody may write; read
  // as immutable it is exact, provided no WAL file holds changes the main file lacks.
  std::error_code ec;
  std::filesystem::path wal = file;
  wal += "-wal";
  if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0) {
    problem += " (and its WAL file cannot be read without writing)";
    return false;
  }
  char* uri = sqlite3_mprintf("file:%s?immutable=1", file.c_str());
  const int opened = sqlite3_open_v2(uri, &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  sqlite3_free(uri);
  if (opened == SQLITE_OK && Query(db_, "SELECT count(*) FROM sqlite_master;") >= 0) return true;
  problem = Message(db_);
  return false;
}

bool PrefsFile::Prepare(std::string& problem) {
  const bool prepared =
      sqlite3_prepare_v2(db_,
                         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                         -1, &upsert_, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &remove_, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db_, "DELETE FROM prefs;", -1, &remove_all_, nullptr) == SQLITE_OK;
  if (!prepared) problem = Message(db_);  // a table of that name with other columns, for one
  return prepared;
}

bool PrefsFile::ReadAll(PrefsValues& values, std::string& problem) {
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs;", -1, &read, nullptr) != SQLITE_OK) {
    problem = Message(db_);
    return false;
  }
  int step;
  while ((step = sqlite3_step(read)) == SQLITE_ROW) {
    const unsigned char* key_text = sqlite3_column_text(read, 0);
    if (!key_text) continue;  // a row written by something else without a key
    std::string key(reinterpret_cast<const char*>(key_text), size_t(sqlite3_column_bytes(read, 0)));
    const int kind = sqlite3_column_int(read, 1);
    if (sqlite3_column_type(read, 2) == SQLITE_BLOB) {
      const void* blob = sqlite3_column_blob(read, 2);
      const int size = sqlite3_column_bytes(read, 2);
      values[key] = PrefsBytes{kind, std::string(static_cast<const char*>(blob), blob ? size_t(size) : 0)};
      continue;
    }
    switch (kind) {
      case 0: values[key] = int64_t(sqlite3_column_int64(read, 2)); break;
      case 1: values[key] = sqlite3_column_double(read, 2); break;
      default: {
        const unsigned char* text = sqlite3_column_text(read, 2);
        values[key] = text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(read, 2)))
                           : std::string();
      }
    }
  }
  sqlite3_finalize(read);
  if (step != SQLITE_DONE) {
    problem = Message(db_);
    return false;
  }
  return true;
}

PrefsFile::Result PrefsFile::Commit(std::span<const PrefsChange> changes, std::string& error) {
  if (mode_ != Mode::ReadWrite) {
    error = "the store is not writable";
    return Result::Failed;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int code = sqlite3_errcode(db_);
    error = Message(db_);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Result::Busy : Result::Failed;
  }
  int step = SQLITE_DONE;
  for (const PrefsChange& change : changes) {
    sqlite3_stmt* statement = change.kind == PrefsChange::Kind::Set      ? upsert_
                              : change.kind == PrefsChange::Kind::Delete ? remove_
                                                                         : remove_all_;
    sqlite3_reset(statement);
    if (change.kind != PrefsChange::Kind::DeleteAll)
      sqlite3_bind_text(statement, 1, change.key.data(), int(change.key.size()), SQLITE_TRANSIENT);
    if (change.kind == PrefsChange::Kind::Set) {
      const PrefsValue& v = change.value;
      const auto* b = std::get_if<PrefsBytes>(&v);
      sqlite3_bind_int(statement, 2, b ? b->kind : int(v.index()));
      if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(statement, 3, *i);
      if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(statement, 3, *d);
      if (auto* s = std::get_if<std::string>(&v))
        sqlite3_bind_text(statement, 3, s->data(), int(s->size()), SQLITE_TRANSIENT);
      if (b) sqlite3_bind_blob(statement, 3, b->bytes.data(), int(b->bytes.size()), SQLITE_TRANSIENT);
    }
    step = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (step != SQLITE_DONE) break;
  }
  if (step == SQLITE_DONE && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return Result::Done;
  const int code = sqlite3_errcode(db_);
  error = Message(db_);
  sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
  return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Result::Busy : Result::Failed;
}

}  // namespace engine
