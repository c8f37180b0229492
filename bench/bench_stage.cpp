// One frame of the stage with seven performers playing and a palette drag in progress, and the frames
// of the reset wave, without drawing: tasks, tweens, skeleton posing, the hover test and the audio mix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/game/stage/StageScene.h"
#include "DiscardingBackend.h"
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

// The frames of the reset wave: seven performers playing, then the reset sends every slot away 0.1 s
// apart and each comes back a second after it left, so the wave spans 1.6 s (96 frames). The time is
// per wave frame; "max_frame_us" is the slowest frame seen, to set against the playing frame above.
void BM_StageFramesOfTheResetWave(benchmark::State& state) {
  stage_testing::StageWorld world(std::make_unique<DiscardingBackend>());
  world.Open();
  constexpr int kWaveFrames = 100;
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 7; ++i) world.DropOn(i, i);
    world.Step(70);
    int filled = 0;
    for (int i = 0; i < 7; ++i) filled += world.Slot(i)->HasMidi();
    if (filled != 7) {
      state.SkipWithError("the palette was not free after the previous wave");
      return;
    }
    state.ResumeTiming();
    world.screen->RemoveAllMidi();
    for (int f = 0; f < kWaveFrames; ++f) {
      const auto start = std::chrono::steady_clock::now();
      world.engine.StepSimFrame();
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (int i = 0; i < 7; ++i)
    if (world.Slot(i)->HasMidi() || world.Slot(i)->_isRelease)
      state.SkipWithError("the wave did not end within its frames");
  state.SetItemsProcessed(state.iterations() * kWaveFrames);
  state.counters["max_frame_us"] = slowest;
}
BENCHMARK(BM_StageFramesOfTheResetWave)->Unit(benchmark::kMillisecond);

}  // namespace
