/*
 * Forwards a designer-wired action to the live SecondaryAdsManager, looked up through its static
 * handle at each call, so a manager created or destroyed between calls is noticed.
 */
#include "game/ads/AdsActions.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/ads/SecondaryAdsManager.h"

void AdsActions::LoadBannerAds() {
  if (SecondaryAdsManager* secondary = SecondaryAdsManager::instance.get()) {
    secondary->LoadBannerAds();
    return;
  }
  engine::Log::Warning("AdsActions: there is no SecondaryAdsManager; the collapsible banner is not loaded");
}

void AdsActions::Register(engine::ComponentRegistry& classes) {
  classes.Add<AdsActions>().Action("LoadBannerAds", [](AdsActions& a, const engine::Json&) { a.LoadBannerAds(); });
}
