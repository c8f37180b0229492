// The system actions live among the engine's shared assets, one set per engine.
#include "engine/platform/SystemActions.h"

#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {
constexpr const char* kActionsPath = "engine/platform/system_actions";
}

// The returned reference outlives the local pointer because the engine's resources hold a share of
// the set under kActionsPath.
SystemActions& SystemActions::Of(Engine& engine) {
  std::shared_ptr<SystemActions> actions = engine.resources().Load<SystemActions>(kActionsPath);
  if (!actions) {
    actions = std::make_shared<SystemActions>();
    engine.resources().AddAsset<SystemActions>(kActionsPath, actions);
  }
  return *actions;
}

bool SystemActions::OpenUrl(std::string_view url) {
  // The reason logged when no opener is installed; an installed one receives it to fill in.
  std::string error = "no system opener in this program";
  bool launched = false;
  if (url_opener) launched = url_opener(std::string(url), error);
  if (launched) Log::Info("Opened " + ClipForMessage(url, 200));
  else Log::Warning("Cannot open " + ClipForMessage(url, 200) + ": " + error);
  // Raised for failed requests too, with `launched` telling them apart. The request is a
  // temporary, so an observer must copy what it keeps.
  on_request.Raise({SystemRequest::Kind::OpenUrl, std::string(url), launched});
  return launched;
}

void SystemActions::OpenSystemSettings(std::string_view screen) {
  Log::Info("Open system settings " + std::string(screen) + ": this device has no such screen");
  on_request.Raise({SystemRequest::Kind::OpenSettings, std::string(screen), false});
}

// Any kind other than OpenUrl is named "open_settings", so a new kind needs its own case here.
std::string_view SystemRequestKindName(SystemRequest::Kind kind) {
  return kind == SystemRequest::Kind::OpenUrl ? "open_url" : "open_settings";
}

}  // namespace engine
