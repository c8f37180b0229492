/*
 * Builds every template and scene file of a content folder in a private engine and adds whatever
 * is wrong to one list, carrying on after a broken file. The texts met on the way are pooled with
 * the catalogue's and compared with the glyphs of the UI font. Last, the stage template is
 * measured for its palette cells and slot hit boxes.
 */
#include "game/app/SceneCheck.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/FontCache.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/data/ContentCheck.h"

namespace mixstage {
namespace {

namespace fs = std::filesystem;

// The names of the files `folder`/`part`/<name>.json, sorted.
std::vector<std::string> JsonNames(const fs::path& folder, const char* part, std::vector<std::string>& problems) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the reason is reported below. Subfolders are not entered.
  for (const auto& entry : fs::directory_iterator(folder / part, ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  if (ec) problems.push_back((folder / part).string() + ": " + ec.message());
  // Directory order is unspecified; sorting keeps the problem lines in the same order from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

// The texts of the tree under `node`, active or not, each placed by its file and node path.
void CollectTexts(const engine::Node& node, const std::string& file, const std::string& path,
                  std::vector<DrawnText>& out) {
  // A node "Label" under "Card" under the root "Home" gives "Home/Card/Label".
  const std::string here = path.empty() ? node.name() : path + "/" + node.name();
  for (const engine::Text* text : node.GetComponents<engine::Text>())
    if (!text->text.empty()) out.push_back({file + ": node \"" + here + "\"", text->text});
  for (const auto& child : node.children()) CollectTexts(*child, file, here, out);
}

// The font the program draws its texts in, as the renderer finds it.
std::string UiFont(const std::string& font) {
  if (!font.empty()) return engine::FindUiFont(font);
  const char* env = std::getenv("MIXSTAGE_FONT");
  // getenv returns null for an unset variable, so an empty string is passed on instead.
  return engine::FindUiFont(env ? env : "");
}

}  // namespace

void CheckSceneFiles(const Catalogue& catalogue, const fs::path& folder, std::vector<std::string>& problems,
                     const std::string& font) {
  // An engine of its own, so the check reads exactly what a fresh program would.
  engine::Engine e;
  // The loaders, catalogue assets and classes go in before the first template is built, since
  // building draws on them.
  InstallContentLoaders(e.resources(), folder);
  AddCatalogueAssets(e.resources(), catalogue);
  RegisterGameClasses(e.classes());
  std::shared_ptr<engine::SceneLoader> loader = InstallSceneLoader(e, folder);
  std::vector<DrawnText> texts;
  for (const std::string& name : JsonNames(folder, "prefabs", problems))
    if (engine::Node* root = loader->Template("Prefabs/" + name, problems))
      CollectTexts(*root, engine::SceneLoader::TemplateFile("Prefabs/" + name), "", texts);
  for (const std::string& name : JsonNames(folder, "scenes", problems))
    if (std::unique_ptr<engine::Node> root = loader->BuildScene(name, problems))
      for (const auto& child : root->children()) CollectTexts(*child, engine::SceneLoader::SceneFile(name), "", texts);
  for (DrawnText& text : CatalogueTexts(catalogue)) texts.push_back(std::move(text));
  CheckTextsAgainstFont(texts, engine::GlyphCoverage(UiFont(font)), problems);
  // The prefabs loop has already reported a stage template that fails to build, so the lines of
  // this second request go to a list of their own.
  std::vector<std::string> reported_above;
  if (engine::Node* stage = loader->Template("Prefabs/ScreenInGame", reported_above)) {
    // The largest theme decides: with themes of 18 and 20 sounds, 20 cells must fit.
    CheckPaletteFits(*stage, PaletteCellsNeeded(catalogue), problems);
    CheckSlotHitBoxes(*stage, problems);
  }
}

}  // namespace mixstage
