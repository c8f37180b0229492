// The preference store: integer, float and string values by key, kept in SQLite under the data
// folder. Reads come from memory. A write is handed to a writer thread and is on disk before the next
// frame begins (the frame loop and Save() wait a few milliseconds for it), so it survives a killed
// process; while another process holds the store's write lock, writes wait in a queue off the frame
// loop and land when the lock is released. Frame-loop thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace engine {

class PrefsWriter;

// One change of the store, as reported to observers (the simulator's trace).
struct PrefsWrite {
  enum class Kind { Int, Float, String, Bytes, Delete, DeleteAll };
  Kind kind;
  std::string key;
  Json value;  // the new value (bytes as a JSON binary); null for deletes
};

class Prefs {
 public:
  // The longest a frame (or a Save) waits for the writer; an uncontended commit takes far less.
  static constexpr std::chrono::milliseconds kFrameWait{4};
  // The longest closing the store waits for queued writes before it reports them lost.
  static constexpr std::chrono::milliseconds kCloseWait{2000};

  // Opens or creates the store at `file` and reads its values. A store that cannot be written (a
  // read-only folder) is still read, and changes stay in memory; one that cannot be read at all
  // (missing folder, damaged or foreign file) leaves the file alone and keeps values in memory. Both
  // log an error, also kept in problems().
  explicit Prefs(std::filesystem::path file);
  // Finishes (below) unless nothing was written since the last Finish.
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
  // The type of the value under `key` ("int", "float", "string", or "bytes" for binary data another
  // program stored, which no getter reads); "" when there is none.
  std::string_view TypeOf(std::string_view key) const;
  // Moves the value under `from`, type and all, to `to` (replacing what was there); nothing when
  // `from` is absent.
  void MoveKey(std::string_view from, std::string_view to);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Waits up to kFrameWait (not at all while another process holds the lock) for every write so far
  // to reach the disk; true when they all have. The frame loop calls it at the end of every frame.
  bool Save();
  // As Save, waiting up to `limit`.
  bool Flush(std::chrono::milliseconds limit);
  // The end of a run: waits up to kCloseWait for queued writes and logs how many are lost when they
  // could not be stored. Writing on afterwards is allowed.
  void Finish();

  // Whether writes reach the file at all (false: read-only or unusable store, values in memory only).
  bool writable() const { return writer_ != nullptr; }
  // Every problem logged so far: why the store is not writable, writes that failed, writes lost.
  const std::vector<std::string>& problems() const { return problems_; }
  const std::filesystem::path& file() const { return file_; }
  Event<const PrefsWrite&> on_write;

 private:
  struct Values;
  // Hand the key's current value, or its deletion, to the writer (nothing without one).
  void QueueSet(std::string_view key);
  void QueueDelete(std::string_view key);
  void Report(std::string line);
  void TakeWriterReports();

  std::unique_ptr<Values> values_;
  std::unique_ptr<PrefsWriter> writer_;
  bool finished_ = false;  // Finish ran and nothing was written since
  std::vector<std::string> problems_;
  std::filesystem::path file_;
};

}  // namespace engine
