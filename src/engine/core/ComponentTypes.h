// The component classes a program knows by design name, each with a factory of unattached
// instances with default field values: what setting overrides (and designer data) may name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class ComponentTypes {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void Add() {
    Add(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  void Add(std::string_view type_name, Factory make);

  // The design name of the class called `name`: its design name, or the part after the last '.' of
  // it ("AudioManager" for "Framework.AudioManager"); "" when no class is.
  std::string_view Find(std::string_view name) const;
  // A new unattached component of that class; null when no class is called `name`.
  std::unique_ptr<Component> Create(std::string_view name) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
