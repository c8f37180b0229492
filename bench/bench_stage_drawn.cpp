// One frame of the real stage (the home scene built from the generated content) with no performers and
// with seven playing, stepped and drawn off-screen at 540 x 960 (the renderer's shortcuts on, as the
// game draws).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Program.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/stage/MidiController.h"
#include "game/ui/ScreenInGame.h"

namespace {

void BM_StageFrameDrawn(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  const auto data = std::filesystem::temp_directory_path() / "mixstage-bench-stage";
  std::filesystem::remove_all(data);
  {
    engine::Engine engine({data.string(), "bench-device"});
    engine::Audio audio(engine, std::make_unique<engine::OfflineAudioBackend>());
    engine::OffscreenTarget target(engine, 540, 960);
    engine::SdlRenderer renderer(engine, target.renderer(), false);
    try {
      mixstage::StartProgram(engine);
    } catch (const mixstage::ProgramError& e) {
      state.SkipWithError(e.what());
      return;
    }
    engine.StepSimFrame();
    auto* screen = engine.scenes().FindActiveComponent<ScreenInGame>();
    auto* characters = DataManager::Instance()->GetConfig<CharacterConfigSO>();
    if (!screen || !characters) {
      state.SkipWithError("the home scene did not open the stage");
      return;
    }
    auto sounds = characters->GetAllDataTheme(ThemeEnum::Theme1);
    for (int i = 0; i < int(state.range(0)); ++i) screen->_midiControllerList[i]->AddCharacter(sounds[size_t(i)]);
    screen->UpdateListCharacter();
    engine.StepSimFrames(70);  // the first pass is playing
    for (auto _ : state) {
      engine.StepSimFrame();
      renderer.Draw();
    }
    state.SetLabel(state.range(0) == 0 ? "goal: <= 1.0 ms a frame" : "goal: <= 1.5 ms a frame");
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_StageFrameDrawn)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
