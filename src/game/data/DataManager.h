// The game's data registry and persistence service: hands out catalogue assets and record holders by
// exact type, and stores each record under a text key in the preference store (Base64 of its JSON) or
// in one scrambled file per record under <data folder>/Save. Loads or creates every record at start-up
// and saves them all when the application goes to the background or quits. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/MonoSingleton.h"
#include "game/data/GameConfig.h"
#include "game/data/GameData.h"
#include "game/data/SaveForms.h"

// The back-end used for every record.
enum class ESaveType : int32_t { Preferences = 0, File = 1 };

// Catalogue assets are resources at this prefix followed by their class ("Configs/ThumbConfigSO").
inline constexpr std::string_view kConfigPathPrefix = "Configs/";

// The member's name ("Preferences", "File"); "" for other values.
std::string_view NameOf(ESaveType value);

class DataManager : public MonoSingleton<DataManager> {
  MIXSTAGE_COMPONENT(DataManager, "DataManager")
 public:
  // The back-end for every record; designer-set, by number or by name ("Preferences" / "File").
  ESaveType SaveType = ESaveType::Preferences;
  // The registered catalogue assets; designer-set as resource paths (kConfigPathPrefix followed by
  // the asset's class), under which the program adds the catalogue's assets to the resources.
  std::vector<std::shared_ptr<GameConfig>> GameConfigsList;
  // The registered record holders, in start-up order; designer-set.
  std::vector<engine::Handle<GameData>> GameDatasList;

  void Fields(engine::FieldVisitor& visitor) override;

  // The persistent data folder followed by "/Save".
  std::filesystem::path _savePath() const;

  // The registered catalogue asset whose class is exactly T, or null (nothing logged when none is).
  template <class T>
  T* GetConfig();
  // The registered record holder whose class is exactly T, or null (nothing logged when none is).
  template <class T>
  T* GetData();

  // Stores the record under `key` in the active back-end, replacing what was there.
  template <class T>
  void SaveData(const std::string& key, const T& record);
  // The record stored under `key` in the active back-end, or nothing. A stored value that cannot be
  // decoded is logged as an error, kept aside unchanged and removed, so HasData(key) turns false.
  template <class T>
  std::optional<T> LoadData(const std::string& key);
  template <class T>
  std::optional<T> LoadDataFromFile(const std::string& key);
  template <class T>
  std::optional<T> LoadDataFromPreferences(const std::string& key);

  // Scrambles the UTF-8 bytes and writes them as the whole file <_savePath>/<key>.txt, atomically;
  // makes the folder again when it is gone. A failure is logged as an error, once until a save works.
  void SaveDataToFile(const std::string& key, std::vector<uint8_t> data);
  // Stores the Base64 text under `key` in the preference store and flushes the store.
  void SaveDataToPreferences(const std::string& key, const std::string& data);
  // XOR with ScrambleKey(), in place; applying it twice restores the data.
  void SimpleEncrypt(std::span<uint8_t> data);
  // The device's unique identifier, or when it is empty this installation's stable fallback one.
  std::string ScrambleKey();

  // Whether a record is stored under `key` in the active back-end.
  bool HasData(const std::string& key);
  // LoadData() of every holder.
  void LoadAllData();
  // SaveData() of every holder, in list order.
  void SaveAllData();
  // NewData() of every holder: each record is reset to its defaults and saved.
  void DeleteAllData();
  // File back-end: deletes the Save folder and everything in it. Preference store: deletes every key,
  // those of other subsystems included. Records in memory are kept.
  void DeleteSave();
  // File back-end: makes the Save folder when it is missing and logs "save path : <path>".
  void CreateFolder();

 protected:
  // Start-up: the folder, then for each holder load, create when missing (or migrate), initiate.
  // Runs once per manager even when the singleton base calls it twice.
  void Initiate() override;
  // Going to the background saves every record; coming back saves nothing.
  void OnPause(bool paused) override;
  // Quitting saves every record.
  void OnQuit() override;

 private:
  std::filesystem::path RecordFile(const std::string& key) const;
  // The JSON object stored under `key` in `from`, or nothing (absent, or undecodable and kept aside).
  std::optional<RecordJson> ReadStoredJson(const std::string& key, ESaveType from);
  // Logs why the value under `key` cannot be read, moves it aside unchanged and removes it.
  void KeepAside(const std::string& key, ESaveType from, const std::string& reason);
  template <class T>
  std::optional<T> LoadDataFrom(const std::string& key, ESaveType from);
  void ReportMissing(std::string_view kind, std::string_view type_name);

  bool started_ = false;
  bool file_saves_failing_ = false;  // the last save file could not be written
  std::string installation_id_;
};

template <class T>
T* DataManager::GetConfig() {
  for (const std::shared_ptr<GameConfig>& entry : GameConfigsList) {
    if (!entry || entry->TypeName() != T::kTypeName) continue;
    if (auto* match = dynamic_cast<T*>(entry.get())) return match;
    ReportMissing("GameConfig", T::kTypeName);
    return nullptr;
  }
  return nullptr;
}

template <class T>
T* DataManager::GetData() {
  for (const engine::Handle<GameData>& entry : GameDatasList) {
    GameData* holder = entry.get();
    if (!holder || holder->TypeName() != T::kTypeName) continue;
    if (auto* match = dynamic_cast<T*>(holder)) return match;
    ReportMissing("GameData", T::kTypeName);
    return nullptr;
  }
  return nullptr;
}

template <class T>
void DataManager::SaveData(const std::string& key, const T& record) {
  std::string text = CompactJson(WriteRecord(record));
  if (SaveType == ESaveType::File) {
    SaveDataToFile(key, std::vector<uint8_t>(text.begin(), text.end()));
    return;
  }
  SaveDataToPreferences(key, ToPreferenceForm(text));
}

template <class T>
std::optional<T> DataManager::LoadData(const std::string& key) {
  return LoadDataFrom<T>(key, SaveType);
}

template <class T>
std::optional<T> DataManager::LoadDataFromFile(const std::string& key) {
  return LoadDataFrom<T>(key, ESaveType::File);
}

template <class T>
std::optional<T> DataManager::LoadDataFromPreferences(const std::string& key) {
  return LoadDataFrom<T>(key, ESaveType::Preferences);
}

template <class T>
std::optional<T> DataManager::LoadDataFrom(const std::string& key, ESaveType from) {
  std::optional<RecordJson> json = ReadStoredJson(key, from);
  if (!json) return std::nullopt;
  std::string error;
  std::optional<T> record = RecordFromJson<T>(*json, error);
  if (!record) KeepAside(key, from, error);
  return record;
}
