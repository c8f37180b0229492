// Reflection of designer fields: cloning with reference remapping, dumps, binding from JSON.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/core/NodeActions.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Small components declare their members once, in Fields(), and that one declaration is put to
// three uses: Instantiate copies a node tree, DumpFields writes the members out as JSON, and
// BindFields or BindFieldsChecked reads them back in. The tests build nodes in the fixture's
// scene, run one of these operations and compare the members, the JSON or the list of problems.
// Binding turns paths into objects through a resolver that looks them up in the same scene. The
// components grow from plain values and references, to a reference by interface with read-only
// state, to lists of records.
enum class Mode { Off = 0, On = 3 };

struct Slot : Component {
  MIXSTAGE_COMPONENT(Slot, "Game.Slot")
 public:
  float _cycleTime = 4.8f;
  std::string title;
  Mode mode = Mode::Off;
  Color tint;
  std::vector<int> indices;
  Handle<Node> _anchor;     // a node reference
  Handle<Slot> _neighbour;  // a component reference
  std::vector<Handle<Node>> _list;

  // The string given with each member is its JSON key when dumping and binding, and the order of
  // the calls is the order of the dump.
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
  // One entry for each case a list has to handle: a node inside the cloned tree, one outside it,
  // and an empty reference that must stay empty.
  s->_list = {inner, outside, nullptr};
  // Puts an outside reference on a component below the root, so the rule is checked for children
  // as well as for the node passed to Instantiate.
  inner_slot->_neighbour = outer_slot;

  Node* copy = Instantiate(*root);
  Slot* cs = copy->GetComponent<Slot>();
  Node* cinner = copy->Find("Inner");
  ASSERT_NE(cs, nullptr);
  ASSERT_NE(cinner, nullptr);
  // Without this, a copy that still pointed at the original child would pass the reference checks
  // below.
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
  // A node reference dumps as a bare path string, while a component reference dumps as an object
  // holding the node's path and the component's type name, since one node can carry several
  // components.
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
  // A gets no components, so the path "Root/A" can fill _anchor but has no Slot to offer
  // _neighbour.
  Node* a = root->AddChild("A");
  Slot* s = root->AddComponent<Slot>();
  auto resolve = [this](std::string_view path, const Json&) -> Object* { return scene->Find(path); };
  // Good and bad values are mixed to show that a bad one does not stop the rest: _anchor still
  // binds after title has failed. The enum is given by its number, 3 for Mode::On, and the
  // three-number tint gets an alpha of 1.
  auto errors = BindFields(*s, Json::parse(R"({"_cycleTime": 5.333, "title": 7, "mode": 3, "tint": [1, 0, 0],
                                           "_anchor": "Root/A", "_neighbour": "Root/A", "_list": ["Nowhere"],
                                           "unknown": true})"),
                           resolve);
  EXPECT_NEAR(s->_cycleTime, 5.333f, 1e-6);
  EXPECT_EQ(s->mode, Mode::On);
  EXPECT_EQ(s->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(s->_anchor.get(), a);
  EXPECT_EQ(s->title, "") << "wrong type leaves the value alone";
  EXPECT_FALSE(s->_neighbour) << "a node is not a Slot";
  // The three problems are title, _neighbour and the list's "Nowhere". The key "unknown" adds
  // none, because plain BindFields passes over keys that no field declares.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("title"), std::string::npos);
  EXPECT_NE(errors[1].find("_neighbour"), std::string::npos);
  EXPECT_NE(errors[2].find("Nowhere"), std::string::npos);
}

// What a part needs of its holder, known only by this interface.
class Holder {
 public:
  virtual int Count() const = 0;

 protected:
  // Protected and not virtual: nobody can delete an object through a Holder pointer, so the
  // interface never carries ownership of the component behind it.
  ~Holder() = default;
};

struct Box : Component, Holder {
  MIXSTAGE_COMPONENT(Box, "Game.Box")
 public:
  int Count() const override { return 3; }
};

