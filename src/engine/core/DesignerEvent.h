// A designer-wired event: a list of calls set in the scene, each a named action on a target node,
// run in list order when the event is invoked. An action is one of
//   "SetActive"        activates (argument true) or deactivates (false) the target node
//   "Destroy"          destroys the target node at the end of the frame
//   "<Class>.<name>"   on the target's component of that class (design name, with or without its
//                      namespace): the component's action of that name (Component::Action), else its
//                      designer field of that name set to the call's argument, or to the event's value
//                      when the call gives none.
// A component lists the event as two designer fields: "<event>" (the calls) and "<event>.targets"
// (their nodes, so a copied template's calls point at the copies).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

struct DesignerCall {
  std::string action;
  Json argument;  // null: the event's value, if it has one
};

void to_json(Json& j, const DesignerCall& call);
void from_json(const Json& j, DesignerCall& call);

class DesignerEvent {
 public:
  std::vector<DesignerCall> calls;
  std::vector<Handle<Node>> targets;  // the node of each call, by index

  bool empty() const { return calls.empty(); }
  // Adds a call at the end.
  void Add(Node* target, std::string action, Json argument = nullptr);
  // Runs every call in order; `value` fills the calls without an argument. A call that cannot run
  // (its node is gone, no such action or field) is logged as an error and the others still run.
  void Invoke(const Json& value = nullptr) const;
  // Lists the two designer fields under `name`.
  void Fields(FieldVisitor& visitor, std::string_view name);
};

}  // namespace engine
