// The home scene from its files: reading and parsing the scene and its templates, building the tree
// with every field bound and resource checked, then activating it (every component's Awake and
// OnEnable) and its first frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"

namespace {

// An engine with the content's loaders, the catalogue's assets and the game's classes.
struct Prepared {
  explicit Prepared(const mixstage::Content& content)
      : engine({(std::filesystem::temp_directory_path() / "mixstage-bench-scene").string(), "bench-device"}),
        audio(engine, std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::Keep::Nothing)) {
    mixstage::InstallContentLoaders(engine.resources(), content.folder);
    mixstage::AddCatalogueAssets(engine.resources(), content.catalogue);
    mixstage::RegisterGameClasses(engine.classes());
  }
  engine::Engine engine;
  engine::Audio audio;
};

std::optional<mixstage::Content> Content(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  std::vector<std::string> errors;
  auto content = mixstage::LoadContent(mixstage::FindContentFolder(engine::Settings()), errors);
  if (!content) state.SkipWithError("the content does not load");
  return content;
}

// Loads the home scene through a fresh loader (so every file is read and every template built) and
// steps its first frame; false when it did not load.
bool LoadHome(engine::Engine& engine, const std::filesystem::path& folder) {
  auto loader = mixstage::InstallSceneLoader(engine, folder);
  mixstage::RegisterHomeScene(engine, loader, std::nullopt);
  engine::Scene* scene = engine.scenes().LoadScene(mixstage::kHomeSceneName);
  engine.StepSimFrame();
  return scene && scene->root_count() > 0;
}

// The scene files alone: resources (clips, skeletons, pictures' headers) already loaded once.
void BM_HomeSceneFromFilesWarm(benchmark::State& state) {
  auto content = Content(state);
  if (!content) return;
  Prepared world(*content);
  LoadHome(world.engine, content->folder);  // the resources' first loads, outside the timing
  for (auto _ : state)
    if (!LoadHome(world.engine, content->folder)) state.SkipWithError("the home scene did not load");
}
BENCHMARK(BM_HomeSceneFromFilesWarm)->Unit(benchmark::kMillisecond);

// The same in a fresh engine, so the resources the scene names are loaded too (the clips' files).
void BM_HomeSceneFromFilesCold(benchmark::State& state) {
  auto content = Content(state);
  if (!content) return;
  for (auto _ : state) {
    Prepared world(*content);
    if (!LoadHome(world.engine, content->folder)) state.SkipWithError("the home scene did not load");
  }
}
BENCHMARK(BM_HomeSceneFromFilesCold)->Unit(benchmark::kMillisecond);

}  // namespace
