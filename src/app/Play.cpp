// The desktop program: the portrait window with the mouse as the finger at the target frame rate on
// the real clock, or an off-screen frame when there is no display (or --headless).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "app/Commands.h"
#include "app/OutputPaths.h"
#include "app/PlayTrace.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "app/StopSignals.h"
#include "app/TestScene.h"
#include "app/Trace.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SystemActions.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Window.h"
#include "services/ServiceHub.h"

namespace mixstage {
namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr double kDefaultHeadlessSeconds = 3;

// Opens the window unless asked not to; null (with the reason) when there is no real display.
std::unique_ptr<engine::Window> OpenWindow(engine::Engine& engine, bool headless, std::string& reason) {
  if (headless) {
    reason = "--headless";
    return nullptr;
  }
  auto window = std::make_unique<engine::Window>(engine, kWindowWidth, kWindowHeight);
  if (!window->ok()) {
    reason = window->error();
    return nullptr;
  }
  // The dummy and off-screen video drivers open windows nobody can see.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "dummy" || driver == "offscreen") {
    reason = "the " + driver + " video driver has no display";
    return nullptr;
  }
  return window;
}

bool KnownScene(const std::string& scene) { return scene.empty() || scene == "test"; }

void LoadFirstScene(engine::Engine& engine, const std::string& scene) {
  if (scene == "test") {
    engine.scenes().Register("Test", BuildTestScene);
    engine.scenes().LoadScene("Test");
    return;
  }
  StartProgram(engine);
}

}  // namespace

int RunPlay(const PlayOptions& options) {
  if (!KnownScene(options.scene)) {
    std::fprintf(stderr, "mixstage: unknown scene '%s' (known: test)\n", options.scene.c_str());
    return 2;
  }
  const std::filesystem::path data_folder = engine::Paths(options.data_dir).folder();
  for (auto [option, path] : {std::pair{"--snapshot", &options.snapshot}, {"--trace", &options.trace}})
    if (std::string refused = RefuseInsideDataFolder(option, *path, data_folder); !refused.empty()) {
      std::fprintf(stderr, "mixstage: %s\n", refused.c_str());
      return 2;
    }
  // Made before the engine, so it outlives everything that records into it.
  Trace trace;
  if (std::string error; !options.trace.empty() && !trace.Open(options.trace, error)) {
    std::fprintf(stderr, "mixstage: %s\n", error.c_str());
    return 2;
  }
  engine::Engine engine({options.data_dir, options.device_id});
  for (const std::string& s : options.settings)
    if (!engine.settings().Parse(s)) {
      std::fprintf(stderr, "mixstage: --set needs key=value, got '%s'\n", engine::ClipForMessage(s).c_str());
      return 2;
    }
  if (std::vector<std::string> refused = CheckProgramSettings(engine.settings()); !refused.empty()) {
    for (const std::string& line : refused) std::fprintf(stderr, "mixstage: --set %s\n", line.c_str());
    return 2;
  }
  // Each session of the desktop program draws its own advertising world (the log names the seed;
  // --set Services.ads.seed=N plays it again).
  services::ServiceHub::Of(engine).run_seed = std::random_device{}() | 1u;
  // The notification service reads the reminder it was opened from as its designer field.
  if (options.from_reminder > 0)
    engine.settings().Set("NotificationService.openedFrom", std::to_string(options.from_reminder));

  // Before SDL starts: SDL installs handlers of its own only where none is set, and its handlers only
  // post a quit event, which a headless run never reads.
  StopSignals signals;
  // The sound card (silent output, with one log line, where there is none).
  engine::Audio audio(engine, std::make_unique<engine::SdlAudioBackend>());
  std::string reason;
  std::unique_ptr<engine::Window> window = OpenWindow(engine, options.headless, reason);
  std::unique_ptr<engine::OffscreenTarget> offscreen;
  double seconds = options.seconds;
  if (!window) {
    window.reset();
    if (seconds <= 0) seconds = kDefaultHeadlessSeconds;
    std::printf("MixStage: no window (%s); running off-screen for %g seconds.\n", reason.c_str(), seconds);
    std::fflush(stdout);
    offscreen = std::make_unique<engine::OffscreenTarget>(engine, kWindowWidth, kWindowHeight);
    if (!offscreen->ok()) return 1;
  }
  std::unique_ptr<engine::SdlRenderer> renderer =
      window ? std::make_unique<engine::SdlRenderer>(engine, window->renderer())
             : std::make_unique<engine::SdlRenderer>(engine, *offscreen);
  // Only the desktop program hands addresses (the store page) to the system's browser.
  engine::SystemActions::Of(engine).url_opener = [](const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
  };
  std::optional<PlayTrace> recorder;
  if (trace.is_open()) recorder.emplace(engine, trace);
  try {
    LoadFirstScene(engine, options.scene);
  } catch (const ProgramError& e) {
    std::fprintf(stderr, "mixstage: %s\n", e.what());
    return 1;
  }
  // Loading can take a while on a slow machine; say when the game takes input.
  std::printf("MixStage: running\n");
  std::fflush(stdout);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  auto next_frame = start;
  double first_delta = 1.0 / 60;
  try {
    while (true) {
      if (window) window->PollEvents();
      auto now = Clock::now();
      double delta = first_delta > 0 ? first_delta : std::chrono::duration<double>(now - last).count();
      first_delta = 0;
      last = now;
      engine.loop().Step(delta);
      if (recorder) recorder->AfterFrame();
      if (engine.app().quit_requested()) break;
      if (int signal = signals.received()) {
        std::printf("MixStage: %s, quitting\n", StopSignals::Name(signal));
        std::fflush(stdout);
        break;
      }
      if (seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= seconds) break;
      int fps = engine.app().target_frame_rate > 0 ? engine.app().target_frame_rate : 60;
      next_frame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      // After a long stall the schedule restarts from now instead of racing to catch up.
      if (next_frame < Clock::now()) next_frame = Clock::now();
      std::this_thread::sleep_until(next_frame);
    }
  } catch (const ProgramError& e) {
    // The content read while the loading scene ran cannot be used.
    std::fprintf(stderr, "mixstage: %s\n", e.what());
    return 1;
  }

  int status = 0;
  if (!options.snapshot.empty() && !renderer->SaveSnapshot(options.snapshot)) status = 1;
  engine.app().NotifyQuit();
  recorder.reset();
  if (!trace.Close()) {
    std::fprintf(stderr, "mixstage: writing the trace %s failed\n", options.trace.c_str());
    status = 1;
  }
  return status;
}

}  // namespace mixstage
