// The simulated ad-manager network: app-open, interstitial, collapsible banner and native
// advertisements, as objects the game holds. Loading and timing run on the network's own thread.
// App-open and native events (and their load answers) are raised on that thread; interstitial and
// banner events too, unless the game asks for them on the frame loop (SetRaiseEventsOnFrameLoop),
// which its engine plugin offers. Calls are made on the frame loop unless said otherwise.
//
// A full-screen advertisement kept past its expiry time fails to show (failed to show, "expired"):
// the holder learns of it as a device's holder does, when it tries. A banner view with a refresh
// period loads a new advertisement after that long on screen: loaded, and a new impression and paid
// event while it shows (a refresh keeps the collapsed or expanded state).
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
#include "services/ads/AdNetworkBase.h"
#include "services/overlay/ServiceOverlay.h"

namespace engine {
class Node;
}

namespace services {

class AdManagerNetwork;

// What a load asks for: targeting keywords and network extras ("collapsible" = "bottom").
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// A banner size in dp.
struct AdSize {
  int width = 320, height = 50;
  // The anchored adaptive size for a full width of `width_dp`: 50 to 90 dp tall, growing with the width.
  static AdSize AnchoredAdaptive(int width_dp);
};

// An app-open or interstitial advertisement, loaded and ready to show once.
class AdManagerFullScreenAd : public std::enable_shared_from_this<AdManagerFullScreenAd> {
 public:
  AdFormat format() const { return format_; }
  const std::string& unit() const { return unit_; }
  // Loaded and neither shown nor destroyed; any thread.
  bool CanShowAd() const { return state_ == State::Loaded; }
  // Shows it; a show that cannot happen raises failed to show.
  void Show();
  // Forgets it: no further event. A showing advertisement is taken off the screen.
  void Destroy();
  AdResponseInfo response_info() const;

  engine::SyncEvent<> on_opened, on_impression, on_clicked, on_closed;
  engine::SyncEvent<const AdError&> on_failed_to_show;
  engine::SyncEvent<const AdRevenue&> on_paid;

 private:
  friend class AdManagerNetwork;
  enum class State { Loaded, Showing, Done };
  AdManagerFullScreenAd(AdManagerNetwork& network, std::weak_ptr<void> life, AdFormat format, std::string unit,
                        size_t creative, double expires_at, uint64_t key)
      : network_(network), life_(std::move(life)), format_(format), unit_(std::move(unit)), creative_(creative),
        expires_at_(expires_at), key_(key) {}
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
using AppOpenAd = AdManagerFullScreenAd;
using AdManagerInterstitial = AdManagerFullScreenAd;

// The banner view at the bottom of the screen; loaded with the "collapsible" extra it comes up
// expanded, and the player can collapse and open it again (full-screen opened / closed).
class AdManagerBannerView : public std::enable_shared_from_this<AdManagerBannerView> {
 public:
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  // The adapter that served the current advertisement; any thread.
  AdResponseInfo response_info() const;
  const std::string& unit() const { return unit_; }

  engine::SyncEvent<> on_loaded, on_impression, on_clicked, on_full_screen_opened, on_full_screen_closed;
  engine::SyncEvent<const AdError&> on_load_failed;
  engine::SyncEvent<const AdRevenue&> on_paid;

 private:
  friend class AdManagerNetwork;
  AdManagerBannerView(AdManagerNetwork& network, std::weak_ptr<void> life, std::string unit, AdSize size)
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

class NativeAdLoader;

// A native advertisement's parts, drawn by the game's own widgets. Registering the widgets makes a
// tap on them a click and their first frame on screen the impression.
class NativeAd : public std::enable_shared_from_this<NativeAd> {
 public:
  const std::string& headline() const { return creative_.headline; }
  const std::string& body() const { return creative_.body; }
  const std::string& call_to_action() const { return creative_.call_to_action; }
  const std::string& advertiser() const { return creative_.advertiser; }
  // Picture files for the icon and the ad-choices logo.
  const std::string& icon_texture() const { return creative_.icon; }
  const std::string& ad_choices_texture() const { return ad_choices_; }

  void RegisterIconNode(engine::Node* node) { Register(node); }
  void RegisterAdChoicesNode(engine::Node* node) { Register(node); }
  void RegisterHeadlineNode(engine::Node* node) { Register(node); }
  void RegisterBodyNode(engine::Node* node) { Register(node); }
  void RegisterCallToActionNode(engine::Node* node) { Register(node); }
  void RegisterAdvertiserNode(engine::Node* node) { Register(node); }

  engine::SyncEvent<> on_impression;
  engine::SyncEvent<const AdRevenue&> on_paid;

  ~NativeAd();

