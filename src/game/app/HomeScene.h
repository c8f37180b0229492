// The home scene, built from its file (content/scenes/Home.json), and the way to open the stage on a
// theme directly, for tests and demonstrations: the loading scene's persistent services join the
// home scene, and StageOpener opens the theme right after the theme selection screen has shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/data/Enums.h"

namespace engine {
class Engine;
class Scene;
class SceneLoader;
class Settings;
}  // namespace engine

namespace mixstage {

// The setting that picks the stage's opening theme ("--set Stage.Theme=Theme4").
inline constexpr const char* kStageThemeSetting = "Stage.Theme";
// The name the home scene is registered under, and its file's name.
inline constexpr const char* kHomeSceneName = "Home";
// The persistent services of the loading scene (ad facade and controllers, dispatcher, remote
// configuration and its start-up check), one template that both ways of starting use.
inline constexpr const char* kServicesTemplate = "Prefabs/Services";

// The opening theme from the settings (Theme1 without one); nothing, with the reason, for a name that
// is not a theme.
std::optional<ThemeEnum> OpeningTheme(const engine::Settings& settings, std::string& error);

// Builds the home scene from its file into `scene`; with `theme`, the services come first and a
// StageOpener opens that theme. False, with the problems appended and the scene left empty, when a
// file is broken.
bool BuildHomeScene(engine::Scene& scene, engine::SceneLoader& loader, std::optional<ThemeEnum> theme,
                    std::vector<std::string>& problems);

// Registers the home scene with the engine's scene manager: each load builds it from its file.
void RegisterHomeScene(engine::Engine& engine, std::shared_ptr<engine::SceneLoader> loader,
                       std::optional<ThemeEnum> theme);

// Opens the stage on a theme as the theme selection does: the theme's slots and background (from its
// card), its cycle length, then the stage's OnShow, and the theme selection screen, when there is one,
// hides with its music. False, with the reason, when there is no stage or no card for the theme.
bool OpenStage(ThemeEnum theme, std::string& error);

// Opens the stage on its theme right after the UI manager has initialised the views (OpenStage), and
// ends start-up with the app-open opportunity that clears AppOpenAdManager::isStart, in place of the
// loading scene.
class StageOpener : public engine::Component {
  MIXSTAGE_COMPONENT(StageOpener, "StageOpener")
 public:
  ThemeEnum Theme = ThemeEnum::Theme1;
  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
};

}  // namespace mixstage
