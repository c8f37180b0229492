// The simulated mediation network: interstitial, rewarded, banner and MREC advertisements. Its
// loading and timing run on its own thread; like its engine plugin it delivers every event on the
// frame loop, at the start of a frame. Calls are made on the frame loop.
//
// Full-screen formats: Load -> loaded / load failed; Show -> displayed and revenue paid, then clicked,
// reward received (rewarded, when its countdown ends) and hidden (the player closed it); a show that
// cannot happen raises display failed. An interstitial's close button works after a short countdown;
// a rewarded advertisement's close button works at once and forfeits the reward before it. A loaded
// advertisement that is not shown within its expiry time is dropped, and the network loads another
// of its own accord (loaded / load failed follow as for any load).
// Banner and MREC: Create makes the view (hidden) and loads it; loaded / load failed; the first time
// a filled view is shown raises revenue paid; taps raise clicked. A view with a refresh period loads
// a new advertisement after that long on screen (hidden time does not count): loaded and, while it
// shows, a new impression and revenue paid; a refresh that fails raises load failed and keeps the old
// advertisement until the next period.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "services/ads/AdNetworkBase.h"
#include "services/overlay/ServiceOverlay.h"

namespace services {

class MediationNetwork : public AdNetworkBase {
 public:
  // `sdk_key` is the key this application was issued; Initialize must be given the same one.
  MediationNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled, std::string sdk_key);
  ~MediationNetwork();

  // Starts the network; on_initialized follows after its start-up time. With a key that is not this
  // application's, or with ads off, the network never starts (an error line says why).
  void Initialize(const std::string& sdk_key);
  bool IsInitialized() const { return initialized_; }
  engine::Event<> on_initialized;

  // One format's events, each with the ad unit.
  struct Events {
    engine::Event<const std::string&, const AdInfo&> loaded;
    engine::Event<const std::string&, const AdError&> load_failed;
    engine::Event<const std::string&, const AdInfo&> displayed;
    engine::Event<const std::string&, const AdError&, const AdInfo&> display_failed;
    engine::Event<const std::string&, const AdInfo&> clicked;
    engine::Event<const std::string&, const AdInfo&> hidden;
    engine::Event<const std::string&, const AdInfo&> revenue_paid;
    engine::Event<const std::string&, const AdReward&, const AdInfo&> reward_received;
  };
  Events interstitial, rewarded, banner, mrec;

  // Full-screen formats. A load while one is loading or ready is ignored.
  void LoadInterstitial(const std::string& unit) { LoadFullScreen(AdFormat::Interstitial, unit); }
  bool IsInterstitialReady(const std::string& unit) const { return IsReady(AdFormat::Interstitial, unit); }
  void ShowInterstitial(const std::string& unit, const std::string& placement) { ShowFullScreen(AdFormat::Interstitial, unit, placement); }
  void LoadRewarded(const std::string& unit) { LoadFullScreen(AdFormat::Rewarded, unit); }
  bool IsRewardedReady(const std::string& unit) const { return IsReady(AdFormat::Rewarded, unit); }
  void ShowRewarded(const std::string& unit, const std::string& placement) { ShowFullScreen(AdFormat::Rewarded, unit, placement); }

  // Banner (320 x 50 dp) and MREC (300 x 250 dp) views; creating a unit again replaces its view.
  void CreateBanner(const std::string& unit, AdPosition position) { CreateView(AdFormat::Banner, unit, position); }
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
  void SetBannerBackgroundColor(const std::string& unit, engine::Color color);
  void SetBannerWidth(const std::string& unit, float pixels);
  void ShowBanner(const std::string& unit) { SetVisible(AdFormat::Banner, unit, true); }
  void HideBanner(const std::string& unit) { SetVisible(AdFormat::Banner, unit, false); }
  void UpdateBannerPosition(const std::string& unit, AdPosition position) { SetPosition(AdFormat::Banner, unit, position); }
  void DestroyBanner(const std::string& unit) { DestroyView(AdFormat::Banner, unit); }
  void CreateMrec(const std::string& unit, AdPosition position) { CreateView(AdFormat::Mrec, unit, position); }
  void ShowMrec(const std::string& unit) { SetVisible(AdFormat::Mrec, unit, true); }
  void HideMrec(const std::string& unit) { SetVisible(AdFormat::Mrec, unit, false); }
  void UpdateMrecPosition(const std::string& unit, AdPosition position) { SetPosition(AdFormat::Mrec, unit, position); }
  void DestroyMrec(const std::string& unit) { DestroyView(AdFormat::Mrec, unit); }

  // The network's name in impression data.
  static constexpr const char* kServingNetwork = "MixStage House";
  // Seconds before an interstitial's close button works, and until a rewarded advertisement rewards.
  static constexpr double kInterstitialCloseSeconds = 3;
  static constexpr double kRewardSeconds = 5;

 private:
  using Key = std::pair<AdFormat, std::string>;
  struct FullScreenSlot {
    bool loading = false;
    std::optional<size_t> ready;  // the creative of the loaded advertisement
    uint64_t generation = 0;
  };
  struct ViewSlot {
    AdViewId view = 0;
    uint64_t generation = 0;
    bool impression_done = false;
    AdInfo info;
    std::map<std::string, std::string> extras;
    // The refresh clock: seconds on screen left before the next advertisement, when it last came on
    // screen (negative: it is not counting), and a token that a stopped clock's wake-up no longer matches.
    double refresh_left = 0;
    double visible_since = -1;
    uint64_t refresh_token = 0;
    bool refreshing = false;
  };

  Events& EventsOf(AdFormat format);
  AdInfo MakeInfo(AdFormat format, const std::string& unit, const std::string& placement, size_t creative) const;
  bool CanLoad(AdFormat format, const std::string& unit);
  void LoadFullScreen(AdFormat format, const std::string& unit, bool on_expiry = false);
  void Expire(AdFormat format, const std::string& unit, uint64_t generation);
  bool IsReady(AdFormat format, const std::string& unit) const;
  void ShowFullScreen(AdFormat format, const std::string& unit, const std::string& placement);
  void CreateView(AdFormat format, const std::string& unit, AdPosition position);
  void LoadView(AdFormat format, const std::string& unit);
  void SetVisible(AdFormat format, const std::string& unit, bool visible);
  void SetPosition(AdFormat format, const std::string& unit, AdPosition position);
  void DestroyView(AdFormat format, const std::string& unit);
  void MaybeImpression(AdFormat format, const std::string& unit);
  void Filled(AdFormat format, const std::string& unit, ViewSlot& slot, size_t creative);
  void StartRefreshClock(AdFormat format, const std::string& unit);
  void StopRefreshClock(ViewSlot& slot);
  void Refresh(AdFormat format, const std::string& unit, uint64_t token);
  ViewSlot* FindView(AdFormat format, const std::string& unit, const char* call);

  std::string sdk_key_;
  bool initializing_ = false;
  bool initialized_ = false;
  // Frame-loop state; the network's thread only decides loads and keeps time.
  std::map<Key, FullScreenSlot> full_screen_;
  std::map<Key, ViewSlot> views_;
};

}  // namespace services
