// One frame of the real stage (the home scene built from the generated content) with no performers and
// with seven playing, stepped and drawn off-screen at 540 x 960.
#include <benchmark/benchmark.h>

#include "RealProgram.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/stage/MidiController.h"
#include "game/ui/ScreenInGame.h"

namespace {

void BM_StageFrameDrawn(benchmark::State& state) {
  RealProgram program("mixstage-bench-stage");
  engine::Engine& engine = program.engine;
  engine::OffscreenTarget target(engine, 540, 960);
  engine::SdlRenderer renderer(engine, target.renderer(), false);
  if (!program.Start(state)) return;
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
  state.SetLabel("goal: under 8 ms a frame");
}
BENCHMARK(BM_StageFrameDrawn)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