// A part with a reference to its holder by the interface, and run-time state shown read-only.
struct Part : Component {
  MIXSTAGE_COMPONENT(Part, "Game.Part")
 public:
  InterfaceHandle<Holder> holder;
  int ticks = 0;  // no designer value: shown, never copied or bound
  // Field hands the visitor the member itself, so holder can be written by cloning and binding.
  // ReadOnly hands over only a function that makes a JSON value, which leaves a visitor nothing to
  // write to; it reads ticks when called, so a dump shows the current number.
  void Fields(FieldVisitor& v) override {
    v.Field("holder", holder);
    v.ReadOnly("ticks", [this] { return Json(ticks); });
  }
};

TEST_F(FieldsTest, InterfaceReferencesAndReadOnlyStateDumpCloneAndBindAsTheirKindSays) {
  Node* root = scene->CreateRoot("Root");
  // Makes the search for a Holder pass over a component that does not fit; taking simply the first
  // component on the node would fail here.
  root->AddComponent<Slot>();  // first on the node, and no Holder
  Box* box = root->AddComponent<Box>();
  Node* inner = root->AddChild("Inner");
  Part* part = inner->AddComponent<Part>();
  auto resolve = [this](std::string_view path, const Json&) -> Object* { return scene->Find(path); };
  // The path names a node, yet the field wants a component, so binding searches that node for one
  // that fits. The value for ticks is dropped without a problem being reported.
  EXPECT_TRUE(BindFields(*part, Json::parse(R"({"holder": "Root", "ticks": 9})"), resolve).empty());
  ASSERT_EQ(part->holder.get(), box) << "the node's first component that is a Holder";
  EXPECT_EQ(part->holder->Count(), 3);
  EXPECT_EQ(part->ticks, 0) << "read-only state is not bound";
  // A value other than the default, so that the 7 in the dump and the 0 in the copy can be told
  // apart.
  part->ticks = 7;

  const Json d = DumpFields(*part);
  EXPECT_EQ(d["holder"], (Json{{"node", "Root"}, {"type", "Game.Box"}}));
  EXPECT_EQ(d["ticks"], 7);

  Node* copy = Instantiate(*root);
  Part* copied = copy->Find("Inner")->GetComponent<Part>();
  EXPECT_EQ(copied->holder.get(), copy->GetComponent<Box>()) << "remapped to the copy's holder";
  EXPECT_EQ(copied->ticks, 0) << "read-only state is not copied";

  // Inner carries only a Part. The refused binding must leave the earlier holder in place rather
  // than clear it.
  EXPECT_FALSE(BindFields(*part, Json::parse(R"({"holder": "Root/Inner"})"), resolve).empty())
      << "a node without a Holder is refused";
  EXPECT_EQ(part->holder.get(), box);
  DestroyImmediate(box);
  EXPECT_EQ(part->holder.get(), nullptr) << "reads as gone with its object";
}

// A list of records whose fields hold a value, a node reference, a resource and a designer event.
struct Look {
  int theme = 0;
  std::string picture;
  Handle<Node> target;
  NodeActions on_apply;
  // Not an override: a record is a plain struct, not a Component, and needs only a Fields method
  // of this shape to be visited as a list element.
  void Fields(FieldVisitor& v) {
    v.Field("theme", theme);
    // Declared as a resource rather than a plain string, so binding can put the path to
    // check_resource; it still dumps as an ordinary string.
    v.Resource<int>("picture", picture);
    v.Field("target", target);
    v.Field("on_apply", on_apply);
  }
};

struct Looks : Component {
  MIXSTAGE_COMPONENT(Looks, "Game.Looks")
 public:
  std::vector<Look> looks;
  void Fields(FieldVisitor& v) override { v.Field("looks", looks); }
};

