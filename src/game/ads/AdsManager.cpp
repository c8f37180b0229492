// The facade's start-up, the interstitial opportunity, the interval gate and the rewarded flow. The
// banner and the MREC are in AdsManagerViews.cpp.
#include "game/ads/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdReports.h"
#include "game/ads/AdsInterval.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "services/ServiceHub.h"
#include "services/ads/MediationSdk.h"
#include "services/analytics/AnalyticsSink.h"
#include "services/toasts/Toasts.h"

namespace {

// Runs a network event's handling; whatever it throws is logged and goes no further.
template <class Fn>
void Guarded(const char* event, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("AdsManager ") + event + ": " + e.what());
  }
}

// Runs a caller's callback; what it throws is logged, so the facade's own bookkeeping goes on.
void Complete(const AdsManager::Callback& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("AdsManager: a caller's callback failed: ") + e.what());
  }
}

// Runs a pending callback once: it is moved out first, so a callback that asks again is not lost.
void RunOnce(AdsManager::Callback& slot) { Complete(std::exchange(slot, nullptr)); }

}  // namespace

// Doubles with each attempt up to the cap: with a cap of 6, attempts 1, 2 and 3 give 2, 4 and 8
// seconds, and 9 attempts give 64. A negative count is treated as 0, which gives 1 second.
double RetryDelaySeconds(int attempts, int cap_exponent) {
  return std::pow(2.0, std::min(cap_exponent, std::max(0, attempts)));
}

void AdsManager::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("doneAdsInterval", doneAdsInterval);
  visitor.Field("isDebug", isDebug);
  visitor.Field("isBannerShowing", isBannerShowing);
  visitor.Field("isAdsShowing", isAdsShowing);
  visitor.Field("interstitialRetryAttempt", interstitialRetryAttempt);
  visitor.Field("rewardedRetryAttempt", rewardedRetryAttempt);
  visitor.Field("bannerRetryAttempt", bannerRetryAttempt);
  visitor.Field("mrecsRetryAttempt", mrecsRetryAttempt);
  visitor.Field("tracking_timeLoadAds", tracking_timeLoadAds);
  visitor.ReadOnly("actionFullAds", [] { return engine::Json(bool(*actionFullAds)); });
  visitor.ReadOnly("actionRewarded", [] { return engine::Json(bool(*actionRewarded)); });
  visitor.ReadOnly("forceAdsPosition", [] { return engine::Json(*forceAdsPosition); });
  visitor.ReadOnly("rewardAdsPosition", [] { return engine::Json(*rewardAdsPosition); });
}

services::ServiceHub& AdsManager::hub() const { return services::ServiceHub::Of(engine()); }
services::MediationSdk& AdsManager::mediation() const { return hub().mediation(); }
services::AnalyticsSink& AdsManager::analytics() const { return hub().analytics(); }
const std::string& AdsManager::InterstitialAdUnitId() const {
  return hub().settings().settings.mediation.interstitial_unit;
}
const std::string& AdsManager::RewardedAdUnitId() const { return hub().settings().settings.mediation.rewarded_unit; }
const std::string& AdsManager::BannerAdUnitId() const { return hub().settings().settings.mediation.banner_unit; }
const std::string& AdsManager::MrecAdUnitId() const { return hub().settings().settings.mediation.mrec_unit; }

void AdsManager::Awake() {
  // A second facade, for example from loading its scene again, removes its node and returns before
  // it touches the shared handle or starts the SDK.
  if (instance && instance.get() != this) {
    engine::Destroy(node());
    return;
  }
  instance = engine::Handle<AdsManager>(this);
  engine().scenes().KeepAcrossLoads(node());
  // In debug mode no SDK start happens here; ShowAdUnit and ShowRewardVideo then complete their
  // callers at once.
  if (isDebug) return;
  LoadAd();
}

