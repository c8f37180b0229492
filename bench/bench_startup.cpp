// Start-up of the program to the first frame of the stage, opened directly (Stage.Theme, without the
// loading scene): finding and checking the content and the scene files, building the home scene
// (clips, skeletons, pictures' headers) and one frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Program.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/app/Content.h"

namespace {

// The whole start: a fresh engine and audio, StartProgram, the first simulated frame.
void BM_StartToFirstStageFrame(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  // A data folder of its own: the benchmark must not touch the player's saves.
  const auto data = std::filesystem::temp_directory_path() / "mixstage-bench-startup";
  for (auto _ : state) {
    engine::Engine engine({data.string(), "bench-device"});
    engine::Audio audio(engine,
                        std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::Keep::Nothing));
    engine.settings().Set("Stage.Theme", "Theme1");
    mixstage::StartProgram(engine);
    engine.StepSimFrame();
    benchmark::DoNotOptimize(engine.time().frame_count);
  }
}
BENCHMARK(BM_StartToFirstStageFrame)->Unit(benchmark::kMillisecond);

// The content alone: the catalogue with every generated file checked.
void BM_LoadContent(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  engine::Settings settings;
  const auto folder = mixstage::FindContentFolder(settings);
  for (auto _ : state) {
    std::vector<std::string> errors;
    auto content = mixstage::LoadContent(folder, errors);
    if (!content) state.SkipWithError("the content does not load");
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

}  // namespace
