// Designer-wired events: a list of calls set in a scene file, each a named action on a node. A
// component lists a NodeActions field like any other (`visitor.Field("Event", Event)`); the scene
// loader binds it, templates copy it with its nodes remapped, and the game calls Invoke().
//
// Actions: "SetActive" with true or false is every node's own; "<Class>.<name>" runs an action the
// class offered when it was registered (ComponentRegistry::Entry::Action) on the node's component of
// that class, with the call's argument (null when it gives none).
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"

namespace engine {

class ComponentRegistry;

struct NodeAction {
  Handle<Node> node;
  std::string action;
  Json argument;  // null when the call gives none
};

class NodeActions {
 public:
  std::vector<NodeAction> calls;

  // Runs the calls in order; an event that carries a value (a size, a count) hands it to the calls
  // that give no argument of their own. A call whose node is gone or whose action fails is logged
  // and skipped; the others still run.
  void Invoke(const Json& value = nullptr) const;
};

// Why `action` with `argument` cannot run on `node` ("" when it can): an unknown action, a class the
// node has no component of, or an argument that does not fit "SetActive" or is no path where the
// action takes a resource's path.
std::string CheckNodeAction(const ComponentRegistry& classes, const Node& node, std::string_view action,
                            const Json& argument);

// The type of resource whose path `action` takes as its argument; null for other actions.
const std::type_index* ActionResourceType(const ComponentRegistry& classes, std::string_view action);

}  // namespace engine
