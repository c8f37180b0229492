// The game program: finds and loads the content, checks the scene files, then registers and opens
// the home scene.
#include "app/Program.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "game/app/StartScenes.h"
#include "services/ServiceHub.h"

namespace mixstage {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// Fixes the device's local clock when the run asks for a date and time (tests, demonstrations).
void ApplyClockSetting(engine::Engine& engine, std::vector<std::string>& errors) {
  if (!engine.settings().Has(kClockSetting)) return;
  const std::string text = engine.settings().Get(kClockSetting);
  if (std::optional<engine::LocalTime> at = engine::ParseLocalTime(text)) {
    engine.clock().Fix(*at);
    return;
  }
  errors.push_back(std::string(kClockSetting) + " \"" + engine::ClipForMessage(text) +
                   "\" is not a local date and time (YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS)");
}

}  // namespace

void StartProgram(engine::Engine& engine) {
  std::vector<std::string> errors;
  ApplyClockSetting(engine, errors);
  std::string theme_error;
  const std::optional<ThemeEnum> theme = OpeningTheme(engine.settings(), theme_error);
  if (!theme) errors.push_back(theme_error);
  const std::filesystem::path folder = FindContentFolder(engine.settings());
  // Broken service settings are logged and leave the services off; the game still starts.
  services::ServiceHub::Of(engine).Configure(folder / "services.json");
  // A folder that is not there fails at once; what is inside is read while the loading scene runs.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) LoadContent(folder, errors);
  if (!errors.empty()) {
    for (const std::string& line : errors) engine::Log::Error(line);
    throw ProgramError("the content cannot be used:\n" + Joined(errors));
  }
  RegisterGameClasses(engine.classes());
  std::shared_ptr<engine::SceneLoader> loader = InstallSceneLoader(engine, folder);
  const bool direct = engine.settings().Has(kStageThemeSetting);
  RegisterStartScenes(engine, loader, folder, direct ? theme : std::nullopt);
  // The direct start reads the content now and opens the home scene before the first frame in place
  // of the loading scene, whose persistent services the home scene then makes itself: one set of
  // them, whichever way the game starts.
  engine.scenes().LoadScene(direct ? kHomeSceneName : kLoadingSceneName);
}

}  // namespace mixstage
