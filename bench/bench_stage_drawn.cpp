// One frame of the real stage (the home scene built from the generated content) with no performers and
// with seven playing, stepped and drawn off-screen at 540 x 960 (the renderer's shortcuts on, as the
// game draws); a run that saw anything come over the stage, or the band stop, fails. A few frames are drawn first: pictures are decoded, and copies at their drawn size
// made, when first drawn, which is start-up's cost rather than a frame's.
#include <benchmark/benchmark.h>

#include "RealProgram.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"

namespace {

void BM_StageFrameDrawn(benchmark::State& state) {
  RealProgram program("mixstage-bench-stage");
  engine::Engine& engine = program.engine;
  engine::OffscreenTarget target(engine, 540, 960);
  engine::SdlRenderer renderer(engine, target, false);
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
  for (int i = 0; i < 3; ++i) {
    engine.StepSimFrame();
    renderer.Draw();
  }
  for (auto _ : state) {
    engine.StepSimFrame();
    renderer.Draw();
  }
  if (!program.CheckStageAlone(state)) return;
  if (state.range(0) > 0 && !screen->_isPlaying) {
    state.SkipWithError("the performers stopped playing during the run");
    return;
  }
  state.SetLabel(state.range(0) == 0 ? "goal: <= 1.0 ms a frame" : "goal: <= 1.5 ms a frame");
}
BENCHMARK(BM_StageFrameDrawn)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
