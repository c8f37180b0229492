// The hooks live among the engine's shared assets, so they belong to one engine without a global.
#include "game/data/SaveSystemHooks.h"

#include "engine/core/Engine.h"
#include "engine/platform/Resources.h"

namespace {
constexpr const char* kHooksPath = "DataManager/SaveSystemHooks";
}

SaveSystemHooks& SaveSystemHooks::Of(engine::Engine& engine) {
  std::shared_ptr<SaveSystemHooks> hooks = engine.resources().Load<SaveSystemHooks>(kHooksPath);
  if (!hooks) {
    hooks = std::make_shared<SaveSystemHooks>();
    engine.resources().AddAsset<SaveSystemHooks>(kHooksPath, hooks);
  }
  return *hooks;
}
