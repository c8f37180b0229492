// The help panel the stage's tutorial button opens: pops in at the orientation's anchor over an MREC
// at the bottom (banner and overlay away), and its close buttons work once the pop-in has ended.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

class TutorialPopup : public PopupBase {
  MIXSTAGE_COMPONENT(TutorialPopup, "TutorialPopup")
 public:
  engine::Handle<engine::Button> _closeButton, _closeButton2;
  engine::Handle<engine::RectTransform> _panel;
  float _moveDuration = 0.3f;
  engine::Handle<engine::Node> _tfPortraitPos, _tfLandscapePos;

  void OnInit(UIManager* uiManager) override;
  void OnShow() override;
  // The first close button (the second where there is no first).
  engine::Button* CloseButton() override { return _closeButton ? _closeButton.get() : _closeButton2.get(); }
  // Pops out; the overlay cycle and the base hide follow when the pop-out ends.
  void OnHide() override;

  void Fields(engine::FieldVisitor& visitor) override;

 private:
  void ClickClose();
};
