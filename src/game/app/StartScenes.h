// The program's two scenes as the scene manager loads them: "Loading" from its file, and "Home",
// whose content (the catalogue checked against every generated file) is read on another thread while
// the loading scene shows its progress, then installed in the resources before the scene is built.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "game/data/Enums.h"

namespace engine {
class Engine;
class SceneLoader;
}  // namespace engine

namespace mixstage {

inline constexpr const char* kLoadingSceneName = "Loading";

// Registers "Loading" (build index 0) and "Home" (1). Building either from a broken file, or Home
// from content that does not load, logs every problem and raises ProgramError (the program cannot
// go on). With `theme`, Home is the direct start of HomeScene.h.
void RegisterStartScenes(engine::Engine& engine, std::shared_ptr<engine::SceneLoader> loader,
                         const std::filesystem::path& content_folder, std::optional<ThemeEnum> theme);

}  // namespace mixstage
