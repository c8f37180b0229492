// Frame tasks: wait timing on exact frames, start order, stopping, time scale, nesting.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks coroutine tasks that a component owns: on which exact frame a wait ends, what stops a
// task and what does not, and how nested tasks and exceptions behave. StartTask runs the body at
// once up to its first wait, and later frames resume it. The tests therefore start tasks, step a
// known number of frames and compare frame numbers, flags or logs. At 60 frames a second, a wait
// of s seconds ends on the first frame that reaches s.
struct Host : Component {
  MIXSTAGE_COMPONENT(Host, "Host")
};

class TaskTest : public testing_support::EngineTest {
 public:
  // Runs while the fixture is being constructed, before any SetUp, so the base class must have
  // made the scene in its own constructor.
  Host* host = scene->CreateRoot("Host")->AddComponent<Host>();
  std::vector<int64_t> frames;  // frame numbers at which something happened

  void Mark() { frames.push_back(time.frame_count); }
};

TEST_F(TaskTest, WaitsEndOnTheFirstFrameThatReachesTheirLength) {
  struct Case {
    double seconds;
    bool realtime;
    int64_t frame;
  };
  // Started on frame 0 (before any step): a 4.8 s wait at 60 fps ends on frame 288 exactly.
  for (Case c : {Case{4.8, false, 288}, Case{4.8, true, 288}, Case{0.0, false, 1}, Case{1.0 / 60, false, 1},
                 Case{0.02, false, 2}, Case{5.0 + 1.0 / 3, false, 320}}) {
    // A fresh engine for each case starts the frame count at 0, so the frame a wait ends on is
    // also its length in frames.
    engine::Engine e;
    Host* h = e.scenes().CreateScene("S")->CreateRoot("H")->AddComponent<Host>();
    int64_t ended = -1;
    h->StartTask([](Engine& e, Case c, int64_t& ended) -> Task {
      co_await (c.realtime ? WaitRealtime(c.seconds) : Wait(c.seconds));
      ended = e.time().frame_count;
    }(e, c, ended));
    // 400 is beyond the longest case of 320 frames; a wait that never ends leaves -1 and fails the
    // check.
    for (int i = 0; i < 400 && ended < 0; ++i) e.StepSimFrame();
    // The frame is the length times 60, rounded up and at least 1: 0.02 s is 1.2 frames and ends
    // on frame 2, and 0 s ends on frame 1. 5 1/3 s must end on 320, not a frame late through
    // rounding.
    EXPECT_EQ(ended, c.frame) << "wait " << c.seconds << (c.realtime ? " real" : " scaled");
  }
}

TEST_F(TaskTest, StartingRunsAtOnceUpToTheFirstWait) {
  bool before = false, after = false;
  // The flags come in as parameters, not captures. A coroutine keeps its parameters in its own
  // frame, but captures live in the lambda object, which is a temporary here and is gone before
  // the task resumes.
  host->StartTask([](bool& b, bool& a) -> Task {
    b = true;
    co_await NextFrame();
    a = true;
  }(before, after));
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  Step();
  EXPECT_TRUE(after);
}

// A loop that restarts itself as a new task, which begins with a 0 s wait: every pass then takes one
// cycle plus one frame.
Task Pass(Host* host, std::vector<int64_t>* marks, int remaining) {
  co_await Wait(0);
  marks->push_back(host->engine().time().frame_count);
  co_await Wait(4.8);
  if (remaining > 1) host->StartTask(Pass(host, marks, remaining - 1));
}

TEST_F(TaskTest, SuccessorStartedWithAZeroWaitAddsExactlyOneFrame) {
  host->StartTask(Pass(host, &frames, 3));
  Step(1000);
  // The first pass marks frame 1. Its 288-frame wait ends on 289, where the successor starts, and
  // the zero wait moves that one's mark to 290; 289 frames later comes 579.
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 290, 579}));
}

TEST_F(TaskTest, DueTasksResumeInStartOrderNotDueOrder) {
  std::vector<std::string> order;
  // This lambda does capture, so it must stay alive as long as its tasks: they reach order through
  // it. The name and the wait are copied into each task.
  auto make = [&order](std::string name, double wait) -> Task {
    co_await Wait(wait);
    order.push_back(name);
  };
  // 0.05 s is 3 frames and 0.04 s is 2.4, so both end on frame 3 although the second is due
  // earlier.
  host->StartTask(make("first-started", 0.05));
  host->StartTask(make("second-started", 0.04));
  Step(2);
  EXPECT_TRUE(order.empty());
  Step(1);  // both are due on frame 3
  EXPECT_EQ(order, (std::vector<std::string>{"first-started", "second-started"}));
}

TEST_F(TaskTest, TimeScaleZeroFreezesScaledWaitsButNotRealtimeWaits) {
  bool scaled = false, real = false;
  host->StartTask([](bool& s) -> Task {
    co_await Wait(0.5);
    s = true;
  }(scaled));
  host->StartTask([](bool& r) -> Task {
    co_await WaitRealtime(0.5);
    r = true;
  }(real));
  time.time_scale = 0;
  // One second of real time passes, twice what the realtime wait needs, while scaled time stays at
  // 0.
  Step(60);
  EXPECT_TRUE(real);
  EXPECT_FALSE(scaled);
  EXPECT_DOUBLE_EQ(time.time, 0.0);
  time.time_scale = 1;
  // The scaled wait has its full 30 frames still ahead, so it holds through 29 and ends on the
  // next.
  Step(29);
  EXPECT_FALSE(scaled);
  Step(1);
  EXPECT_TRUE(scaled);
}

