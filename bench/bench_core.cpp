// Frame-loop costs: a frame of many active components, many tasks waiting on timers, and what the
// worker pool the renderer draws mesh layers on costs to start, stop and wake.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/WorkerPool.h"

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

// Starting a pool of `range(0)` workers and stopping it again: paid once per renderer.
void BM_WorkerPoolStartStop(benchmark::State& state) {
  for (auto _ : state) {
    engine::WorkerPool pool(int(state.range(0)));
    benchmark::DoNotOptimize(pool.workers());
  }
}
BENCHMARK(BM_WorkerPoolStartStop)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A batch of seven empty tasks (a stage of seven performers) on `range(0)` workers, after the
// workers went to sleep as they do between frames: the cost of waking them and waiting for all,
// beside 0 (everything on the caller).
void BM_WorkerPoolWakeForSevenTasks(benchmark::State& state) {
  engine::WorkerPool pool(int(state.range(0)));
  std::atomic<int> ran{0};
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the workers are asleep again
    state.ResumeTiming();
    pool.Run(7, [&](size_t) { ran.fetch_add(1, std::memory_order_relaxed); });
  }
  benchmark::DoNotOptimize(ran.load());
}
BENCHMARK(BM_WorkerPoolWakeForSevenTasks)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
