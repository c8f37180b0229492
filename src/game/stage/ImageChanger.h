// Re-dresses the stage for its theme from the theme's ThemeAsset: the four buttons, the table, the two
// stage boards, the light and the speakers' speed.
#pragma once

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "game/data/Enums.h"

class ImageChanger : public engine::Component {
  MIXSTAGE_COMPONENT(ImageChanger, "ImageChanger")
 public:
  // Designer fields, in declaration order: the images that receive the pictures, the light's node and
  // the speakers.
  engine::Handle<engine::Image> _imgBtnHome;
  engine::Handle<engine::Image> _imgBtnTutorial;
  engine::Handle<engine::Image> _imgBtnSetting;
  engine::Handle<engine::Image> _imgBtnReset;
  engine::Handle<engine::Image> _imgTable;
  engine::Handle<engine::Image> _imgStage1;
  engine::Handle<engine::Image> _imgStage2;
  engine::Handle<engine::Node> _goLight;
  engine::Handle<engine::SkeletonAnimation> _speaker1;
  engine::Handle<engine::SkeletonAnimation> _speaker2;

  // Every field above.
  void Fields(engine::FieldVisitor& visitor) override;

  // The theme's seven pictures, light and speaker speed; a theme without a record changes nothing.
  void UpdateImage(ThemeEnum theme);
  // Waits half a second, then follows the stage's theme changes (ThemeChangeRegistration.h).
  engine::Task IERegisterEvent();

 protected:
  // Registration starts whenever the changer becomes active, its creation included; a deactivation
  // stops a registration still waiting.
  void OnEnable() override;
};