void AdsManager::OnDestroy() {
  // A duplicate that Awake turned away must not clear the live facade's handle and pending
  // callbacks. Comparing the address as well as the resolved handle still recognises the owner if
  // the handle no longer resolves.
  if (instance.get() != this && instance.address() != this) return;
  services::MediationSdk& m = mediation();
  // The handlers capture `this`, so they must be gone before the object is.
  m.on_initialized.Unsubscribe(this);
  for (auto* events : {&m.interstitial, &m.rewarded, &m.banner, &m.mrec}) {
    events->loaded.Unsubscribe(this);
    events->load_failed.Unsubscribe(this);
    events->displayed.Unsubscribe(this);
    events->display_failed.Unsubscribe(this);
    events->clicked.Unsubscribe(this);
    events->hidden.Unsubscribe(this);
    events->revenue_paid.Unsubscribe(this);
    events->reward_received.Unsubscribe(this);
  }
  // Callbacks of this run's callers go with the facade that holds them.
  instance.reset();
  *actionFullAds = nullptr;
  *actionRewarded = nullptr;
}

// Subscribes before Initialize, so a completion reported during that call is not missed, and
// unsubscribes first, so a repeated LoadAd does not leave two handlers. The ad types are set up
// only once the SDK reports that it is initialised.
void AdsManager::LoadAd() {
  services::MediationSdk& m = mediation();
  m.on_initialized.Unsubscribe(this);
  m.on_initialized.Subscribe(this, [this] {
    Guarded("initialised", [this] {
      InitializeInterstitialAds();
      InitializeRewardedAds();
      InitializeBannerAds();
      InitializeMRecAds();
    });
  });
  m.Initialize(hub().settings().settings.mediation.sdk_key);
  // A player who already has the kRateKey entry is also given kDoneAdsKey, without which
  // ShowAdUnit shows no interstitial.
  if (engine().prefs().HasKey(kRateKey)) SetDone();
}

// Writes the key once and saves right away; IsDone tests only that the key exists, not its value.
void AdsManager::SetDone() {
  engine::Prefs& prefs = engine().prefs();
  if (prefs.HasKey(kDoneAdsKey)) return;
  prefs.SetInt(kDoneAdsKey, 1);
  prefs.Save();
}

bool AdsManager::IsDone() const { return engine().prefs().HasKey(kDoneAdsKey); }

// While the SDK is not initialised, LoadRewardedAd does nothing but LoadInterstitial schedules a
// retry, so both can be called even if Initialize has not finished.
void AdsManager::TryInitAndRequestAd() {
  if (engine().device().reachability() != engine::Reachability::NotReachable && !mediation().IsInitialized())
    mediation().Initialize(hub().settings().settings.mediation.sdk_key);
  LoadRewardedAd();
  LoadInterstitial();
}

// Covers this facade's own two ads, the secondary manager and the app-open ad; a manager that does
// not exist counts as not showing.
bool AdsManager::IsFullScreenAdUp() const {
  if (_interstitialUp || _rewardedUp) return true;
  SecondaryAdsManager* secondary = SecondaryAdsManager::instance.get();
  if (secondary && secondary->IsShowing()) return true;
  AppOpenAdManager* appOpen = AppOpenAdManager::instance.get();
  return appOpen && appOpen->IsShowing();
}

void AdsManager::After(double seconds, std::function<void()> fn) { StartTask(AfterTask(seconds, std::move(fn))); }

// Takes `fn` by value so the coroutine keeps its own copy across the wait; a reference could
// outlive what the caller passed.
engine::Task AdsManager::AfterTask(double seconds, std::function<void()> fn) {
  co_await engine::WaitRealtime(seconds);
  Guarded("scheduled load", fn);
}

// --- the interstitial opportunity --------------------------------------------------------------

