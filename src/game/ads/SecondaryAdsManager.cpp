// The ad manager's interstitial and collapsible banner; every event arrives on the frame loop.
#include "game/ads/SecondaryAdsManager.h"

#include <exception>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ads/AdReports.h"
#include "game/ads/AdsInterval.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/RemoteConfigControl.h"
#include "services/ServiceHub.h"

namespace {

// Keeps one interstitial loaded ahead of its show and runs one collapsible banner. Awake starts
// the first interstitial load; OnInterstitialLoaded keeps the answer or schedules a retry, Show
// puts it up, and OnInterstitialOver completes the caller and schedules the next load. A shown
// interstitial's completion waits in actionFullAds and goes through Complete, which skips an empty
// callback and logs a std::exception, so the step that called it still finishes. The banner passes
// through CreateBannerView, LoadInto and SubscribeBanner, and its events drive the retries, the
// reload gate and the use of the bottom strip.
void Complete(const SecondaryAdsManager::Callback& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("SecondaryAdsManager: a caller's callback failed: ") + e.what());
  }
}

services::AdManagerSdk& AdManager() { return services::ServiceHub::Of(engine::Engine::Current()).admanager(); }

}  // namespace

void SecondaryAdsManager::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("doneAdsInterval", doneAdsInterval);
  visitor.Field("doneCollapInterval", doneCollapInterval);
  visitor.Field("isDebug", isDebug);
  visitor.Field("isBannerShowing", isBannerShowing);
  visitor.Field("interstitialRetryAttempt", interstitialRetryAttempt);
  visitor.Field("bannerRetryAttempt", bannerRetryAttempt);
}

const services::AdManagerSettings& SecondaryAdsManager::Units() const {
  return services::ServiceHub::Of(engine()).settings().settings.admanager;
}

void SecondaryAdsManager::Awake() {
  if (instance && instance.get() != this) {
    engine::Destroy(node());
    return;
  }
  instance = engine::Handle<SecondaryAdsManager>(this);
  engine().scenes().KeepAcrossLoads(node());
  // Set before Initialize and the first load, because the handlers below change fields without a
  // lock.
  AdManager().SetRaiseEventsOnFrameLoop(true);
  AdManager().Initialize([] { engine::Log::Info("Ad manager initialised"); });
  // With isDebug set here the load cycle never starts, so interstitialAd stays null and Show
  // completes its callers at once.
  if (!isDebug) LoadInterstitialAd();
}

void SecondaryAdsManager::OnDestroy() {
  if (instance.address() != this) return;
  if (interstitialAd) {
    interstitialAd->on_closed.Unsubscribe(this);
    interstitialAd->on_failed_to_show.Unsubscribe(this);
  }
  UnsubscribeBanner();
  instance.reset();
  *actionFullAds = nullptr;
}

void SecondaryAdsManager::After(double seconds, std::function<void()> fn) {
  StartTask(AfterTask(seconds, std::move(fn)));
}

// `fn` is taken by value so that the coroutine's frame owns it across the wait; a reference could
// dangle by the time it runs.
engine::Task SecondaryAdsManager::AfterTask(double seconds, std::function<void()> fn) {
  co_await engine::WaitRealtime(seconds);
  fn();
}

// --- interstitial --------------------------------------------------------------------------------

void SecondaryAdsManager::LoadInterstitialAd() {
  ForgetInterstitial();
  services::AdRequest request;
  request.keywords = {kRequestKeyword};
  // The number and the loading flag are set before the call, so even an answer given during it
  // would be accepted.
  const uint64_t id = ++_interRequest;
  _interLoading = true;
  engine::Handle<SecondaryAdsManager> self(this);
  AdManager().LoadInterstitial(
      Units().interstitial_unit, request,
      [self, id](std::shared_ptr<services::AdManagerInterstitial> loaded, std::optional<services::AdError> error) {
        if (SecondaryAdsManager* m = self.get()) m->OnInterstitialLoaded(id, std::move(loaded), error);
      });
}

