// Designer-wired events: calls bound from scene data, run in order on their nodes, remapped when a
// template is copied, and failing one by one with a line each.
#include <gtest/gtest.h>

#include "engine/core/DesignerEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A component with an event, a field for it to set and an action for it to run.
struct Panel : Component {
  MIXSTAGE_COMPONENT(Panel, "Game.Panel")
 public:
  DesignerEvent OnOpen;
  float size = 1;
  int pings = 0;

  // Returning false passes the name on: "Panel.size" is no action here, so the call falls back to
  // the field of that name. A name that is neither is reported as an error.
  bool Action(std::string_view name, const Json&) override {
    if (name != "Ping") return false;
    ++pings;
    return true;
  }
  void Fields(FieldVisitor& v) override {
    // The event visits its own fields because it is stored under two keys, "OnOpen" for the calls
    // and "OnOpen.targets" for their nodes.
    OnOpen.Fields(v, "OnOpen");
    v.Field("size", size);
  }
};

class DesignerEventTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Log::SetPrintToStderr(false);
  }
  // Binds the event of `panel` from scene data, with node paths from the scene root.
  std::vector<std::string> Bind(Panel& panel, const char* json) {
    return BindFields(panel, Json::parse(json), [this](std::string_view path, const Json&) -> Object* {
      return scene->Find(path);
    });
  }
};

TEST_F(DesignerEventTest, BoundCallsRunInOrderOnTheirNodes) {
  Node* root = scene->CreateRoot("Root");
  Node* light = root->AddChild("Light");
  root->AddChild("Junk");
  auto* panel = root->AddComponent<Panel>();
  auto* other = light->AddComponent<Panel>();
  // The two lists run in parallel: call i acts on target i. A component may be named with or
  // without its "Game." prefix, and both forms are used here.
  ASSERT_TRUE(Bind(*panel, R"({"OnOpen": [{"action": "SetActive", "argument": false}, {"action": "Panel.Ping"},
                                         {"action": "Game.Panel.size"}, {"action": "Panel.size", "argument": 3},
                                         {"action": "Destroy"}],
                               "OnOpen.targets": ["Root/Light", "Root/Light", "Root/Light", "Root", "Root/Junk"]})")
                  .empty());
  LogCapture log;
  panel->OnOpen.Invoke(2.5f);
  EXPECT_FALSE(light->active_self());
  EXPECT_EQ(other->pings, 1);
  EXPECT_FLOAT_EQ(other->size, 2.5f) << "no argument: the event's value";
  // The call's own argument, 3, wins over the 2.5 given to Invoke.
  EXPECT_FLOAT_EQ(panel->size, 3);
  // Destroy takes effect during the frame, so Junk is looked for only after a step.
  Step();
  EXPECT_FALSE(root->Find("Junk"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(DesignerEventTest, ACopiedTemplatesCallsPointAtTheCopies) {
  Node* root = scene->CreateRoot("Root");
  Node* lamp = root->AddChild("Lamp");
  auto* panel = root->AddComponent<Panel>();
  panel->OnOpen.Add(lamp, "SetActive", false);
  Node* copy = Instantiate(*root);
  copy->GetComponent<Panel>()->OnOpen.Invoke();
  // Had the copied call kept its old target, the original lamp would have been switched off
  // instead.
  EXPECT_TRUE(lamp->active_self());
  EXPECT_FALSE(copy->Find("Lamp")->active_self());
}

// The first five calls each fail for a different reason, and the valid Ping comes last, so a count
// of 1 shows that no failure ended the run.
TEST_F(DesignerEventTest, ACallThatCannotRunIsLoggedAndTheOthersStillRun) {
  Node* root = scene->CreateRoot("Root");
  Node* gone = root->AddChild("Gone");
  auto* panel = root->AddComponent<Panel>();
  panel->OnOpen.Add(gone, "SetActive", false);
  panel->OnOpen.Add(root, "Panel.Fly");
  panel->OnOpen.Add(root, "Camera.orthographic_size", 5);
  panel->OnOpen.Add(root, "SetActive", "no");
  panel->OnOpen.Add(root, "Explode");
  panel->OnOpen.Add(root, "Panel.Ping");
  // Destroyed at once rather than at the end of a frame, so the first call finds its node gone
  // when the event is invoked.
  DestroyImmediate(gone);
  LogCapture log;
  panel->OnOpen.Invoke();
  EXPECT_EQ(panel->pings, 1);
  const std::vector<std::string> expected = {
      "Designer event: the node of \"SetActive\" is gone",
      "Designer event: Root \"Panel.Fly\": Panel has no action or field \"Fly\"",
      "Designer event: Root \"Camera.orthographic_size\": the node has no Camera",
      "Designer event: Root \"SetActive\": \"SetActive\" takes true or false",
      "Designer event: Root \"Explode\": unknown action",
  };
  // Stops here if the counts differ, since the loop below indexes both lists.
  ASSERT_EQ(log.lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log.lines()[i].text, expected[i]);
}

}  // namespace
