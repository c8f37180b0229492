/*
 * Tries each override on its own before it is used, collecting errors instead of stopping at the
 * first. A key is matched whole against the plain settings, and only then split into class and
 * field and bound to a throwaway component.
 */
#include "engine/platform/SettingsCheck.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

// A new component of the class an override names: by its design name, or by the part of it after the
// last '.' ("AudioManager" for "Framework.AudioManager").
std::unique_ptr<Component> CreateNamed(const ComponentRegistry& classes, std::string_view name) {
  if (classes.Has(name)) return classes.Create(name);
  // When several classes share that last part, the first in Names() order is taken.
  for (const std::string& full : classes.Names()) {
    const size_t dot = full.rfind('.');
    if (dot != std::string::npos && std::string_view(full).substr(dot + 1) == name) return classes.Create(full);
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> CheckSettings(const Settings& settings, const ComponentRegistry& classes,
                                       const PlainSettings& plain) {
  std::vector<std::string> errors;
  for (const auto& [key, value] : settings.values()) {
    const std::string quoted = ClipForMessage(key);
    if (auto it = plain.find(key); it != plain.end()) {
      // A plain setting with an empty check accepts any value; calling the empty function would
      // throw.
      if (std::string why = it->second ? it->second(value) : ""; !why.empty()) errors.push_back(quoted + ": " + why);
      continue;
    }
    // Splitting at the last dot lets the class part hold dots: "Framework.AudioManager.volume"
    // gives "Framework.AudioManager" and "volume".
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
      errors.push_back(quoted + ": not a setting (a setting is Class.field)");
      continue;
    }
    std::unique_ptr<Component> probe = CreateNamed(classes, std::string_view(key).substr(0, dot));
    if (!probe) {
      std::string own;
      for (const auto& [name, check] : plain) own += (own.empty() ? "" : ", ") + name;
      errors.push_back(quoted + ": no such setting (no class is named " + ClipForMessage(key.substr(0, dot)) +
                       (own.empty() ? ")" : "; the program's own settings are " + own + ")"));
      continue;
    }
    // Holding just this override keeps ApplyTo from repeating the errors of other keys of the same
    // class.
    Settings one;
    one.Set(key, value);
    for (std::string& why : one.ApplyTo(*probe)) errors.push_back(std::move(why));
  }
  return errors;
}

}  // namespace engine