TEST_F(TaskTest, WaitFramesAndWaitUntil) {
  bool flag = false;
  host->StartTask([](TaskTest* t) -> Task {
    co_await WaitFrames(3);
    t->Mark();
  }(this));
  host->StartTask([](TaskTest* t, bool& f) -> Task {
    co_await WaitUntil([&f] { return f; });
    t->Mark();
  }(this, flag));
  Step(5);
  EXPECT_EQ(frames, (std::vector<int64_t>{3}));
  // Set between frames 5 and 6, so the condition is first seen true on frame 6.
  flag = true;
  Step();
  EXPECT_EQ(frames, (std::vector<int64_t>{3, 6}));
}

TEST_F(TaskTest, AwaitedConditionOwningItsStateIsDestroyedOnce) {
  // The predicate owns a shared_ptr: the awaiter temporary must be destroyed exactly once (ASan).
  auto flag = std::make_shared<bool>(false);
  // Watches the flag without keeping it alive.
  std::weak_ptr<bool> watch = flag;
  host->StartTask([](std::shared_ptr<bool> f) -> Task { co_await WaitUntil([f] { return *f; }); }(flag));
  *flag = true;
  // Gives up the test's own share. From here only the task's parameter and the predicate's copy
  // hold the flag, so a copy that was never destroyed would keep watch from expiring.
  flag.reset();
  Step(2);
  EXPECT_TRUE(watch.expired()) << "task ended and released its state";
  EXPECT_EQ(engine.tasks().running_count(), 0u);
}

TEST_F(TaskTest, DeactivatingTheNodeStopsItsTasksAndReactivatingDoesNotResume) {
  int ticks = 0;
  TaskHandle h = host->StartTask([](int& n) -> Task {
    while (true) {
      co_await NextFrame();
      ++n;
    }
  }(ticks));
  Step(3);
  EXPECT_EQ(ticks, 3);
  host->node()->SetActive(false);
  // The task is stopped within SetActive itself, before any further frame.
  EXPECT_FALSE(h.IsRunning());
  host->node()->SetActive(true);
  Step(3);
  EXPECT_EQ(ticks, 3);
  h.Stop();  // stopping a stopped task is harmless
}

TEST_F(TaskTest, DisablingOnlyTheComponentKeepsItsTasks) {
  int ticks = 0;
  host->StartTask([](int& n) -> Task {
    while (true) {
      co_await NextFrame();
      ++n;
    }
  }(ticks));
  // Unlike an inactive node, a disabled component does not stop its tasks.
  host->SetEnabled(false);
  Step(2);
  EXPECT_EQ(ticks, 2);
}

TEST_F(TaskTest, StoppingFinishedAndSelfStoppingTasksIsHarmless) {
  // The body ends before any wait, so the task is already over when StartTask returns.
  TaskHandle done = host->StartTask([]() -> Task { co_return; }());
  EXPECT_FALSE(done.IsRunning());
  done.Stop();

  TaskHandle self;
  int after = 0;
  // The task gets a reference to a handle that is assigned only after StartTask returns. It waits
  // a frame before using it, so by then the handle refers to the task itself.
  self = host->StartTask([](TaskHandle& me, int& after) -> Task {
    co_await NextFrame();
    me.Stop();  // ends at its next wait
    co_await NextFrame();
    ++after;
  }(self, after));
  Step(3);
  EXPECT_FALSE(self.IsRunning());
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine.tasks().running_count(), 0u);
}

TEST_F(TaskTest, StoppedSlotReuseLeavesOldHandlesStopped) {
  TaskHandle a = host->StartTask([]() -> Task { co_await Wait(10); }());
  a.Stop();
  TaskHandle b = host->StartTask([]() -> Task { co_await Wait(10); }());
  // The second task takes over the slot of the first, so a slot number alone cannot tell the two
  // handles apart. Stopping through the old one must leave the new task running.
  EXPECT_EQ(a.id().slot, b.id().slot);
  a.Stop();
  EXPECT_TRUE(b.IsRunning());
}

Task Inner(std::vector<std::string>& log) {
  log.push_back("inner start");
  co_await Wait(0.1);
  log.push_back("inner end");
}

TEST_F(TaskTest, AwaitingATaskRunsItAsANestedStep) {
  std::vector<std::string> log;
  TaskHandle h = host->StartTask([](std::vector<std::string>& log) -> Task {
    // The inner task starts within the same StartTask call, which is why its first line is logged
    // before any frame.
    co_await Inner(log);
    log.push_back("outer after");
  }(log));
  EXPECT_EQ(log, (std::vector<std::string>{"inner start"}));
  // 0.1 s is 6 frames; the outer task goes on in the very frame in which the inner one ends.
  Step(6);
  EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer after"}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(TaskTest, StartingOnAnInactiveNodeLogsAnErrorAndReturnsAnEmptyHandle) {
  LogCapture log;
  host->node()->SetActive(false);
  // The node is inactive, so the start is refused: an error is logged and the handle refers to no
  // task.
  TaskHandle h = host->StartTask([]() -> Task { co_return; }());
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "inactive"));
}

TEST_F(TaskTest, AnExceptionInATaskIsLoggedAndEndsOnlyThatTask) {
  LogCapture log;
  host->StartTask([]() -> Task {
    co_await NextFrame();
    // Thrown while Step resumes the task. It must not leave Step, but be logged and end the task.
    throw std::runtime_error("boom");
  }());
  Step();
  EXPECT_TRUE(log.HasContaining(LogLevel::Exception, "boom"));
  EXPECT_EQ(engine.tasks().running_count(), 0u);
}

}  // namespace
