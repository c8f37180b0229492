/*
 * Looks up component classes by design name: Create runs the stored factory, and the action
 * lookups go through the class to its own tables. An unknown name gives null, not an error.
 */
#include "engine/core/ComponentRegistry.h"

namespace engine {

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.create();
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : classes_) names.push_back(name);
  return names;
}

// The result points into the registry's own map, so it must not be used after the registry is
// gone.
const ComponentRegistry::Action* ComponentRegistry::FindAction(std::string_view class_name,
                                                               std::string_view name) const {
  auto it = classes_.find(class_name);
  if (it == classes_.end()) return nullptr;
  auto action = it->second.actions.find(name);
  return action == it->second.actions.end() ? nullptr : &action->second;
}

// Null also covers an unknown class or action.
const std::type_index* ComponentRegistry::FindActionResource(std::string_view class_name, std::string_view name) const {
  auto it = classes_.find(class_name);
  if (it == classes_.end()) return nullptr;
  auto found = it->second.resource_arguments.find(name);
  return found == it->second.resource_arguments.end() ? nullptr : &found->second;
}

}  // namespace engine
