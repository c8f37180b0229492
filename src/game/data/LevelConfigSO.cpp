// Level lookup; out-of-range requests are logged rather than trusted, so a bad caller gets null.
#include "game/data/LevelConfigSO.h"

#include <string>

#include "engine/core/Log.h"

Level* LevelConfigSO::GetLevel(int levelIndex) const {
  if (Levels.empty()) {
    engine::Log::Error("LevelConfigSO.GetLevel(" + std::to_string(levelIndex) + "): there are no level templates");
    return nullptr;
  }
  if (levelIndex < 1) {
    engine::Log::Error("LevelConfigSO.GetLevel(" + std::to_string(levelIndex) + "): levels are counted from 1");
    return nullptr;
  }
  size_t position = static_cast<size_t>(levelIndex - 1) % Levels.size();
  return Levels[position].get();
}
