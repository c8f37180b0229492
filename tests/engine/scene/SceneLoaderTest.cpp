// Scene and template files: what a good file builds (nodes, fields, references, instances with
// overrides, designer-wired events), and every problem a broken one reports, with its exact line.
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NodeActions.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"

namespace {

using engine::Json;
using engine::Node;

// Has no content because only the loader's answer matters here: a non-null pointer means the
// resource exists.
struct Picture {};

// A component with a field of every kind a file can set.
class Gauge final : public engine::Component {
  // The string is the name by which files refer to the class, both under "components" and as the
  // front part of an action such as "Test.Gauge.Add".
  MIXSTAGE_COMPONENT(Gauge, "Test.Gauge")

 public:
  bool on = false;
  int count = 0;
  float level = 0;
  std::string label;
  engine::Vec2 at;
  std::string picture;
  std::vector<int> steps;
  // Files write handles as node paths, with "." for the component's own node. A handle to a
  // component takes either a plain path, which picks that class on the node, or an object giving
  // node and type.
  engine::Handle<Node> target;
  engine::Handle<Gauge> partner;
  std::vector<engine::Handle<Node>> list;
  engine::NodeActions event;
  // Left out of Fields, so it counts Awake calls alone and no file can set it.
  int awakes = 0;

  // The names given here are the keys a file may use. A key that is not among them is reported as
  // an unknown field, as the misspelt "cuont" below shows.
  void Fields(engine::FieldVisitor& v) override {
    v.Field("on", on);
    v.Field("count", count);
    v.Field("level", level);
    v.Field("label", label);
    v.Field("at", at);
    // Stored as a plain string but declared as a Picture, so the path is checked when the file is
    // built and a wrong one is reported against this field.
    v.Resource<Picture>("picture", picture);
    v.Field("steps", steps);
    v.Field("target", target);
    v.Field("partner", partner);
    v.Field("list", list);
    v.Field("event", event);
  }

 protected:
  void Awake() override { ++awakes; }
};

// Has neither fields nor actions, which makes it a plain class to add in an override and the one
// that "offers no action" when a call names it.
class Marker final : public engine::Component {
  MIXSTAGE_COMPONENT(Marker, "Test.Marker")
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest() {
    // Only the printing is turned off. Sinks still receive log lines, and the test of
    // designer-wired calls depends on that.
    engine::Log::SetPrintToStderr(false);
    engine.classes()
        .Add<Gauge>()
        .Action("Add", [](Gauge& g, const Json& n) { g.count += n.get<int>(); })
        .ResourceAction<Picture>("Show", [](Gauge& g, const std::string& path) { g.picture = path; });
    engine.classes().Add<Marker>();
    // One picture exists. Any other path inside the content folder comes back null and is reported
    // as missing, while a path such as "../secret.png" gets a different message about leaving the
    // folder.
    engine.resources().SetLoader<Picture>([](std::string_view path) -> std::shared_ptr<Picture> {
      return path == "art/bg.png" ? std::make_shared<Picture>() : nullptr;
    });
    // Templates requested through the resources go to the same loader that scenes use, so both
    // routes hand out the same object. Capturing this is fine because the constructor body runs
    // after all members, loader included, have been built. Problems found by this route are
    // dropped.
    engine.resources().SetTemplateLoader([this](std::string_view path) {
      std::vector<std::string> ignored;
      return loader.Template(path, ignored);
    });
  }

  // The fixed file name is why expected scene problems begin with "scenes/Test.json: ". Problems
  // are added to the member list and not cleared here, so a test that builds more than once has to
  // clear them itself.
  std::unique_ptr<Node> Build(const std::string& text) {
    return loader.BuildSceneText(text, "scenes/Test.json", problems);
  }

  // Declared before loader, whose initializer takes the engine's class registry and resources.
  engine::Engine engine;
  // Stands in for the disk, keyed by file path as in "prefabs/Slot.json". A path without an entry
  // reads as a file that cannot be read.
  std::map<std::string, std::string> files;
  // The reader looks into files at the time of each request, so a test may add or replace entries
  // after the fixture has been built.
  engine::SceneLoader loader{engine.classes(), engine.resources(),
                             [this](const std::string& file) -> std::optional<std::string> {
                               auto it = files.find(file);
                               if (it == files.end()) return std::nullopt;
                               return it->second;
                             }};
  std::vector<std::string> problems;
};

// A slot template: a root with a gauge pointing into its own tree, a child with a marker.
constexpr const char* kSlot = R"({"about": "a slot", "root": {"name": "Slot", "components": {"Test.Gauge": {"count": 1,
    "target": "Icon", "partner": ".", "list": ["Icon", "."]}},
  "children": [{"name": "Icon", "position": [0, -150], "scale": [80, 80], "components": {"Test.Marker": {}}}]}})";

TEST_F(SceneLoaderTest, AFileBuildsItsNodesFieldsAndReferences) {
  files["prefabs/Slot.json"] = kSlot;
  // The target "Stage/Slots/1/Icon" lies further down the file than the gauge naming it, so
  // references can be resolved only once the whole tree stands. "0" and "1" are node names,
  // replacing the name "Slot" from the template's root, and not child indexes.
  std::unique_ptr<Node> holder = Build(R"({"nodes": [
    {"name": "Stage", "active": false, "rotation": 90, "components": {"Test.Gauge": {"on": true, "level": 4.8, "label": "Idle",
       "at": [3, 4], "picture": "art/bg.png", "steps": [1, 2], "target": "Stage/Slots/1/Icon",
       "partner": {"node": "Stage/Slots/0", "type": "Test.Gauge"}, "list": ["Stage", null, "Stage/Slots"]}},
     "children": [{"name": "Slots", "children": [
       {"template": "Prefabs/Slot", "name": "0"},
       {"template": "Prefabs/Slot", "name": "1", "active": false, "components": {"Test.Gauge": {"count": 7}, "Test.Marker": {}},
        "set": {"Icon": {"position": [5, 6], "components": {"Test.Gauge": {"label": "added"}}}},
        "children": [{"name": "Extra"}]}]}]},
    {"name": "Other"}]})");
  ASSERT_NE(holder, nullptr) << ::testing::PrintToString(problems);
  // The returned node is a holder above the file's nodes: Stage and Other are its children, and
  // paths start at their names.
  ASSERT_EQ(holder->child_count(), 2u);
  Node* stage = holder->child(0);
  EXPECT_FALSE(stage->active_self());
  // A file gives rotation as one number of degrees, which lands in the z angle.
  EXPECT_EQ(stage->local_euler.z, 90.0f);
  auto* gauge = stage->GetComponent<Gauge>();
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(gauge->on);
  EXPECT_FLOAT_EQ(gauge->level, 4.8f);
  EXPECT_EQ(gauge->label, "Idle");
  EXPECT_EQ(gauge->at, (engine::Vec2{3, 4}));
  EXPECT_EQ(gauge->picture, "art/bg.png");
  EXPECT_EQ(gauge->steps, (std::vector<int>{1, 2}));
  Node* first = holder->Find("Stage/Slots/0");
  Node* second = holder->Find("Stage/Slots/1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gauge->target.get(), second->Find("Icon"));
  EXPECT_EQ(gauge->partner.get(), first->GetComponent<Gauge>());
  // A null in the file keeps its place as an empty handle, so the list has three entries and the
  // later ones do not shift.
  ASSERT_EQ(gauge->list.size(), 3u);
  EXPECT_EQ(gauge->list[0].get(), stage);
  EXPECT_FALSE(gauge->list[1]);
  EXPECT_EQ(gauge->list[2].get(), stage->Find("Slots"));

  // Each instance is a copy whose own references point into itself.
  for (Node* slot : {first, second}) {
    auto* own = slot->GetComponent<Gauge>();
    ASSERT_NE(own, nullptr);
    // For the second instance this also shows that overriding count left the gauge's other
    // template fields alone, as "target" and "partner" are not repeated in the scene file.
    EXPECT_EQ(own->target.get(), slot->Find("Icon"));
    EXPECT_EQ(own->partner.get(), own);
    EXPECT_EQ(own->list[1].get(), slot);
    // The template gives two numbers, [80, 80], and z keeps its scale of 1. A two-number position
    // likewise leaves z at 0, as checked below.
    EXPECT_EQ(slot->Find("Icon")->local_scale, (engine::Vec3{80, 80, 1}));
  }
  // The second's overrides: root fields and an added class, a node inside it, an extra child.
  EXPECT_EQ(first->GetComponent<Gauge>()->count, 1);
  EXPECT_EQ(second->GetComponent<Gauge>()->count, 7);
  EXPECT_FALSE(second->active_self());
  EXPECT_NE(second->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(first->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(second->Find("Icon")->local_position, (engine::Vec3{5, 6, 0}));
  // The template's Icon has only a marker, so this gauge was added by "set". An override reaches
  // classes a node lacks as well as those it has.
  EXPECT_EQ(second->Find("Icon")->GetComponent<Gauge>()->label, "added");
  EXPECT_EQ(first->Find("Icon")->GetComponent<Gauge>(), nullptr);
  // Children written on an instance come after the template's own: Icon is child 0 and Extra is
  // child 1.
  EXPECT_EQ(second->child(1)->name(), "Extra");
  // The template itself is built once, kept, and the same one the resources hand out.
  std::vector<std::string> ignored;
  // Compares identity, not content. The scene above already used this template, and asking both
  // the loader and the resources still gives one object.
  EXPECT_EQ(loader.Template("Prefabs/Slot", ignored), engine.resources().LoadTemplate("Prefabs/Slot"));
  EXPECT_EQ(gauge->awakes, 0) << "a built tree is not live";
}

TEST_F(SceneLoaderTest, EveryProblemIsReportedWithFilePointerAndReason) {
  files["prefabs/Slot.json"] = kSlot;
  files["prefabs/Broken.json"] = R"({"root": {"name": "Broken", "components": {"Test.Gauge": {"count": "x"}}}})";
  // A and B contain each other. Building A opens B, which asks for A while A is still unfinished,
  // so the cycle is reported first and then each user on the way back out: B, A and last the
  // scene.
  files["prefabs/A.json"] = R"({"root": {"name": "A", "children": [{"template": "Prefabs/B"}]}})";
  files["prefabs/B.json"] = R"({"root": {"name": "B", "children": [{"template": "Prefabs/A"}]}})";
  struct Case {
    const char* what;
    std::string nodes;  // the scene's "nodes" list, or a whole document when it does not start with '['
    // The complete list in the order of reporting.
    std::vector<std::string> lines;
  };
  const std::string file = "scenes/Test.json: ";
  // Each line holds the file, the path of keys and indexes to the faulty value, and the reason.
  // Only direct siblings are compared for names: with A, B, A, A the entries 2 and 3 are reported,
  // but the child A below entry 2 is not. The number cases sit just beyond their types: 3000000000
  // is past the int maximum of 2147483647, and 1e39 is past the largest float, about 3.4e38.
  const Case cases[] = {
      {"not JSON",
       "{\"nodes\": [",
       {file + "not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 12: syntax error while "
               "parsing value - unexpected end of input; expected '[', '{', or a literal"}},
      {"no nodes", R"({"about": "x"})", {file + "missing \"nodes\""}},
      {"unknown top key", R"({"nodes": [], "node": []})", {file + "/node: unknown key"}},
      {"a node without a name", R"([{"active": true}])", {file + "/nodes/0: missing \"name\""}},
      {"a name with a slash",
       R"([{"name": "a/b"}])",
       {file + "/nodes/0/name: expected a name without '/', got \"a/b\""}},
      {"two siblings of one name",
       R"([{"name": "A"}, {"name": "A"}])",
       {file + "/nodes/1/name: a second node named 'A' among its siblings"}},
      {"a name three times, apart",
       R"([{"name": "A"}, {"name": "B"}, {"name": "A", "children": [{"name": "A"}]}, {"name": "A"}])",
       {file + "/nodes/2/name: a second node named 'A' among its siblings",
        file + "/nodes/3/name: a second node named 'A' among its siblings"}},
      {"an instance named like a sibling",
       R"([{"name": "Slot"}, {"template": "Prefabs/Slot"}])",
       {file + "/nodes/1/name: a second node named 'Slot' among its siblings"}},
      {"a child named like one its template brings",
       R"([{"template": "Prefabs/Slot", "children": [{"name": "Extra"}, {"name": "Icon"}]}])",
       {file + "/nodes/0/children/1/name: a second node named 'Icon' among its siblings"}},
      {"an unknown node key", R"([{"name": "A", "chidlren": []}])", {file + "/nodes/0/chidlren: unknown key"}},
      {"a bad transform",
       R"([{"name": "A", "position": [1], "scale": "big"}])",
       {file + "/nodes/0/position: expected [x, y] or [x, y, z], got [1]",
        file + "/nodes/0/scale: expected [x, y] or [x, y, z], got \"big\""}},
      {"an unknown class",
       R"([{"name": "A", "components": {"Test.Gauj": {}}}])",
       {file + "/nodes/0/components/Test.Gauj: unknown class 'Test.Gauj'"}},
      {"an unknown field",
       R"([{"name": "A", "components": {"Test.Gauge": {"cuont": 1}}}])",
       {file + "/nodes/0/components/Test.Gauge/cuont: unknown field of Test.Gauge"}},
      {"values of the wrong type",
       R"([{"name": "A", "components": {"Test.Gauge": {"on": 1, "count": 2.5, "label": 3, "at": [1, "y"], "steps": "1"}}}])",
       {file + "/nodes/0/components/Test.Gauge/on: expected true or false, got 1",
        file + "/nodes/0/components/Test.Gauge/count: expected a whole number, got 2.5",
        file + "/nodes/0/components/Test.Gauge/label: expected a text, got 3",
        file + "/nodes/0/components/Test.Gauge/at: expected [x, y], got [1,\"y\"]",
        file + "/nodes/0/components/Test.Gauge/steps: type must be array, but is string"}},
      {"a number out of range",
       R"([{"name": "A", "components": {"Test.Gauge": {"count": 3000000000}}}])",
       {file + "/nodes/0/components/Test.Gauge/count: out of range, got 3000000000"}},
      {"numbers past the largest float",
       R"([{"name": "A", "position": [1e39, 0], "rotation": -1e300,
          "components": {"Test.Gauge": {"level": 1e39, "at": [0, 1e39], "steps": [1, 1e39]}}}])",
       {file + "/nodes/0/position: expected [x, y] or [x, y, z], got [1e+39,0]",
        file + "/nodes/0/rotation: expected degrees about z, got -1e+300",
        file + "/nodes/0/components/Test.Gauge/level: out of range, got 1e+39",
        file + "/nodes/0/components/Test.Gauge/at: expected [x, y], got [0,1e+39]",
        file + "/nodes/0/components/Test.Gauge/steps: out of range, got 1e+39"}},
      {"references to nothing",
       R"([{"name": "A", "components": {"Test.Gauge": {"target": "A/Nowhere", "list": ["A", 5]}}}])",
       {file + "/nodes/0/components/Test.Gauge/target: no node 'A/Nowhere'",
        file +
            "/nodes/0/components/Test.Gauge/list/1: expected a node path or {\"node\": path, \"type\": class}, got 5"}},
      {"a reference to a node without the class",
       R"([{"name": "A", "components": {"Test.Gauge": {"partner": "B"}}}, {"name": "B"}])",
       {file + "/nodes/0/components/Test.Gauge/partner: 'B' has no Test.Gauge"}},
      {"a missing resource",
       R"([{"name": "A", "components": {"Test.Gauge": {"picture": "art/bgg.png"}}}])",
       {file + "/nodes/0/components/Test.Gauge/picture: missing resource 'art/bgg.png'"}},
      {"a resource outside the content",
       R"([{"name": "A", "components": {"Test.Gauge": {"picture": "../secret.png"}}}])",
       {file +
        "/nodes/0/components/Test.Gauge/picture: not a resource path inside the content folder '../secret.png'"}},
      {"bad calls",
       R"([{"name": "A", "components": {"Test.Gauge": {"event": [{"node": "A", "action": "Hide"},
          {"node": "A", "action": "SetActive", "argument": 1}, {"node": "A", "action": "Test.Marker.Add"}, {"node": "B", "action": "Test.Gauge.Add"}]}}}, {"name": "B"}])",
       {file + "/nodes/0/components/Test.Gauge/event/0: unknown action 'Hide'",
        file + "/nodes/0/components/Test.Gauge/event/1: SetActive takes true or false",
        file + "/nodes/0/components/Test.Gauge/event/2: the class Test.Marker offers no action 'Add'",
        file + "/nodes/0/components/Test.Gauge/event/3: 'B' has no Test.Gauge"}},
      {"calls that name no resource",
       R"([{"name": "A", "components": {"Test.Gauge": {"event": [{"node": "A", "action": "Test.Gauge.Show"},
          {"node": "A", "action": "Test.Gauge.Show", "argument": "art/bgg.png"}, {"node": "A", "action": "Test.Gauge.Show", "argument": "../x.png"}]}}}])",
       {file + "/nodes/0/components/Test.Gauge/event/0: Test.Gauge.Show takes a resource path",
        file + "/nodes/0/components/Test.Gauge/event/1: missing resource 'art/bgg.png'",
        file + "/nodes/0/components/Test.Gauge/event/2: not a resource path inside the content folder '../x.png'"}},
      {"a missing template",
       R"([{"template": "Prefabs/Nothing"}])",
       {"prefabs/Nothing.json: cannot be read (the template 'Prefabs/Nothing')",
        file + "/nodes/0/template: the template 'Prefabs/Nothing' cannot be used"}},
      {"not a template path",
       R"([{"template": "art/bg.png"}])",
       {"'art/bg.png' is not a template path (Prefabs/<Name>)",
        file + "/nodes/0/template: the template 'art/bg.png' cannot be used"}},
      {"a broken template",
       R"([{"template": "Prefabs/Broken"}])",
       {"prefabs/Broken.json: /root/components/Test.Gauge/count: expected a whole number, got \"x\"",
        file + "/nodes/0/template: the template 'Prefabs/Broken' cannot be used"}},
      {"a cycle of templates",
       R"([{"template": "Prefabs/A"}])",
       {"a cycle of template instances: Prefabs/A -> Prefabs/B -> Prefabs/A",
        "prefabs/B.json: /root/children/0/template: the template 'Prefabs/A' cannot be used",
        "prefabs/A.json: /root/children/0/template: the template 'Prefabs/B' cannot be used",
        file + "/nodes/0/template: the template 'Prefabs/A' cannot be used"}},
      {"an override of a node the template lacks",
       R"([{"template": "Prefabs/Slot", "set": {"Icno": {"active": false}}}])",
       {file + "/nodes/0/set/Icno: the template 'Prefabs/Slot' has no node 'Icno'"}},
      {"overrides on a plain node",
       R"([{"name": "A", "set": {}}])",
       {file + "/nodes/0/set: only an instance of a template takes \"set\""}},
  };
  // The cases share one loader, and it keeps templates. Prefabs/Broken and Prefabs/A are each used
  // by a single case, so no case depends on what an earlier one left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    problems.clear();
    // A node list such as [{"name": "A"}] is wrapped into {"nodes": [...]}. Text starting with '{'
    // goes in unchanged, which lets a case break the document itself. The text must not be empty,
    // as front is read from it.
    const std::string text = c.nodes.front() == '[' ? "{\"nodes\": " + c.nodes + "}" : c.nodes;
    EXPECT_EQ(Build(text), nullptr);
    // Comparing whole lists means that an extra, missing or reordered problem fails the case as
    // well as a wrong text.
    EXPECT_EQ(problems, c.lines);
  }
}

TEST_F(SceneLoaderTest, ABrokenTemplateIsReportedInFullOnceAndByEveryUse) {
  files["prefabs/Broken.json"] = R"({"root": {"name": "Broken", "components": {"Test.Nope": {}}}})";
  // The build goes on after the first bad instance. One brings the template's own fault and its
  // use, two lines; Two brings a short reminder that the template is broken and its own use, two
  // more.
  EXPECT_EQ(
      Build(
          R"({"nodes": [{"template": "Prefabs/Broken", "name": "One"}, {"template": "Prefabs/Broken", "name": "Two"}]})"),
      nullptr);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "prefabs/Broken.json: /root/components/Test.Nope: unknown class 'Test.Nope'",
                          "scenes/Test.json: /nodes/0/template: the template 'Prefabs/Broken' cannot be used",
                          "the template 'Prefabs/Broken' is broken",
                          "scenes/Test.json: /nodes/1/template: the template 'Prefabs/Broken' cannot be used"}));
}

TEST_F(SceneLoaderTest, ABrokenSceneLeavesTheSceneEmpty) {
  // "Fine" has nothing wrong with it, yet it must not reach the scene either, because its
  // sibling's reference cannot be resolved.
  files["scenes/Home.json"] =
      R"({"nodes": [{"name": "Fine"}, {"name": "Bad", "components": {"Test.Gauge": {"target": "Nowhere"}}}]})";
  // A second scene, owned by the engine, that must stay empty: nodes belong in the scene passed to
  // BuildInto.
  engine::Scene* scene = engine.scenes().CreateScene("Untouched");
  auto fresh = std::make_unique<engine::Scene>("Home", 0);
  EXPECT_FALSE(loader.BuildInto(*fresh, "Home", problems));
  // Nothing is attached until the whole file has been built without a problem, so a failure cannot
  // leave half a scene behind.
  EXPECT_EQ(fresh->root_count(), 0u);
  EXPECT_EQ(problems.size(), 1u);

  // Replacing the text under the same name is enough for the next build to succeed, so a scene
  // file is read afresh each time, unlike a template, which is kept.
  files["scenes/Home.json"] = R"({"nodes": [{"name": "Fine", "components": {"Test.Gauge": {"target": "Fine"}}}]})";
  problems.clear();
  ASSERT_TRUE(loader.BuildInto(*fresh, "Home", problems)) << ::testing::PrintToString(problems);
  ASSERT_EQ(fresh->root_count(), 1u);
  EXPECT_EQ(fresh->root(0)->scene(), fresh.get());
  // The handle was filled while the tree was being built and has to name the same node once that
  // node is a root of the scene.
  EXPECT_EQ(fresh->root(0)->GetComponent<Gauge>()->target.get(), fresh->root(0));
  EXPECT_EQ(scene->root_count(), 0u);
}

TEST_F(SceneLoaderTest, AFilesRootsFollowTheScenesOwnInFileOrder) {
  std::string nodes;
  // The comma goes before every entry but the first, giving n0 to n499.
  for (int i = 0; i < 500; ++i) nodes += std::string(i ? ", " : "") + "{\"name\": \"n" + std::to_string(i) + "\"}";
  files["scenes/Many.json"] = "{\"nodes\": [" + nodes + "]}";
  auto scene = std::make_unique<engine::Scene>("Many", 0);
  // A root that exists beforehand keeps index 0, so the file's node i is found at i + 1 and the
  // total is 501.
  scene->CreateRoot("First");
  ASSERT_TRUE(loader.BuildInto(*scene, "Many", problems)) << ::testing::PrintToString(problems);
  ASSERT_EQ(scene->root_count(), 501u);
  EXPECT_EQ(scene->root(0)->name(), "First");
  for (size_t i = 0; i < 500; ++i) {
    // Fatal, so one shift in the order stops the test at the first wrong name and does not repeat
    // for hundreds of nodes.
    ASSERT_EQ(scene->root(i + 1)->name(), "n" + std::to_string(i));
    EXPECT_EQ(scene->root(i + 1)->scene(), scene.get());
  }
  EXPECT_EQ(scene->Find("n499"), scene->root(500));
}

TEST_F(SceneLoaderTest, SceneAndTemplateNamesMapToPlainFiles) {
  struct Case {
    const char* name;
    std::string scene;
    std::string template_file;
  };
  const Case cases[] = {{"Home", "scenes/Home.json", ""}, {"Prefabs/ScreenInGame", "", "prefabs/ScreenInGame.json"},
                        {"Prefabs/../secrets", "", ""},   {"../Home", "", ""},
                        {"Prefabs/.hidden", "", ""},      {"", "", ""}};
  // Every name is put to both functions, so a scene name is also tried as a template and the other
  // way round. "Prefabs/ScreenInGame" maps to prefabs/ScreenInGame.json: the folder turns to lower
  // case, the name keeps its case and the extension is added.
  for (const Case& c : cases) {
    EXPECT_EQ(engine::SceneLoader::SceneFile(c.name), c.scene) << c.name;
    EXPECT_EQ(engine::SceneLoader::TemplateFile(c.name), c.template_file) << c.name;
  }
}

// Designer-wired calls run in order on live nodes; a copy's calls point at the copy's nodes.
TEST_F(SceneLoaderTest, DesignerWiredCallsRunAndFollowTheirNodesIntoCopies) {
  // The third call passes a text to an action that wants a number. Building accepts it, because
  // only the action itself knows what it can convert, so the failure comes when the calls run.
  files["prefabs/Panel.json"] = R"({"root": {"name": "Panel", "components": {"Test.Gauge": {"event": [
      {"node": "Light", "action": "SetActive", "argument": false}, {"node": ".", "action": "Test.Gauge.Add", "argument": 5},
      {"node": ".", "action": "Test.Gauge.Add", "argument": "five"}, {"node": ".", "action": "Test.Gauge.Show", "argument": "art/bg.png"}]}},
    "children": [{"name": "Light"}]}})";
  engine::Scene* scene = engine.scenes().CreateScene("Live");
  std::vector<std::string> ignored;
  // The copy goes under the scene's holder, which makes it live. Its calls have to point at its
  // own Light and its own gauge, not at those of the template.
  Node* panel = engine::Instantiate(*loader.Template("Prefabs/Panel", ignored), scene->holder());
  ASSERT_NE(panel, nullptr) << ::testing::PrintToString(ignored);
  auto* gauge = panel->GetComponent<Gauge>();
  std::vector<std::string> errors;
  // The sink writes into a local by reference, so it is removed as soon as the calls have run.
  int sink = engine::Log::AddSink([&](const engine::LogLine& line) { errors.push_back(line.text); });
  gauge->event.Invoke();
  engine::Log::RemoveSink(sink);
  EXPECT_FALSE(panel->Find("Light")->active_self());
  // Had the copy's call kept the template's node, this Light would be the one switched off.
  EXPECT_TRUE(loader.Template("Prefabs/Panel", ignored)->Find("Light")->active_self()) << "the template is untouched";
  // Starts at 0 and gains 5 from the second call; the failed third call adds nothing.
  EXPECT_EQ(gauge->count, 5);
  // Show is the fourth call, after the failing one, so a failure does not end the list.
  EXPECT_EQ(gauge->picture, "art/bg.png");
  ASSERT_EQ(errors.size(), 1u) << "the call with a bad argument is logged and skipped";
  // Only the part naming the action and the node is matched; the reason that follows is left open.
  EXPECT_NE(errors[0].find("'Test.Gauge.Add' on Panel failed"), std::string::npos) << errors[0];
  // The dump shows the calls as the file wrote them, with the copy's paths.
  EXPECT_EQ(engine::DumpFields(*gauge)["event"][0],
            (Json{{"node", "Panel/Light"}, {"action", "SetActive"}, {"argument", false}}));
}

}  // namespace
