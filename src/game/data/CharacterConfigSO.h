// The catalogue asset of every sound of every theme, in palette order.
#pragma once

#include <memory>
#include <vector>

#include "game/data/CharacterSoundData.h"
#include "game/data/GameConfig.h"

class CharacterConfigSO : public GameConfig {
  MIXSTAGE_CONFIG("CharacterConfigSO")

 public:
  // Every sound of every theme in one flat list; a theme's palette follows this order.
  std::vector<std::shared_ptr<const CharacterSoundData>> Characters;

  // The first record whose Index equals index, whatever its theme; null when none has it.
  const CharacterSoundData* GetData(int index) const;
  // A new list of the theme's records in list order, sharing them with the asset; empty when none.
  std::vector<const CharacterSoundData*> GetAllDataTheme(ThemeEnum theme) const;
  // GetAllDataTheme(ThemeEnum::Theme1).
  std::vector<const CharacterSoundData*> GetAllDataTheme1() const;
};