void AdsManager::ShowAdUnit(Callback actionDone, const std::string& position, Callback hasAd,
                            bool ignore_ads_interval) {
  // Each refusal below completes the caller at once, so a flow that waits for actionDone is not
  // stuck when no ad is shown.
  if (isDebug) {
    Complete(actionDone);
    return;
  }
  *forceAdsPosition = position;
  if (!IsDone()) {
    Complete(actionDone);
    return;
  }
  // ignore_ads_interval skips just the interval; IsDone and the check for an ad already up still
  // apply.
  if (!doneAdsInterval && !ignore_ads_interval) {
    engine::Log::Info("miss time");
    Complete(actionDone);
    return;
  }
  // An interval that ended while an advertisement is still up would let this request take the place
  // of the pending callback, which would then never run: this one completes at once instead.
  if (IsFullScreenAdUp()) {
    engine::Log::Info("ad showing, request completes at once");
    Complete(actionDone);
    return;
  }
  analytics().TrackEvent("af_inters_logicgame");
  if (mediation().IsInterstitialReady(InterstitialAdUnitId())) {
    // Callback and flags are in place before ShowInterstitial, so an event raised during that call
    // already finds them. The gate is only cleared here, with no wait started: OnInterstitialOver
    // starts the interval when it takes the callback, so the time the ad is up does not count.
    AppOpenAdManager::ResumeFromAds = true;
    engine::Log::Info("ad ready, show ad");
    analytics().TrackEvent("af_inters_successfullyloaded");
    doneAdsInterval = false;
    *actionFullAds = std::move(actionDone);
    isAdsShowing = true;
    _interstitialUp = true;
    // Runs only when a mediation ad is about to show; the secondary manager is not given this
    // callback.
    if (hasAd) hasAd();
    mediation().ShowInterstitial(InterstitialAdUnitId(), position);
    return;
  }
  // The callback is moved to the secondary manager, so it must not be completed here as well.
  if (SecondaryAdsManager* secondary = SecondaryAdsManager::instance.get()) {
    secondary->ShowAdInter(std::move(actionDone));
    return;
  }
  Complete(actionDone);
}

// Tests the main conditions of ShowAdUnit without its side effects. It does not count the
// secondary manager's ad or ask whether another ad is up.
bool AdsManager::CanShowInter() const {
  return doneAdsInterval && mediation().IsInterstitialReady(InterstitialAdUnitId()) && IsDone();
}

// --- the interval gate ---------------------------------------------------------------------------

void AdsManager::SetAdsInterval() {
  // The length is read from the remote values at each close, so a changed value applies from the
  // next close on.
  AdsInterval::Close(*this, doneAdsInterval, RemoteConfigControl::Values().ads_interval_android);
}

void AdsManager::CheckResetAdsInterval() {
  // The flag is set when an ad starts and the close handlers leave it set, so the interval
  // restarts once after an ad however often this is called.
  if (!isAdsShowing) return;
  engine::Log::Info("Reset AdsShowing");
  isAdsShowing = false;
  SetAdsInterval();
}

// --- interstitials -------------------------------------------------------------------------------

void AdsManager::InitializeInterstitialAds() {
  // Each event is unsubscribed before it is subscribed, so running this again does not double the
  // handlers. They ignore units other than the interstitial's, since the channel reports the unit
  // with every event.
  services::MediationSdk::Events& e = mediation().interstitial;
  auto ours = [this](const std::string& unit) { return unit == InterstitialAdUnitId(); };
  e.loaded.Unsubscribe(this);
  e.loaded.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    Guarded("interstitial loaded", [this] {
      interstitialRetryAttempt = 0;
      // Whole seconds, cut before the subtraction: a load noted at 12.9 and finished at 15.2 gives
      // 15 - 12 = 3.
      const int seconds = int(engine().time().time) - tracking_timeLoadAds;
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdLoadedEvent");
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdLoadedEvent_TimeLoad_" + std::to_string(seconds));
    });
  });
  e.load_failed.Unsubscribe(this);
  e.load_failed.Subscribe(this, [this, ours](const std::string& unit, const services::AdError& error) {
    if (!ours(unit)) return;
    Guarded("interstitial load failed", [this, &error] {
      engine::Log::Error("Interstitial failed to load with error: " + error.message);
      // Counted before the delay is computed, so the first failure in a row passes 1, not 0, to
      // RetryDelaySeconds; a successful load resets the count.
      ++interstitialRetryAttempt;
      After(RetryDelaySeconds(interstitialRetryAttempt), [this] { LoadInterstitial(); });
    });
  });
  e.displayed.Unsubscribe(this);
  e.displayed.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (ours(unit)) Guarded("interstitial displayed", [this] { analytics().TrackEvent("af_inters_displayed"); });
  });
  e.display_failed.Unsubscribe(this);
  e.display_failed.Subscribe(
      this, [this, ours](const std::string& unit, const services::AdError& error, const services::AdInfo&) {
        if (!ours(unit)) return;
        Guarded("interstitial display failed", [this, &error] {
          engine::Log::Info("Interstitial failed to display with error code: " + std::to_string(error.code) + " " +
                            error.message);
          // A failed display ends the opportunity much like a close: the caller's callback still
          // runs and a new load is scheduled.
          OnInterstitialOver(false);
          LogAdEvent(analytics(), "inter_ad", "InterstitialAdShowFailedEvent");
        });
      });
  e.clicked.Unsubscribe(this);
  e.clicked.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    Guarded("interstitial clicked", [this] {
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdClickEvent");
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdClickEvent_" + *forceAdsPosition);
    });
  });
  e.hidden.Unsubscribe(this);
  e.hidden.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    Guarded("interstitial closed", [this] {
      OnInterstitialOver(true);
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdClosedEvent");
      LogAdEvent(analytics(), "inter_ad", "InterstitialAdClosedEvent_" + *forceAdsPosition);
    });
  });
  e.revenue_paid.Unsubscribe(this);
  e.revenue_paid.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo& info) {
    if (ours(unit)) ReportMediationRevenue(analytics(), info);
  });
  LoadInterstitial();
}

