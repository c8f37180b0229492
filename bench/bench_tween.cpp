// Cost of one tween phase: 10,000 running tweens on 10,000 targets stepped by one Update call.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int kTweens = 10000;

// A plain scene object with one animated float, like an image's fill amount.
struct FillTarget : engine::Object {
  float fill = 0;
};

// Float tweens through a getter and a setter: the path every UI helper takes.
void BM_UpdateFloatTweens(benchmark::State& state) {
  engine::Time time;
  engine::TweenManager tweens(time);
  std::vector<std::unique_ptr<FillTarget>> targets;
  for (int i = 0; i < kTweens; ++i) {
    auto* t = targets.emplace_back(std::make_unique<FillTarget>()).get();
    tweens
        .FloatTo(
            t, [t] { return t->fill; }, [t](float v) { t->fill = v; }, 1.0f, 0.5 + i % 7 * 0.25)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) {
    ++time.frame_count;
    tweens.Update(engine::kSimFrameSeconds, engine::kSimFrameSeconds);
  }
  benchmark::DoNotOptimize(targets.front()->fill);
  state.counters["tweens"] = double(tweens.active_count());
}
BENCHMARK(BM_UpdateFloatTweens)->Unit(benchmark::kMicrosecond);

// Node scale tweens inside a real engine, one Update call a frame as the frame loop makes it.
void BM_UpdateNodeScaleTweens(benchmark::State& state) {
  engine::Engine engine;
  engine::Scene* scene = engine.scenes().CreateScene("Bench");
  for (int i = 0; i < kTweens; ++i)
    engine.tweens().Scale(scene->CreateRoot("Node"), 1.1f, 1.0).SetLoops(-1, engine::LoopType::Yoyo);
  engine::Time& time = engine.time();
  for (auto _ : state) {
    ++time.frame_count;
    engine.tweens().Update(engine::kSimFrameSeconds, engine::kSimFrameSeconds);
  }
  state.counters["tweens"] = double(engine.tweens().active_count());
}
BENCHMARK(BM_UpdateNodeScaleTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
