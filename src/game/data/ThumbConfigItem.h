// One theme card of the theme selection screen.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/data/ContentRef.h"
#include "game/data/Enums.h"

// A read-only catalogue record; a record made without designer values holds only CycleTime 4.8.
struct ThumbConfigItem {
  // Identifier of the card.
  int Index = 0;
  // The card's picture.
  SpriteRef Icon;
  // The stage background while this theme is played.
  SpriteRef BG;
  // The theme the card opens.
  ThemeEnum Theme = ThemeEnum::none;
  // The card's title.
  std::string Name;
  // Colour of the title (red, green, blue, alpha, each 0 to 1).
  engine::Color _textColor{0, 0, 0, 0};
  // Seconds of one verse cycle on the stage for this theme.
  float CycleTime = 4.8f;
  // The clip family ("day" or "night"): the game ignores it, the content checks rely on it.
  std::string Family;
};
