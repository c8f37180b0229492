// State snapshots for the simulator's "dump" step: the node tree of every loaded scene.
#pragma once

#include "engine/core/Fields.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace mixstage {

// {"name", "active", "active_in_hierarchy", "components": [{"type", "enabled", "fields"}], "children"};
// a skeleton animation's entry adds "animation": {"name", "track_time", "loop", "complete"}.
engine::Json DumpNode(engine::Node& node);
// [{"scene": name, "roots": [node, ...]}, ...] for every loaded scene, the keep-across-loads scene last.
engine::Json DumpScenes(engine::Engine& engine);

}  // namespace mixstage
