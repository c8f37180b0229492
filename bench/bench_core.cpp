// Frame-loop costs: a frame of many active components, and many tasks waiting on timers.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace {

struct Ticker : engine::Component {
  MIXSTAGE_COMPONENT(Ticker, "Ticker")
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
};

struct Idle : engine::Component {
  MIXSTAGE_COMPONENT(Idle, "Idle")
};

// A frame with 1,000 active components (in a tree of 100 nodes x 10) and nothing else to do.
void BM_FrameThousandComponents(benchmark::State& state) {
  engine::Engine e;
  engine::Scene* s = e.scenes().CreateScene("Bench");
  for (int i = 0; i < 100; ++i) {
    engine::Node* n = s->CreateRoot("N" + std::to_string(i));
    for (int j = 0; j < 10; ++j) n->AddChild("C")->AddComponent<Ticker>();
  }
  e.StepSimFrames(2);
  for (auto _ : state) e.StepSimFrame();
  state.SetLabel("goal: under 20 us a frame");
}
BENCHMARK(BM_FrameThousandComponents)->Unit(benchmark::kMicrosecond);

engine::Task LongWait(double seconds) { co_await engine::Wait(seconds); }

// 10,000 tasks waiting on timers, none due: the frame must not poll them one by one.
void BM_FrameTenThousandWaitingTasks(benchmark::State& state) {
  engine::Engine e;
  auto* host = e.scenes().CreateScene("Bench")->CreateRoot("Host")->AddComponent<Idle>();
  for (int i = 0; i < 10000; ++i) host->StartTask(LongWait(1e6 + i));
  e.StepSimFrame();
  for (auto _ : state) e.StepSimFrame();
  state.SetLabel("goal: under 200 us a frame");
}
BENCHMARK(BM_FrameTenThousandWaitingTasks)->Unit(benchmark::kMicrosecond);

}  // namespace
