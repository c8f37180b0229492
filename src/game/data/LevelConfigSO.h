// The catalogue asset of level templates, handed out by level number with wrap-around.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/data/GameConfig.h"
#include "game/data/Level.h"

class LevelConfigSO : public GameConfig {
  MIXSTAGE_CONFIG("LevelConfigSO")

 public:
  // Level templates in order; level n is Levels[(n - 1) % size].
  std::vector<engine::Handle<Level>> Levels;

  // The template of level levelIndex (counted from 1, wrapping around). With no templates, or a
  // levelIndex below 1, logs an error and returns null; also null when the template is gone.
  Level* GetLevel(int levelIndex) const;
};
