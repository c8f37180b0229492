// One sound of the catalogue and the performer that plays it on the stage.
#pragma once

#include <string>

#include "game/data/ContentRef.h"
#include "game/data/Enums.h"

// A read-only catalogue record, shared by pointer with the stage, the palette and the performers.
struct CharacterSoundData {
  // Catalogue-wide identifier: palette icons, solo, performers and unlock lists all use it.
  int Index = 0;
  // The theme whose palette shows this sound.
  ThemeEnum Theme = ThemeEnum::none;
  // The sound starts locked until the player unlocks it for its theme.
  bool IsLock = false;
  // The performer's skeleton animation (with "Sound_1" and "Sound_2").
  SkeletonDataRef SkeletonData;
  // The performer's still picture, shown while it is muted.
  SpriteRef StandBySprite;
  // The palette icon while the sound is available.
  SpriteRef IconActive;
  // The palette icon while the sound is on the stage.
  SpriteRef IconDisable;
  // ESound member names of the two verses; matched ignoring letter case when played.
  std::string verse1Sound;
  std::string verse2Sound;
  // The musical role ("beats", "bass", ...): the game ignores it, the content checks rely on it.
  std::string Role;
};