 private:
  friend class AdManagerNetwork;
  NativeAd(AdManagerNetwork& network, std::weak_ptr<void> life, std::weak_ptr<NativeAdLoader> loader, std::string unit,
           Creative creative, std::string ad_choices)
      : network_(network), life_(std::move(life)), loader_(std::move(loader)), unit_(std::move(unit)),
        creative_(std::move(creative)), ad_choices_(std::move(ad_choices)) {}
  void Register(engine::Node* node);
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;
  std::weak_ptr<NativeAdLoader> loader_;
  std::string unit_;
  Creative creative_;
  std::string ad_choices_;
  std::vector<engine::Handle<engine::Node>> nodes_;
  int registration_ = 0;
  bool impression_done_ = false;  // frame loop
};

// Loads native advertisements of one ad unit; its events come on the network's thread.
class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
 public:
  // Any thread.
  void LoadAd(const AdRequest& request);
  const std::string& unit() const { return unit_; }

  engine::SyncEvent<std::shared_ptr<NativeAd>> on_loaded;
  engine::SyncEvent<const AdError&> on_failed;
  engine::SyncEvent<> on_clicked, on_closed;

 private:
  friend class AdManagerNetwork;
  NativeAdLoader(AdManagerNetwork& network, std::weak_ptr<void> life, std::string unit)
      : network_(network), life_(std::move(life)), unit_(std::move(unit)) {}
  AdManagerNetwork& network_;
  std::weak_ptr<void> life_;
  std::string unit_;
};

class AdManagerNetwork : public AdNetworkBase {
 public:
  using FullScreenLoaded = std::function<void(std::shared_ptr<AdManagerFullScreenAd>, std::optional<AdError>)>;

  AdManagerNetwork(ServiceOverlay& overlay, AdRecorder recorder, bool enabled);
  ~AdManagerNetwork();

  // Starts the network; `done` follows after its start-up time (where interstitial events go).
  void Initialize(std::function<void()> done);
  // Interstitial and banner events (and the initialisation's completion) on the frame loop from now on.
  void SetRaiseEventsOnFrameLoop(bool on) { raise_on_frame_ = on; }

  // `done` gets the advertisement, or nothing and the error. App-open: on the network's thread.
  void LoadAppOpen(const std::string& unit, const AdRequest& request, FullScreenLoaded done);
  void LoadInterstitial(const std::string& unit, const AdRequest& request, FullScreenLoaded done);
  // A banner view at the bottom of the screen, hidden until loaded and shown.
  std::shared_ptr<AdManagerBannerView> CreateBannerView(const std::string& unit, AdSize size);
  // The anchored adaptive size at the full width of the screen as it is now held.
  AdSize FullWidthAnchoredSize() const;
  std::shared_ptr<NativeAdLoader> CreateNativeLoader(const std::string& unit);

  // The adapter named in every response.
  static constexpr const char* kAdapterClass = "services.HouseAdapter";
  static constexpr const char* kAdSource = "House Ads";
  static constexpr double kAppOpenCloseSeconds = 1;
  static constexpr double kInterstitialCloseSeconds = 3;
  // After a native click the player is back from the advertiser this much later.
  static constexpr double kNativeReturnSeconds = 1;

 private:
  friend class AdManagerFullScreenAd;
  friend class AdManagerBannerView;
  friend class NativeAd;
  friend class NativeAdLoader;

  bool OnFrameLoop(AdFormat format) const;
  // Raises `fn` where the format's events go: the frame loop, or this (the network's) thread.
  void Raise(AdFormat format, std::function<void()> fn);
  // From the frame loop: raises `fn` where the format's events go, `seconds` from now.
  void RaiseLater(AdFormat format, double seconds, std::function<void()> fn);
  void LoadFullScreen(AdFormat format, const std::string& unit, FullScreenLoaded done);
  void ShowFullScreen(std::shared_ptr<AdManagerFullScreenAd> ad);
  void ImpressionOf(const std::shared_ptr<AdManagerBannerView>& view);
  // `refresh`: the view's own next advertisement, which keeps its collapsed or expanded state.
  void LoadBannerView(std::shared_ptr<AdManagerBannerView> view, bool collapsible, bool refresh);
  void StartRefreshClock(const std::shared_ptr<AdManagerBannerView>& view);
  void StopRefreshClock(AdManagerBannerView& view);
  void LoadNative(std::shared_ptr<NativeAdLoader> loader);
  void RegisterNative(const std::shared_ptr<NativeAd>& ad);

  std::atomic<bool> raise_on_frame_{false};
  // Identities of advertisements for the order of their events; any thread.
  std::atomic<uint64_t> next_key_{1};
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
  // Frame loop: what each live object is, so a destroyed network can take its views down.
  std::vector<std::weak_ptr<AdManagerBannerView>> banners_;
};

}  // namespace services
