// The simulated mediation network behind MediationSdk (what the game sees; the calls and events are
// described there). Its loading and timing run on its own thread; it delivers every event on the
// frame loop, at the start of a frame. Calls are made on the frame loop.
//
// How it behaves: an interstitial's close button works after a short countdown; a rewarded
// advertisement's close button works at once and forfeits the reward before its countdown ends. A
// loaded advertisement not shown within its expiry time is dropped and another is loaded. A view with
// a refresh period loads a new advertisement after that long on screen (hidden time does not count).
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "services/ads/AdNetworkBase.h"
#include "services/ads/MediationSdk.h"
#include "services/overlay/ServiceOverlay.h"

namespace services {

class MediationNetwork final : public MediationSdk, public AdNetworkBase {
 public:
  // `sdk_key` is the key this application was issued; Initialize must be given the same one.
  MediationNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled, std::string sdk_key);
  ~MediationNetwork();

  void Initialize(const std::string& sdk_key) override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& unit) override { LoadFullScreen(AdFormat::Interstitial, unit); }
  bool IsInterstitialReady(const std::string& unit) const override { return IsReady(AdFormat::Interstitial, unit); }
  void ShowInterstitial(const std::string& unit, const std::string& placement) override {
    ShowFullScreen(AdFormat::Interstitial, unit, placement);
  }
  void LoadRewarded(const std::string& unit) override { LoadFullScreen(AdFormat::Rewarded, unit); }
  bool IsRewardedReady(const std::string& unit) const override { return IsReady(AdFormat::Rewarded, unit); }
  void ShowRewarded(const std::string& unit, const std::string& placement) override {
    ShowFullScreen(AdFormat::Rewarded, unit, placement);
  }

  void CreateBanner(const std::string& unit, AdPosition position) override {
    CreateView(AdFormat::Banner, unit, position);
  }
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override;
  void SetBannerBackgroundColor(const std::string& unit, engine::Color color) override;
  void SetBannerWidth(const std::string& unit, float pixels) override;
  void ShowBanner(const std::string& unit) override { SetVisible(AdFormat::Banner, unit, true); }
  void HideBanner(const std::string& unit) override { SetVisible(AdFormat::Banner, unit, false); }
  void UpdateBannerPosition(const std::string& unit, AdPosition position) override {
    SetPosition(AdFormat::Banner, unit, position);
  }
  void DestroyBanner(const std::string& unit) override { DestroyView(AdFormat::Banner, unit); }
  void CreateMrec(const std::string& unit, AdPosition position) override { CreateView(AdFormat::Mrec, unit, position); }
  void ShowMrec(const std::string& unit) override { SetVisible(AdFormat::Mrec, unit, true); }
  void HideMrec(const std::string& unit) override { SetVisible(AdFormat::Mrec, unit, false); }
  void UpdateMrecPosition(const std::string& unit, AdPosition position) override {
    SetPosition(AdFormat::Mrec, unit, position);
  }
  void DestroyMrec(const std::string& unit) override { DestroyView(AdFormat::Mrec, unit); }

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
