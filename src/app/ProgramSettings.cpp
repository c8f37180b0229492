#include "app/ProgramSettings.h"

#include "engine/platform/Settings.h"
#include "engine/platform/SettingsCheck.h"
#include "game/app/Content.h"
#include "game/app/GameComponents.h"
#include "game/app/HomeScene.h"

namespace mixstage {
namespace {

std::string NotEmpty(std::string_view value) { return value.empty() ? "needs a value" : ""; }

std::string IsTheme(std::string_view value) {
  engine::Settings one;
  one.Set(kStageThemeSetting, std::string(value));
  std::string error;
  if (OpeningTheme(one, error)) return "";
  // The line names the setting already; the caller puts it in front.
  const std::string prefix = std::string(kStageThemeSetting) + " ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

}  // namespace

std::vector<std::string> CheckProgramSettings(const engine::Settings& settings) {
  const engine::PlainSettings plain = {
      {kContentFolderSetting, NotEmpty},
      {kStageThemeSetting, IsTheme},
      {"Render.font", NotEmpty},
  };
  return engine::CheckSettings(settings, GameComponentTypes(), plain);
}

}  // namespace mixstage
