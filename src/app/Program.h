// The game program shared by the window and the simulator: registers the scenes and opens the first.
#pragma once

#include "game/app/ProgramError.h"

namespace engine {
class Engine;
}

namespace mixstage {

// The setting that fixes the device's local date and time for one run ("--set Clock.Now=2026-01-07 10:30").
inline constexpr const char* kClockSetting = "Clock.Now";

// Registers the loading and home scenes and opens the loading scene, which reads the content in the
// background; with the Stage.Theme setting, opens the home scene at once with the stage on that
// theme. Throws ProgramError (after logging each problem) for bad settings, a missing content
// folder or a broken scene file, and, when the home scene is built, for content that does not load.
void StartProgram(engine::Engine& engine);

}  // namespace mixstage
