/*
 * Resolves a full or short class name to the full name held as a map key, then runs the factory
 * stored under it.
 */
#include "engine/core/ComponentTypes.h"

namespace engine {

void ComponentTypes::Add(std::string_view type_name, Factory make) { factories_[std::string(type_name)] = std::move(make); }

std::string_view ComponentTypes::Find(std::string_view name) const {
  if (auto it = factories_.find(name); it != factories_.end()) return it->first;
  // When two classes share a short name, the first in sorted order wins: "Button" finds "A.Button"
  // before "B.Button".
  for (const auto& [full, make] : factories_) {
    const size_t dot = full.rfind('.');
    if (dot != std::string::npos && std::string_view(full).substr(dot + 1) == name) return full;
  }
  return "";
}

std::unique_ptr<Component> ComponentTypes::Create(std::string_view name) const {
  const std::string_view full = Find(name);
  if (full.empty()) return nullptr;
  return factories_.find(full)->second();
}

}  // namespace engine
