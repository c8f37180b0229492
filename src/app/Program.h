// The game program shared by the window and the simulator: registers the scenes and opens the first.
#pragma once

#include <stdexcept>

namespace engine {
class Engine;
}

namespace mixstage {

// The program cannot start (missing content, a broken catalogue); the message lists every problem.
class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The setting that fixes the device's local date and time for one run ("--set Clock.Now=2026-01-07 10:30").
inline constexpr const char* kClockSetting = "Clock.Now";

// Loads the content, registers the home scene and opens it. Throws ProgramError when the content is
// missing or broken, after logging each problem.
void StartProgram(engine::Engine& engine);

}  // namespace mixstage
