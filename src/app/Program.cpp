// The game program: finds and loads the content, then registers and opens the home scene.
#include "app/Program.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/app/Content.h"
#include "game/app/HomeScene.h"
#include "services/ServiceHub.h"

namespace mixstage {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

void StartProgram(engine::Engine& engine) {
  std::vector<std::string> errors;
  std::string theme_error;
  const std::optional<ThemeEnum> theme = OpeningTheme(engine.settings(), theme_error);
  if (!theme) errors.push_back(theme_error);
  const std::filesystem::path folder = FindContentFolder(engine.settings());
  // Broken service settings are logged and leave the services off; the game still starts.
  services::ServiceHub::Of(engine).Configure(folder / "services.json");
  std::optional<Content> loaded = LoadContent(folder, errors);
  if (!errors.empty() || !loaded) {
    for (const std::string& line : errors) engine::Log::Error(line);
    throw ProgramError("the content cannot be used:\n" + Joined(errors));
  }
  // The scene keeps pointers into the catalogue, so the content lives as long as the registration.
  auto content = std::make_shared<const Content>(std::move(*loaded));
  InstallContentLoaders(engine.resources(), content->folder);
  engine.scenes().Register(kHomeSceneName, [content, theme = *theme](engine::Scene& scene) {
    BuildHomeScene(scene, *content, theme);
  });
  engine.scenes().LoadScene(kHomeSceneName);
}

}  // namespace mixstage