void SecondaryAdsManager::OnInterstitialLoaded(uint64_t request,
                                               std::shared_ptr<services::AdManagerInterstitial> loaded,
                                               std::optional<services::AdError> error) {
  // With request 2 under way, an answer to request 1 fails the first test, and a second answer to
  // 2 fails the other. The unwanted ad is destroyed, unless it is the very one already held.
  if (request != _interRequest || !_interLoading) {
    engine::Log::Info("Ad manager interstitial: an answer to an old or answered request is ignored");
    if (loaded && loaded != interstitialAd) loaded->Destroy();
    return;
  }
  _interLoading = false;
  if (error || !loaded) {
    engine::Log::Error("interstitial ad failed to load an ad with error : " +
                       (error ? error->message : std::string("no advertisement")));
    // Counted before the wait: the first failure passes 1 to RetryDelaySeconds, the third in a row
    // 3, and a success starts again from 0.
    ++interstitialRetryAttempt;
    After(RetryDelaySeconds(interstitialRetryAttempt), [this] { LoadInterstitialAd(); });
    return;
  }
  interstitialRetryAttempt = 0;
  interstitialAd = std::move(loaded);
  // A raw pointer, compared but never dereferenced: a shared_ptr captured in the ad's own handlers
  // would keep the ad alive through itself.
  const services::AdManagerInterstitial* which = interstitialAd.get();
  interstitialAd->on_closed.Subscribe(this, [this, which] { OnInterstitialOver(which); });
  interstitialAd->on_failed_to_show.Subscribe(this,
                                              [this, which](const services::AdError&) { OnInterstitialOver(which); });
}

void SecondaryAdsManager::ForgetInterstitial() {
  if (!interstitialAd) return;
  // Unsubscribed first, so that taking the ad down cannot come back into OnInterstitialOver.
  interstitialAd->on_closed.Unsubscribe(this);
  interstitialAd->on_failed_to_show.Unsubscribe(this);
  // An advertisement taken down while it is up still owes its caller the completion.
  if (_shown == interstitialAd.get()) {
    _shown = nullptr;
    Complete(std::exchange(*actionFullAds, nullptr));
  }
  interstitialAd->Destroy();
  interstitialAd.reset();
}

void SecondaryAdsManager::ShowAdInter(Callback action) {
  if (!doneAdsInterval) {
    Complete(action);
    return;
  }
  Show(std::move(action));
}

void SecondaryAdsManager::ShowAdInterAsAOA(Callback action) { Show(std::move(action)); }

void SecondaryAdsManager::Show(Callback action) {
  // One already up keeps its pending callback; this request completes at once.
  if (_shown) {
    Complete(action);
    return;
  }
  if (!interstitialAd || !interstitialAd->CanShowAd()) {
    engine::Log::Error("Interstitial ad is not ready yet.");
    Complete(action);
    return;
  }
  AppOpenAdManager::ResumeFromAds = true;
  doneAdsInterval = false;
  *actionFullAds = std::move(action);
  // The callback and _shown are in place before Show, so a failure raised during the call already
  // finds what it has to complete.
  _shown = interstitialAd.get();
  interstitialAd->Show();
}

void SecondaryAdsManager::OnInterstitialOver(const services::AdManagerInterstitial* which) {
  // An event from an ad that has since been replaced must not complete the current one's caller.
  if (which != interstitialAd.get()) return;
  if (_shown == which) _shown = nullptr;
  if (*actionFullAds) {
    // The slot is emptied and the interval started before the callback runs, so a callback that
    // asks for another interstitial meets a closed gate and cannot have its new completion
    // overwritten.
    Callback done = std::exchange(*actionFullAds, nullptr);
    SetAdsInterval();
    Complete(done);
  }
  AppOpenAdManager::ResumeFromAds = false;
  // The finished ad stays held until this load forgets it, which keeps its destruction out of its
  // own event handler.
  After(0.5, [this] { LoadInterstitialAd(); });
}

void SecondaryAdsManager::SetAdsInterval() {
  // The length is read at each call, so a newly fetched value (25 by default) counts from the next
  // interval on.
  AdsInterval::Close(*this, doneAdsInterval, RemoteConfigControl::Values().ads_interval_android);
}

// --- collapsible banner --------------------------------------------------------------------------

void SecondaryAdsManager::SetCollapInterval() {
  AdsInterval::Close(*this, doneCollapInterval, RemoteConfigControl::Values().collap_capping);
}

