// Handlers on the network's thread touch nothing of the controller: they hold its SdkHandoff and hand
// each event to the frame loop, where the controller's state lives.
#include "game/ads/AppOpenAdManager.h"

#include <exception>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ads/AdsManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "game/ads/RemoteConfigControl.h"
#include "services/ServiceHub.h"

namespace {

// Highest value of tierIndex, which counts from 1; OnLoaded goes back to 1 when it passes this.
constexpr int kTiers = 3;

// An empty callback is skipped. A standard exception stops here and is logged, so the handler that
// called this still runs its remaining steps, such as the LoadAd after a close.
void Complete(const AppOpenAdManager::Callback& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("AppOpenAdManager: a caller's callback failed: ") + e.what());
  }
}

}  // namespace

void AppOpenAdManager::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("isShowingAd", isShowingAd);
  visitor.Field("tierIndex", tierIndex);
  visitor.Field("isStart", isStart);
  visitor.ReadOnly("ad", [this] { return engine::Json(ad != nullptr); });
  visitor.ReadOnly("actionFullAds", [] { return engine::Json(bool(*actionFullAds)); });
  visitor.ReadOnly("ResumeFromAds", [] { return engine::Json(ResumeFromAds.load()); });
  visitor.ReadOnly("ConfigResumeApp", [] { return engine::Json(ConfigResumeApp.load()); });
}

std::string AppOpenAdManager::ID_TIER_1() const {
  return services::ServiceHub::Of(engine()).settings().settings.admanager.app_open_unit;
}

std::string AppOpenAdManager::TierId() const {
  switch (tierIndex) {
    case 2: return ID_TIER_2();
    case 3: return ID_TIER_3();
    // Tier 1, and also the fallback for a value outside 1 to 3, since Fields exposes tierIndex.
    default: return ID_TIER_1();
  }
}

void AppOpenAdManager::Awake() {
  // A later instance leaves before it registers or requests anything, so the first one's state is
  // untouched.
  if (instance && instance.get() != this) {
    engine::Destroy(node());
    return;
  }
  instance = engine::Handle<AppOpenAdManager>(this);
  engine().scenes().KeepAcrossLoads(node());
  LoadAd();
}

void AppOpenAdManager::Update() { _sdkErrors->Flush(); }

void AppOpenAdManager::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here and must not clear the registered
  // instance's static state.
  if (instance.address() != this) return;
  Forget();
  instance.reset();
  *actionFullAds = nullptr;
  // Both flags go back to the defaults they are declared with.
  ResumeFromAds = false;
  ConfigResumeApp = true;
}

void AppOpenAdManager::LoadAd() {
  // An advertisement on screen still sits in `ad`, so nothing new is requested until its close or
  // failure has cleared it.
  if (ad || _loading) return;
  engine::Log::Info("------------------------App open ad is loading...");
  _loading = true;
  SdkHandoff<AppOpenAdManager> handoff(*this, _sdkErrors, "AppOpenAdManager");
  services::ServiceHub::Of(engine()).admanager().LoadAppOpen(
      TierId(), services::AdRequest{}, [handoff](std::shared_ptr<Ad> loaded, std::optional<services::AdError> error) {
        handoff([loaded, error](AppOpenAdManager& m) { m.OnLoaded(loaded, error); });
      });
}

void AppOpenAdManager::OnLoaded(std::shared_ptr<Ad> loaded, std::optional<services::AdError> error) {
  // Only the first answer to a request counts; a second one would replace the loaded advertisement
  // or use up an attempt.
  if (!_loading) {
    engine::Log::Info("App open ad: an answer to no request in flight is ignored");
    return;
  }
  // Cleared before the retry below, because LoadAd returns at once while it is set.
  _loading = false;
  if (loaded && !error) {
    engine::Log::Info("-======App open ad is loaded.");
    ad = std::move(loaded);
    tierIndex = 1;
    return;
  }
  engine::Log::Info("======Failed to load the ad. (reason: " + (error ? error->message : std::string("none")) + ")");
  // Failures at tiers 1 and 2 move on to 2 and 3 and ask again at once, without a delay. The third
  // makes 4, which resets the counter to 1 and ends the run; the next attempt then needs a new
  // call to LoadAd.
  if (++tierIndex > kTiers) {
    tierIndex = 1;
    return;
  }
  LoadAd();
}

void AppOpenAdManager::ShowAdIfAvailable(Callback actionDone) {
  AdsManager* facade = AdsManager::instance.get();
  // The IsShowing check also protects actionFullAds: a second request while one is up completes
  // its own callback and leaves the stored one in place.
  if ((facade && facade->isDebug) || RemoteConfigControl::Values().appOpenAds == 0 || !ad || IsShowing()) {
    Complete(actionDone);
    return;
  }
  // The advertisement's events reach the game only through the dispatcher; without one the
  // completion could never run.
  if (!MainThreadDispatcher::Exists()) {
    engine::Log::Error(std::string("AppOpenAdManager: ") + NoDispatcherError().what());
    Complete(actionDone);
    return;
  }
  // Set before Show so that IsShowing is true from this moment, while isShowingAd waits for the
  // opened event, and so that IsShown accepts the events that follow.
  _shownAd = ad;
  Subscribe(_shownAd);
  *actionFullAds = std::move(actionDone);
  // Comes last: the handlers and the pending completion must be in place before the first event
  // can arrive.
  _shownAd->Show();
}

