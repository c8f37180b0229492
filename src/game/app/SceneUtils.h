// Scene-loading frame tasks; the caller starts them on any component.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Task.h"

namespace SceneUtils {

// Loads a scene by build index (additively or as the only scene), waits until it is done, makes it the
// active scene when setActive, then calls the callback if one was given.
engine::Task CRLoadSceneAsync(int sceneBuildIndex, bool isAdditive, bool setActive,
                              std::function<void()> onLoadSceneCompleted);
// The same by name; an empty name logs "Invalid sceneName: " and ends without loading or callback.
engine::Task CRLoadSceneAsync(std::string sceneName, bool isAdditive, bool setActive,
                              std::function<void()> onLoadSceneCompleted);
// Unloads the scene with that build index if it is loaded and waits for the end; then, in both
// cases, calls the callback if one was given.
engine::Task CRUnloadSceneAsync(int sceneBuildIndex, std::function<void()> onUnloadSceneCompleted);
// The same by name; an empty name logs "Invalid sceneName: " and ends without the callback.
engine::Task CRUnloadSceneAsync(std::string sceneName, std::function<void()> onUnloadSceneCompleted);

}  // namespace SceneUtils
