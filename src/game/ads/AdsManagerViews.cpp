// The facade's bottom banner and its MREC. Both views are made some time after the mediation network
// started; what callers asked for before that (shown or hidden, where) is applied when they are made,
// so an early ShowBanner is not lost and never touches a view that does not exist yet.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "game/ads/AdReports.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "services/ads/MediationSdk.h"

namespace {

// Real seconds between InitializeBannerAds or InitializeMRecAds and the creation of the view;
// until then the show and hide calls only change the flags that the creation step reads.
constexpr double kBannerSetUpSeconds = 0.5;
constexpr double kMrecSetUpSeconds = 1.0;
// After the MREC is hidden, a return to the foreground may show an app-open advertisement again.
constexpr double kMrecResumeSeconds = 2.0;

}  // namespace

// --- banner --------------------------------------------------------------------------------------

void AdsManager::UnsubscribeBanner() {
  // Must name the same events that InitializeBannerAds subscribes to: an event added there but not
  // here would keep its old handler after a second set-up.
  services::MediationSdk::Events& e = mediation().banner;
  e.loaded.Unsubscribe(this);
  e.load_failed.Unsubscribe(this);
  e.revenue_paid.Unsubscribe(this);
}

void AdsManager::InitializeBannerAds() {
  if (isDebug) return;
  // CheckBanner can run the set-up again. Old handlers go first, otherwise one failed load would
  // be counted twice and schedule two retries.
  UnsubscribeBanner();
  services::MediationSdk::Events& e = mediation().banner;
  // The network's banner events carry the unit they concern; each handler drops those of other
  // units.
  auto ours = [this](const std::string& unit) { return unit == BannerAdUnitId(); };
  e.loaded.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (!ours(unit)) return;
    bannerRetryAttempt = 0;
    engine::Log::Info("Banner Loaded:" + unit);
    LogAdEvent(analytics(), "banner_ad", "banner_loaded");
  });
  e.load_failed.Subscribe(this, [this, ours](const std::string& unit, const services::AdError& error) {
    if (!ours(unit)) return;
    // Counted before the delay is computed, so the first failure waits 2 s, the second 4 s, and
    // from the sixth on 64 s. The retry goes to DelayInitBanner, not to the whole set-up, so the
    // handlers stay subscribed and the count lasts until a load succeeds.
    ++bannerRetryAttempt;
    After(RetryDelaySeconds(bannerRetryAttempt), [this] { DelayInitBanner(); });
    LogAdEvent(analytics(), "banner_ad", "banner_load_fail", error.message);
  });
  e.revenue_paid.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo& info) {
    if (ours(unit)) ReportMediationRevenue(analytics(), info);
  });
  After(kBannerSetUpSeconds, [this] { DelayInitBanner(); });
}

void AdsManager::DelayInitBanner() {
  services::MediationSdk& m = mediation();
  const std::string& unit = BannerAdUnitId();
  m.CreateBanner(unit, services::AdPosition::BottomCenter);
  m.SetBannerExtraParameter(unit, "adaptive_banner", "false");
  m.SetBannerBackgroundColor(unit, engine::Color{1, 1, 1, 0});
  m.SetBannerWidth(unit, float(engine().device().screen_width()));
  // From here on the show, hide and toggle calls reach the network's view instead of only setting
  // isBannerShowing.
  _bannerCreated = true;
  // A new view starts hidden; it shows at once when a caller already asked for the banner.
  if (isBannerShowing) {
    m.ShowBanner(unit);
    m.UpdateBannerPosition(unit, services::AdPosition::BottomCenter);
  }
}

void AdsManager::ShowBanner() {
  if (isBannerShowing) return;
  // Set before the early return below, so a request that cannot be served yet is remembered:
  // DelayInitBanner serves it once the view exists, RestoreBannerUnderStrip once the strip is
  // free.
  isBannerShowing = true;
  engine::Log::Info("Show Banner");
  if (!_bannerCreated || BottomStripHeld()) return;
  mediation().ShowBanner(BannerAdUnitId());
  mediation().UpdateBannerPosition(BannerAdUnitId(), services::AdPosition::BottomCenter);
}

bool AdsManager::BottomStripHeld() const {
  // With no ad manager controller registered, the strip counts as free.
  const SecondaryAdsManager* secondary = SecondaryAdsManager::instance.get();
  return secondary && secondary->HoldsBottomStrip();
}

void AdsManager::RestoreBannerUnderStrip() {
  // A banner that is wanted but not created yet needs nothing here, since DelayInitBanner shows it
  // later.
  if (!isBannerShowing || !_bannerCreated) return;
  mediation().ShowBanner(BannerAdUnitId());
  mediation().UpdateBannerPosition(BannerAdUnitId(), services::AdPosition::BottomCenter);
}

