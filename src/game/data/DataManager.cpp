// The data manager's back-ends, start-up and application notifications.
#include "game/data/DataManager.h"

#include <stdexcept>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "game/data/InstallationId.h"
#include "game/data/SaveSystemHooks.h"
#include "game/data/SimpleEncrypt.h"

namespace {

// SaveType as a reflected field: designer data and overrides may give the number or the name.
class SaveTypeField final : public engine::JsonField {
 public:
  // Only refers to the manager's member, so Set() changes the setting directly and the field must
  // not outlive it.
  explicit SaveTypeField(ESaveType& value) : value_(value) {}
  engine::Json Get() const override { return static_cast<int64_t>(value_); }
  // Each accepted form assigns and returns at once; whatever falls through reaches a throw with
  // the old value still in place.
  void Set(const engine::Json& value) override {
    if (value.is_string()) {
      std::string name = value.get<std::string>();
      if (name == "Preferences") return void(value_ = ESaveType::Preferences);
      if (name == "File") return void(value_ = ESaveType::File);
      throw std::invalid_argument("unknown save type \"" + name + "\" (expected Preferences or File)");
    }
    if (value.is_number_integer()) {
      // Compared at 64 bits before the cast, because the enum has only 32: 4294967296 would
      // otherwise be cut down to 0 and pass as Preferences.
      int64_t n = value.get<int64_t>();
      if (n == 0 || n == 1) return void(value_ = static_cast<ESaveType>(n));
    }
    throw std::invalid_argument("save type " + value.dump() + " is neither 0 (Preferences) nor 1 (File)");
  }

 private:
  ESaveType& value_;
};

// GameConfigsList as a reflected field: the assets' resource paths. Binding keeps every asset that
// loads and throws naming the ones that do not.
class ConfigListField final : public engine::JsonField {
 public:
  explicit ConfigListField(std::vector<std::shared_ptr<GameConfig>>& list) : list_(list) {}
  engine::Json Get() const override {
    engine::Json paths = engine::Json::array();
    // The path is rebuilt from the asset's class, not remembered from binding: class
    // "ThumbConfigSO" gives "Configs/ThumbConfigSO". A null entry is written as JSON null and
    // keeps its position.
    for (const auto& config : list_)
      paths.push_back(config ? engine::Json(std::string(kConfigPathPrefix) + std::string(config->TypeName()))
                             : engine::Json());
    return paths;
  }
  void Set(const engine::Json& value) override {
    // Throws when the value is not an array of strings, before list_ is touched, so the old list
    // survives a malformed value.
    const auto paths = value.get<std::vector<std::string>>();
    // With no current engine there are no resources to ask, and every path counts as missing.
    engine::Engine* engine = engine::Engine::TryCurrent();
    std::vector<std::shared_ptr<GameConfig>> loaded;
    std::string missing;
    for (const std::string& path : paths) {
      std::shared_ptr<GameConfig> config = engine ? engine->resources().Load<GameConfig>(path) : nullptr;
      // Builds a quoted list for the message: missing paths a and b give 'a', 'b'.
      if (config) loaded.push_back(std::move(config));
      else missing += (missing.empty() ? "'" : ", '") + engine::ClipForMessage(path) + "'";
    }
    // Must come before the throw: the assets that did load stay registered although the caller
    // gets an exception about the others.
    list_ = std::move(loaded);
    if (!missing.empty()) throw std::invalid_argument("missing resource " + missing);
  }

 private:
  std::vector<std::shared_ptr<GameConfig>>& list_;
};

// The first free key for a value set aside, so that earlier ones are not overwritten: for "coins"
// it tries "coins.damaged", then "coins.damaged.2", "coins.damaged.3" and so on.
std::string KeyOfAside(const engine::Prefs& prefs, const std::string& key) {
  std::string base = key + ".damaged";
  if (!prefs.HasKey(base)) return base;
  for (int i = 2;; ++i) {
    std::string candidate = base + "." + std::to_string(i);
    if (!prefs.HasKey(candidate)) return candidate;
  }
}

}  // namespace

std::string_view NameOf(ESaveType value) {
  switch (value) {
    case ESaveType::Preferences: return "Preferences";
    case ESaveType::File: return "File";
  }
  return "";
}

