// The simulator's driver, split from RunSim so tests can run it on a program of their own.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Commands.h"

namespace engine {
class Engine;
class Settings;
}  // namespace engine

namespace mixstage {

// Registers and loads a program's scenes on a fresh engine (StartProgram for the game).
using ProgramStart = std::function<void(engine::Engine&)>;
// The program's check of the --set overrides: one line per refused override (CheckProgramSettings).
using SettingsCheck = std::function<std::vector<std::string>(const engine::Settings&)>;

// Runs `options.script` against the program `start` builds. Exit status: 0 when the run ended (script
// done, quit, kill or a signal), 2 for bad input (options, refused settings, script, trace file, a step
// impossible at run time), 1 when the program failed. Every message goes to `errors`.
int RunSimProgram(const SimOptions& options, const ProgramStart& start, std::ostream& errors,
                  const SettingsCheck& check_settings = nullptr);

}  // namespace mixstage
