// The fixed order of one frame, and the clocks.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Components and hooks append their names to a shared log, which shows the order in which one
// frame runs its phases. Phases logs its own callbacks and, from its first Update, starts a task
// that logs each time it resumes. The other tests step frames of fixed or given length and compare
// the scaled and the real clock with the expected sums, and check that hooks can be removed by
// their owner.
struct Phases : Component {
  MIXSTAGE_COMPONENT(Phases, "Phases")
 public:
  std::vector<std::string>* log = nullptr;
  bool started_task = false;

 protected:
  void Start() override { log->push_back("Start"); }
  void Update() override {
    log->push_back("Update");
    // Without this guard each Update would start one more task, and the log would gain extra
    // "Task" lines.
    if (started_task) return;
    started_task = true;
    // The log goes in as a parameter because a coroutine keeps copies of its parameters, while
    // captures would live in the lambda object, which is gone once this statement ends.
    StartTask([](std::vector<std::string>* log) -> Task {
      while (true) {
        co_await NextFrame();
        log->push_back("Task");
      }
    }(log));
  }
  void LateUpdate() override { log->push_back("LateUpdate"); }
  void OnDestroy() override { log->push_back("Destroy"); }
};

class FrameOrderTest : public testing_support::EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsItsPhasesInTheWrittenOrder) {
  std::vector<std::string> log;
  engine.loop().AddHook(FramePhase::Input, this, [&] { log.push_back("Input"); });
  engine.loop().AddHook(FramePhase::Audio, this, [&] { log.push_back("Audio"); });
  engine.loop().AddHook(FramePhase::Render, this, [&] { log.push_back("Render"); });
  auto* p = scene->CreateRoot("P")->AddComponent<Phases>();
  // Must be set before the first Step, since Start writes through the pointer.
  p->log = &log;
  Step();  // first frame: Start, Update starts the task
  log.clear();
  // Destroy only marks the node: it still gets its Update, task and LateUpdate in the next frame,
  // and goes before Audio and Render.
  Destroy(p->node());
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Input", "Update", "Task", "LateUpdate", "Destroy", "Audio", "Render"}));
}

TEST_F(FrameOrderTest, ClocksAdvanceByTheFrameAndTheTimeScale) {
  Step(60);
  EXPECT_EQ(time.frame_count, 60);
  EXPECT_NEAR(time.time, 1.0, 1e-9);
  time.time_scale = 0.5;
  Step(60);
  EXPECT_NEAR(time.time, 1.5, 1e-9);
  EXPECT_NEAR(time.real_time, 2.0, 1e-9);
  EXPECT_NEAR(time.delta_time, 0.5 / 60, 1e-12);
  EXPECT_NEAR(time.real_delta_time, 1.0 / 60, 1e-12);
}

// Whole seconds of simulated time fall exactly on their frame, however long the run and whatever the
// time scale did in between: code that takes whole seconds (int(time)) gets the second it is in.
TEST_F(FrameOrderTest, SimulatedClocksReadWholeSecondsExactlyOnTheirFrame) {
  struct Run {
    int frames;
    double scale;
  };
  struct Case {
    const char* name;
    std::vector<Run> runs;
    double time, real_time;
  };
  // Expected times are the sum of frames times scale, over 60. Half speed gives (30 + 120 * 0.5 +
  // 30) / 60 = 2 simulated seconds, against 180 / 60 = 3 real ones.
  const Case cases[] = {
      {"five seconds", {{300, 1}}, 5, 5},
      {"a minute", {{3600, 1}}, 60, 60},
      {"an hour", {{216000, 1}}, 3600, 3600},
      {"a pause in between", {{120, 1}, {120, 0}, {60, 1}}, 3, 5},
      {"half speed", {{30, 1}, {120, 0.5}, {30, 1}}, 2, 3},
      {"double speed after a pause", {{45, 0}, {90, 2}, {75, 1}}, 4.25, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    for (const Run& run : c.runs) {
      fresh.time().time_scale = run.scale;
      fresh.StepSimFrames(run.frames);
    }
    // Compared exactly on purpose: adding 1/60 over and over gathers rounding error, and a total
    // just under 5 would make int(time) read 4.
    EXPECT_EQ(fresh.time().time, c.time);
    EXPECT_EQ(fresh.time().real_time, c.real_time);
    EXPECT_EQ(int(fresh.time().time), int(c.time));
  }
}

// Frames of other lengths (a desktop's) add up as they come.
TEST_F(FrameOrderTest, FramesOfChangingLengthAddUp) {
  const double steps[] = {0.016, 0.017, 0.05, 0.0001, 0.016};
  double sum = 0;
  for (double step : steps) {
    engine.loop().Step(step);
    sum += step;
    EXPECT_EQ(time.real_delta_time, step);
  }
  EXPECT_NEAR(time.real_time, sum, 1e-12);
  EXPECT_NEAR(time.time, sum, 1e-12);
  EXPECT_EQ(time.frame_count, 5);
}

TEST_F(FrameOrderTest, RemovedHooksStopRunning) {
  int n = 0;
  // The address of n serves as the owner key, which RemoveHooks takes to find the hook again.
  engine.loop().AddHook(FramePhase::Render, &n, [&] { ++n; });
  Step();
  engine.loop().RemoveHooks(&n);
  Step();
  EXPECT_EQ(n, 1);
}

}  // namespace