void AdsManager::LoadInterstitial() {
  engine::Log::Info("Load Full Ads");
  services::MediationSdk& m = mediation();
  // Keeps rescheduling itself with growing waits until the SDK is initialised, on the same attempt
  // counter as failed loads.
  if (!m.IsInitialized()) {
    ++interstitialRetryAttempt;
    After(RetryDelaySeconds(interstitialRetryAttempt), [this] { LoadInterstitial(); });
    return;
  }
  if (m.IsInterstitialReady(InterstitialAdUnitId())) {
    engine::Log::Info("Load Full Ads - AdsIsReady - Not Load");
    return;
  }
  m.LoadInterstitial(InterstitialAdUnitId());
  tracking_timeLoadAds = int(engine().time().time);
}

// Common end of a closed interstitial and one that failed to display. The callback is moved out
// and the interval restarted before it runs, so a request it makes finds the slot empty and the
// gate closed. A rewarded callback still pending runs next, and a fresh load follows half a second
// later.
void AdsManager::OnInterstitialOver(bool closed) {
  _interstitialUp = false;
  if (*actionFullAds) {
    Callback done = std::exchange(*actionFullAds, nullptr);
    SetAdsInterval();
    Complete(done);
  }
  RunPendingRewarded();
  if (closed) AppOpenAdManager::ResumeFromAds = false;
  After(0.5, [this] { LoadInterstitial(); });
}

void AdsManager::RunPendingRewarded() { RunOnce(*actionRewarded); }

// --- rewarded advertisements ---------------------------------------------------------------------

void AdsManager::ShowRewardVideo(Callback actionDone, const std::string& position) {
  if (isDebug) {
    Complete(actionDone);
    return;
  }
  *rewardAdsPosition = position;
  analytics().TrackEvent("af_rewarded_logicgame");
  // Rewarded ads consult neither the interval gate nor IsDone, only readiness. As with
  // interstitials, callback and flags are set before the SDK is asked to show.
  if (mediation().IsRewardedReady(RewardedAdUnitId())) {
    AppOpenAdManager::ResumeFromAds = true;
    analytics().TrackEvent("af_rewarded_successfullyloaded");
    *actionRewarded = std::move(actionDone);
    isAdsShowing = true;
    _rewardedUp = true;
    mediation().ShowRewarded(RewardedAdUnitId(), position);
    return;
  }
  // Offline players get both toasts; the logged error tells a missing ad with a connection from
  // one without.
  services::Toasts& toasts = hub().toasts();
  toasts.ShowToast("Ads not ready yet!");
  if (engine().device().reachability() != engine::Reachability::NotReachable) {
    LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdNotReady_InternetReady");
    return;
  }
  toasts.ShowToast("No internet connection!");
  LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdNotReady_InternetNotReady");
}