void AppOpenAdManager::Subscribe(const std::shared_ptr<Ad>& shown) {
  SdkHandoff<AppOpenAdManager> handoff(*this, _sdkErrors, "AppOpenAdManager");
  const Ad* which = shown.get();  // identity only: the handlers must not keep their own ad alive
  shown->on_opened.Subscribe(this, [handoff, which] { handoff([which](AppOpenAdManager& m) { m.OnOpened(which); }); });
  shown->on_closed.Subscribe(this, [handoff, which] { handoff([which](AppOpenAdManager& m) { m.OnClosed(which); }); });
  shown->on_failed_to_show.Subscribe(this, [handoff, which](const services::AdError& error) {
    handoff([which, error](AppOpenAdManager& m) { m.OnFailedToShow(which, error); });
  });
  shown->on_paid.Subscribe(this, [handoff, which](const services::AdRevenue& revenue) {
    handoff([which, revenue](AppOpenAdManager& m) { m.OnPaid(which, revenue); });
  });
  shown->on_impression.Subscribe(
      this, [handoff, which] { handoff([which](AppOpenAdManager& m) { m.OnImpression(which); }); });
}

// Ends the showing state and does nothing when no advertisement is up. Events already handed to
// the frame loop may still arrive afterwards; IsShown turns them away.
void AppOpenAdManager::Forget() {
  if (!_shownAd) return;
  _shownAd->on_opened.Unsubscribe(this);
  _shownAd->on_closed.Unsubscribe(this);
  _shownAd->on_failed_to_show.Unsubscribe(this);
  _shownAd->on_paid.Unsubscribe(this);
  _shownAd->on_impression.Unsubscribe(this);
  _shownAd.reset();
}

bool AppOpenAdManager::IsShown(const Ad* which, const char* event) const {
  // Compares addresses only and never reads through `which`, whose advertisement may already be
  // gone.
  if (_shownAd && _shownAd.get() == which) return true;
  engine::Log::Info(std::string("App open ad: ") + event + " of an advertisement no longer shown is ignored");
  return false;
}

void AppOpenAdManager::OnOpened(const Ad* which) {
  if (!IsShown(which, "opened")) return;
  engine::Log::Info("Displayed app open ad");
  isShowingAd = true;
}

void AppOpenAdManager::OnClosed(const Ad* which) {
  if (!IsShown(which, "closed")) return;
  // All state is cleared before the callback runs, so the caller finds no advertisement on screen
  // and may ask for another.
  ad.reset();
  isShowingAd = false;
  Forget();
  // The slot is emptied before the call, so a completion stored during the callback is not lost.
  // If the paid event already ran it, the slot is empty and nothing runs twice.
  Complete(std::exchange(*actionFullAds, nullptr));
  LoadAd();
}

void AppOpenAdManager::OnFailedToShow(const Ad* which, const services::AdError& error) {
  if (!IsShown(which, "failed to show")) return;
  engine::Log::Info("App open ad failed to show: " + error.message);
  // An advertisement that failed to show is dropped, not shown again; LoadAd below requests a
  // fresh one.
  ad.reset();
  isShowingAd = false;
  Forget();
  Complete(std::exchange(*actionFullAds, nullptr));
  LoadAd();
}

void AppOpenAdManager::OnPaid(const Ad* which, const services::AdRevenue& revenue) {
  if (!IsShown(which, "paid")) return;
  // The caller continues at payment while the advertisement stays up: _shownAd is kept, and the
  // later close does the clean-up and the reload.
  Complete(std::exchange(*actionFullAds, nullptr));
  engine::Log::Info("Received paid event. (currency: " + revenue.currency +
                    ", value: " + std::to_string(revenue.value_micros));
}

void AppOpenAdManager::OnImpression(const Ad* which) {
  if (!IsShown(which, "impression")) return;
  engine::Log::Info("Recorded ad impression");
}

void AppOpenAdManager::OnPause(bool paused) {
  if (instance.get() != this) return;
  // Whether the game sent the player away is known when they leave: the close of that advertisement,
  // which clears ResumeFromAds, may reach us before or after the return.
  if (paused) {
    // Stays set if a second pause comes before the return, even when ResumeFromAds was cleared in
    // between.
    _awayForAd = _awayForAd || ResumeFromAds;
    return;
  }
  // The exchange must stand on the left: with ResumeFromAds first, a true value would skip it, and
  // the leftover mark would suppress the advertisement on the next ordinary return.
  const bool awayForAd = std::exchange(_awayForAd, false) || ResumeFromAds;
  if (ConfigResumeApp && !awayForAd && !isStart) ShowAdIfAvailable([] {});
}
