// The simulated ad-manager network behind AdManagerSdk (what the game sees; the calls, the objects
// and where their events are raised are described there). Loading and timing run on the network's
// own thread; the objects it hands out are the House* classes below.
//
// How it behaves: a full-screen advertisement kept past its expiry time fails to show (failed to
// show, "expired"): the holder learns of it as a device's holder does, when it tries. A banner view
// with a refresh period loads a new advertisement after that long on screen: loaded, and a new
// impression and paid event while it shows (a refresh keeps the collapsed or expanded state).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SyncEvent.h"
#include "services/ads/AdManagerSdk.h"
#include "services/ads/AdNetworkBase.h"
#include "services/overlay/ServiceOverlay.h"

namespace engine {
class Node;
}

namespace services {

class AdManagerNetwork;

class HouseFullScreenAd final : public AdManagerFullScreenAd, public std::enable_shared_from_this<HouseFullScreenAd> {
 public:
  AdFormat format() const override { return format_; }
  const std::string& unit() const override { return unit_; }
  bool CanShowAd() const override { return state_ == State::Loaded; }
  void Show() override;
  void Destroy() override;
  AdResponseInfo response_info() const override;

 private:
  friend class AdManagerNetwork;
  enum class State { Loaded, Showing, Done };
  HouseFullScreenAd(AdManagerNetwork& network, std::weak_ptr<void> life, AdFormat format, std::string unit,
                    size_t creative, double expires_at, uint64_t key)
      : network_(network),
        life_(std::move(life)),
        format_(format),
        unit_(std::move(unit)),
        creative_(creative),
        expires_at_(expires_at),
        key_(key) {}
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;  // expires with the network
  AdFormat format_;
  std::string unit_;
  size_t creative_;
  double expires_at_;  // the network's time it can no longer show; infinity: never
  uint64_t key_;       // orders its events
  std::atomic<State> state_{State::Loaded};
  AdViewId view_ = 0;
};

class HouseBannerView final : public AdManagerBannerView, public std::enable_shared_from_this<HouseBannerView> {
 public:
  void LoadAd(const AdRequest& request) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  AdResponseInfo response_info() const override;
  const std::string& unit() const override { return unit_; }

 private:
  friend class AdManagerNetwork;
  HouseBannerView(AdManagerNetwork& network, std::weak_ptr<void> life, std::string unit, AdSize size)
      : network_(network), life_(std::move(life)), unit_(std::move(unit)), size_(size) {}
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;
  std::string unit_;
  AdSize size_;
  AdViewId view_ = 0;
  uint64_t generation_ = 0;
  bool impression_done_ = false;
  bool opened_by_player_ = false;
  bool destroyed_ = false;
  bool collapsible_ = false;
  uint64_t key_ = 0;  // orders its events
  // The refresh clock, as the mediation network's views keep it (frame loop).
  double refresh_left_ = 0;
  double visible_since_ = -1;
  uint64_t refresh_token_ = 0;
  bool refreshing_ = false;
};

class HouseNativeAdLoader;

class HouseNativeAd final : public NativeAd, public std::enable_shared_from_this<HouseNativeAd> {
 public:
  const std::string& headline() const override { return creative_.headline; }
  const std::string& body() const override { return creative_.body; }
  const std::string& call_to_action() const override { return creative_.call_to_action; }
  const std::string& advertiser() const override { return creative_.advertiser; }
  const std::string& icon_texture() const override { return creative_.icon; }
  const std::string& ad_choices_texture() const override { return ad_choices_; }

  ~HouseNativeAd() override;

 protected:
  void RegisterNode(engine::Node* node) override;

 private:
  friend class AdManagerNetwork;
  HouseNativeAd(AdManagerNetwork& network, std::weak_ptr<void> life, std::weak_ptr<HouseNativeAdLoader> loader,
                std::string unit, Creative creative, std::string ad_choices)
      : network_(network),
        life_(std::move(life)),
        loader_(std::move(loader)),
        unit_(std::move(unit)),
        creative_(std::move(creative)),
        ad_choices_(std::move(ad_choices)) {}
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;
  std::weak_ptr<HouseNativeAdLoader> loader_;
  std::string unit_;
  Creative creative_;
  std::string ad_choices_;
  std::vector<engine::Handle<engine::Node>> nodes_;
  int registration_ = 0;
  bool impression_done_ = false;  // frame loop
};

class HouseNativeAdLoader final : public NativeAdLoader, public std::enable_shared_from_this<HouseNativeAdLoader> {
 public:
  void LoadAd(const AdRequest& request) override;
  const std::string& unit() const override { return unit_; }

 private:
  friend class AdManagerNetwork;
  HouseNativeAdLoader(AdManagerNetwork& network, std::weak_ptr<void> life, std::string unit)
      : network_(network), life_(std::move(life)), unit_(std::move(unit)) {}
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;
  std::string unit_;
};

class AdManagerNetwork final : public AdManagerSdk, public AdNetworkBase {
 public:
  AdManagerNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled);
  ~AdManagerNetwork();

  void Initialize(std::function<void()> done) override;
  void SetRaiseEventsOnFrameLoop(bool on) override { raise_on_frame_ = on; }
  void LoadAppOpen(const std::string& unit, const AdRequest& request, FullScreenLoaded done) override;
  void LoadInterstitial(const std::string& unit, const AdRequest& request, FullScreenLoaded done) override;
  std::shared_ptr<AdManagerBannerView> CreateBannerView(const std::string& unit, AdSize size) override;
  AdSize FullWidthAnchoredSize() const override;
  std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string& unit) override;

  // The adapter named in every response.
  static constexpr const char* kAdapterClass = "services.HouseAdapter";
  static constexpr const char* kAdSource = "House Ads";
  static constexpr double kAppOpenCloseSeconds = 1;
  static constexpr double kInterstitialCloseSeconds = 3;
  // After a native click the player is back from the advertiser this much later.
  static constexpr double kNativeReturnSeconds = 1;

 private:
  friend class HouseFullScreenAd;
  friend class HouseBannerView;
  friend class HouseNativeAd;
  friend class HouseNativeAdLoader;

  bool OnFrameLoop(AdFormat format) const;
  // Raises `fn` where the format's events go: the frame loop, or this (the network's) thread.
  void Raise(AdFormat format, std::function<void()> fn);
  // From the frame loop: raises `fn` where the format's events go, `seconds` from now.
  void RaiseLater(AdFormat format, double seconds, std::function<void()> fn);
  void LoadFullScreen(AdFormat format, const std::string& unit, FullScreenLoaded done);
  void ShowFullScreen(std::shared_ptr<HouseFullScreenAd> ad);
  void ImpressionOf(const std::shared_ptr<HouseBannerView>& view);
  // `refresh`: the view's own next advertisement, which keeps its collapsed or expanded state.
  void LoadBannerView(std::shared_ptr<HouseBannerView> view, bool collapsible, bool refresh);
  void StartRefreshClock(const std::shared_ptr<HouseBannerView>& view);
  void StopRefreshClock(HouseBannerView& view);
  void LoadNative(std::shared_ptr<HouseNativeAdLoader> loader);
  void RegisterNative(const std::shared_ptr<HouseNativeAd>& ad);

  std::atomic<bool> raise_on_frame_{false};
  // Identities of advertisements for the order of their events; any thread.
  std::atomic<uint64_t> next_key_{1};
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
  // Frame loop: what each live object is, so a destroyed network can take its views down.
  std::vector<std::weak_ptr<HouseBannerView>> banners_;
};

}  // namespace services
