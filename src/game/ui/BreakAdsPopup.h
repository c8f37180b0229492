// The ad break of the stage's play loop: it freezes scaled time, counts two seconds down on real
// time, offers the "break_ads" interstitial, and when that is over restores the time and hands back
// to the stage.
#pragma once

#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

class BreakAdsPopup : public PopupBase {
  MIXSTAGE_COMPONENT(BreakAdsPopup, "BreakAdsPopup")
 public:
  engine::Handle<engine::Text> _txtText;

  static constexpr const char* kPlacement = "break_ads";

  void OnShow() override;
  void OnHide() override;

  void Fields(engine::FieldVisitor& visitor) override;

 private:
  void ShowAds();
};

// "Show ads after {n}s".
std::string BreakAdsLabel(int seconds);
