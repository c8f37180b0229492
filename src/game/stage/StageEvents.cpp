// The stage events live among the engine's shared assets, so they belong to one engine without a global.
#include "game/stage/StageEvents.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Resources.h"

namespace {
constexpr const char* kEventsPath = "ScreenInGame/StageEvents";
}

StageEvents& StageEvents::Of(engine::Engine& engine) {
  std::shared_ptr<StageEvents> events = engine.resources().Load<StageEvents>(kEventsPath);
  if (!events) {
    events = std::make_shared<StageEvents>();
    engine.resources().AddAsset<StageEvents>(kEventsPath, events);
  }
  return *events;
}
