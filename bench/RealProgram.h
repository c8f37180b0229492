// The real program (the home scene built from the generated content) on a fresh data folder, for the
// benchmarks that run the shipped stage. The folder is removed with the object. A benchmark measures
// play: nothing of the mix is kept (a long run would otherwise grow by its audio), the ads run in
// test mode (nothing shows, no ad break pauses the loop) and the player has seen the rating popup
// long ago; InTheWay names anything that still came over the stage during the run.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Program.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/app/HomeScene.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/StageEvents.h"
#include "game/ui/UIManager.h"

// Holds the data folder's path before the engine that uses it is made.
struct BenchDataFolder {
  explicit BenchDataFolder(const std::string& name) : path(std::filesystem::temp_directory_path() / name) {
    engine::Log::SetPrintToStderr(false);
    std::filesystem::remove_all(path);
  }
  ~BenchDataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

struct RealProgram {
  explicit RealProgram(const std::string& name) : folder(name) {
    engine.settings().Set("AdsManager.isDebug", "true");
    engine.settings().Set("SecondaryAdsManager.isDebug", "true");
    // Past every pass that brings something up once in an installation's life (the rating popup).
    engine.prefs().SetInt(ScreenInGame::kCountRateKey, 1000);
    StageEvents::Of(engine).on_record.Subscribe(this, [this](std::string_view type, const engine::Json& fields) {
      if (type == "loop" && fields.value("kind", "") == "pause") in_the_way = "an ad break paused the play loop";
    });
  }
  ~RealProgram() { StageEvents::Of(engine).on_record.Unsubscribe(this); }
  RealProgram(const RealProgram&) = delete;
  RealProgram& operator=(const RealProgram&) = delete;

  // Starts the program on the stage (the first theme, as a returning player's start opens it, without
  // the loading scene); false, with the benchmark skipped, when the content does not load.
  bool Start(benchmark::State& state) {
    if (!engine.settings().Has(mixstage::kStageThemeSetting))
      engine.settings().Set(mixstage::kStageThemeSetting, "Theme1");
    try {
      mixstage::StartProgram(engine);
      return true;
    } catch (const mixstage::ProgramError& e) {
      state.SkipWithError(e.what());
      return false;
    }
  }

  // What came over the stage since the start (an ad break, a popup), or "" when the stage was alone.
  std::string InTheWay() const {
    if (!in_the_way.empty()) return in_the_way;
    if (UIManager* ui = UIManager::Instance())
      for (UIBase* view : ui->Views())
        if (view->IsShowing() && view->GetName() != "ScreenInGame") return view->GetName() + " is showing";
    return "";
  }
  // Fails the benchmark when something came over the stage: its figure would not be the stage's.
  bool CheckStageAlone(benchmark::State& state) const {
    const std::string what = InTheWay();
    if (what.empty()) return true;
    state.SkipWithError(("not the stage alone: " + what).c_str());
    return false;
  }

  BenchDataFolder folder;
  engine::Engine engine{{folder.path.string(), "bench-device"}};
  engine::Audio audio{engine,
                      std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::Keep::Nothing)};
  std::string in_the_way;
};
