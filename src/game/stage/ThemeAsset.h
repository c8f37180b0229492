// One theme's stage art, a record of the theme-art holder: the four stage buttons, the table under
// the slots, the two stage boards, whether the stage light is on and how fast the speakers pump.
#pragma once

#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"
#include "game/data/Enums.h"

struct ThemeAsset {
  ThemeEnum Theme = ThemeEnum::none;
  // Picture paths; an empty one leaves its image as it is.
  std::string BtnHome;
  std::string BtnTutorial;
  std::string BtnSetting;
  std::string BtnReset;
  std::string Table;
  std::string Stage1;
  std::string Stage2;
  bool LightActive = false;
  // Playback speed of both speakers' animations; 1 is their own speed.
  float SpeakerTimeScale = 1;

  // Every field above, the pictures as resources.
  void Fields(engine::FieldVisitor& visitor) {
    visitor.Field("Theme", Theme);
    visitor.Resource<engine::Sprite>("BtnHome", BtnHome);
    visitor.Resource<engine::Sprite>("BtnTutorial", BtnTutorial);
    visitor.Resource<engine::Sprite>("BtnSetting", BtnSetting);
    visitor.Resource<engine::Sprite>("BtnReset", BtnReset);
    visitor.Resource<engine::Sprite>("Table", Table);
    visitor.Resource<engine::Sprite>("Stage1", Stage1);
    visitor.Resource<engine::Sprite>("Stage2", Stage2);
    visitor.Field("LightActive", LightActive);
    visitor.Field("SpeakerTimeScale", SpeakerTimeScale);
  }
};
