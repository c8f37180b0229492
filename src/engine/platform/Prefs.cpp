// The SQLite-backed preference store.
#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <map>
#include <variant>

#include "engine/core/Log.h"

namespace engine {

// Values are cached in memory; every write goes through to SQLite at once (WAL journal, so a write
// that returned survives a killed process).
struct Prefs::Impl {
  using Value = std::variant<int64_t, double, std::string>;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  std::map<std::string, Value, std::less<>> values;

  ~Impl() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (db) sqlite3_close(db);
  }

  bool Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    Log::Error(std::string("Preference store: ") + (err ? err : "unknown error"));
    sqlite3_free(err);
    return false;
  }

  bool Open(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
      Log::Error("Preference store " + file.string() + " cannot be opened: " + sqlite3_errmsg(db));
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=NORMAL;") ||
        !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);")) {
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    sqlite3_stmt* read = nullptr;
    bool prepared =
        sqlite3_prepare_v2(db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                           -1, &upsert, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1;", -1, &remove, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs;", -1, &read, nullptr) == SQLITE_OK;
    if (!prepared) {
      // A table of that name with other columns, for example.
      Log::Error("Preference store " + file.string() + " is unusable: " + sqlite3_errmsg(db));
      sqlite3_finalize(read);
      sqlite3_finalize(upsert);
      sqlite3_finalize(remove);
      upsert = remove = nullptr;
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    while (sqlite3_step(read) == SQLITE_ROW) {
      const unsigned char* key_text = sqlite3_column_text(read, 0);
      if (!key_text) continue;  // a row written by something else without a key
      std::string key(reinterpret_cast<const char*>(key_text));
      switch (sqlite3_column_int(read, 1)) {
        case 0: values[key] = int64_t(sqlite3_column_int64(read, 2)); break;
        case 1: values[key] = sqlite3_column_double(read, 2); break;
        default: {
          const unsigned char* text = sqlite3_column_text(read, 2);
          values[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
      }
    }
    sqlite3_finalize(read);
    return true;
  }

  void Store(std::string_view key, const Value& v) {
    values.insert_or_assign(std::string(key), v);
    if (!db) return;
    sqlite3_reset(upsert);
    sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert, 2, int(v.index()));
    if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(upsert, 3, *i);
    if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(upsert, 3, *d);
    if (auto* s = std::get_if<std::string>(&v)) sqlite3_bind_text(upsert, 3, s->data(), int(s->size()), SQLITE_TRANSIENT);
    if (sqlite3_step(upsert) != SQLITE_DONE)
      Log::Error("Preference store: cannot write " + std::string(key) + ": " + sqlite3_errmsg(db));
    // SQLite only promises the autocommit happens once the statement is reset; do it before returning.
    sqlite3_reset(upsert);
  }

  void Erase(std::string_view key) {
    if (auto it = values.find(key); it != values.end()) values.erase(it);
    if (!db) return;
    sqlite3_reset(remove);
    sqlite3_bind_text(remove, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(remove) != SQLITE_DONE)
      Log::Error("Preference store: cannot delete " + std::string(key) + ": " + sqlite3_errmsg(db));
    sqlite3_reset(remove);
  }
};

Prefs::Prefs(std::filesystem::path file) : impl_(std::make_unique<Impl>()), file_(std::move(file)) {
  if (!impl_->Open(file_)) Log::Error("Preferences are kept in memory for this run only");
}

Prefs::~Prefs() = default;

int Prefs::GetInt(std::string_view key, int default_value) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return default_value;
  auto* v = std::get_if<int64_t>(&it->second);
  return v ? int(*v) : default_value;
}

float Prefs::GetFloat(std::string_view key, float default_value) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return default_value;
  auto* v = std::get_if<double>(&it->second);
  return v ? float(*v) : default_value;
}

std::string Prefs::GetString(std::string_view key, std::string_view default_value) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::string(default_value);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(default_value);
}

void Prefs::SetInt(std::string_view key, int value) {
  impl_->Store(key, int64_t(value));
  on_write.Raise({PrefsWrite::Kind::Int, std::string(key), value});
}

void Prefs::SetFloat(std::string_view key, float value) {
  impl_->Store(key, double(value));
  on_write.Raise({PrefsWrite::Kind::Float, std::string(key), value});
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  impl_->Store(key, std::string(value));
  on_write.Raise({PrefsWrite::Kind::String, std::string(key), std::string(value)});
}

bool Prefs::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void Prefs::DeleteKey(std::string_view key) {
  impl_->Erase(key);
  on_write.Raise({PrefsWrite::Kind::Delete, std::string(key), nullptr});
}

void Prefs::DeleteAll() {
  impl_->values.clear();
  if (impl_->db) impl_->Exec("DELETE FROM prefs;");
  on_write.Raise({PrefsWrite::Kind::DeleteAll, "", nullptr});
}

void Prefs::Save() {}

}  // namespace engine
