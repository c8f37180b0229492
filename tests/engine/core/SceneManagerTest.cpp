// Background loads with held-back activation, unloads, build indices, node paths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/BackgroundJob.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks loading, unloading and looking up scenes: how progress rises frame by frame, how
// activation is held back, and how a load waits for preparation work on another thread. The base
// fixture registers two small scenes, and each Step() moves a background load on by one frame. A
// derived fixture gives "Home" a preparation whose progress and end the test controls through
// atomics. Short tests of events, random numbers, background jobs and input presses stand
// alongside and need no engine.
class SceneManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The order of registration sets the build index: "Loading" is 0 and "Home" is 1, which the
    // index lookups rely on.
    engine.scenes().Register("Loading", [](Scene& s) { s.CreateRoot("Bar"); });
    engine.scenes().Register("Home", [](Scene& s) { s.CreateRoot("Canvas")->AddChild("Stage"); });
  }
};

TEST_F(SceneManagerTest, BackgroundLoadRisesTo09WaitsForActivationThenCompletes) {
  engine.scenes().load_seconds = 0.5;
  auto op = engine.scenes().LoadSceneAsync("Home");
  op->activation_allowed = false;
  int completed = 0;
  op->completed = [&] { ++completed; };
  float last = 0;
  int frames_to_09 = 0;
  // The limit of 100 frames ends the loop if the load stalls; the frame count below then fails
  // instead of the test hanging.
  while (op->progress < 0.9f && frames_to_09 < 100) {
    Step();
    ++frames_to_09;
    EXPECT_GE(op->progress, last);
    last = op->progress;
  }
  EXPECT_EQ(frames_to_09, 30) << "0.5 s at 60 fps";
  EXPECT_EQ(op->progress, 0.9f) << "exactly 0.9 while held back";
  Step(10);
  EXPECT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->done);
  // A scene that is held back cannot be found by name yet.
  EXPECT_EQ(engine.scenes().FindScene("Home"), nullptr);
  op->activation_allowed = true;
  // One frame after the release is enough: it activates the scene, brings progress from 0.9 to 1
  // and calls completed once.
  Step();
  EXPECT_TRUE(op->done);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine.scenes().active_scene()->name(), "Home");
  EXPECT_EQ(engine.scenes().FindScene("Test"), nullptr) << "a single load replaces the others";
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveScene) {
  engine.scenes().LoadScene("Loading", LoadMode::Alongside);
  EXPECT_EQ(engine.scenes().active_scene(), scene);
  EXPECT_EQ(engine.scenes().LoadedScenes().size(), 2u);
  EXPECT_EQ(engine.scenes().FindSceneByIndex(0)->name(), "Loading");
  EXPECT_EQ(engine.scenes().BuildIndexOf("Home"), 1);
  EXPECT_EQ(engine.scenes().NameOf(1), "Home");
  // An index past the registered scenes gives an empty name.
  EXPECT_EQ(engine.scenes().NameOf(7), "");
}

TEST_F(SceneManagerTest, UnknownScenesAreErrorsNotCrashes) {
  LogCapture log;
  EXPECT_EQ(engine.scenes().LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(engine.scenes().LoadScene("Nowhere"), nullptr);
  EXPECT_EQ(engine.scenes().UnloadSceneAsync("Nowhere"), nullptr);
  // Three calls return null, but just two errors are logged.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(SceneManagerTest, NodePathsAndIndexedLookups) {
  Scene* home = engine.scenes().LoadScene("Home");
  Node* stage = home->Find("Canvas/Stage");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->Path(), "Canvas/Stage");
  Node* list = stage->AddChild("_midiControllerList");
  // All four children are called "Slot", so a name cannot tell them apart. A number in a path
  // picks the child by position, counted from 0, and one past the end gives null.
  for (int i = 0; i < 4; ++i) list->AddChild("Slot")->AddChild("_btnMute");
  EXPECT_EQ(home->Find("Canvas/Stage/_midiControllerList/3/_btnMute"), list->child(3)->child(0));
  EXPECT_EQ(home->Find("Canvas/Stage/_midiControllerList/9/_btnMute"), nullptr);
  EXPECT_EQ(home->Find("Canvas/Missing"), nullptr);
}

