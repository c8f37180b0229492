/*
 * Turns the scene manager's asynchronous loads and unloads into tasks that run over several
 * frames. The public functions only check or translate their argument into a scene name, then pass
 * it to one of two coroutines. Those wait until the operation reports done and finish with the
 * optional callback.
 */
#include "game/app/SceneUtils.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace SceneUtils {
namespace {

engine::Task LoadByName(std::string name, bool isAdditive, bool setActive, std::function<void()> done) {
  auto& scenes = engine::Engine::Current().scenes();
  auto op = scenes.LoadSceneAsync(name, isAdditive ? engine::LoadMode::Alongside : engine::LoadMode::Replace);
  // The callback is skipped here too, so a caller cannot count on it to learn that a load failed.
  if (!op) co_return;  // unknown scene: already logged by the scene manager
  co_await engine::WaitUntil([op] { return op->done; });
  // Activation comes after the wait and before the callback, so the callback already runs with the
  // new scene active.
  if (setActive) scenes.MakeActive(scenes.FindScene(name));
  if (done) done();
}

engine::Task UnloadByName(std::string name, std::function<void()> done) {
  auto& scenes = engine::Engine::Current().scenes();
  // Having nothing to unload skips only the wait; the callback still runs.
  if (auto op = scenes.UnloadSceneAsync(name)) co_await engine::WaitUntil([op] { return op->done; });
  if (done) done();
}

}  // namespace

engine::Task CRLoadSceneAsync(int sceneBuildIndex, bool isAdditive, bool setActive,
                              std::function<void()> onLoadSceneCompleted) {
  std::string name = engine::Engine::Current().scenes().NameOf(sceneBuildIndex);
  if (name.empty()) {
    engine::Log::Error("Scene with build index " + std::to_string(sceneBuildIndex) + " is not registered");
    return engine::Task();
  }
  return LoadByName(std::move(name), isAdditive, setActive, std::move(onLoadSceneCompleted));
}

engine::Task CRLoadSceneAsync(std::string sceneName, bool isAdditive, bool setActive,
                              std::function<void()> onLoadSceneCompleted) {
  if (sceneName.empty()) {
    engine::Log::Error("Invalid sceneName: " + sceneName);
    return engine::Task();
  }
  return LoadByName(std::move(sceneName), isAdditive, setActive, std::move(onLoadSceneCompleted));
}

engine::Task CRUnloadSceneAsync(int sceneBuildIndex, std::function<void()> onUnloadSceneCompleted) {
  auto& scenes = engine::Engine::Current().scenes();
  // The index is resolved at the call, and the task keeps its own copy of the name, because the
  // Scene object may be gone before the task ends.
  engine::Scene* scene = scenes.FindSceneByIndex(sceneBuildIndex);
  return UnloadByName(scene ? scene->name() : std::string(), std::move(onUnloadSceneCompleted));
}

engine::Task CRUnloadSceneAsync(std::string sceneName, std::function<void()> onUnloadSceneCompleted) {
  if (sceneName.empty()) {
    engine::Log::Error("Invalid sceneName: " + sceneName);
    return engine::Task();
  }
  return UnloadByName(std::move(sceneName), std::move(onUnloadSceneCompleted));
}

}  // namespace SceneUtils
