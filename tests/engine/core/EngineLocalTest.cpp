// Values reached by a static name: one per engine, made on first use, found by the engine whose frame
// runs, and dropped with their engine after its scenes, so teardown handlers still reach them.
#include "engine/core/EngineLocal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace {

using engine::Engine;

// A value that says when it goes.
struct Tracked {
  std::vector<std::string>* journal = nullptr;
  std::string name;
  ~Tracked() {
    if (journal) journal->push_back(name + " dropped");
  }
};

engine::EngineLocal<Tracked> tracked;
engine::EngineLocal<int> counter;
engine::EngineHandle<engine::Node> registered;

// Counts its engine's frames in its engine's counter, and tells the journal when its node goes.
class Counting : public engine::Component {
  MIXSTAGE_COMPONENT(Counting, "Test.Counting")
 public:
  std::vector<std::string>* journal = nullptr;

 protected:
  void Update() override { ++*counter; }
  void OnDestroy() override { journal->push_back("OnDestroy sees " + tracked->name); }
};

Counting* AddCounting(Engine& engine, std::vector<std::string>& journal) {
  auto made = std::make_unique<Counting>();
  made->journal = &journal;
  return static_cast<Counting*>(
      engine.scenes().CreateScene("Test")->CreateRoot("Counting")->AddComponent(std::move(made)));
}

TEST(EngineLocalTest, EachEngineHasItsOwnValueFoundByTheEngineWhoseFrameRuns) {
  std::vector<std::string> journal;
  Engine first;
  AddCounting(first, journal);
  Engine second;  // current from here on, between frames
  AddCounting(second, journal);
  EXPECT_EQ(counter.FindIn(first), nullptr) << "looking does not make the value";
  first.StepSimFrames(3);
  second.StepSimFrame();
  EXPECT_EQ(counter.Of(first), 3);
  EXPECT_EQ(counter.Of(second), 1);
  EXPECT_EQ(&Engine::Current(), &second);
  {
    Engine::CurrentScope scope(first);
    EXPECT_EQ(*counter, 3);
    registered = first.scenes().active_scene()->Find("Counting");
  }
  EXPECT_EQ(registered.get(), nullptr) << "registered in the first engine only";
  Engine::CurrentScope scope(first);
  EXPECT_NE(registered.get(), nullptr);
}

TEST(EngineLocalTest, AValueIsDroppedWithItsEngineAfterTheScenes) {
  std::vector<std::string> journal;
  auto kept = std::make_unique<Engine>();
  tracked->journal = &journal;
  tracked->name = "kept's";
  auto gone = std::make_unique<Engine>();
  tracked->journal = &journal;
  tracked->name = "gone's";
  AddCounting(*gone, journal);
  {
    Engine::CurrentScope scope(*kept);  // another engine is current when this one goes
    gone.reset();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"OnDestroy sees gone's", "gone's dropped"}));
  EXPECT_EQ(&Engine::Current(), kept.get());
  EXPECT_EQ(tracked->name, "kept's");
  kept.reset();
  EXPECT_EQ(journal.back(), "kept's dropped");
  EXPECT_EQ(Engine::TryCurrent(), nullptr);
  EXPECT_EQ(registered.get(), nullptr) << "no engine, no instance";
}

}  // namespace
