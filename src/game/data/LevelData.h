// The holder of the level record: the current and highest level numbers, stored under "LevelData".
#pragma once

#include <optional>

#include "game/data/GameData.h"
#include "game/data/LevelSaveData.h"

class LevelData : public GameData {
  MIXSTAGE_COMPONENT(LevelData, "LevelData")
 public:
  void Fields(engine::FieldVisitor& visitor) override;

  // The live record; made and saved if missing.
  LevelSaveData* GetLevelSave() { return &Record(); }
  // Replaces the live record without saving; nothing leaves none.
  void SetLevelSave(std::optional<LevelSaveData> record) { _levelSave = std::move(record); }

  // Stores the record under "LevelData".
  void SaveData() override;
  // The record becomes the one stored under "LevelData", or none when nothing is stored.
  void LoadData() override;
  // A new record at level 1 with highest level 0; saved.
  void NewData() override;

  int GetCurrentLevel() { return Record().currentLevel; }
  // Read and set the two numbers without saving.
  int GetCurrentLevelId() { return Record().currentLevel; }
  void SetCurrentLevelId(int value) { Record().currentLevel = value; }
  int GetHighestLevelId() { return Record().highestLevel; }
  void SetHighestLevelId(int value) { Record().highestLevel = value; }
  // The highest level catches up with the current one, the current one advances; saved.
  void PassLevel();

 private:
  LevelSaveData& Record();

  std::optional<LevelSaveData> _levelSave;
};
