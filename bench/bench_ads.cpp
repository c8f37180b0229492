// The ad layer's cost on the frame loop. Goals: the main-thread dispatcher drains at least 1 M
// callbacks a second while 4 other threads queue them; a frame with the facade, the app-open
// controller, the ad manager, the dispatcher and the MREC overlay all idle (everything loaded,
// nothing on screen but the banner) takes under 5 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/MRECCollapManager.h"
#include "game/ads/MainThreadDispatcher.h"
#include "game/ads/RemoteConfigControl.h"
#include "game/ads/SecondaryAdsManager.h"
#include "services/ServiceHub.h"
#include "support/ServicesSettingsFile.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one engine's data and its services.json.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "mixstage-bench-ads-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

template <class T>
T* AddRoot(engine::Scene& scene, const char* name) {
  return scene.CreateRoot(name)->AddComponent<T>();
}

constexpr int kProducers = 4;
constexpr int kPerProducer = 25000;

// Each iteration: 4 threads queue 25,000 callbacks each while the frame loop steps frames until
// all 100,000 have run. items_per_second is callbacks drained per second.
void BM_DispatcherDrainFromFourThreads(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchFolder folder;
  engine::Engine engine({(folder.path() / "data").string(), "bench"});
  engine::Scene* scene = engine.scenes().CreateScene("Home");
  AddRoot<MainThreadDispatcher>(*scene, "MainThreadDispatcher");
  engine.StepSimFrame();
  int64_t ran = 0;  // frame loop only
  int64_t frames = 0;
  // Handed to the producers on the frame loop, as the ad code hands it to the networks' threads.
  std::shared_ptr<MainThreadDispatcher::Queue> queue = MainThreadDispatcher::CurrentQueue();
  for (auto _ : state) {
    const int64_t goal = ran + kProducers * kPerProducer;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&ran, queue] {
        for (int i = 0; i < kPerProducer; ++i) queue->Enqueue([&ran] { ++ran; });
      });
    while (ran < goal) {
      engine.StepSimFrame();
      ++frames;
    }
    for (std::thread& t : producers) t.join();
  }
  state.SetItemsProcessed(ran);
  state.counters["frames_per_iteration"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_DispatcherDrainFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The home scene's ad singletons, every format loaded, the overlay's first show over and the banner
// up; `with_ads` false leaves the scene empty (the same engine and services, for comparison).
void IdleFrame(benchmark::State& state, bool with_ads) {
  engine::Log::SetPrintToStderr(false);
  BenchFolder folder;
  engine::Engine engine({(folder.path() / "data").string(), "bench"});
  engine.device().set_screen_size(540, 960);
  services::ServiceHub& hub = services::ServiceHub::Of(engine);
  hub.Configure(testing_support::WriteServicesSettings(folder.path(), testing_support::ValidServicesSettings()));
  engine::Scene* scene = engine.scenes().CreateScene("Home");
  if (with_ads) {
    AddRoot<MainThreadDispatcher>(*scene, "MainThreadDispatcher");
    AddRoot<RemoteConfigControl>(*scene, "RemoteConfigControl");
    AddRoot<AdsManager>(*scene, "AdsManager");
    AddRoot<AppOpenAdManager>(*scene, "AppOpenAdManager");
    AddRoot<SecondaryAdsManager>(*scene, "SecondaryAdsManager");
    engine::Node* view = scene->CreateRoot("_mrecView");
    auto* close = view->AddChild("_btnClose")->AddComponent<engine::Button>();
    auto overlay = std::make_unique<GamePortrait::MRECCollapManager>();
    overlay->_mrecView = view;
    overlay->_btnClose = close;
    auto* cycle = static_cast<GamePortrait::MRECCollapManager*>(
        scene->CreateRoot("MRECCollapManager")->AddComponent(std::move(overlay)));
    engine.StepSimFrame();
    cycle->ShowCollap();
  }
  engine.StepSimFrames(8 * 60);  // loads answered, the overlay's 5 s over
  if (with_ads && (!AdsManager::instance || !AdsManager::instance->IsBannerShowing()))
    state.SkipWithError("the banner is not up after the overlay");
  for (auto _ : state) engine.StepSimFrame();
}

void BM_IdleFrameWithTheAdLayer(benchmark::State& state) { IdleFrame(state, true); }
void BM_IdleFrameWithoutTheAdLayer(benchmark::State& state) { IdleFrame(state, false); }
BENCHMARK(BM_IdleFrameWithTheAdLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameWithoutTheAdLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