void DataManager::Fields(engine::FieldVisitor& visitor) {
  // The two adapters live only for this call and write through to the members, so a visitor must
  // be done with them when VisitJson() returns.
  SaveTypeField save_type(SaveType);
  visitor.VisitJson("SaveType", save_type);
  ConfigListField configs(GameConfigsList);
  visitor.VisitJson("GameConfigsList", configs);
  visitor.Field("GameDatasList", GameDatasList);
}

std::filesystem::path DataManager::_savePath() const { return engine().paths().persistent_data() / "Save"; }

// The key becomes part of the file name unchanged, so it has to be one the file system accepts.
std::filesystem::path DataManager::RecordFile(const std::string& key) const { return _savePath() / (key + ".txt"); }

void DataManager::ReportMissing(std::string_view kind, std::string_view type_name) {
  engine::Log::Error("Missing " + std::string(kind) + ": " + std::string(type_name));
}

// Takes its own copy of the bytes because they are scrambled in place. The write replaces the
// whole file; when it fails, the method logs at most once and returns without raising the hook.
void DataManager::SaveDataToFile(const std::string& key, std::vector<uint8_t> data) {
  std::error_code ec;
  std::filesystem::create_directories(_savePath(), ec);  // gone again after DeleteSave
  std::filesystem::path file = RecordFile(key);
  SimpleEncrypt(data);
  std::string error;
  // A view of the scrambled bytes, not a copy: data must not be resized until the write is done.
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (!engine::ReplaceFile(file, bytes, error, {.durable = true, .within = engine().paths().persistent_data()})) {
    // Once per outage: the records stay in memory, and a full or read-only disk fails every save.
    if (!file_saves_failing_)
      engine::Log::Error("Cannot save " + key + ": " + error + "; records are kept in memory until saving works again");
    file_saves_failing_ = true;
    return;
  }
  // The flag turns a run of failures into one pair of messages: fail, fail, success logs one error
  // at the first and one notice at the third.
  if (file_saves_failing_) engine::Log::Info("Saving works again");
  file_saves_failing_ = false;
  // Raised only after a successful write, and with the scrambled bytes as they are on disk, not
  // the JSON.
  SaveSystemHooks::Of(engine()).on_file_write.Raise(SaveFileWrite{file.string(), data});
}

void DataManager::SaveDataToPreferences(const std::string& key, const std::string& data) {
  engine::Prefs& prefs = engine().prefs();
  prefs.SetString(key, data);
  prefs.Save();
}

void DataManager::SimpleEncrypt(std::span<uint8_t> data) { XorWithKey(data, ScrambleKey()); }

// Writing and reading both take the key from here, and a file can be read back only with the key
// it was written with. The fallback identifier is loaded once, when first needed, and then kept in
// installation_id_.
std::string DataManager::ScrambleKey() {
  const std::string& id = engine().device().unique_identifier();
  if (!id.empty()) return id;
  if (installation_id_.empty()) installation_id_ = LoadOrCreateInstallationId(engine().paths().persistent_data());
  return installation_id_;
}

// Tells only that something is stored, not that it can be read: a damaged record counts until a
// load moves it aside. An error while looking for the file counts as no record.
bool DataManager::HasData(const std::string& key) {
  if (SaveType == ESaveType::File) {
    std::error_code ec;
    return std::filesystem::exists(RecordFile(key), ec);
  }
  return engine().prefs().HasKey(key);
}

// Reads from the back-end given in `from`, which need not be the active one. Absent records return
// nothing without a log line; anything present but unreadable goes through KeepAside() first.
std::optional<RecordJson> DataManager::ReadStoredJson(const std::string& key, ESaveType from) {
  std::string error;
  if (from == ESaveType::File) {
    // A record is a few hundred bytes; anything far larger, or not a plain file of the data folder,
    // is not one of ours and is kept aside as a damaged one is.
    engine::FileRead read =
        engine::ReadFileBounded(RecordFile(key), engine::kLargestRecord, engine().paths().persistent_data());
    if (read.missing()) return std::nullopt;
    if (!read.ok()) {
      KeepAside(key, from, read.error);
      return std::nullopt;
    }
    std::optional<RecordJson> json =
        FromFileForm(std::vector<uint8_t>(read.bytes.begin(), read.bytes.end()), ScrambleKey(), error);
    if (!json) KeepAside(key, from, error);
    return json;
  }
  engine::Prefs& prefs = engine().prefs();
  if (!prefs.HasKey(key)) return std::nullopt;
  // The type is tested before GetString(), so a number or binary value is set aside as it is
  // stored and never treated as text.
  if (std::string_view type = prefs.TypeOf(key); type != "string") {
    const char* what = type == "int" ? "an integer" : type == "float" ? "a float" : "binary data (an SQLite BLOB)";
    KeepAside(key, from, "the stored value is " + std::string(what) + ", not text");
    return std::nullopt;
  }
  std::optional<RecordJson> json = FromPreferenceForm(prefs.GetString(key), error);
  if (!json) KeepAside(key, from, error);
  return json;
}

// Moves the value rather than copying it, which leaves the key free for a new record. If a file
// cannot be renamed, it stays where it was and only the error is logged.
void DataManager::KeepAside(const std::string& key, ESaveType from, const std::string& reason) {
  std::string kept;
  if (from == ESaveType::File) {
    std::filesystem::path file = RecordFile(key);
    std::filesystem::path aside = file;
    // Appends to the file name itself, where /= would add a folder level: "coins.txt" becomes
    // "coins.txt.damaged".
    aside += ".damaged";
    aside = engine::FreeNameBeside(aside);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      engine::Log::Error("Saved record " + key + " cannot be read (" + reason + ") nor moved aside: " + ec.message());
      return;
    }
    kept = aside.string();
  } else {
    engine::Prefs& prefs = engine().prefs();
    kept = KeyOfAside(prefs, key);
    prefs.MoveKey(key, kept);  // as stored, whatever its type
    prefs.Save();
  }
  engine::Log::Error("Saved record " + key + " cannot be read (" + reason + "); it is kept unchanged as " + kept +
                     " and the record is created anew");
}

// Logs the path only when the folder is actually made; a folder that is already there leaves no
// message.
void DataManager::CreateFolder() {
  if (SaveType != ESaveType::File) return;
  std::filesystem::path folder = _savePath();
  std::error_code ec;
  if (std::filesystem::exists(folder, ec)) return;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::Log::Error("Cannot create the save folder " + folder.string() + ": " + ec.message());
    return;
  }
  engine::Log::Info("save path : " + folder.string());
}

void DataManager::Initiate() {
  if (started_) return;
  // Set before any work, so a second call does nothing, even one made from a holder's own
  // start-up.
  started_ = true;
  CreateFolder();
  // The count is read again before each holder: a holder's start-up may change the list.
  for (size_t i = 0; i < GameDatasList.size(); ++i) {
    GameData* holder = GameDatasList[i].get();
    if (!holder) continue;
    // Loading comes before the HasData() question: a damaged record is moved aside during the
    // load, and the holder can then be given a new one. Initiate() comes last, when the record has
    // been loaded, created or migrated.
    holder->LoadData();
    if (!holder->HasData()) {
      holder->NewData();
    } else if (holder->HasUpdateData()) {
      holder->UpdateData();
      engine::Log::Error(holder->GetName() + " has Update!!");
    }
    holder->Initiate();
  }
}

void DataManager::LoadAllData() {
  for (size_t i = 0; i < GameDatasList.size(); ++i)
    if (GameData* holder = GameDatasList[i].get()) holder->LoadData();
}

void DataManager::SaveAllData() {
  for (size_t i = 0; i < GameDatasList.size(); ++i)
    if (GameData* holder = GameDatasList[i].get()) holder->SaveData();
}

// Goes through the holders and leaves the stored keys and files in place, unlike DeleteSave().
void DataManager::DeleteAllData() {
  for (size_t i = 0; i < GameDatasList.size(); ++i)
    if (GameData* holder = GameDatasList[i].get()) holder->NewData();
}

// Values kept aside as damaged go too, as they lie in the same folder or store. The folder is made
// again by the next file save.
void DataManager::DeleteSave() {
  if (SaveType != ESaveType::File) {
    engine::Prefs& prefs = engine().prefs();
    prefs.DeleteAll();
    prefs.Save();
    return;
  }
  std::filesystem::path folder = _savePath();
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return;
  engine::Log::Info("Folder exists. Deleting the folder...");
  // Not all or nothing: when it stops on an error, some of the files may already be gone.
  std::filesystem::remove_all(folder, ec);
  if (ec) {
    engine::Log::Error(ec.message());
    return;
  }
  engine::Log::Info("Folder deleted.");
}

void DataManager::OnPause(bool paused) {
  // Phones may end an application in the background without a quit notice, so this can be the last
  // chance to save.
  if (paused) SaveAllData();
}

void DataManager::OnQuit() { SaveAllData(); }
