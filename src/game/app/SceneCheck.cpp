/*
 * Test-builds a folder's templates and scenes in a private engine and gathers what goes wrong as
 * lines of text. Loaders, catalogue assets and classes are installed first, because the building
 * draws on them; the stage template is measured last.
 */
#include "game/app/SceneCheck.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"

namespace mixstage {
namespace {

namespace fs = std::filesystem;

// The names of the files `folder`/`part`/<name>.json, sorted.
std::vector<std::string> JsonNames(const fs::path& folder, const char* part, std::vector<std::string>& problems) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives no names and one problem line
  // instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder / part, ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  if (ec) problems.push_back((folder / part).string() + ": " + ec.message());
  // Directory order is unspecified; sorting keeps the problem list in the same order on each run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void CheckSceneFiles(const Catalogue& catalogue, const fs::path& folder, std::vector<std::string>& problems) {
  // An engine of its own, so the check reads exactly what a fresh program would.
  engine::Engine e;
  InstallContentLoaders(e.resources(), folder);
  AddCatalogueAssets(e.resources(), catalogue);
  RegisterGameClasses(e.classes());
  std::shared_ptr<engine::SceneLoader> loader = InstallSceneLoader(e, folder);
  for (const std::string& name : JsonNames(folder, "prefabs", problems)) loader->Template("Prefabs/" + name, problems);
  for (const std::string& name : JsonNames(folder, "scenes", problems)) loader->BuildScene(name, problems);
  // The prefabs loop has already reported this template's problems, so a second list keeps them
  // from appearing twice.
  std::vector<std::string> reported_above;
  if (engine::Node* stage = loader->Template("Prefabs/ScreenInGame", reported_above)) {
    CheckPaletteFits(*stage, PaletteCellsNeeded(catalogue), problems);
    CheckSlotHitBoxes(*stage, problems);
  }
}

}  // namespace mixstage
