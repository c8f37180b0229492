// The five-star rating prompt: a star click lights the stars up to it one by one and concludes the
// rating by itself; the fifth star asks for an in-app review. The popup closes a little after. Each
// opening concludes once: star and rate clicks after that are ignored until it opens again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ReviewClient.h"
#include "game/ui/UIBase.h"

class RateUsPopup : public PopupBase {
  MIXSTAGE_COMPONENT(RateUsPopup, "RateUsPopup")
 public:
  std::vector<engine::Handle<engine::Button>> _btnArray;
  std::vector<engine::Handle<engine::Image>> _imgArray;
  std::string _goldStar, _silverStar;
  // Store identifiers; nothing reads them (the store page comes from the review service).
  std::string _androidId, _iosId;
  engine::Handle<engine::RectTransform> _panel;
  engine::Handle<engine::Node> _tfPortraitPos, _tfLandscapePos;
  engine::Handle<ReviewClient> _reviewClient;
  engine::Handle<engine::Button> _btnRate;
  engine::Handle<engine::Button> _btnNoThanks;
  // The chosen star: 0 for the first, 4 for the fifth.
  int _rateCount = 0;

  // Seconds between two stars lighting up.
  static constexpr double kStarStep = 0.1;
  // The rate button's opacity while it cannot be pressed.
  static constexpr float kDisabledAlpha = 0.45f;

  void OnShow() override;
  void OnHide() override;
  // Concludes the rating with star index `rateCount`; nothing once this opening has concluded.
  void RateForUs(int rateCount);

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Start() override;

 private:
  // The rate button's interactable switch, and its look with it.
  void SetRateButtonEnabled(bool enabled);
  void OnChooseStar(int star);
  engine::Task IEChooseStar();
  engine::Task IERate(int rateCount);

  // This opening has concluded its rating (a review may be on its way, the popup is about to close).
  bool _concluded = false;
};