TEST_F(FieldsTest, RecordListsCloneWithRemappedReferencesAndDumpAsObjects) {
  Node* root = scene->CreateRoot("Root");
  Node* inner = root->AddChild("Inner");
  Node* outside = scene->CreateRoot("Outside");
  auto* l = root->AddComponent<Looks>();
  l->looks.resize(2);
  l->looks[0] = {2, "art/a.png", inner, {}};
  // This reference sits three levels down, in a call of an event of a record in a list, and has to
  // be remapped like a direct member.
  l->looks[0].on_apply.calls.push_back({inner, "SetActive", true});
  l->looks[1] = {5, "art/b.png", outside, {}};

  Node* copy = Instantiate(*root);
  auto* c = copy->GetComponent<Looks>();
  ASSERT_EQ(c->looks.size(), 2u);
  EXPECT_EQ(c->looks[0].theme, 2);
  EXPECT_EQ(c->looks[0].picture, "art/a.png");
  EXPECT_EQ(c->looks[0].target.get(), copy->Find("Inner")) << "inside reference points at the copy";
  ASSERT_EQ(c->looks[0].on_apply.calls.size(), 1u);
  EXPECT_EQ(c->looks[0].on_apply.calls[0].node.get(), copy->Find("Inner"));
  EXPECT_EQ(c->looks[1].target.get(), outside) << "outside reference is kept";

  const Json d = DumpFields(*l);
  EXPECT_EQ(d["looks"][1], Json::parse(R"({"theme": 5, "picture": "art/b.png", "target": "Outside", "on_apply": []})"));
  EXPECT_EQ(d["looks"][0]["on_apply"][0]["node"], "Root/Inner");
}

TEST_F(FieldsTest, RecordListsBindEachRecordLikeAComponentAndNameItsProblems) {
  Node* root = scene->CreateRoot("Root");
  root->AddChild("A");
  auto* l = root->AddComponent<Looks>();
  BindOptions options;
  // Turns keys that no field declares into problems, here "colour" in the second record.
  options.reject_unknown = true;
  options.resolve = [this](std::string_view path, const Json&) -> Object* { return scene->Find(path); };
  // An empty string means the resource is fine; any other text becomes the reason of the reported
  // problem.
  options.check_resource = [](std::string_view path, std::type_index) -> std::string {
    return path == "art/missing.png" ? "missing resource 'art/missing.png'" : "";
  };
  auto problems = BindFieldsChecked(*l, Json::parse(R"({"looks": [
      {"theme": 1, "picture": "art/a.png", "target": "Root/A", "on_apply": [{"node": "Root/A", "action": "SetActive", "argument": false}]},
      {"theme": "two", "picture": "art/missing.png", "colour": 3},
      7,
      {"target": "Nowhere"}]})"),
                                    options);
  // The entry 7 is no record but still takes up an element, so the indices in the problems match
  // those in the JSON: "looks/3/target" is the fourth entry in both.
  ASSERT_EQ(l->looks.size(), 4u);
  EXPECT_EQ(l->looks[0].theme, 1);
  EXPECT_EQ(l->looks[0].target.get(), scene->Find("Root/A"));
  ASSERT_EQ(l->looks[0].on_apply.calls.size(), 1u);
  std::vector<std::string> lines;
  for (const FieldProblem& p : problems) lines.push_back(p.field + ": " + p.reason);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "looks/1/theme: expected a whole number, got \"two\"",
                "looks/1/picture: missing resource 'art/missing.png'", "looks/1/colour: unknown field of the record",
                "looks/2: expected a record (an object of fields), got 7", "looks/3/target: no node 'Nowhere'"}));
  // Plain BindFields returns each problem as one string, in the same "field: reason" form the loop
  // above builds from the checked result.
  EXPECT_EQ(BindFields(*l, Json::parse(R"({"looks": {}})"), options.resolve),
            (std::vector<std::string>{"looks: expected a list of records, got {}"}));
}

}  // namespace
