// Component classes by their design name, so scene files can name them: each program registers the
// classes its scenes may use (the engine's, then the game's), and the scene loader creates them here.
// Classes may also offer named actions that designer-wired events call (see NodeActions.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class ComponentRegistry {
 public:
  // Runs a named action on a component of the class that offered it; `argument` is null when the
  // event gives none. Throws std::invalid_argument when the argument does not fit.
  using Action = std::function<void(Component& target, const Json& argument)>;

  // Registers T under T::kTypeName (a second registration of the name replaces the first). Returns
  // a handle for adding T's actions.
  template <class T>
  class Entry;
  template <class T>
  Entry<T> Add();

  // A new component of the class registered as `name`, or null when no class has that name.
  std::unique_ptr<Component> Create(std::string_view name) const;
  bool Has(std::string_view name) const { return classes_.find(name) != classes_.end(); }
  // Every registered name, sorted.
  std::vector<std::string> Names() const;

  // The action `name` of class `class_name`, or null when the class offers none of that name.
  const Action* FindAction(std::string_view class_name, std::string_view name) const;
  // The type of resource the action's argument names (a path), or null when its argument is no path.
  const std::type_index* FindActionResource(std::string_view class_name, std::string_view name) const;

 private:
  struct Class {
    std::function<std::unique_ptr<Component>()> create;
    std::map<std::string, Action, std::less<>> actions;
    std::map<std::string, std::type_index, std::less<>> resource_arguments;
  };
  std::map<std::string, Class, std::less<>> classes_;
};

template <class T>
class ComponentRegistry::Entry {
 public:
  explicit Entry(ComponentRegistry::Class& c) : class_(c) {}
  // Offers `run(target, argument)` under `name` to designer-wired events.
  Entry& Action(std::string name, std::function<void(T&, const Json&)> run) {
    class_.actions[std::move(name)] = [run = std::move(run)](Component& c, const Json& argument) {
      run(static_cast<T&>(c), argument);
    };
    return *this;
  }
  // Offers `run(target, path)` under `name`, its argument the path of a resource of type R; the scene
  // loader checks that the resource exists, as it does for a resource field.
  template <class R>
  Entry& ResourceAction(std::string name, std::function<void(T&, const std::string& path)> run) {
    class_.resource_arguments.insert_or_assign(name, std::type_index(typeid(R)));
    return Action(std::move(name), [run = std::move(run)](T& target, const Json& argument) {
      if (!argument.is_string()) throw std::invalid_argument("the argument must be a resource path");
      run(target, argument.get<std::string>());
    });
  }

 private:
  ComponentRegistry::Class& class_;
};

template <class T>
ComponentRegistry::Entry<T> ComponentRegistry::Add() {
  Class& c = classes_[std::string(T::kTypeName)];
  c.create = [] { return std::make_unique<T>(); };
  return Entry<T>(c);
}

}  // namespace engine
