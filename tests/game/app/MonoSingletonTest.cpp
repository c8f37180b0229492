// The managers' singleton rules: registration, search, temporary instance, last created wins, quit.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/MonoSingleton.h"
#include "game/app/Managers.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Declares no creation handler of its own, so the inherited one registers it. The count shows how
// often an instance was initiated, which tells a plain lookup from one that had to search or
// create.
class CountingManager : public MonoSingleton<CountingManager> {
  // The tests expect this string, namespace included, in both the warning and the temporary node's
  // name, so a change here must be made there too.
  MIXSTAGE_COMPONENT(CountingManager, "Framework.CountingManager")
 public:
  int initiated = 0;

 protected:
  void Initiate() override { ++initiated; }
};

// Declares its own creation handler, so it is not registered when created.
class OwnAwakeManager : public MonoSingleton<OwnAwakeManager> {
  MIXSTAGE_COMPONENT(OwnAwakeManager, "OwnAwakeManager")
 public:
  int initiated = 0;
  bool awoke = false;

 protected:
  // Replaces the inherited handler without calling it, so creation only sets the flag.
  // Registration and Initiate are left to the first Instance() call.
  void Awake() override { awoke = true; }
  void Initiate() override { ++initiated; }
};

// Reaches CountingManager from its own creation handler.
class EarlyCaller : public Component {
  MIXSTAGE_COMPONENT(EarlyCaller, "EarlyCaller")
 public:
  CountingManager* seen = nullptr;

 protected:
  // When this runs before the manager's own handler, nothing is registered yet and Instance() has
  // to search the scene.
  void Awake() override { seen = CountingManager::Instance(); }
};

class MonoSingletonTest : public testing_support::EngineTest {
 protected:
  // Each test gets a new fixture, so the counts of warnings start at zero.
  LogCapture log;
};

TEST_F(MonoSingletonTest, RegistersWhenCreatedAndInitiatesOnce) {
  auto* m = scene->CreateRoot("Managers")->AddComponent<CountingManager>();
  EXPECT_EQ(CountingManager::Instance(), m);
  // The instance is already registered, so this second call neither searches nor initiates, and
  // the count stays at 1.
  EXPECT_EQ(CountingManager::Instance(), m);
  EXPECT_EQ(m->initiated, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(MonoSingletonTest, MissingManagerGetsATemporaryInstanceWithTheExactWarning) {
  CountingManager* m = CountingManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No instance of Framework.CountingManager, a temporary one is created."));
  EXPECT_EQ(m->node()->name(), "Temp Instance of Framework.CountingManager");
  EXPECT_EQ(m->node()->scene(), engine.scenes().active_scene());
  // Its creation handler registered it and initiated it, then the lookup initiated it again.
  EXPECT_EQ(m->initiated, 2);
  // The temporary instance stays registered, so a repeated call returns it and adds no second
  // warning.
  EXPECT_EQ(CountingManager::Instance(), m);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(MonoSingletonTest, DestroyedInstanceIsSearchedForAgainThenRecreated) {
  auto* first = scene->CreateRoot("Managers")->AddComponent<CountingManager>();
  EXPECT_EQ(CountingManager::Instance(), first);
  // The component goes with its node, so `first` must not be dereferenced after this. The new
  // instance is told by its node's name, as its address could be a reused one.
  DestroyImmediate(first->node());
  CountingManager* again = CountingManager::Instance();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(again->node()->name(), "Temp Instance of Framework.CountingManager");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No instance of Framework.CountingManager, a temporary one is created."));
}

TEST_F(MonoSingletonTest, TheLastCreatedWinsAndNothingIsDestroyed) {
  auto* a = scene->CreateRoot("A")->AddComponent<CountingManager>();
  auto* b = scene->CreateRoot("B")->AddComponent<CountingManager>();
  EXPECT_EQ(CountingManager::Instance(), b);
  // `a` loses the registration to `b`, but its component stays alive.
  EXPECT_TRUE(Handle<CountingManager>(a));
}

TEST_F(MonoSingletonTest, LocatedBeforeItsCreationHandlerItIsInitiatedTwice) {
  engine.scenes().Register("Home", [](Scene& s) {
    s.CreateRoot("Caller")->AddComponent<EarlyCaller>();  // earlier in tree order: wakes first
    s.CreateRoot("Managers")->AddComponent<CountingManager>();
  });
  // Caller wakes first and its lookup finds the manager and initiates it (1). The manager's own
  // handler then runs and initiates it again (2). No temporary instance is needed, hence no
  // warning.
  Scene* home = engine.scenes().LoadScene("Home");
  auto* m = home->Find("Managers")->GetComponent<CountingManager>();
  EXPECT_EQ(home->Find("Caller")->GetComponent<EarlyCaller>()->seen, m);
  EXPECT_EQ(m->initiated, 2);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(MonoSingletonTest, AManagerWithItsOwnCreationHandlerIsFoundOnFirstUse) {
  auto* m = scene->CreateRoot("UI")->AddComponent<OwnAwakeManager>();
  EXPECT_TRUE(m->awoke);
  EXPECT_EQ(m->initiated, 0) << "not registered when created";
  // The search finds the existing component and initiates it, taking the count from 0 to 1.
  EXPECT_EQ(OwnAwakeManager::Instance(), m);
  EXPECT_EQ(m->initiated, 1);
}

TEST_F(MonoSingletonTest, QuitClearsTheRegisteredInstance) {
  auto* m = scene->CreateRoot("Managers")->AddComponent<CountingManager>();
  EXPECT_EQ(m->initiated, 1);
  engine.app().NotifyQuit();
  // Cleared: the next call searches, finds the same component and initiates it again.
  EXPECT_EQ(CountingManager::Instance(), m);
  EXPECT_EQ(m->initiated, 2);
}

TEST_F(MonoSingletonTest, NamespacedAndPlainManagersNameThemselves) {
  // The returned instances are not needed: each call is made for its warning, which carries the
  // class's name with a dot after the namespace, or the bare name without one.
  Framework::Invoker::Instance();
  GameController::Instance();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No instance of Framework.Invoker, a temporary one is created."));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No instance of GameController, a temporary one is created."));
}

}  // namespace