TEST_F(SceneManagerTest, SetParentKeepsWorldPositionWhenAsked) {
  Node* a = scene->CreateRoot("A");
  a->local_position = {10, 0, 0};
  a->local_euler.z = 90;
  Node* b = scene->CreateRoot("B");
  b->local_position = {1, 2, 0};
  // Seen from A, B lies at (-9, 2) in world axes. That offset has to be turned back by A's 90
  // degrees to give the new local position; the turning rounds, hence the tolerance below.
  b->SetParent(a, true);
  EXPECT_NEAR(b->position().x, 1, 1e-5);
  EXPECT_NEAR(b->position().y, 2, 1e-5);
  EXPECT_EQ(b->parent(), a);
  LogCapture log;
  // A would become a child of its own child, which would close a loop in the tree. The call is
  // refused with an error and A stays a root.
  a->SetParent(b);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "descendant"));
  EXPECT_EQ(a->parent(), nullptr);
}

TEST(EventTest, UnsubscribingDuringARaiseSkipsTheRemovedHandler) {
  Event<int> e;
  std::vector<int> got;
  // Only the addresses matter, as owner keys for the subscriptions.
  int a = 0, b = 0;
  e.Subscribe(&a, [&](int v) {
    got.push_back(v);
    // Runs before the second handler's turn in the same raise, so -1 is never recorded. On the
    // second raise it removes an owner that is already gone, which does nothing.
    e.Unsubscribe(&b);
  });
  e.Subscribe(&b, [&](int v) { got.push_back(-v); });
  e.Raise(1);
  e.Raise(2);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    // The upper bound is excluded for integers but allowed for floats, as the checks below show.
    int x = a.Range(0, 8);
    EXPECT_EQ(x, b.Range(0, 8));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 8);
    float f = a.Range(1.0f, 2.0f);
    // The result is not needed, but the draw is: without it the two generators would fall out of
    // step and the next integers would differ.
    b.Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
  }
  // An empty range gives its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace

// A preparation that reports the share its test hands it and ends when told.
class PreparedLoadTest : public SceneManagerTest {
 protected:
  // The job reads these on its own thread while the test changes them, so they are atomic.
  std::atomic<float> share{0};
  std::atomic<bool> finish{false};
  std::atomic<int> started{0};
  std::shared_ptr<BackgroundJob> job;
  // Set by the builder of "Home", which shows a test whether the load has got as far as building.
  bool built = false;

