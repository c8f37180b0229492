#include "engine/platform/Settings.h"

#include "engine/core/Component.h"

namespace engine {

bool Settings::Parse(std::string_view assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  Set(std::string(assignment.substr(0, eq)), std::string(assignment.substr(eq + 1)));
  return true;
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

std::vector<std::string> Settings::ApplyTo(Component& component) const {
  std::vector<std::string> errors;
  if (values_.empty()) return errors;
  std::string_view full = component.TypeName();
  std::string_view shortname = full.substr(full.rfind('.') == std::string_view::npos ? 0 : full.rfind('.') + 1);
  Json bound = Json::object();
  for (auto& [key, value] : values_) {
    size_t dot = key.rfind('.');
    if (dot == std::string::npos) continue;
    std::string_view cls = std::string_view(key).substr(0, dot);
    if (cls != full && cls != shortname) continue;
    Json v = Json::parse(value, nullptr, false);
    bound[key.substr(dot + 1)] = v.is_discarded() ? Json(value) : v;
  }
  if (bound.empty()) return errors;
  auto no_refs = [](std::string_view, const Json&) -> Object* { return nullptr; };
  for (auto& e : BindFields(component, bound, no_refs)) errors.push_back(std::string(full) + "." + e);
  return errors;
}

}  // namespace engine
