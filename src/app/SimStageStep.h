// The simulator's stage step: "theme" opens the stage on a theme as the theme selection does.
#pragma once

#include <string>

#include "engine/core/Fields.h"

namespace mixstage {

struct SimRun;

// {"theme": "Theme3"}: the stage takes the theme (slots, background, cycle length) and is shown with
// its palette refilled. The theme selection is reached through home, which clears the stage, so the
// step refuses a stage that still holds or is releasing performers.
std::string ValidateTheme(const engine::Json& argument);
void RunTheme(SimRun& run, const engine::Json& argument);

}  // namespace mixstage
