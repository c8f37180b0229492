// The browser program: the same game as the desktop program, in the page's canvas, driven by the
// browser's animation frames. The page (index.html) sizes the canvas, mounts the data folder on the
// browser's storage and copies it back after every write (storage.js), starts the audio on the first
// touch, and passes ?set=Class.field=value overrides as the desktop's --set. There are no threads: each
// worker of the desktop program has a single-threaded form in the browser build (see README.md).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SystemActions.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIManager.h"

namespace {

// The data folder: the page mounts the browser's storage there before the program starts.
constexpr const char* kDataFolder = "/data";
// A browser's audio runs on the page's thread, between frames: a longer buffer than the desktop's
// keeps a slow frame from being heard (85 ms at 48 kHz).
constexpr int kAudioBufferFrames = 4096;

// What follows is JavaScript, which the C++ formatter would break.
// clang-format off
// The page's state, as the page and its tests read it (Module.mixstageState).
EM_JS(void, SetPageState, (const char* state, const char* detail), {
  Module.mixstageState = UTF8ToString(state);
  if (Module.onMixstageState) Module.onMixstageState(Module.mixstageState, UTF8ToString(detail));
});
EM_JS(int, StorageReady, (), { return Module.mixstageStorageReady ? 1 : 0; });
// The browser's audio context that SDL plays through: 0 none, 1 held (suspended: browsers hold sound
// until the page is touched), 2 running, 3 closed.
EM_JS(int, AudioContextState, (), {
  var audio = Module.SDL2 && Module.SDL2.audioContext;
  if (!audio) return 0;
  return audio.state === 'running' ? 2 : audio.state === 'closed' ? 3 : 1;
});
// When the program's first frame was drawn, in the page's clock (milliseconds since it was opened).
EM_JS(void, MarkFirstFrame, (), {
  Module.mixstageFirstFrameAt = performance.now();
  if (performance.mark) performance.mark('mixstage-first-frame');
});
// The page's default settings, then the ?set= overrides of its address, one "key=value" a line.
EM_JS(char*, PageSettings, (), {
  var lines = (Module.mixstageDefaults || []).slice();
  try {
    new URLSearchParams(location.search).getAll('set').forEach(function(s) { lines.push(s); });
  } catch (e) {
  }
  return stringToNewUTF8(lines.join('\n'));
});
// With noopener the browser answers null even when it opened the tab, so only an error it throws
// counts as a failure.
EM_JS(int, OpenInNewTab, (const char* url), {
  try {
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, VibrateFor, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
// Whether the browser's WebGL draws on the CPU (a software rasteriser such as SwiftShader or
// llvmpipe, as in a headless browser or on a machine without a usable GPU), or there is none: then
// SDL's software renderer costs far less, as on the desktop.
EM_JS(int, WebGlIsSoftware, (), {
  try {
    var canvas = document.createElement('canvas');
    var gl = canvas.getContext('webgl', {failIfMajorPerformanceCaveat: true});
    if (!gl) return 1;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(name) ? 1 : 0;
  } catch (e) {
    return 1;
  }
});
EM_JS(void, CanvasCssSize, (int* width, int* height), {
  var c = document.getElementById('canvas');
  var r = c ? c.getBoundingClientRect() : {width: 540, height: 960};
  HEAP32[width >> 2] = Math.max(1, Math.round(r.width));
  HEAP32[height >> 2] = Math.max(1, Math.round(r.height));
});
// clang-format on

// This browser's device identifier: made once, kept in the data folder (the browser's storage).
std::string StoredDeviceId() {
  const std::filesystem::path file = std::filesystem::path(kDataFolder) / "device_id";
  std::string id;
  if (std::ifstream in(file); in >> id && id.size() == 32) return id;
  std::random_device source;
  char text[33] = {};
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", unsigned(source()));
  id = text;
  std::error_code ec;
  std::filesystem::create_directories(kDataFolder, ec);
  std::ofstream(file) << id << "\n";
  return id;
}

struct Game {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Audio> audio;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::SdlRenderer> renderer;
  std::chrono::steady_clock::time_point last;
  bool started = false;
  bool failed = false;
  bool paused = false;
  // Whether the page's audio is known to run (or never will), and whether it was held at first.
  bool audio_settled = false;
  bool audio_held = false;
  uint64_t frames = 0;
  double busy_seconds = 0;  // time spent inside frames, for the page's own figures
};

Game& TheGame() {
  static Game game;
  return game;
}

void Fail(const std::string& why) {
  Game& game = TheGame();
  game.failed = true;
  std::fprintf(stderr, "mixstage: %s\n", why.c_str());
  SetPageState("failed", why.c_str());
  emscripten_cancel_main_loop();
}

// Makes the engine, its audio, the window and the renderer, and opens the first scene.
void Start() {
  Game& game = TheGame();
  game.started = true;
  game.engine = std::make_unique<engine::Engine>(engine::EngineConfig{kDataFolder, StoredDeviceId()});
  engine::Engine& engine = *game.engine;
  char* raw = PageSettings();
  std::string text = raw ? raw : "";
  std::free(raw);
  std::vector<std::string> bad;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (!line.empty() && !engine.settings().Parse(line))
      bad.push_back("set needs key=value, got '" + engine::ClipForMessage(line) + "'");
    at = end + 1;
  }
  for (const std::string& line : mixstage::CheckProgramSettings(engine.settings())) bad.push_back("set " + line);
  if (!bad.empty()) {
    std::string all;
    for (const std::string& line : bad) all += (all.empty() ? "" : "; ") + line;
    Fail(all);
    return;
  }

  // The desktop's "auto" asks OpenGL for its renderer's name, which a page's WebGL hides.
  if (!engine.settings().Has("Render.driver") && WebGlIsSoftware()) engine.settings().Set("Render.driver", "software");
  game.audio = std::make_unique<engine::Audio>(engine, std::make_unique<engine::SdlAudioBackend>(kAudioBufferFrames));
  int width = 540, height = 960;
  CanvasCssSize(&width, &height);
  // Every pixel of a high-density screen with the GPU's renderer; SDL's software frame in a browser
  // is one pixel per point (its canvas copy knows nothing of the density).
  const bool high_density = engine.settings().Get("Render.driver", "auto") != "software";
  game.window = std::make_unique<engine::Window>(engine, width, height, high_density);
  if (!game.window->ok()) {
    Fail(game.window->error());
    return;
  }
  game.renderer = std::make_unique<engine::SdlRenderer>(engine, game.window->renderer());
  engine::SystemActions::Of(engine).url_opener = [](const std::string& url, std::string& error) {
    if (OpenInNewTab(url.c_str())) return true;
    error = "the browser did not open a new tab";
    return false;
  };
  engine.device().on_vibrate.Subscribe(static_cast<const void*>(&game),
                                       [](const engine::VibrationPulse& pulse) { VibrateFor(pulse.milliseconds); });
  try {
    mixstage::StartProgram(engine);
  } catch (const mixstage::ProgramError& e) {
    Fail(e.what());
    return;
  }
  std::printf("MixStage: running\n");
  std::fflush(stdout);
  SetPageState("running", "");
  game.last = std::chrono::steady_clock::now();
}

// Says once whether the browser let the sound start with the page or held it for the first touch, and
// when that touch resumed it: the mixer renders nothing while the context is held.
void WatchAudio(Game& game) {
  if (game.audio_settled) return;
  const int state = AudioContextState();
  if (state == 0 || state == 3) {
    game.audio_settled = true;  // no device: the back-end has said so
  } else if (state == 2) {
    game.audio_settled = true;
    engine::Log::Info(game.audio_held ? "Audio: resumed on the first touch"
                                      : "Audio: the browser plays sound from the start");
  } else if (!game.audio_held) {
    game.audio_held = true;
    engine::Log::Info("Audio: held by the browser until the first touch");
  }
}

void Frame() {
  Game& game = TheGame();
  if (game.failed) return;
  if (!game.started) {
    if (!StorageReady()) return;  // the page is still reading the browser's storage
    Start();
    return;
  }
  WatchAudio(game);
  const auto now = std::chrono::steady_clock::now();
  const double delta = std::chrono::duration<double>(now - game.last).count();
  // The browser calls at its screen's rate; a faster screen (90, 120 Hz) is stepped at the game's
  // target rate, every frame a little early counting (a 60 Hz screen's frames come 16.6 ms apart).
  const int fps = game.engine->app().target_frame_rate > 0 ? game.engine->app().target_frame_rate : 60;
  if (delta < 0.85 / fps) return;
  game.last = now;
  try {
    game.window->PollEvents();
    game.engine->loop().Step(delta);
  } catch (const mixstage::ProgramError& e) {
    // The content read while the loading scene ran cannot be used.
    Fail(e.what());
    return;
  }
  if (++game.frames == 1) MarkFirstFrame();
  game.busy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
}

// The first loaded scene's active node at a path (names from the scene root joined by "/"), or null.
engine::Node* ActiveNode(const char* path) {
  Game& game = TheGame();
  if (!game.engine || !path) return nullptr;
  for (engine::Scene* scene : game.engine->scenes().LoadedScenes()) {
    engine::Node* node = scene->Find(path);
    if (node && node->active_in_hierarchy()) return node;
  }
  return nullptr;
}

}  // namespace

extern "C" {

// The page went to the background (hidden, or being left) or came back: as an application's pause,
// with this frame's preference writes committed at once, for the page to copy to the storage.
EMSCRIPTEN_KEEPALIVE void mixstage_page_hidden(int hidden) {
  Game& game = TheGame();
  if (!game.engine || game.failed || game.paused == bool(hidden)) return;
  game.paused = hidden != 0;
  game.engine->app().NotifyPause(game.paused);
  game.engine->SettleWrites();
}

// What the page's tests read: frames, time in frames, the mixer's counters and the views showing.
EMSCRIPTEN_KEEPALIVE const char* mixstage_status() {
  static std::string out;
  Game& game = TheGame();
  engine::Json status = {{"frames", game.frames}, {"busy_seconds", game.busy_seconds}};
  if (game.audio) {
    status["audio"] = {{"backend", std::string(game.audio->backend().name())},
                       {"rendered_frames", game.audio->mixer().play_head()},
                       {"voices", game.audio->mixer().active_voices()}};
  }
  if (game.engine) {
    if (auto* ui = game.engine->scenes().FindActiveComponent<UIManager>()) {
      engine::Json views = engine::Json::object();
      for (UIBase* view : ui->Views()) views[view->GetName()] = view->IsShowing();
      status["views"] = views;
    }
    status["screen"] = {game.engine->device().screen_width(), game.engine->device().screen_height()};
  }
  out = status.dump();
  return out.c_str();
}

// The centre of a node's rect in window pixels, as the simulator's taps find it ("[x, y]"), or
// "null" when no active node has that path.
EMSCRIPTEN_KEEPALIVE const char* mixstage_node_center(const char* path) {
  static std::string out;
  out = "null";
  engine::Node* node = ActiveNode(path);
  if (auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr) {
    const engine::Vec2 at = rect->ScreenCenter();
    out = engine::Json::array({at.x, at.y}).dump();
  }
  return out.c_str();
}

// The text an active node shows (a JSON string), or "null" when it has none.
EMSCRIPTEN_KEEPALIVE const char* mixstage_node_text(const char* path) {
  static std::string out;
  out = "null";
  engine::Node* node = ActiveNode(path);
  if (auto* text = node ? node->GetComponent<engine::Text>() : nullptr) out = engine::Json(text->text).dump();
  return out.c_str();
}

// A stored preference as JSON (a number or a text), or "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* mixstage_pref(const char* key) {
  static std::string out;
  out = "null";
  Game& game = TheGame();
  if (!game.engine || !key) return out.c_str();
  engine::Prefs& prefs = game.engine->prefs();
  const std::string_view type = prefs.TypeOf(key);
  if (type == "int") out = std::to_string(prefs.GetInt(key));
  else if (type == "float") out = engine::Json(prefs.GetFloat(key)).dump();
  else if (type == "string") out = engine::Json(prefs.GetString(key)).dump();
  return out.c_str();
}

// Keeps the emscripten functions SDL's audio needs in the page (library.js).
void mixstage_page_library();

}  // extern "C"

int main() {
  mixstage_page_library();
  SetPageState("loading", "");
  // The browser calls Frame on each of its animation frames (vsync, 60 a second on most screens);
  // main returns at once and the program lives on in the page.
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
