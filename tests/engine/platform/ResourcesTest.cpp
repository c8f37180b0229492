// Resources: templates built once and never live, assets by path and type, loaders with caching.
#include "engine/platform/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace {

// Counts its lifecycle calls, to show that a template's components stay asleep.
class Counter final : public engine::Component {
  // Counter registers under its own type name, as engine components do through this macro.
  MIXSTAGE_COMPONENT(Counter, "Test.Counter")

 public:
  int value = 0;
  int awakes = 0;
  // Only value is shown to the visitor. awakes is left out, so it is a count of calls and not part
  // of the component's field data.
  void Fields(engine::FieldVisitor& v) override { v.Field("value", value); }

 protected:
  void Awake() override { ++awakes; }
};

// A plain struct with no engine base class, which shows that assets can be of ordinary types.
struct Clip {
  std::string name;
};

class ResourcesTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  // Must be declared after engine, because members are initialised in declaration order and this
  // reference is taken from it.
  engine::Resources& resources = engine.resources();
};

TEST_F(ResourcesTest, TemplateIsBuiltOnceOnFirstLoadAndStaysAsleep) {
  int builds = 0;
  // The builder only fills in a root node it is given. It captures builds by reference, so the
  // count shows exactly when it runs.
  resources.RegisterTemplate("Prefabs/Slot", [&](engine::Node& root) {
    ++builds;
    root.AddComponent<Counter>()->value = 5;
    root.AddChild("Icon");
  });
  EXPECT_EQ(builds, 0) << "registering must not build";
  engine::Node* first = resources.LoadTemplate("Prefabs/Slot");
  engine::Node* second = resources.LoadTemplate("Prefabs/Slot");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(builds, 1);
  // The root is named after the last part of the path, not after the whole path.
  EXPECT_EQ(first->name(), "Slot");
  EXPECT_EQ(first->scene(), nullptr);
  EXPECT_FALSE(first->is_live());
  ASSERT_NE(first->Find("Icon"), nullptr);

  // Stepping gives the engine a chance to wake the template's components, which must not happen
  // because it belongs to no scene.
  engine.StepSimFrames(2);
  EXPECT_EQ(first->GetComponent<Counter>()->awakes, 0);

  // A copy in a scene is live and carries the template's field values.
  engine.scenes().CreateScene("Test");
  // Needs the scene created just above, since the call names only the template and the copy has to
  // become live somewhere.
  engine::Node* copy = engine::Instantiate(*first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Counter>()->value, 5);
  // No step lies between copying and this check, so Awake has to run within Instantiate.
  EXPECT_EQ(copy->GetComponent<Counter>()->awakes, 1);
  EXPECT_EQ(first->GetComponent<Counter>()->awakes, 0);
}

TEST_F(ResourcesTest, TemplateNamesAndUnknownPaths) {
  struct Case {
    const char* path;
    const char* root_name;
  };
  // The name is whatever follows the last slash, so "a/b/Deep" gives "Deep" and "Trailing/" gives
  // an empty name but still a usable root.
  for (const Case& c : {Case{"Plain", "Plain"}, Case{"a/b/Deep", "Deep"}, Case{"Trailing/", ""}}) {
    SCOPED_TRACE(c.path);
    resources.RegisterTemplate(c.path, [](engine::Node&) {});
    engine::Node* root = resources.LoadTemplate(c.path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), c.root_name);
  }
  EXPECT_EQ(resources.LoadTemplate("Missing"), nullptr);
  EXPECT_EQ(resources.LoadTemplate("plain"), nullptr) << "paths are case-sensitive";
  // Paths nobody registered are asked of the template loader (the scene files); registered ones win.
  engine::Node file_root("FromFile");
  std::vector<std::string> asked;
  // The loader hands out a pointer to a local node, and the test expects that same node back
  // rather than a copy.
  resources.SetTemplateLoader([&](std::string_view path) -> engine::Node* {
    asked.emplace_back(path);
    return path == "Prefabs/Slot" ? &file_root : nullptr;
  });
  EXPECT_EQ(resources.LoadTemplate("Prefabs/Slot"), &file_root);
  EXPECT_EQ(resources.LoadTemplate("Missing"), nullptr);
  EXPECT_EQ(resources.LoadTemplate("Plain")->name(), "Plain");
  // "Plain" is absent because a registered path never reaches the loader. "Missing" is present
  // although it failed earlier, so a miss before the loader was set does not block a later lookup.
  EXPECT_EQ(asked, (std::vector<std::string>{"Prefabs/Slot", "Missing"}));
}

TEST_F(ResourcesTest, AssetsAreKeyedByPathAndType) {
  auto clip = std::make_shared<Clip>(Clip{"kick"});
  resources.AddAsset<Clip>("Audio/kick", clip);
  EXPECT_EQ(resources.Load<Clip>("Audio/kick"), clip);
  // A lookup with the wrong type gives null instead of the stored Clip seen as something else.
  EXPECT_EQ(resources.Load<std::string>("Audio/kick"), nullptr) << "same path, other type";
  EXPECT_EQ(resources.Load<Clip>("Audio/snare"), nullptr);
}

TEST_F(ResourcesTest, LoaderRunsOncePerPathAndFailuresAreRetried) {
  int calls = 0;
  resources.SetLoader<Clip>([&](std::string_view path) -> std::shared_ptr<Clip> {
    ++calls;
    if (path.starts_with("missing")) return nullptr;
    // Each call makes a new object, so equal pointers from two loads can only come from the cache.
    return std::make_shared<Clip>(Clip{std::string(path)});
  });
  auto a = resources.Load<Clip>("bass");
  auto b = resources.Load<Clip>("bass");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name, "bass");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(resources.Load<Clip>("missing"), nullptr);
  EXPECT_EQ(resources.Load<Clip>("missing"), nullptr);
  // One call for "bass", whose second load is cached, plus two for "missing" makes 3.
  EXPECT_EQ(calls, 3) << "a failed load is not remembered";

  auto added = std::make_shared<Clip>(Clip{"added"});
  resources.AddAsset<Clip>("lead", added);
  EXPECT_EQ(resources.Load<Clip>("lead"), added) << "an added asset wins over the loader";
  // The count is still 3, so the loader was not even asked for "lead".
  EXPECT_EQ(calls, 3);
}

}  // namespace
