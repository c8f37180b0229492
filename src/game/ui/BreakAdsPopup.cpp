/*
 * Runs the ad break as a chain of callbacks. OnShow stops scaled time and puts the other ads away,
 * ShowAds schedules the label change and the interstitial, and the end of the interstitial calls
 * OnHide, which undoes the freeze.
 */
#include "game/ui/BreakAdsPopup.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/AdCalls.h"
#include "game/ui/FrameWorkUtility.h"
#include "game/ui/UIManager.h"

std::string BreakAdsLabel(int seconds) { return "Show ads after " + std::to_string(seconds) + "s"; }

void BreakAdsPopup::Fields(engine::FieldVisitor& visitor) {
  PopupBase::Fields(visitor);
  visitor.Field("_txtText", _txtText);
}

void BreakAdsPopup::OnShow() {
  engine().time().time_scale = 0;
  FrameWorkUtility::SetActive(_canvasGroup.get(), true);
  _isShowing = true;
  AdCalls::HideBanner();
  AdCalls::HideAndStopCollap();
  ShowAds();
}

void BreakAdsPopup::ShowAds() {
  if (_txtText) _txtText->text = BreakAdsLabel(2);
  // The callbacks test this handle because they run later, when the popup may already be gone.
  engine::Handle<BreakAdsPopup> self(this);
  // Real-time timers: they run while the time scale is 0.
  engine().tweens().DelayedCall(
      1,
      [self] {
        if (self && self->_txtText) self->_txtText->text = BreakAdsLabel(1);
      },
      true, this);
  // Both delays count from the same moment: the label reads 2s at 0, 1s at 1, and the interstitial
  // is requested at 2.
  engine().tweens().DelayedCall(
      2,
      [self] {
        if (!self) return;
        AdCalls::ShowInterstitial(kPlacement, [self] {
          if (self) self->OnHide();
        });
      },
      true, this);
}

void BreakAdsPopup::OnHide() {
  engine().time().time_scale = 1;
  FrameWorkUtility::SetActive(_canvasGroup.get(), false);
  _isShowing = false;
  AdCalls::ShowCollap();
  if (auto* stage = UIManager::Instance()->GetScreen<ScreenInGame>()) stage->BackFromBreakAds();
}
