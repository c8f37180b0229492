// The app shell's speed goals: the whole start (loading scene, the content read in the background,
// the home scene) to the first frame of the home screen with the loading duration taken out, and a
// theme card's click to the first frame of its stage when no advertisement is due.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Program.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/stage/ScreenInGame.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/UIManager.h"

namespace {

// A fresh program whose loading sequence has no duration and no advertisement to wait for.
struct Program {
  engine::Engine engine{{(std::filesystem::temp_directory_path() / "mixstage-bench-shell").string(), "bench-device"}};
  engine::Audio audio{engine,
                      std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::Keep::Nothing)};
  Program() {
    engine.settings().Set("LoadingControl._loadingDuration", "0");
    engine.settings().Set("AdsManager.isDebug", "true");
    engine.settings().Set("SecondaryAdsManager.isDebug", "true");
  }
  // Steps frames until the home screen shows (the content is read on its own thread meanwhile, so
  // frames come as fast as they run); false after ten seconds without it.
  bool RunToHome() {
    mixstage::StartProgram(engine);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      engine.StepSimFrame();
      engine::Scene* home = engine.scenes().FindScene("Home");
      if (home && engine.scenes().active_scene() == home) {
        engine.StepSimFrame();  // the home screen's first frame
        return true;
      }
    }
    return false;
  }
};

void BM_StartToFirstHomeFrame(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  for (auto _ : state) {
    Program program;
    if (!program.RunToHome()) state.SkipWithError("the home screen did not show");
  }
}
BENCHMARK(BM_StartToFirstHomeFrame)->Unit(benchmark::kMillisecond);

// Each card in turn (a new theme each time); going back home happens outside the timing.
void BM_CardClickToFirstStageFrame(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  Program program;
  if (!program.RunToHome()) {
    state.SkipWithError("the home screen did not show");
    return;
  }
  UIManager* ui = UIManager::Instance();
  auto* home = ui->GetScreen<ThumbSelectScreen>();
  auto* stage = ui->GetScreen<ScreenInGame>();
  std::vector<ThumbSelectUIItem*> cards;
  for (auto& row : home->_thumbSelectUIItemList)
    for (auto* card : {row->_thumbItem1.get(), row->_thumbItem2.get()})
      if (card && card->Data()) cards.push_back(card);
  size_t next = 0;
  for (auto _ : state) {
    cards[next++ % cards.size()]->ClickThumb();
    program.engine.StepSimFrame();
    state.PauseTiming();
    stage->OnHide();
    ui->ShowScreen<ThumbSelectScreen>();
    program.engine.StepSimFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CardClickToFirstStageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
