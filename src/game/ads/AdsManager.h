// The ad facade: game code asks it for an interstitial opportunity, a rewarded advertisement, the
// bottom banner and the MREC, and never talks to an ad network itself. It decides whether an
// advertisement may show (the "done_ads" gate, the real-time interval between interstitials, test
// mode), shows it through the mediation network (the ad manager's interstitial is the fallback),
// runs the caller's callback when it is over, keeps every format loaded with back-off, and reports
// impressions, clicks and revenue.
//
// A persistent singleton of its own kind: the first instance registers as `instance`, a later one
// destroys its own node, and the registered one keeps its node across scene loads. The registration
// and the static state below belong to the current engine (EngineLocal.h). Frame-loop thread only
// (the mediation network raises its events there).
//
// Callers rely on:
// - ShowAdUnit runs actionDone exactly once: at once when no interstitial is shown, else when the
//   shown one closes or fails to display. While a full-screen advertisement is up, a new request runs
//   its own callback at once and leaves the pending one alone.
// - ShowRewardVideo runs actionDone at most once: 0.2 s of real time after the reward, or, when the
//   player left without it, at the close or display failure of a later interstitial unless a newer
//   ShowRewardVideo replaced it. The 0.2 s wait runs the callback that was pending when the reward
//   came, whatever is asked meanwhile. With nothing ready it shows a toast and never runs it.
// - CanShowInter is true only when ShowAdUnit would show a mediation interstitial right now.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Task.h"
#include "services/ads/AdTypes.h"

namespace services {
class ServiceHub;
class MediationSdk;
class AnalyticsSink;
}  // namespace services

class AdsManager : public engine::Component {
  MIXSTAGE_COMPONENT(AdsManager, "AdsManager")
 public:
  using Callback = std::function<void()>;

  static inline engine::EngineHandle<AdsManager> instance;
  // The interval since the last interstitial or reward has elapsed.
  bool doneAdsInterval = true;
  // Test mode: no network is started and every request completes at once.
  bool isDebug = false;

  // Pending completion of the interstitial being shown, and reward callback of the rewarded one.
  static inline engine::EngineLocal<Callback> actionFullAds;
  static inline engine::EngineLocal<Callback> actionRewarded;
  // Placements of the last ShowAdUnit and ShowRewardVideo that passed test mode.
  static inline engine::EngineLocal<std::string> forceAdsPosition;
  static inline engine::EngineLocal<std::string> rewardAdsPosition;

  // The preference that opens the interstitial gate for good, and the one whose presence opens it.
  static constexpr const char* kDoneAdsKey = "done_ads";
  static constexpr const char* kRateKey = "Rate";
  // Real seconds between a reward and its callback.
  static constexpr double kRewardWaitSeconds = 0.2;

  void ShowAdUnit(Callback actionDone, const std::string& position, Callback hasAd = nullptr,
                  bool ignore_ads_interval = false);
  void ShowRewardVideo(Callback actionDone, const std::string& position);
  bool CanShowInter() const;
  // Writes "done_ads" once (and saves the preference store at once); whether it exists.
  void SetDone();
  bool IsDone() const;

  // One banner at the foot: while the ad manager's collapsible banner holds the bottom strip, the
  // banner is only marked as showing and comes up when the strip is freed.
  void ShowBanner();
  void HideBanner();
  void ToggleBannerVisibility();
  // The collapsible banner left the bottom strip: the banner comes up if it is meant to show.
  void RestoreBannerUnderStrip();
  bool IsBannerShowing() const { return isBannerShowing; }
  // The bottom MREC only when the remote "show_mrec" allows it (else it is hidden).
  void ShowMRECsBottom();
  void ShowMRECsLeft();
  void ShowMRECsTop();
  // Does nothing (no caller places the MREC in the centre).
  void ShowMRECsCenter() {}
  // Hides the MREC; 2 s later return-to-foreground app-open advertisements are possible again
  // (unless a full-screen advertisement is up by then).
  void HideMRECs();

  // Closes the interval gate and re-opens it ads_interval_android real seconds later.
  void SetAdsInterval();
  // The same, only when a full-screen advertisement was started ("Reset AdsShowing").
  void CheckResetAdsInterval();
  // Set the banner or the MREC up again.
  void CheckBanner();
  void CheckMRECS();
  // With a network and an unstarted mediation network, starts it again; then loads both formats.
  void TryInitAndRequestAd();
  void LoadFullAds() { LoadInterstitial(); }

  // A full-screen advertisement of the facade or the ad manager's interstitial is on screen.
  bool IsFullScreenAdUp() const;

  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadAd();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void InitializeMRecAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  void DelayInitBanner();
  void DelayInitMrecs();
  void ShowMRECsHandel(services::AdPosition position);
  void UnsubscribeBanner();
  void UnsubscribeMrec();

  // Interstitial closed or failed to display: callbacks, interval, reload.
  void OnInterstitialOver(bool closed);
  void RunPendingRewarded();
  engine::Task WaitRewarded(Callback rewarded);
  // Runs `fn` `seconds` of real time from now (the networks' retries do not stop with game time).
  void After(double seconds, std::function<void()> fn);
  engine::Task AfterTask(double seconds, std::function<void()> fn);

  services::ServiceHub& hub() const;
  services::MediationSdk& mediation() const;
  services::AnalyticsSink& analytics() const;
  const std::string& InterstitialAdUnitId() const;
  const std::string& RewardedAdUnitId() const;
  const std::string& BannerAdUnitId() const;
  const std::string& MrecAdUnitId() const;

  bool BottomStripHeld() const;
  bool isBannerShowing = false;
  bool isAdsShowing = false;
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  int bannerRetryAttempt = 0;
  int mrecsRetryAttempt = 0;
  int tracking_timeLoadAds = 0;

  // What the networks have on screen, as the facade started it.
  bool _interstitialUp = false;
  bool _rewardedUp = false;
  // The banner and MREC views exist; calls before that only set what they show once created.
  bool _bannerCreated = false;
  bool _mrecCreated = false;
  bool _mrecShown = false;
  services::AdPosition _mrecPosition = services::AdPosition::BottomCenter;
};

// Seconds before the next load after `attempts` failures in a row: 2, 4, 8, 16, 32, 64, 64 ...
double RetryDelaySeconds(int attempts, int cap_exponent = 6);
