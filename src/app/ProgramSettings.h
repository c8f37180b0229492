// The setting overrides `mixstage` and `mixstage sim` accept (--set key=value): every reflected field
// of the engine's and the game's component classes, the program's own plain settings and the fields of
// the services' file (Services.<section>.<field>).
#pragma once

#include <string>
#include <vector>

namespace engine {
class Settings;
}

namespace mixstage {

// One line per override that names no setting or whose value is refused; empty when all are usable.
std::vector<std::string> CheckProgramSettings(const engine::Settings& settings);

}  // namespace mixstage
