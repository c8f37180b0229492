// Reflection of designer fields: cloning with reference remapping, dumps, binding from JSON.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

enum class Mode { Off = 0, On = 3 };

struct Slot : Component {
  MIXSTAGE_COMPONENT(Slot, "Game.Slot")
 public:
  float _cycleTime = 4.8f;
  std::string title;
  Mode mode = Mode::Off;
  Color tint;
  std::vector<int> indices;
  Handle<Node> _anchor;          // a node reference
  Handle<Slot> _neighbour;       // a component reference
  std::vector<Handle<Node>> _list;

  void Fields(FieldVisitor& v) override {
    v.Field("_cycleTime", _cycleTime);
    v.Field("title", title);
    v.Field("mode", mode);
    v.Field("tint", tint);
    v.Field("indices", indices);
    v.Field("_anchor", _anchor);
    v.Field("_neighbour", _neighbour);
    v.Field("_list", _list);
  }
};

class FieldsTest : public testing_support::EngineTest {};

TEST_F(FieldsTest, CloneRemapsReferencesInsideTheCopyAndKeepsThoseOutside) {
  Node* outside = scene->CreateRoot("Outside");
  Slot* outer_slot = outside->AddComponent<Slot>();
  Node* root = scene->CreateRoot("Root");
  Node* inner = root->AddChild("Inner");
  Slot* s = root->AddComponent<Slot>();
  Slot* inner_slot = inner->AddComponent<Slot>();
  s->_cycleTime = 5.5f;
  s->title = "copy me";
  s->mode = Mode::On;
  s->indices = {3, 1, 2};
  s->_anchor = inner;
  s->_neighbour = inner_slot;
  s->_list = {inner, outside, nullptr};
  inner_slot->_neighbour = outer_slot;

  Node* copy = Instantiate(*root);
  Slot* cs = copy->GetComponent<Slot>();
  Node* cinner = copy->Find("Inner");
  ASSERT_NE(cs, nullptr);
  ASSERT_NE(cinner, nullptr);
  EXPECT_NE(cinner, inner);
  EXPECT_FLOAT_EQ(cs->_cycleTime, 5.5f);
  EXPECT_EQ(cs->title, "copy me");
  EXPECT_EQ(cs->mode, Mode::On);
  EXPECT_EQ(cs->indices, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(cs->_anchor.get(), cinner) << "inside reference points at the copy";
  EXPECT_EQ(cs->_neighbour.get(), cinner->GetComponent<Slot>());
  EXPECT_EQ(cs->_list[0].get(), cinner);
  EXPECT_EQ(cs->_list[1].get(), outside) << "outside reference is kept";
  EXPECT_EQ(cs->_list[2].get(), nullptr);
  EXPECT_EQ(cinner->GetComponent<Slot>()->_neighbour.get(), outer_slot);
}

TEST_F(FieldsTest, DumpShowsValuesAndReferencesAsPaths) {
  Node* root = scene->CreateRoot("Root");
  Node* a = root->AddChild("A");
  Slot* s = root->AddComponent<Slot>();
  s->_anchor = a;
  s->_neighbour = s;
  Json d = DumpFields(*s);
  EXPECT_FLOAT_EQ(d["_cycleTime"].get<float>(), 4.8f);
  EXPECT_EQ(d["_anchor"], "Root/A");
  EXPECT_EQ(d["_neighbour"]["node"], "Root");
  EXPECT_EQ(d["_neighbour"]["type"], "Game.Slot");
  EXPECT_TRUE(d["_list"].empty());
  // Declaration order is kept.
  EXPECT_EQ(d.begin().key(), "_cycleTime");
}

TEST_F(FieldsTest, BindSetsKnownMembersAndReportsBadOnes) {
  Node* root = scene->CreateRoot("Root");
  Node* a = root->AddChild("A");
  Slot* s = root->AddComponent<Slot>();
  auto resolve = [this](std::string_view path, const Json&) -> Object* { return scene->Find(path); };
  auto errors = BindFields(*s,
                           Json::parse(R"({"_cycleTime": 5.333, "title": 7, "mode": 3, "tint": [1, 0, 0],
                                           "_anchor": "Root/A", "_neighbour": "Root/A", "_list": ["Nowhere"],
                                           "unknown": true})"),
                           resolve);
  EXPECT_NEAR(s->_cycleTime, 5.333f, 1e-6);
  EXPECT_EQ(s->mode, Mode::On);
  EXPECT_EQ(s->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(s->_anchor.get(), a);
  EXPECT_EQ(s->title, "") << "wrong type leaves the value alone";
  EXPECT_FALSE(s->_neighbour) << "a node is not a Slot";
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("title"), std::string::npos);
  EXPECT_NE(errors[1].find("_neighbour"), std::string::npos);
  EXPECT_NE(errors[2].find("Nowhere"), std::string::npos);
}

}  // namespace
