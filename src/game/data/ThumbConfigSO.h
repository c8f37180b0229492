// The catalogue asset of the theme cards, in display order.
#pragma once

#include <memory>
#include <vector>

#include "game/data/GameConfig.h"
#include "game/data/ThumbConfigItem.h"

class ThumbConfigSO : public GameConfig {
  MIXSTAGE_CONFIG("ThumbConfigSO")

 public:
  using ThumbList = std::vector<std::shared_ptr<const ThumbConfigItem>>;

  // One card per theme, in display order.
  ThumbList Thumbs;

  // The first card whose Index equals index; null when none has it.
  const ThumbConfigItem* GetData(int index) const;
  // The Thumbs list itself, not a copy.
  const ThumbList& GetAllData() const { return Thumbs; }
};
