// The home scene built in code from the content: camera, event system, canvas with the three layer
// roots, the managers, and the stage screen with its slots, palette, indicator, speakers and buttons.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "game/app/Content.h"
#include "game/data/Enums.h"

namespace engine {
class Scene;
class Settings;
}  // namespace engine

namespace mixstage {

// The setting that picks the stage's opening theme ("--set Stage.Theme=Theme4").
inline constexpr const char* kStageThemeSetting = "Stage.Theme";
// The name the home scene is registered under.
inline constexpr const char* kHomeSceneName = "Home";

// The opening theme from the settings (Theme1 without one); nothing, with the reason, for a name that
// is not a theme.
std::optional<ThemeEnum> OpeningTheme(const engine::Settings& settings, std::string& error);

// Builds the whole home scene into `scene`. `content` must outlive the scene (the catalogue assets are
// shared with the data manager); `theme` is the stage's opening theme.
void BuildHomeScene(engine::Scene& scene, const Content& content, ThemeEnum theme);

// Opens the stage on its theme right after the UI manager has initialised the views: the theme's
// slots, background and cycle length, then the stage's OnShow. Stands in for the theme selection.
class StageOpener : public engine::Component {
  MIXSTAGE_COMPONENT(StageOpener, "StageOpener")
 public:
  ThemeEnum Theme = ThemeEnum::Theme1;
  void Fields(engine::FieldVisitor& visitor) override;

 protected:
  void Awake() override;
};

}  // namespace mixstage
