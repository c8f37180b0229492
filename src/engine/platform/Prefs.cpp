// The preference store: values in memory, changes committed by the writer thread.
#include "engine/platform/Prefs.h"

#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/PrefsFile.h"
#include "engine/platform/PrefsWriter.h"

namespace engine {

// Defined here so that the header need not include PrefsFile.h.
struct Prefs::Values {
  PrefsValues map;
};

Prefs::Prefs(std::filesystem::path file) : values_(std::make_unique<Values>()), file_(std::move(file)) {
  std::string problem;
  // Opening fills the map, in read-only mode too. Only a read-write file is passed on to a writer;
  // otherwise it is dropped at the end of this constructor and writer_ stays null, which the other
  // methods take to mean memory only.
  auto opened = std::make_unique<PrefsFile>(file_, values_->map, problem);
  if (!problem.empty()) Report(problem);
  if (opened->mode() == PrefsFile::Mode::Unusable) Report("Preferences are kept in memory for this run only");
  if (opened->mode() == PrefsFile::Mode::ReadWrite) writer_ = std::make_unique<PrefsWriter>(std::move(opened));
}

Prefs::~Prefs() {
  if (!finished_) Finish();
}

void Prefs::Finish() {
  finished_ = true;
  // The null test must come first: Flush also returns false without a writer, and the report below
  // asks the writer for its count.
  if (!writer_ || Flush(kCloseWait)) return;
  Report("Preference store: " + std::to_string(writer_->pending()) +
         " changes could not be stored before closing (the store stayed locked or failing) and are lost");
}

void Prefs::Report(std::string line) {
  Log::Error(line);
  problems_.push_back(std::move(line));
}

void Prefs::TakeWriterReports() {
  for (std::string& line : writer_->TakeReports()) Report(std::move(line));
}

int Prefs::GetInt(std::string_view key, int default_value) const {
  auto it = values_->map.find(key);
  if (it == values_->map.end()) return default_value;
  // Null when the value has another type, so nothing is converted: a stored float 2.0 yields the
  // default here.
  auto* v = std::get_if<int64_t>(&it->second);
  return v ? int(*v) : default_value;
}

float Prefs::GetFloat(std::string_view key, float default_value) const {
  auto it = values_->map.find(key);
  if (it == values_->map.end()) return default_value;
  auto* v = std::get_if<double>(&it->second);
  return v ? float(*v) : default_value;
}

std::string Prefs::GetString(std::string_view key, std::string_view default_value) const {
  auto it = values_->map.find(key);
  if (it == values_->map.end()) return std::string(default_value);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(default_value);
}

std::string_view Prefs::TypeOf(std::string_view key) const {
  auto it = values_->map.find(key);
  if (it == values_->map.end()) return "";
  // Picked by the variant's index, so the order must match PrefsValue's alternatives: a double has
  // index 1 and gives "float".
  static constexpr std::string_view kNames[] = {"int", "float", "string", "bytes"};
  return kNames[it->second.index()];
}

void Prefs::QueueSet(std::string_view key) {
  // A change after Finish makes the destructor finish once more.
  finished_ = false;
  // The key must already be in the map, as the lookup is not checked; callers therefore store
  // first and queue second.
  if (writer_) writer_->Queue({PrefsChange::Kind::Set, std::string(key), values_->map.find(key)->second});
}

void Prefs::QueueDelete(std::string_view key) {
  finished_ = false;
  if (writer_) writer_->Queue({PrefsChange::Kind::Delete, std::string(key), {}});
}

void Prefs::SetInt(std::string_view key, int value) {
  values_->map.insert_or_assign(std::string(key), int64_t(value));
  QueueSet(key);
  // Raised last, so an observer that reads the key back gets the new value.
  on_write.Raise({PrefsWrite::Kind::Int, std::string(key), value});
}

void Prefs::SetFloat(std::string_view key, float value) {
  values_->map.insert_or_assign(std::string(key), double(value));
  QueueSet(key);
  on_write.Raise({PrefsWrite::Kind::Float, std::string(key), value});
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  values_->map.insert_or_assign(std::string(key), std::string(value));
  QueueSet(key);
  on_write.Raise({PrefsWrite::Kind::String, std::string(key), std::string(value)});
}

bool Prefs::HasKey(std::string_view key) const { return values_->map.find(key) != values_->map.end(); }

void Prefs::MoveKey(std::string_view from, std::string_view to) {
  auto it = values_->map.find(from);
  if (it == values_->map.end()) return;
  PrefsValue value = it->second;
  values_->map.insert_or_assign(std::string(to), value);
  QueueSet(to);
  static constexpr PrefsWrite::Kind kKinds[] = {PrefsWrite::Kind::Int, PrefsWrite::Kind::Float,
                                                PrefsWrite::Kind::String, PrefsWrite::Kind::Bytes};
  Json shown = std::visit(
      [](const auto& v) {
        // Bytes need not be valid text, so observers get them as a JSON binary, without the kind
        // number stored beside them.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, PrefsBytes>)
          return Json::binary(std::vector<uint8_t>(v.bytes.begin(), v.bytes.end()));
        else return Json(v);
      },
      value);
  on_write.Raise({kKinds[value.index()], std::string(to), std::move(shown)});
  // Comes last, so the value is stored and queued under its new key before the old one goes.
  // Observers get two events: the write of `to`, then the delete of `from`.
  DeleteKey(from);
}

void Prefs::DeleteKey(std::string_view key) {
  if (auto it = values_->map.find(key); it != values_->map.end()) values_->map.erase(it);
  // Queued and reported even when the map held no such key.
  QueueDelete(key);
  on_write.Raise({PrefsWrite::Kind::Delete, std::string(key), nullptr});
}

void Prefs::DeleteAll() {
  values_->map.clear();
  finished_ = false;
  if (writer_) writer_->Queue({PrefsChange::Kind::DeleteAll, "", {}});
  on_write.Raise({PrefsWrite::Kind::DeleteAll, "", nullptr});
}

bool Prefs::Save() {
  if (!writer_) return false;
  // While the writer is stalled this only polls; waiting the full 4 ms every frame would slow the
  // loop for as long as the lock is held.
  return Flush(writer_->stalled() ? std::chrono::milliseconds(0) : kFrameWait);
}

bool Prefs::Flush(std::chrono::milliseconds limit) {
  if (!writer_) return false;
  const bool stored = writer_->WaitCommitted(limit);
  // Taken after the wait, whether or not it succeeded, so failures the writer met meanwhile reach
  // the log and problems() from this thread.
  TakeWriterReports();
  return stored;
}

}  // namespace engine
