// The dispatcher: work from other threads runs on the frame loop in arrival order, work queued from
// a callback runs in the same drain, tasks start on it, and without one Instance() says what to do.
#include "game/ads/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace {

class DispatcherTest : public testing_support::EngineTest {
 protected:
  // Tests call this themselves, because one of them needs a scene without any dispatcher. The name
  // is the root node's, by which a duplicate can be looked up afterwards.
  MainThreadDispatcher* Add(const std::string& name = "MainThreadDispatcher") {
    return scene->CreateRoot(name)->AddComponent<MainThreadDispatcher>();
  }
};

TEST_F(DispatcherTest, WorkFromOtherThreadsRunsOnTheFrameLoopInArrivalOrderDuringTheNextFrame) {
  Add();
  const std::thread::id main = std::this_thread::get_id();
  std::vector<int> ran;  // frame loop only
  // Atomic because a callback that ran on a wrong thread would write it from there.
  std::atomic<bool> off_main{false};
  // Another thread is handed the engine's queue on the frame loop.
  std::shared_ptr<MainThreadDispatcher::Queue> queue = MainThreadDispatcher::CurrentQueue();
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t)
    producers.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // The value carries its producer: item 37 of thread 2 is 237, and 237 / 100 gives back 2
        // when the order is checked.
        const int value = t * 100 + i;
        queue->Enqueue(std::function<void()>([&, value] {
          if (std::this_thread::get_id() != main) off_main = true;
          ran.push_back(value);
        }));
      }
    });
  // Joining first means all 400 items are queued before the frame, and that the locals captured by
  // reference outlive the producers.
  for (auto& p : producers) p.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
  Step();
  // One frame must empty the queue, however long it is. The assertion stops the test here, as the
  // order means little if items are absent.
  ASSERT_EQ(ran.size(), 400u);
  EXPECT_FALSE(off_main);
  // Each producer's own work keeps its order.
  for (int t = 0; t < 4; ++t) {
    // Starts below 0 so that thread 0's first value, 0, passes. Only the order within a producer
    // is compared, since the threads interleave differently from run to run.
    int last = -1;
    for (int v : ran)
      if (v / 100 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
  EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 0u);
}

TEST_F(DispatcherTest, WorkQueuedByACallbackRunsInTheSameDrainAndTasksStartOnTheDispatcher) {
  Add();
  std::vector<std::string> ran;
  // The queue holds first, second and the task. Running the first adds its own item at the end,
  // behind the task, which is why "queued by first" comes last in the expected list.
  MainThreadDispatcher::Enqueue(std::function<void()>([&] {
    ran.push_back("first");
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { ran.push_back("queued by first"); }));
  }));
  MainThreadDispatcher::Enqueue(std::function<void()>([&] { ran.push_back("second"); }));
  // The list is passed as a parameter and not captured: a coroutine reads captures through its
  // lambda object, and this temporary one is gone before the task runs. Parameters live in the
  // coroutine's own frame.
  MainThreadDispatcher::Enqueue([](std::vector<std::string>& out) -> engine::Task {
    out.push_back("task step 1");
    co_await engine::NextFrame();
    out.push_back("task step 2");
  }(ran));
  Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "task step 1", "queued by first"}));
  // The task waits at NextFrame, so its second step needs this further frame.
  Step();
  EXPECT_EQ(ran.back(), "task step 2");
}

TEST_F(DispatcherTest, EnqueueAsyncCompletesAfterItsActionRanAndAFailingActionIsLoggedNotFatal) {
  Add();
  // The waiting task runs on a component of its own, apart from the dispatcher whose queue it
  // awaits.
  auto* waiter = scene->CreateRoot("waiter")->AddComponent<testing_support::Recorder>();
  std::vector<std::string> ran;
  waiter->StartTask([](std::vector<std::string>& out) -> engine::Task {
    co_await MainThreadDispatcher::EnqueueAsync([&out] { out.push_back("action"); });
    out.push_back("after");
  }(ran));
  // The exception must stay inside the drain: the awaited action still has to run and complete in
  // spite of it.
  MainThreadDispatcher::Enqueue(std::function<void()>([] { throw std::runtime_error("boom"); }));
  engine::LogCapture log;
  Step(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"action", "after"}));
  EXPECT_TRUE(log.HasContaining(engine::LogLevel::Exception, "boom"));
}

TEST_F(DispatcherTest, WithoutADispatcherInstanceSaysToAddOneAndADuplicateRemovesItself) {
  EXPECT_FALSE(MainThreadDispatcher::Exists());
  try {
    MainThreadDispatcher::Instance();
    ADD_FAILURE() << "no exception";
  } catch (const NoDispatcherError& e) {
    EXPECT_NE(std::string(e.what()).find("No MainThreadDispatcher object was found"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Add one"), std::string::npos);
  }
  // Both are added before any frame runs. The one added first stays the instance, and the second
  // has removed its node by the end of the step.
  MainThreadDispatcher* first = Add("first");
  Add("second");
  Step();
  EXPECT_EQ(&MainThreadDispatcher::Instance(), first);
  EXPECT_EQ(scene->Find("second"), nullptr);
}

TEST_F(DispatcherTest, WorkQueuedForADispatcherThatWentNeverRunsOnTheNextOne) {
  MainThreadDispatcher* first = Add("first");
  int ran = 0;
  MainThreadDispatcher::Enqueue(std::function<void()>([&] { ++ran; }));
  // Destroyed at once and not at the end of a frame, so Exists() is already false on the next
  // line. The item queued above goes with this dispatcher.
  engine::DestroyImmediate(first->node());
  EXPECT_FALSE(MainThreadDispatcher::Exists());
  MainThreadDispatcher::Enqueue(std::function<void()>([&] { ++ran; }));  // a late producer
  Add("second");
  Step(2);
  EXPECT_EQ(ran, 0);
  // Shows that the second dispatcher does drain its queue, so the 0 above means the old items were
  // dropped and not that nothing was running.
  MainThreadDispatcher::Enqueue(std::function<void()>([&] { ++ran; }));
  Step();
  EXPECT_EQ(ran, 1);
}

}  // namespace
