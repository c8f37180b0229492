// The preference store: integer, float and string values by key, kept in SQLite under the data
// folder. Every write is committed at once, so it survives a killed process. Frame-loop thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

struct sqlite3;

namespace engine {

// One change of the store, as reported to observers (the simulator's trace).
struct PrefsWrite {
  enum class Kind { Int, Float, String, Delete, DeleteAll };
  Kind kind;
  std::string key;
  Json value;  // the new value; null for deletes
};

class Prefs {
 public:
  // Opens or creates the store at `file`. If it cannot be opened, logs an error and keeps values in
  // memory for this run only.
  explicit Prefs(std::filesystem::path file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // A value stored under another type reads as the default.
  int GetInt(std::string_view key, int default_value = 0) const;
  float GetFloat(std::string_view key, float default_value = 0) const;
  std::string GetString(std::string_view key, std::string_view default_value = "") const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes are already durable; kept for callers that save explicitly.
  void Save();

  const std::filesystem::path& file() const { return file_; }
  Event<const PrefsWrite&> on_write;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path file_;
};

}  // namespace engine