  void SetUp() override {
    SceneManagerTest::SetUp();
    // Takes the place of the "Home" builder that the base SetUp has just registered, so this must
    // come after it.
    engine.scenes().Register("Home", [this](Scene& s) {
      built = true;
      s.CreateRoot("Canvas");
    });
    engine.scenes().SetPreparation("Home", [this] {
      ++started;
      // Kept in a member as well as returned, so that Hand can watch the fraction the job reports.
      job = std::make_shared<BackgroundJob>([this](BackgroundJob& self) {
        // Lies outside the range of shares, so the first pass reports even a share of 0.
        float reported = -1;
        while (!finish) {
          if (share != reported) self.Report(reported = share);
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
      return job;
    });
    engine.scenes().load_seconds = 0.1;
  }
  // Hands the job a share and waits until the job has reported it (it runs on its own thread, which a
  // loaded machine may hold up for long), then steps one frame, which reads it.
  void Hand(float value) {
    share = value;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (job->fraction() != value && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A failed ASSERT leaves only this helper, not the test that called it; the frame below is
    // then not stepped.
    ASSERT_EQ(job->fraction(), value) << "the job did not report its share within a minute";
    Step();
  }
};

TEST_F(PreparedLoadTest, ProgressFollowsTheWorkNeverAheadOfTimeAndBuildsOnlyWhenBothAreOver) {
  auto op = engine.scenes().LoadSceneAsync("Home");
  // 12 frames are 0.2 s, twice the load_seconds of 0.1.
  Step(12);  // past load_seconds: the time share is whole, the work's is not
  EXPECT_EQ(started, 1);
  EXPECT_EQ(op->progress, 0.0f);
  ASSERT_TRUE(job);
  Hand(0.5f);
  // The work is the slower of the two, so its share counts: 0.5 of the 0.9 that a load reaches
  // before activation.
  EXPECT_FLOAT_EQ(op->progress, 0.45f);
  EXPECT_FALSE(built);
  finish = true;
  // The job notices the flag in its own time, so the number of frames needed is not fixed. The
  // limit keeps a job that never ends from hanging the loop.
  for (int i = 0; i < 1000 && !op->done; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    Step();
  }
  EXPECT_TRUE(built);
  EXPECT_TRUE(op->done);
  EXPECT_EQ(engine.scenes().active_scene()->name(), "Home");
}

TEST_F(PreparedLoadTest, PacedLoadsFollowTheClockAndWaitForTheWorkAtTheEnd) {
  engine.scenes().paced_loads = true;
  auto op = engine.scenes().LoadSceneAsync("Home");
  op->activation_allowed = false;
  Step(3);
  // load_seconds is 0.1, or 6 frames, so 3 frames give half of 0.9, although the job has reported
  // a share of 0.
  EXPECT_NEAR(op->progress, 0.9 * 3 / 6.0, 1e-4) << "the time share, whatever the work says";
  // The flag has to come from another thread, because this one is blocked inside the Step below
  // until the job ends.
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finish = true;
  });
  Step(3);  // the frame that reaches load_seconds waits for the work
  release.join();
  // Holding back activation does not hold back building: the scene is built while progress stays
  // at 0.9.
  EXPECT_TRUE(built);
  EXPECT_EQ(op->progress, 0.9f);
}

TEST_F(PreparedLoadTest, LoadSceneWaitsForTheWorkAndAPreparedSceneCanLoadAgain) {
  // Set beforehand, since LoadScene blocks until the job ends and nothing else here would release
  // it.
  finish = true;
  EXPECT_NE(engine.scenes().LoadScene("Home"), nullptr);
  EXPECT_TRUE(built);
  EXPECT_EQ(started, 1);
  // A preparation for a name that was never registered is refused.
  EXPECT_FALSE(engine.scenes().SetPreparation("Nowhere", nullptr));
}

TEST(BackgroundJobTest, AnErrorOfTheWorkReachesWaitOnceAndNeverEndsTheProgram) {
  BackgroundJob job([](BackgroundJob& self) {
    // A share above 1; the fraction read at the end is still 1.
    self.Report(2.0f);
    throw std::runtime_error("unreadable");
  });
  // The exception thrown on the job's thread is handed over here, once. Left to escape a
  // std::thread, it would end the program.
  EXPECT_THROW(job.Wait(), std::runtime_error);
  EXPECT_NO_THROW(job.Wait());
  EXPECT_TRUE(job.done());
  EXPECT_EQ(job.fraction(), 1.0f);
}

TEST(InputPressesTest, OnlyPressesThatReachTheGameAreCounted) {
  Input input;
  // An event goes through when the filter returns true. The first press at x = 10 is held back and
  // the one at x = 200 passes, so one press is counted.
  input.AddFilter(&input, [](const PointerEvent& e) { return e.position.x > 100; });  // an overlay
  input.Push({PointerAction::Down, {10, 10}});
  input.Push({PointerAction::Move, {20, 10}});
  input.Push({PointerAction::Up, {20, 10}});
  input.Push({PointerAction::Down, {200, 10}});
  EXPECT_EQ(input.presses(), 1u);
}
