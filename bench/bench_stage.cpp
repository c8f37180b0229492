// One frame of the stage with seven performers playing and a palette drag in progress, without
// drawing: tasks, tweens, skeleton posing, the hover test and the audio mix of that frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "DiscardingBackend.h"
#include "../tests/game/stage/StageScene.h"
#include "engine/audio/Mixer.h"

namespace {

void BM_StageFrameSevenPerformersAndADrag(benchmark::State& state) {
  stage_testing::StageWorld world(std::make_unique<DiscardingBackend>());
  world.Open();
  for (int i = 0; i < 7; ++i) world.DropOn(i, i);
  world.Step(70);  // the first pass is playing
  // Cell 6's sound is on the stage; free the cell so a drag can hold the floating icon.
  world.cells[6]->SetUsing(false);
  SoundUIItemDraggable* drag = world.Draggable(6);
  engine::PointerEventData pointer;
  drag->OnBeginDrag(pointer);
  int filled = 0;
  for (int i = 0; i < 7; ++i) filled += world.Slot(i)->HasMidi();
  if (filled != 7 || !drag->_isHoldingItem || !world.screen->_isPlaying) {
    state.SkipWithError("the stage is not playing seven performers with a drag held");
    return;
  }
  engine::Camera* camera = engine::Camera::main();
  const engine::Vec3 a = world.HitCenter(2), b = world.HitCenter(4);
  int64_t n = 0;
  for (auto _ : state) {
    const float t = float(n % 120) / 120.0f;
    pointer.position = camera->WorldToScreen(engine::Lerp(a, b, t));
    drag->OnDrag(pointer);
    world.engine.StepSimFrame();
    ++n;
  }
  drag->OnEndDrag(pointer);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StageFrameSevenPerformersAndADrag)->Unit(benchmark::kMicrosecond);

}  // namespace
