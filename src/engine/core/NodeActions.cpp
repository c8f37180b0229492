/*
 * Checks and runs the actions that events name by string. CheckNodeAction tests an action against
 * the class registry and a node and returns the reason for a refusal; Invoke resolves the names
 * afresh each time it runs, so a node or component that has gone since is noticed. Both treat the
 * bare name SetActive apart, because it acts on the node itself and needs no component.
 */
#include "engine/core/NodeActions.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

constexpr std::string_view kSetActive = "SetActive";

// The component of class `name` on `node`, or null.
Component* ComponentNamed(const Node& node, std::string_view name) {
  for (auto& c : node.components())
    if (c->IsAlive() && c->TypeName() == name) return c.get();
  return nullptr;
}

// "Framework.AudioManager.Mute" -> {"Framework.AudioManager", "Mute"}; class names may hold dots.
std::pair<std::string_view, std::string_view> SplitAction(std::string_view action) {
  size_t dot = action.rfind('.');
  if (dot == std::string_view::npos) return {{}, action};
  return {action.substr(0, dot), action.substr(dot + 1)};
}

}  // namespace

// The first failed test supplies the message, so the order goes from the action's form to its
// class, then the node's component, then the argument. A resource action refuses an empty string
// as well as a non-string.
std::string CheckNodeAction(const ComponentRegistry& classes, const Node& node, std::string_view action,
                            const Json& argument) {
  if (action == kSetActive) return argument.is_boolean() ? "" : "SetActive takes true or false";
  auto [class_name, name] = SplitAction(action);
  if (class_name.empty()) return "unknown action '" + std::string(action) + "'";
  if (!classes.FindAction(class_name, name))
    return "the class " + std::string(class_name) + " offers no action '" + std::string(name) + "'";
  if (!ComponentNamed(node, class_name)) return "'" + node.Path() + "' has no " + std::string(class_name);
  if (classes.FindActionResource(class_name, name) && (!argument.is_string() || argument.get<std::string>().empty()))
    return std::string(action) + " takes a resource path";
  return "";
}

// A name without a dot, such as SetActive, has no class part and gives null without asking the
// registry.
const std::type_index* ActionResourceType(const ComponentRegistry& classes, std::string_view action) {
  auto [class_name, name] = SplitAction(action);
  return class_name.empty() ? nullptr : classes.FindActionResource(class_name, name);
}

void NodeActions::Invoke(const Json& value) const {
  // A call may change the list's owner (deactivate or destroy it); the calls are copied first.
  const std::vector<NodeAction> copy = calls;
  for (const NodeAction& call : copy) {
    // Resolved inside the loop, because an earlier call may have destroyed this node.
    Node* node = call.node.get();
    if (!node) {
      Log::Error("Event: the node of '" + call.action + "' is gone");
      continue;
    }
    // The call's own argument wins: when the event carries 3, a call holding 5 gets 5 and a call
    // holding null gets 3.
    const Json& argument = call.argument.is_null() ? value : call.argument;
    if (call.action == kSetActive && argument.is_boolean()) {
      node->SetActive(argument.get<bool>());
      continue;
    }
    auto [class_name, name] = SplitAction(call.action);
    const ComponentRegistry::Action* run = Engine::Current().classes().FindAction(class_name, name);
    Component* target = ComponentNamed(*node, class_name);
    if (!run || !target) {
      Log::Error("Event: '" + call.action + "' cannot run on " + node->Path());
      continue;
    }
    // A std::exception from one action ends here, so the loop goes on to the next call.
    try {
      (*run)(*target, argument);
    } catch (const std::exception& e) {
      Log::Error("Event: '" + call.action + "' on " + node->Path() + " failed: " + e.what());
    }
  }
}

}  // namespace engine
