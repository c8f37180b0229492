#include "game/app/StartScenes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/BackgroundJob.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/HomeScene.h"
#include "game/app/ProgramError.h"

namespace mixstage {
namespace {

// What the home scene's preparation read; written by its thread, read after the job's Wait.
struct HomeContent {
  std::optional<Content> content;
  std::vector<std::string> errors;
  // The lines the reading logged, written by the frame loop when the scene is built.
  std::vector<engine::LogLine> log;
  bool installed = false;
};

[[noreturn]] void Fail(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& line : problems) {
    engine::Log::Error(line);
    text += (text.empty() ? "" : "\n") + line;
  }
  throw ProgramError("the content cannot be used:\n" + text);
}

}  // namespace

void RegisterStartScenes(engine::Engine& engine, std::shared_ptr<engine::SceneLoader> loader,
                         const std::filesystem::path& content_folder, std::optional<ThemeEnum> theme) {
  engine::SceneManager& scenes = engine.scenes();
  // The loading scene's pictures come from the folder too; the catalogue joins once it is read.
  InstallContentLoaders(engine.resources(), content_folder);
  scenes.Register(kLoadingSceneName, [loader](engine::Scene& scene) {
    std::vector<std::string> problems;
    if (!loader->BuildInto(scene, kLoadingSceneName, problems)) Fail(problems);
  });
  auto state = std::make_shared<HomeContent>();
  scenes.Register(kHomeSceneName, [&engine, loader, state, theme](engine::Scene& scene) {
    for (const engine::LogLine& line : std::exchange(state->log, {})) engine::Log::Write(line.level, line.text);
    if (!state->content) Fail(state->errors);
    if (!state->installed) {
      AddCatalogueAssets(engine.resources(), state->content->catalogue);
      AddCheckedSkeletons(engine.resources(), *state->content);
      state->installed = true;
    }
    std::vector<std::string> problems;
    if (!BuildHomeScene(scene, *loader, theme, problems)) Fail(problems);
  });
  // The content is read once; a second load of the home scene builds from what is installed.
  scenes.SetPreparation(kHomeSceneName, [state, content_folder]() -> std::shared_ptr<engine::BackgroundJob> {
    if (state->content) return nullptr;
    return std::make_shared<engine::BackgroundJob>([state, content_folder](engine::BackgroundJob& job) {
      engine::LogDiversion diversion(state->log);
      state->errors.clear();
      state->content = LoadContent(content_folder, state->errors, [&job](float done) { job.Report(done); });
      if (!state->errors.empty()) state->content.reset();
    });
  });
}

}  // namespace mixstage