// Unlike LoadInterstitial, this schedules no retry while the SDK is not initialised;
// InitializeRewardedAds starts the loading once it is.
void AdsManager::LoadRewardedAd() {
  services::MediationSdk& m = mediation();
  if (m.IsInitialized() && !m.IsRewardedReady(RewardedAdUnitId())) m.LoadRewarded(RewardedAdUnitId());
}

engine::Task AdsManager::WaitRewarded(Callback rewarded) {
  co_await engine::WaitRealtime(kRewardWaitSeconds);
  Complete(rewarded);
}

void AdsManager::InitializeRewardedAds() {
  services::MediationSdk::Events& e = mediation().rewarded;
  auto ours = [this](const std::string& unit) { return unit == RewardedAdUnitId(); };
  // Copied into the handlers that need it, because a reference to this local would dangle once the
  // method returns.
  auto reload = [this] { After(0.5, [this] { LoadRewardedAd(); }); };
  e.loaded.Unsubscribe(this);
  e.loaded.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    rewardedRetryAttempt = 0;
    LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdLoadSuccessEvent");
  });
  e.load_failed.Unsubscribe(this);
  e.load_failed.Subscribe(this, [this, ours](const std::string& unit, const services::AdError&) {
    if (!ours(unit)) return;
    ++rewardedRetryAttempt;
    After(RetryDelaySeconds(rewardedRetryAttempt), [this] { LoadRewardedAd(); });
    LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdLoadFailedEvent");
  });
  e.displayed.Unsubscribe(this);
  e.displayed.Subscribe(this, [this, ours, reload](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    analytics().TrackEvent("af_rewarded_displayed");
    // The next ad is requested while this one is up and again when it closes; LoadRewardedAd skips
    // the load if one is ready by then.
    reload();
    LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdDisplayedEvent");
  });
  e.display_failed.Unsubscribe(this);
  e.display_failed.Subscribe(
      this, [this, ours, reload](const std::string& unit, const services::AdError&, const services::AdInfo&) {
        if (!ours(unit)) return;
        // The reward callback stays pending: a later interstitial's close runs it.
        _rewardedUp = false;
        reload();
        LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdShowFailedEvent");
      });
  e.clicked.Unsubscribe(this);
  e.clicked.Subscribe(this, [ours](const std::string& unit, const services::AdInfo&) {
    if (ours(unit)) engine::Log::Info("Rewarded ad clicked");
  });
  e.hidden.Unsubscribe(this);
  e.hidden.Subscribe(this, [this, ours, reload](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    // Lets IsFullScreenAdUp admit interstitials again. The reward callback is not run here;
    // reward_received hands it to WaitRewarded.
    _rewardedUp = false;
    reload();
    AppOpenAdManager::ResumeFromAds = false;
    LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdDismissedEvent");
  });
  e.reward_received.Unsubscribe(this);
  e.reward_received.Subscribe(
      this, [this, ours](const std::string& unit, const services::AdReward&, const services::AdInfo&) {
        if (!ours(unit)) return;
        // The wait keeps the callback that earned the reward: a request made during the wait cannot
        // take its place, and a close during the wait cannot run it a second time.
        if (*actionRewarded) StartTask(WaitRewarded(std::exchange(*actionRewarded, nullptr)));
        // A reward also closes the interstitial gate, so no interstitial follows directly on a
        // rewarded ad unless its caller ignores the interval.
        SetAdsInterval();
        LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdRewardedEvent");
        LogAdEvent(analytics(), "reward_ad", "RewardedVideoAdRewardedEvent_" + *rewardAdsPosition);
      });
  e.revenue_paid.Unsubscribe(this);
  e.revenue_paid.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo& info) {
    if (ours(unit)) ReportMediationRevenue(analytics(), info);
  });
  // The first load; later ones come from the display, close and failure handlers or from
  // TryInitAndRequestAd.
  After(0.3, [this] { LoadRewardedAd(); });
}
