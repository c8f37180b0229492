// Turning the live scene tree into JSON for the trace.
#include "app/SimDump.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace mixstage {

engine::Json DumpNode(engine::Node& node) {
  engine::Json out = engine::Json::object();
  out["name"] = node.name();
  out["active"] = node.active_self();
  out["active_in_hierarchy"] = node.active_in_hierarchy();
  // Turning nodes (the cycle indicator) are checked by their local rotation about z; plain nodes
  // (skeletons) are placed by their local position and scale.
  out["rotation_z"] = node.local_euler.z;
  out["position"] = node.local_position;
  out["scale"] = node.local_scale;
  engine::Json components = engine::Json::array();
  for (auto& c : node.components()) {
    // Destroyed components wait in the list until the end of the frame; they are gone already.
    if (!c->IsAlive()) continue;
    engine::Json entry = engine::Json::object();
    entry["type"] = c->TypeName();
    entry["enabled"] = c->enabled();
    entry["fields"] = engine::DumpFields(*c);
    // What a skeleton plays is run-time state, not a designer field: its animation on track 0 and the
    // seconds into it.
    if (auto* skeleton = dynamic_cast<engine::SkeletonAnimation*>(c.get()))
      entry["animation"] = {{"name", skeleton->current_animation()},
                            {"track_time", skeleton->track_time()},
                            {"loop", skeleton->looping()},
                            {"complete", skeleton->complete()}};
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  engine::Json children = engine::Json::array();
  for (auto& child : node.children())
    if (child->IsAlive()) children.push_back(DumpNode(*child));
  out["children"] = std::move(children);
  return out;
}

engine::Json DumpScenes(engine::Engine& engine) {
  engine::Json scenes = engine::Json::array();
  for (engine::Scene* scene : engine.scenes().LoadedScenes()) {
    engine::Json roots = engine::Json::array();
    for (size_t i = 0; i < scene->root_count(); ++i)
      if (engine::Node* root = scene->root(i); root && root->IsAlive()) roots.push_back(DumpNode(*root));
    scenes.push_back({{"scene", scene->name()}, {"roots", std::move(roots)}});
  }
  return scenes;
}

}  // namespace mixstage