void SecondaryAdsManager::CreateBannerView() {
  if (bannerViewAd) DestroyBanner();
  services::AdManagerSdk& network = AdManager();
  bannerViewAd = network.CreateBannerView(Units().banner_unit, network.FullWidthAnchoredSize());
  _bannerLoaded = false;
  // The new view starts hidden.
  isBannerShowing = true;
  // The flag was forced to true because HideBanner returns at once when it is false. With
  // _bannerLoaded false the view does not hold the strip, so the facade is not called.
  HideBanner();
}

void SecondaryAdsManager::HideBanner() {
  if (!isBannerShowing) return;
  // Read before the flag changes, since HoldsBottomStrip depends on it.
  const bool held = HoldsBottomStrip();
  isBannerShowing = false;
  if (bannerViewAd) bannerViewAd->Hide();
  if (held) FreeBottomStrip();
}

void SecondaryAdsManager::FreeBottomStrip() {
  if (AdsManager* facade = AdsManager::instance.get()) facade->RestoreBannerUnderStrip();
}

void SecondaryAdsManager::ShowBanner() {
  if (isBannerShowing || !bannerViewAd) return;
  isBannerShowing = true;
  bannerViewAd->Show();
}

void SecondaryAdsManager::LoadBannerAds() {
  if (isDebug) return;
  // A reused view drops its handlers here because LoadInto subscribes them again.
  if (bannerViewAd) UnsubscribeBanner();
  else CreateBannerView();
  LoadInto(true);
}

void SecondaryAdsManager::ReloadBanner() {
  // The old view goes before the conditions are tested, so a reload that is switched off or gated
  // leaves no collapsible banner at all.
  DestroyBanner();
  if (isDebug || RemoteConfigControl::Values().collap_on_off == 0 || !doneCollapInterval) return;
  CreateBannerView();
  LoadInto(false);
}

void SecondaryAdsManager::LoadInto(bool log) {
  services::AdRequest request;
  request.extras["collapsible"] = "bottom";
  if (log) engine::Log::Info("Loading banner ad.");
  bannerViewAd->LoadAd(request);
  SubscribeBanner();
  // Shown before the answer arrives; the strip counts as held only once on_loaded sets
  // _bannerLoaded.
  ShowBanner();
}

void SecondaryAdsManager::DestroyBanner() {
  if (!bannerViewAd) return;
  engine::Log::Info("Destroying banner ad.");
  const bool held = HoldsBottomStrip();
  UnsubscribeBanner();
  bannerViewAd->Destroy();
  bannerViewAd.reset();
  _bannerLoaded = false;
  // Called last, when HoldsBottomStrip is already false, so the facade finds the strip free.
  if (held) FreeBottomStrip();
}

void SecondaryAdsManager::SubscribeBanner() {
  services::AdManagerBannerView* view = bannerViewAd.get();
  view->on_loaded.Subscribe(this, [this] {
    bannerRetryAttempt = 0;
    _bannerLoaded = true;
    if (AdsManager* facade = AdsManager::instance.get()) facade->HideBanner();
  });
  view->on_load_failed.Subscribe(this, [this](const services::AdError& error) {
    engine::Log::Error("================================Banner view failed to load an ad with error : " +
                       error.message);
    ++bannerRetryAttempt;
    // The retry obeys the remote switch and the gate; if either stops it, no further retry is
    // scheduled.
    After(RetryDelaySeconds(bannerRetryAttempt), [this] { ReloadBanner(); });
  });
  view->on_paid.Subscribe(this, [this, view](const services::AdRevenue& revenue) {
    ReportAdManagerBannerRevenue(services::ServiceHub::Of(engine()).analytics(), view->response_info(), view->unit(),
                                 revenue.value_micros);
  });
  view->on_full_screen_opened.Subscribe(this, [this] { SetCollapInterval(); });
}

void SecondaryAdsManager::UnsubscribeBanner() {
  if (!bannerViewAd) return;
  bannerViewAd->on_loaded.Unsubscribe(this);
  bannerViewAd->on_load_failed.Unsubscribe(this);
  bannerViewAd->on_paid.Unsubscribe(this);
  bannerViewAd->on_full_screen_opened.Unsubscribe(this);
}
