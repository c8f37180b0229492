// The online services' cost on the frame loop. Goals: a frame with a remote-configuration fetch in
// flight (to a server that never answers) and every ad view on screen takes under 1 ms of our own
// work beyond drawing, and never a whole 16 ms frame; the overlay's drawing is timed on its own;
// remote values applied at start (the refresh of the twelve fields and their cache) under 1 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/RemoteConfigControl.h"
#include "services/ServiceHub.h"
#include "services/ads/AdManagerSdk.h"
#include "services/ads/MediationSdk.h"
#include "services/overlay/ServiceOverlay.h"
#include "services/remoteconfig/RemoteConfigService.h"
#include "support/ContentCopy.h"
#include "support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;

const std::string kKey = std::string(80, 'k') + "abc-_9";

// A server whose every answer waits until it stops.
class HangingServer {
 public:
  HangingServer() {
    server_.server().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      server_.Hold(std::chrono::hours(1));
      res.set_content("{}", "application/json");
    });
    server_.Start();
  }
  std::string Url() const { return server_.Url("/config"); }

 private:
  testing_support::LocalHttpServer server_;
};

// A fresh data folder with a valid services.json next to the build's generated creatives.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& address) {
    std::string pattern = (fs::temp_directory_path() / "mixstage-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    testing_support::LinkTree(fs::path(MIXSTAGE_CONTENT_OUT) / "ads", dir_ / "ads");
    nlohmann::json doc = {{"mediation",
                           {{"sdk_key", kKey},
                            {"interstitial_unit", "0123456789abcdef"},
                            {"rewarded_unit", "1123456789abcdef"},
                            {"banner_unit", "2123456789abcdef"},
                            {"mrec_unit", "3123456789abcdef"}}},
                          {"admanager",
                           {{"app_open_unit", "b/app_open"},
                            {"interstitial_unit", "b/inter"},
                            {"banner_unit", "b/banner"},
                            {"native_unit", "b/native"}}},
                          {"remote_config", {{"address", address}, {"timeout_seconds", 120}}},
                          {"store_page", "market://details?id=bench"}};
    std::ofstream(dir_ / "services.json") << doc.dump();
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path settings() const { return dir_ / "services.json"; }
  fs::path data() const { return dir_ / "data"; }

 private:
  fs::path dir_;
};

// Every kind of ad view on screen at once (the full-screen ones cover the rest, so they are apart).
void ShowEveryView(engine::Engine& engine, services::ServiceHub& hub,
                   std::shared_ptr<services::AdManagerBannerView>& banner,
                   std::shared_ptr<services::NativeAdLoader>& loader) {
  services::MediationSdk& m = hub.mediation();
  m.Initialize(kKey);
  engine.StepSimFrames(30);
  m.CreateBanner("2123456789abcdef", services::AdPosition::BottomCenter);
  m.ShowBanner("2123456789abcdef");
  m.CreateMrec("3123456789abcdef", services::AdPosition::Centered);
  m.ShowMrec("3123456789abcdef");
  banner = hub.admanager().CreateBannerView("b/banner", services::AdSize::AnchoredAdaptive(360));
  banner->LoadAd({{}, {{"collapsible", "bottom"}}});
  banner->Show();
  loader = hub.admanager().CreateNativeLoader("b/native");
  loader->LoadAd({});
  hub.toasts().ShowToast("Ads not ready yet!");
  engine.StepSimFrames(30);
}

void BM_FrameWithFetchInFlightAndEveryAdView(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  HangingServer server;
  BenchFolder folder(server.Url());
  double worst_ms = 0;
  {
    engine::Engine engine({folder.data().string(), "bench"});
    engine.device().set_screen_size(540, 960);
    services::ServiceHub& hub = services::ServiceHub::Of(engine);
    hub.Configure(folder.settings());
    std::shared_ptr<services::AdManagerBannerView> banner;
    std::shared_ptr<services::NativeAdLoader> loader;
    ShowEveryView(engine, hub, banner, loader);
    hub.remote_config().Fetch(0, [](services::FetchOutcome) {});
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      engine.StepSimFrame();
      worst_ms = std::max(worst_ms,
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (hub.remote_config().last_fetch_info().status != services::LastFetchStatus::Pending)
      state.SkipWithError("the fetch did not stay in flight");
  }
  state.counters["worst_frame_ms"] = worst_ms;
}
BENCHMARK(BM_FrameWithFetchInFlightAndEveryAdView)->Unit(benchmark::kMicrosecond);

void BM_OverlayDrawEveryView(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchFolder folder("");
  engine::Engine engine({folder.data().string(), "bench"});
  engine::OffscreenTarget target(engine, 540, 960);
  engine::SdlRenderer renderer(engine, target, false);
  services::ServiceHub& hub = services::ServiceHub::Of(engine);
  hub.Configure(folder.settings());
  std::shared_ptr<services::AdManagerBannerView> banner;
  std::shared_ptr<services::NativeAdLoader> loader;
  ShowEveryView(engine, hub, banner, loader);
  renderer.Draw();  // pictures loaded once, outside the timing
  for (auto _ : state) renderer.Draw();
}
BENCHMARK(BM_OverlayDrawEveryView)->Unit(benchmark::kMicrosecond);

// Applying fetched values at start: activation, the twelve typed reads and conversions, the cache.
void BM_RemoteValuesAppliedAtStart(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchFolder folder("");
  engine::Engine engine({folder.data().string(), "bench"});
  services::ServiceHub& hub = services::ServiceHub::Of(engine);
  hub.Configure(folder.settings());
  engine::Scene* scene = engine.scenes().CreateScene("Home");
  auto* control = scene->CreateRoot("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
  control->InitializeRemoteConfig();  // the cache loaded and the defaults pushed, as at start
  for (auto _ : state) control->RefrectProperties();
}
BENCHMARK(BM_RemoteValuesAppliedAtStart)->Unit(benchmark::kMicrosecond)->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace
