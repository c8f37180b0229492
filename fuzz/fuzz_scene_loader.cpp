// Fuzzes building a scene file. The input is the scene's text, then after each NUL byte the text of
// the templates Prefabs/A, Prefabs/B and Prefabs/C, so instances, overrides and cycles are reached.
// Checked: a broken file gives no tree and says why; a good one gives a tree without a problem whose
// references all point into it, and that can go live and be unloaded.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NodeActions.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace {

[[noreturn]] void Fail() { std::abort(); }

// A component with a field of every kind.
class Probe final : public engine::Component {
  MIXSTAGE_COMPONENT(Probe, "Fuzz.Probe")

 public:
  bool flag = false;
  int count = 0;
  int64_t big = 0;
  double level = 0;
  std::string text;
  std::string picture;
  engine::Vec3 at;
  engine::Color tint;
  std::vector<int> values;
  engine::Handle<engine::Node> node;
  engine::Handle<engine::Image> image;
  std::vector<engine::Handle<engine::Component>> list;
  engine::NodeActions event;

  void Fields(engine::FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("big", big);
    v.Field("level", level);
    v.Field("text", text);
    v.Resource<engine::Sprite>("picture", picture);
    v.Field("at", at);
    v.Field("tint", tint);
    v.Field("values", values);
    v.Field("node", node);
    v.Field("image", image);
    v.Field("list", list);
    v.Field("event", event);
  }
};

// Collects every object the reference fields of a component point at.
class Targets final : public engine::FieldVisitor {
 public:
  std::vector<engine::Object*> found;
  void Visit(std::string_view, bool&) override {}
  void Visit(std::string_view, int&) override {}
  void Visit(std::string_view, int64_t&) override {}
  void Visit(std::string_view, float&) override {}
  void Visit(std::string_view, double&) override {}
  void Visit(std::string_view, std::string&) override {}
  void Visit(std::string_view, engine::Vec2&) override {}
  void Visit(std::string_view, engine::Vec3&) override {}
  void Visit(std::string_view, engine::Color&) override {}
  void VisitRef(std::string_view, engine::RefField& r) override { found.push_back(r.Get()); }
  void VisitRefList(std::string_view, engine::RefListField& l) override {
    for (size_t i = 0; i < l.Size(); ++i) found.push_back(l.Get(i));
  }
  void VisitJson(std::string_view, engine::JsonField&) override {}
  void VisitActions(std::string_view, engine::NodeActions& a) override {
    for (auto& call : a.calls) found.push_back(call.node.get());
  }
};

void Collect(engine::Node& node, std::set<const engine::Object*>& objects,
             std::vector<engine::Component*>& components) {
  objects.insert(&node);
  for (auto& c : node.components()) {
    objects.insert(c.get());
    components.push_back(c.get());
  }
  for (auto& child : node.children()) Collect(*child, objects, components);
}

struct World {
  engine::Engine engine;
  World() {
    engine::Log::SetPrintToStderr(false);
    engine::ComponentRegistry& classes = engine.classes();
    classes.Add<Probe>().Action("Count", [](Probe& p, const engine::Json& n) { p.count = n.get<int>(); });
    classes.Add<engine::RectTransform>();
    classes.Add<engine::Image>();
    classes.Add<engine::Button>();
    classes.Add<engine::Canvas>();
    classes.Add<engine::CanvasGroup>();
    classes.Add<engine::Text>();
    engine.resources().SetLoader<engine::Sprite>([](std::string_view path) {
      return path.starts_with("art/") ? std::make_shared<engine::Sprite>(engine::Sprite{std::string(path), 8, 8})
                                      : nullptr;
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4) parts.emplace_back();
    else parts.back().push_back(char(data[i]));
  }
  const char* names[] = {"prefabs/A.json", "prefabs/B.json", "prefabs/C.json"};
  engine::SceneLoader loader(world.engine.classes(), world.engine.resources(),
                             [&parts, &names](const std::string& file) -> std::optional<std::string> {
                               for (size_t i = 0; i < 3; ++i)
                                 if (file == names[i] && i + 1 < parts.size()) return parts[i + 1];
                               return std::nullopt;
                             });
  std::vector<std::string> problems;
  std::unique_ptr<engine::Node> tree = loader.BuildSceneText(parts[0], "scenes/Fuzz.json", problems);
  if (!tree) {
    if (problems.empty()) Fail();  // a refusal always says why
    return 0;
  }
  if (!problems.empty()) Fail();  // a tree only when nothing was wrong

  std::set<const engine::Object*> objects;
  std::vector<engine::Component*> components;
  Collect(*tree, objects, components);
  for (engine::Component* c : components) {
    Targets targets;
    c->Fields(targets);
    for (engine::Object* target : targets.found)
      if (target && !objects.contains(target)) Fail();  // a reference out of the file's tree
  }
  // The tree goes live (every component wakes), runs a frame and is unloaded.
  engine::Scene* scene = world.engine.scenes().CreateScene("Fuzz");
  while (tree->child_count() > 0) tree->child(0)->SetParent(scene->holder());
  world.engine.StepSimFrame();
  world.engine.scenes().UnloadScene(scene);
  world.engine.StepSimFrame();
  return 0;
}
