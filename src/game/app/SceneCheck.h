// The content check of the scene files: every scene and template of a content folder built as the
// program builds them, and the stage's palette measured against the catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/Catalogue.h"

namespace mixstage {

// Builds every template (prefabs/) and scene (scenes/) of `folder` with the generated files and the
// catalogue's assets, appending each problem; then the stage's palette must hold the largest theme's
// sounds on screen, no two of its slots' hit boxes may overlap, and every text of the templates, the
// scenes and the catalogue must be drawable in the UI font: the file `font` (empty: the one the
// program would find, MIXSTAGE_FONT first).
void CheckSceneFiles(const Catalogue& catalogue, const std::filesystem::path& folder,
                     std::vector<std::string>& problems, const std::string& font = "");

}  // namespace mixstage
