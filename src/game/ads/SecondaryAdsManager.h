// The ad manager's two formats: the interstitial the facade falls back on when the mediation one is
// not ready, with its own interval gate, and the collapsible banner at the bottom of the screen, with
// its own gate for reloading after the player opened it ("collap_capping") and its remote switch
// ("collap_on_off"). Failed loads retry with back-off.
//
// A persistent singleton of its own kind, like the facade; its registration and static state belong to
// the current engine (EngineLocal.h). It asks the ad manager to raise these formats' events on the
// frame loop, so it lives on the frame-loop thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Task.h"
#include "services/ServicesSettings.h"
#include "services/ads/AdManagerSdk.h"

class SecondaryAdsManager : public engine::Component {
  MIXSTAGE_COMPONENT(SecondaryAdsManager, "SecondaryAdsManager")
 public:
  using Callback = std::function<void()>;

  static inline engine::EngineHandle<SecondaryAdsManager> instance;
  // Pending completion of the shown interstitial.
  static inline engine::EngineLocal<Callback> actionFullAds;

  // The targeting keyword of every interstitial request.
  static constexpr const char* kRequestKeyword = "music game";

  // Interstitials may be shown (the interval has elapsed).
  bool doneAdsInterval = true;
  // The collapsible banner may be reloaded.
  bool doneCollapInterval = true;
  // Test mode: nothing is loaded.
  bool isDebug = false;

  // Runs `action` exactly once: at once when the gate is closed, no interstitial is ready or one is
  // already up; otherwise when the shown interstitial closes or fails to show.
  void ShowAdInter(Callback action);
  // The same without the interval gate.
  void ShowAdInterAsAOA(Callback action);
  void SetAdsInterval();
  void SetCollapInterval();

  void LoadBannerAds();
  // Destroys the view, then loads a new one unless in test mode, switched off remotely or gated.
  void ReloadBanner();
  void DestroyBanner();
  void ShowBanner();
  void HideBanner();

  // The collapsible banner is loaded and on screen: it holds the bottom strip, where the facade's
  // banner would lie under it, so the facade keeps its own banner back meanwhile.
  bool HoldsBottomStrip() const { return bannerViewAd && isBannerShowing && _bannerLoaded; }

  // An interstitial of this controller is on screen.
  bool IsShowing() const { return _shown != nullptr; }
  const std::shared_ptr<services::AdManagerInterstitial>& interstitial() const { return interstitialAd; }
  const std::shared_ptr<services::AdManagerBannerView>& banner_view() const { return bannerViewAd; }

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadInterstitialAd();
  void OnInterstitialLoaded(uint64_t request, std::shared_ptr<services::AdManagerInterstitial> loaded,
                            std::optional<services::AdError> error);
  void ForgetInterstitial();
  void Show(Callback action);
  void OnInterstitialOver(const services::AdManagerInterstitial* which);
  void CreateBannerView();
  void LoadInto(bool log);
  void SubscribeBanner();
  void UnsubscribeBanner();
  // The bottom strip is free again: the facade's banner comes back if it is meant to show.
  void FreeBottomStrip();
  void After(double seconds, std::function<void()> fn);
  engine::Task AfterTask(double seconds, std::function<void()> fn);
  const services::AdManagerSettings& Units() const;

  std::shared_ptr<services::AdManagerInterstitial> interstitialAd;
  std::shared_ptr<services::AdManagerBannerView> bannerViewAd;
  bool isBannerShowing = false;
  // The current view has an advertisement (its load answered).
  bool _bannerLoaded = false;
  int interstitialRetryAttempt = 0;
  int bannerRetryAttempt = 0;
  // The interstitial on screen, from its show until its close or failure.
  const services::AdManagerInterstitial* _shown = nullptr;
  // Only the answer to the latest interstitial request counts, and only once.
  uint64_t _interRequest = 0;
  bool _interLoading = false;
};
