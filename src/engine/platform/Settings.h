// Designer setting overrides for one run ("DataManager.SaveType=File"): `Class.field` keys whose values
// are bound onto every component of that class when its scene is activated.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class Component;

class Settings {
 public:
  // Parses "key=value"; false (and nothing stored) when there is no '=' or the key is empty.
  bool Parse(std::string_view assignment);
  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::string Get(std::string_view key, std::string_view fallback = "") const;
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

  // Binds every "Class.field" override whose class is the component's design name (or its name
  // without a namespace). A value that parses as JSON is bound as such; one that does not (or that
  // does not fit the field) is bound as text. Returns the errors, one line each ("Class.field: why"),
  // including fields the class does not have.
  std::vector<std::string> ApplyTo(Component& component) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