void AdsManager::HideBanner() {
  if (!isBannerShowing) return;
  // Cleared even when no view exists, which withdraws an early ShowBanner before DelayInitBanner
  // acts on it.
  isBannerShowing = false;
  if (_bannerCreated) mediation().HideBanner(BannerAdUnitId());
}

void AdsManager::ToggleBannerVisibility() {
  if (_bannerCreated) {
    if (isBannerShowing) mediation().HideBanner(BannerAdUnitId());
    else mediation().ShowBanner(BannerAdUnitId());
  }
  // Flipped last because the branch above reads the old state. Before the view exists this flip is
  // the whole effect: false becomes true and the banner appears on creation.
  isBannerShowing = !isBannerShowing;
}

// Keeps isBannerShowing, so a banner that was meant to show is shown again when DelayInitBanner
// runs.
void AdsManager::CheckBanner() {
  UnsubscribeBanner();
  InitializeBannerAds();
}

// --- MREC ----------------------------------------------------------------------------------------

void AdsManager::UnsubscribeMrec() {
  services::MediationSdk::Events& e = mediation().mrec;
  e.loaded.Unsubscribe(this);
  e.load_failed.Unsubscribe(this);
  e.clicked.Unsubscribe(this);
  e.revenue_paid.Unsubscribe(this);
}

void AdsManager::InitializeMRecAds() {
  if (isDebug) return;
  UnsubscribeMrec();
  services::MediationSdk::Events& e = mediation().mrec;
  auto ours = [this](const std::string& unit) { return unit == MrecAdUnitId(); };
  e.loaded.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo&) {
    if (ours(unit)) mrecsRetryAttempt = 0;
  });
  e.load_failed.Subscribe(this, [this, ours](const std::string& unit, const services::AdError&) {
    if (!ours(unit)) return;
    // Counted apart from the banner's failures, so trouble with one format does not lengthen the
    // other's wait.
    ++mrecsRetryAttempt;
    After(RetryDelaySeconds(mrecsRetryAttempt), [this] { DelayInitMrecs(); });
  });
  e.clicked.Subscribe(this, [](const std::string&, const services::AdInfo&) {});
  e.revenue_paid.Subscribe(this, [this, ours](const std::string& unit, const services::AdInfo& info) {
    if (ours(unit)) ReportMediationRevenue(analytics(), info);
  });
  After(kMrecSetUpSeconds, [this] { DelayInitMrecs(); });
}

void AdsManager::DelayInitMrecs() {
  services::MediationSdk& m = mediation();
  m.CreateMrec(MrecAdUnitId(), services::AdPosition::BottomCenter);
  _mrecCreated = true;
  // The view is always created at the bottom, then moved to the last place asked for: after an
  // early ShowMRECsTop it ends at TopCenter.
  if (_mrecShown) {
    m.ShowMrec(MrecAdUnitId());
    m.UpdateMrecPosition(MrecAdUnitId(), _mrecPosition);
  }
}

void AdsManager::ShowMRECsHandel(services::AdPosition position) {
  if (isDebug) return;
  // Wish and place are stored before the creation check; a later call with another position simply
  // replaces the place.
  _mrecShown = true;
  _mrecPosition = position;
  if (!_mrecCreated) return;
  mediation().ShowMrec(MrecAdUnitId());
  mediation().UpdateMrecPosition(MrecAdUnitId(), position);
}

void AdsManager::ShowMRECsBottom() {
  // Turning the remote switch off also hides an MREC that was placed left or top, though those two
  // calls do not consult it themselves.
  if (!RemoteConfigControl::Values().show_mrec) {
    HideMRECs();
    return;
  }
  ShowMRECsHandel(services::AdPosition::BottomCenter);
}

void AdsManager::ShowMRECsLeft() { ShowMRECsHandel(services::AdPosition::CenterLeft); }

void AdsManager::ShowMRECsTop() { ShowMRECsHandel(services::AdPosition::TopCenter); }

void AdsManager::HideMRECs() {
  // Also cancels a request made before the view existed, so DelayInitMrecs leaves the new view
  // hidden.
  _mrecShown = false;
  if (_mrecCreated) mediation().HideMrec(MrecAdUnitId());
  // A full-screen advertisement started meanwhile keeps its own mark: clearing it here would let
  // the return from that advertisement show an app-open one right after it.
  After(kMrecResumeSeconds, [this] {
    // Evaluated when the 2 s are over, not when the MREC is hidden, so it sees an advertisement
    // started in between.
    if (!IsFullScreenAdUp()) AppOpenAdManager::ResumeFromAds = false;
  });
}

void AdsManager::CheckMRECS() {
  UnsubscribeMrec();
  InitializeMRecAds();
}
