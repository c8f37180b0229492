// How the theme art follows the stage: half a second after a changer appears it subscribes to the
// stage's theme changes (once, however often it registers) and applies the theme of the moment,
// which covers every theme the stage loaded before the subscription existed.
#pragma once

#include <functional>

#include "game/data/Enums.h"

namespace engine {
class Component;
}

// Seconds between a changer's creation and its registration.
inline constexpr double kThemeChangeRegisterDelay = 0.5;

// Subscribes `owner` to the stage's OnThemeChange with `apply` (replacing an earlier subscription of
// its own), then applies the stage's current theme. The event holds the owner by its life, so a
// destroyed changer is never called. Without a stage an error is logged and nothing happens.
void SubscribeToThemeChanges(engine::Component& owner, std::function<void(ThemeEnum)> apply);
