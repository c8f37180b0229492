/*
 * Runs the calls wired into an event. Invoke pairs each call with the target at the same index and
 * hands both to Run, which tries the node actions first, then the component's own action, then a
 * designer field of that name. Run returns the reason for a failure as text, and Invoke logs it
 * and goes on with the next call.
 */
#include "engine/core/DesignerEvent.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// The design name without its namespace ("Framework.ButtonScale" -> "ButtonScale").
std::string_view ShortName(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Takes the first living match in the node's component order, so a second component of the same
// class is not reached.
Component* FindByClass(Node& node, std::string_view cls) {
  for (const auto& c : node.components())
    if (c->IsAlive() && (c->TypeName() == cls || ShortName(c->TypeName()) == cls)) return c.get();
  return nullptr;
}

// Runs one call; "" when it ran, otherwise why it could not.
std::string Run(Node& target, const DesignerCall& call, const Json& value) {
  const Json& argument = call.argument.is_null() ? value : call.argument;
  if (call.action == "SetActive") {
    if (!argument.is_boolean()) return "\"SetActive\" takes true or false";
    target.SetActive(argument.get<bool>());
    return "";
  }
  if (call.action == "Destroy") {
    engine::Destroy(&target);
    return "";
  }
  // Splits at the last dot, since the class may have a namespace: "Framework.ButtonScale.Play"
  // gives "Framework.ButtonScale" and "Play". A dot at either end would leave one half empty and
  // is refused.
  const size_t dot = call.action.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.action.size()) return "unknown action";
  const std::string_view cls = std::string_view(call.action).substr(0, dot);
  const std::string member = call.action.substr(dot + 1);
  Component* component = FindByClass(target, cls);
  if (!component) return "the node has no " + std::string(cls);
  if (component->Action(member, argument)) return "";
  // Looked up before binding, so a name the component does not list gets this message.
  if (!DumpFields(*component).contains(member)) return std::string(cls) + " has no action or field \"" + member + "\"";
  // Binds an object with this single entry, leaving the other fields unnamed; if several errors
  // come back, only the first is passed on.
  std::vector<std::string> errors =
      BindFields(*component, Json{{member, argument}}, [](std::string_view, const Json&) { return nullptr; });
  return errors.empty() ? "" : errors.front();
}

}  // namespace

void to_json(Json& j, const DesignerCall& call) { j = Json{{"action", call.action}, {"argument", call.argument}}; }

void from_json(const Json& j, DesignerCall& call) {
  call.action = j.at("action").get<std::string>();
  // A missing argument is read as null, which makes Run use the event's value. A missing action
  // throws instead.
  call.argument = j.contains("argument") ? j.at("argument") : Json(nullptr);
}

void DesignerEvent::Add(Node* target, std::string action, Json argument) {
  // Keeps the two lists aligned by index: with two calls but one target, an empty handle is added
  // first, so the new target lands at index 2 beside its call.
  targets.resize(calls.size());
  targets.emplace_back(target);
  calls.push_back({std::move(action), std::move(argument)});
}

void DesignerEvent::Invoke(const Json& value) const {
  // A copy: a call may change the event's owner (destroy it, rewire it).
  const std::vector<DesignerCall> now = calls;
  const std::vector<Handle<Node>> nodes = targets;
  for (size_t i = 0; i < now.size(); ++i) {
    // A targets list shorter than the calls is treated like a node that is gone.
    Node* target = i < nodes.size() ? nodes[i].get() : nullptr;
    if (!target) {
      Log::Error("Designer event: the node of \"" + now[i].action + "\" is gone");
      continue;
    }
    if (std::string why = Run(*target, now[i], value); !why.empty())
      Log::Error("Designer event: " + target->Path() + " \"" + now[i].action + "\": " + why);
  }
}

void DesignerEvent::Fields(FieldVisitor& visitor, std::string_view name) {
  const std::string key(name);
  visitor.Field(key, calls);
  visitor.Field(key + ".targets", targets);
}

}  // namespace engine
