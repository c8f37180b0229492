// Scene-loading tasks and the two small scene components.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/app/SceneComponents.h"
#include "game/app/SceneNames.h"
#include "game/app/SceneUtils.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// An empty component that gives the tests something to start scene tasks on.
struct Host : Component {
  MIXSTAGE_COMPONENT(Host, "Host")
};

class SceneUtilsTest : public testing_support::EngineTest {
 protected:
  LogCapture log;
  Host* host = nullptr;
  int callbacks = 0;

  // The order of registration matters: "Loading" gets index 0 and "Home" index 1, and the tests
  // pass those numbers to the load and unload tasks.
  void SetUp() override {
    EngineTest::SetUp();
    engine.scenes().Register("Loading", [](Scene& s) { s.CreateRoot("Bar"); });
    engine.scenes().Register("Home", [](Scene& s) { s.CreateRoot("Canvas"); });
    // Long enough that a load is still running after 5 steps, short enough that it has ended after
    // 15.
    engine.scenes().load_seconds = 0.1;
    host = scene->CreateRoot("Host")->AddComponent<Host>();
    // A single load removes the test's first scene. Without this the host would go with it, and
    // the task waiting to call back would be lost.
    engine.scenes().KeepAcrossLoads(host->node());
  }
  // The callback captures the fixture, so it must not outlive the test.
  std::function<void()> Count() {
    return [this] { ++callbacks; };
  }
};

TEST_F(SceneUtilsTest, LoadByIndexAdditiveAndActiveThenCallsBack) {
  // Index 1 is "Home". The two flags ask for an additive load and for the loaded scene to become
  // the active one.
  host->StartTask(SceneUtils::CRLoadSceneAsync(1, true, true, Count()));
  Step(5);
  EXPECT_EQ(callbacks, 0);
  Step(10);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(engine.scenes().active_scene()->name(), "Home");
  EXPECT_NE(engine.scenes().FindScene("Test"), nullptr) << "additive keeps the others";
}

TEST_F(SceneUtilsTest, LoadByNameAsTheOnlyScene) {
  host->StartTask(SceneUtils::CRLoadSceneAsync(std::string("Home"), false, false, Count()));
  Step(15);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(engine.scenes().FindScene("Test"), nullptr);
}

TEST_F(SceneUtilsTest, EmptyNamesLogAnErrorAndNeverCallBack) {
  host->StartTask(SceneUtils::CRLoadSceneAsync(std::string(), false, false, Count()));
  host->StartTask(SceneUtils::CRUnloadSceneAsync(std::string(), Count()));
  Step(15);
  EXPECT_EQ(callbacks, 0);
  // One error comes from the load and one from the unload.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Invalid sceneName: "));
}

TEST_F(SceneUtilsTest, UnloadOfASceneThatIsNotLoadedCallsBackAtOnce) {
  host->StartTask(SceneUtils::CRUnloadSceneAsync(0, Count()));
  // No frame is stepped before this check: StartTask runs the task at once up to its first wait,
  // and here there is nothing to wait for.
  EXPECT_EQ(callbacks, 1);
  host->StartTask(SceneUtils::CRUnloadSceneAsync(std::string("Home"), Count()));
  EXPECT_EQ(callbacks, 2);
}

TEST_F(SceneUtilsTest, UnloadOfALoadedSceneWaitsForTheEnd) {
  engine.scenes().LoadScene("Loading", LoadMode::Alongside);
  host->StartTask(SceneUtils::CRUnloadSceneAsync(0, Count()));
  // Unlike the unload of an absent scene, this one is still waiting when StartTask returns, so the
  // callback needs further steps.
  EXPECT_EQ(callbacks, 0);
  Step(2);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(engine.scenes().FindScene("Loading"), nullptr);
}

TEST_F(SceneUtilsTest, DdolKeepsItsNodeAcrossASingleLoadAndLitmitFpsSetsTheRate) {
  engine.scenes().Register("WithDdol", [](Scene& s) {
    s.CreateRoot("Keeper")->AddComponent<DDOL>();
    s.CreateRoot("Fps")->AddComponent<LitmitFps>();
  });
  engine.scenes().LoadScene("WithDdol");
  Step();
  EXPECT_EQ(engine.app().target_frame_rate, 60);
  EXPECT_EQ(engine.app().sync_intervals, 0);
  engine.scenes().LoadScene("Home");
  // The single load removed "WithDdol", so Keeper survives only because its component had it moved
  // to the keep scene.
  EXPECT_NE(engine.scenes().keep_scene()->Find("Keeper"), nullptr);
  EXPECT_EQ(engine.scenes().FindScene("WithDdol"), nullptr);
  EXPECT_EQ(SceneNameOf(SceneNames::Home), "Home");
}

}  // namespace
