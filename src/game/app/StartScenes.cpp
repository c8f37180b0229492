#include "game/app/StartScenes.h"

#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/SkeletonJson.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/BackgroundJob.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Threads.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "game/app/Content.h"
#include "game/app/HomeScene.h"
#include "game/app/ProgramError.h"
#include "game/data/Enums.h"

namespace mixstage {
namespace {

// What the whole check found, off the frame loop; read after its job's Wait.
struct WholeCheck {
  std::atomic<bool> stop{false};
  std::optional<Content> content;
  std::vector<std::string> errors;
  std::vector<engine::LogLine> log;
  std::shared_ptr<engine::BackgroundJob> job;

  // A run that ends first does not wait for the rest of the folder to be read.
  ~WholeCheck() {
    stop = true;
    job.reset();
  }
};

// What the home scene's preparation read; written by its thread, read after the job's Wait.
struct HomeContent {
  // Shared by the opening check and the whole check: what the first read is not read again.
  ContentFileChecker files;
  std::optional<Content> content;
  std::vector<std::string> errors;
  // The lines the reading logged, written by the frame loop when the scene is built.
  std::vector<engine::LogLine> log;
  bool installed = false;
  // Whether the content read is only what the first screen needs: the whole check follows it.
  bool partial = false;
  std::optional<double> first_frame_at;  // real time of the home scene's first frame
  std::shared_ptr<WholeCheck> whole;
  bool whole_done = false;
};

[[noreturn]] void Fail(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& line : problems) {
    engine::Log::Error(line);
    text += (text.empty() ? "" : "\n") + line;
  }
  throw ProgramError("the content cannot be used:\n" + text);
}

// The whole check, as the start itself made it before the first screen showed: the same lines, and
// a broken folder stops the program the same way.
void FailWithWholeCheck(const std::vector<engine::LogLine>& log, const std::vector<std::string>& errors) {
  for (const engine::LogLine& line : log) engine::Log::Write(line.level, line.text);
  Fail(errors);
}

// Starts decoding the menu music on a worker while the loading scene shows, so the home screen's first
// frame, which plays it, does not decode it on the frame loop (without threads it is decoded then).
void DecodeMusicAhead(engine::Resources& resources) {
  for (size_t i = 1; i < MusicNames().size(); ++i)
    if (auto clip = resources.Load<engine::AudioClip>("audio/" + std::string(MusicNames()[i]))) clip->Prefetch();
}

// How long the first screen shows before the rest of the folder is read: its opening moments (the pop-in
// of its views, the first notes of the music) keep the cores of a small device to themselves.
constexpr double kWholeCheckAfterSeconds = 0.25;

// The checks the first screen did not need, started on a thread of their own once that screen has
// shown for a moment, while the game goes on. Their skeletons join the resources when they pass; a
// problem stops the program with the lines and the status of a broken start.
void AdvanceWholeCheck(engine::Engine& engine, HomeContent& state, const std::filesystem::path& folder) {
  if (!state.partial || state.whole_done || !state.first_frame_at) return;
  if (!state.whole) {
    if (engine.time().real_time < *state.first_frame_at + kWholeCheckAfterSeconds) return;
    auto whole = std::make_shared<WholeCheck>();
    whole->job = std::make_shared<engine::BackgroundJob>(
        [whole = whole.get(), folder, files = state.files](engine::BackgroundJob&) {
          engine::LogDiversion diversion(whole->log);
          whole->content = CheckAllContent(folder, files, whole->errors, nullptr, &whole->stop);
        });
    state.whole = whole;
    return;
  }
  if (!state.whole->job->done()) return;
  state.whole->job->Wait();
  state.whole_done = true;
  std::shared_ptr<WholeCheck> whole = std::move(state.whole);
  if (!whole->content) FailWithWholeCheck(whole->log, whole->errors);
  for (const engine::LogLine& line : whole->log) engine::Log::Write(line.level, line.text);
  for (const auto& [path, data] : whole->content->skeletons)
    if (!state.content->skeletons.contains(path)) engine::AddSkeletonAsset(engine.resources(), path, data);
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
  state->files = MakeStartChecker(content_folder);
  scenes.Register(kHomeSceneName, [&engine, loader, state, theme, content_folder](engine::Scene& scene) {
    for (const engine::LogLine& line : std::exchange(state->log, {})) engine::Log::Write(line.level, line.text);
    if (!state->content) Fail(state->errors);
    if (!state->installed) {
      AddCatalogueAssets(engine.resources(), state->content->catalogue);
      AddCheckedSkeletons(engine.resources(), *state->content);
      state->installed = true;
    }
    std::vector<std::string> problems;
    if (BuildHomeScene(scene, *loader, theme, problems)) return;
    // A broken scene file said nothing before the content's own problems did.
    if (state->partial && !state->whole_done) {
      std::vector<engine::LogLine> log;
      std::vector<std::string> errors;
      {
        engine::LogDiversion diversion(log);
        state->whole_done = !!CheckAllContent(content_folder, state->files, errors);
      }
      if (!state->whole_done) FailWithWholeCheck(log, errors);
      for (const engine::LogLine& line : log) engine::Log::Write(line.level, line.text);
    }
    Fail(problems);
  });
  // The content is read once; a second load of the home scene builds from what is installed. With
  // threads, only what the first screen needs is read before it shows; the rest is checked after. The
  // simulator's paced loads check everything first, as a browser does: their frames, and what the
  // run writes before a broken folder stops it, never depend on a thread's speed.
  scenes.SetPreparation(
      kHomeSceneName, [&engine, state, content_folder, theme]() -> std::shared_ptr<engine::BackgroundJob> {
        if (state->content) return nullptr;
        if (!theme) DecodeMusicAhead(engine.resources());
        state->partial = engine::ThreadsAvailable() && !engine.scenes().paced_loads;
        return std::make_shared<engine::BackgroundJob>([state, content_folder, theme](engine::BackgroundJob& job) {
          engine::LogDiversion diversion(state->log);
          state->errors.clear();
          auto progress = [&job](float done) { job.Report(done); };
          state->content = state->partial
                               ? LoadOpeningContent(content_folder, theme, state->files, state->errors, progress)
                               : CheckAllContent(content_folder, state->files, state->errors, progress);
          if (!state->errors.empty()) state->content.reset();
        });
      });
  engine.loop().AddHook(engine::FramePhase::Render, state.get(), [&engine, state] {
    const engine::Scene* active = engine.scenes().active_scene();
    if (!state->first_frame_at && active && active->name() == kHomeSceneName)
      state->first_frame_at = engine.time().real_time;
  });
  engine.loop().AddHook(engine::FramePhase::Input, state.get(),
                        [&engine, state, content_folder] { AdvanceWholeCheck(engine, *state, content_folder); });
}

}  // namespace mixstage
