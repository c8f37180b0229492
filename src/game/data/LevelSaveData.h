// The persisted level record: the current and the highest level number, stored in this order.
#pragma once

#include <cstdint>
#include <string>

#include "game/data/RecordJson.h"

struct LevelSaveData {
  int32_t currentLevel = 0;
  int32_t highestLevel = 0;

  LevelSaveData() = default;
  LevelSaveData(int32_t currentLevelId, int32_t highestLevelId)
      : currentLevel(currentLevelId), highestLevel(highestLevelId) {}
  bool operator==(const LevelSaveData&) const = default;
};

// The stored form: {"currentLevel":..,"highestLevel":..}.
RecordJson WriteRecord(const LevelSaveData& record);
// Reads a stored record into `out` (which keeps its values for missing members); false with `error`
// set when the JSON is not a level record.
bool ReadRecord(const RecordJson& json, LevelSaveData& out, std::string& error);
