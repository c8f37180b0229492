// Checking a run's setting overrides before anything starts: a mistyped key or a value that does not
// fit would otherwise be ignored, or fall back to a default the player did not ask for.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentRegistry;
class Settings;

// A setting of the program that is no component's field ("Content.Folder"): a check of its value
// returning why it is refused, or "".
using PlainSettingCheck = std::function<std::string(std::string_view value)>;
using PlainSettings = std::map<std::string, PlainSettingCheck, std::less<>>;

// One line per override ("Class.field: why") that names neither a plain setting nor a reflected field
// of a class in `classes` (by its design name, or that name's part after the last '.', as overrides
// are bound), or whose value does not bind to that field (tried on a fresh instance).
std::vector<std::string> CheckSettings(const Settings& settings, const ComponentRegistry& classes,
                                       const PlainSettings& plain);

}  // namespace engine
