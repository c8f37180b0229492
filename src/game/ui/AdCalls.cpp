/*
 * Forwards the views' ad requests to AdsManager or to the MRECCollapManager. Each facade call
 * fetches the instance afresh and tests it, so without one the show and hide calls do nothing and
 * the query answers false. The two overlay calls go through Instance() and make no such test.
 */
#include "game/ui/AdCalls.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/ads/AdsManager.h"
#include "game/ads/MRECCollapManager.h"

namespace AdCalls {

void ShowInterstitial(const std::string& placement, std::function<void()> done) {
  if (AdsManager* ads = AdsManager::instance.get()) {
    ads->ShowAdUnit(std::move(done), placement, nullptr, false);
    return;
  }
  engine::Log::Warning("There is no ad facade; the " + placement + " opportunity ends at once.");
  // Callers may depend on done to go on, as BreakAdsPopup does to restore the time scale. An empty
  // function is skipped, since calling one throws.
  if (done) done();
}

void HideBanner() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->HideBanner();
}

bool CanShowInterstitial() {
  AdsManager* ads = AdsManager::instance.get();
  return ads && ads->CanShowInter();
}

void SetDone() {
  if (AdsManager* ads = AdsManager::instance.get()) {
    ads->SetDone();
    return;
  }
  engine::Log::Warning("There is no ad facade; the interstitial gate is not opened.");
}

void ShowMrecForOrientation() {
  AdsManager* ads = AdsManager::instance.get();
  if (!ads) return;
  if (engine::Engine::Current().device().orientation() == engine::Orientation::Portrait) ads->ShowMRECsBottom();
  else ads->ShowMRECsLeft();
}

void ShowMrecBottom() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowMRECsBottom();
}

void HideMrecs() {
  if (AdsManager* ads = AdsManager::instance.get()) ads->HideMRECs();
}

void ShowCollap() { GamePortrait::MRECCollapManager::Instance()->ShowCollap(); }

void HideAndStopCollap() { GamePortrait::MRECCollapManager::Instance()->HideAndStopCollap(); }

}  // namespace AdCalls
