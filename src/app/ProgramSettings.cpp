/*
 * Checks setting overrides and collects a message for each refused one. The small checkers return
 * an empty string for a value they accept and the reason otherwise. CheckProgramSettings handles
 * the services' overrides itself and passes the rest to the engine's check, together with the
 * table of checkers and the component classes.
 */
#include "app/ProgramSettings.h"

#include <algorithm>
#include <charconv>

#include "app/Program.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SettingsCheck.h"
#include "framework/sheets/GoogleSheetHelper.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "services/ServicesSettings.h"

namespace mixstage {
namespace {

std::string NotEmpty(std::string_view value) { return value.empty() ? "needs a value" : ""; }

// Asks OpeningTheme itself, through a throwaway Settings holding just this value, so the check
// accepts exactly what the program's start accepts.
std::string IsTheme(std::string_view value) {
  engine::Settings one;
  one.Set(kStageThemeSetting, std::string(value));
  std::string error;
  if (OpeningTheme(one, error)) return "";
  // The line names the setting already; the caller puts it in front.
  const std::string prefix = std::string(kStageThemeSetting) + " ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

std::string IsLocalTime(std::string_view value) {
  return engine::ParseLocalTime(std::string(value))
             ? ""
             : "is not a local date and time (YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS)";
}

std::string IsRenderDriver(std::string_view value) {
  if (value == "auto" || value == "accelerated" || value == "software") return "";
  return "\"" + engine::ClipForMessage(value) + "\" is not auto, accelerated or software";
}

std::string IsThreadCount(std::string_view value) {
  // Three digits at most keeps the count within 0 to 999: "8" and "008" pass, while "", "-1" and
  // "1000" are refused.
  const bool digits = !value.empty() && value.size() <= 3 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? "" : "\"" + engine::ClipForMessage(value) + "\" is not a count of threads (0 for none)";
}

std::string IsMegabytes(std::string_view value) {
  size_t mb = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), mb);
  // from_chars stops at the first character that is not a digit, so "64MB" yields 64 without an
  // error; comparing end with the end of the text is what refuses it. An empty or overflowing
  // value sets error instead.
  if (error == std::errc{} && end == value.data() + value.size() && mb <= 65536) return "";
  return "\"" + engine::ClipForMessage(value) + "\" is not a whole number of megabytes (0 to 65536)";
}

}  // namespace

std::vector<std::string> CheckProgramSettings(const engine::Settings& settings) {
  const engine::PlainSettings plain = {
      {kContentFolderSetting, NotEmpty},
      {kStageThemeSetting, IsTheme},
      {kClockSetting, IsLocalTime},
      {"Render.font", NotEmpty},
      {"Render.driver", IsRenderDriver},
      {"Render.meshWorkers", IsThreadCount},
      {"Render.texture_budget_mb", IsMegabytes},
      {Framework::GoogleSheetHelper::kHostSetting, NotEmpty},
  };
  // The services' overrides name a field of their own file, not a class; the rest are checked as usual.
  std::vector<std::string> errors;
  engine::Settings others;
  for (const auto& [key, value] : settings.values()) {
    const std::string_view name(key);
    if (!name.starts_with(services::kServicesSettingPrefix)) {
      others.Set(key, value);
      continue;
    }
    // Only the field name after the prefix is looked up; the value is not examined here.
    const std::string_view field = name.substr(services::kServicesSettingPrefix.size());
    if (!services::IsServicesField(field))
      errors.push_back(engine::ClipForMessage(key) + ": no such setting (services.json has no field " +
                       engine::ClipForMessage(field) + ")");
  }
  // A registry of its own lets the check run before any engine exists, as the simulator does.
  engine::ComponentRegistry classes;
  RegisterGameClasses(classes);
  for (std::string& why : engine::CheckSettings(others, classes, plain)) errors.push_back(std::move(why));
  return errors;
}

}  // namespace mixstage
