// The real program (the home scene built from the generated content) on a fresh data folder, for the
// benchmarks that run the shipped stage. The folder is removed with the object.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Program.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/Settings.h"
#include "game/app/HomeScene.h"
#include "engine/core/Log.h"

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
  explicit RealProgram(const std::string& name) : folder(name) {}

  // Starts the program on the stage (the first theme, as a returning player's start opens it, without
  // the loading scene); false, with the benchmark skipped, when the content does not load.
  bool Start(benchmark::State& state) {
    if (!engine.settings().Has(mixstage::kStageThemeSetting)) engine.settings().Set(mixstage::kStageThemeSetting, "Theme1");
    try {
      mixstage::StartProgram(engine);
      return true;
    } catch (const mixstage::ProgramError& e) {
      state.SkipWithError(e.what());
      return false;
    }
  }

  BenchDataFolder folder;
  engine::Engine engine{{folder.path.string(), "bench-device"}};
  engine::Audio audio{engine, std::make_unique<engine::OfflineAudioBackend>()};
};
