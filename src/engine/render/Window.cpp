// The desktop window and its event pump.
#include "engine/render/Window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

// Whether the renderer draws through an OpenGL that runs on the CPU. SDL's GL renderers leave their
// context current, so glGetString answers for it.
bool DrawsThroughCpuOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* raw = get_string ? get_string(kGlRenderer) : nullptr;
  if (!raw) return false;
  std::string name(reinterpret_cast<const char*>(raw));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader", "swrast"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

// Whether the machine may have a GPU to draw with. Linux lists each one as a render node in /dev/dri;
// without one, OpenGL could only draw on the CPU, and starting it just to learn that would cost its
// memory (some 70 MB for Mesa's llvmpipe) for the rest of the run.
bool MayHaveGpu() {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// SDL's software renderer. Without this hint SDL shows its frames through an OpenGL texture when it
// can, which on a CPU OpenGL costs more than the drawing itself.
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The engine's key for an SDL key code; None for keys the engine does not name.
Key KeyOf(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + int(code - SDLK_a));
  switch (code) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_SPACE: return Key::Space;
    default: return Key::None;
  }
}

}  // namespace

Window::Window(Engine& engine, int width, int height, bool high_density) : engine_(engine), touch_(engine) {
  // Touches arrive as finger events only; SDL's mouse events made from them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display: ") + SDL_GetError();
    return;
  }
  video_started_ = true;
  window_ = SDL_CreateWindow("MixStage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | (high_density ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  renderer_ = CreateRenderer(engine_.settings().Get("Render.driver", "auto"));
  if (!renderer_) {
    error_ = std::string("cannot draw into the window: ") + SDL_GetError();
    return;
  }
  SyncScreenSize();
}

SDL_Renderer* Window::CreateRenderer(const std::string& choice) {
  if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER); named && *named) {
    if (std::string(named) == "software") return SoftwareRenderer(window_);
    if (SDL_Renderer* r = SDL_CreateRenderer(window_, -1, 0)) return r;
  }
  if (choice == "software") return SoftwareRenderer(window_);
  if (choice != "auto" && choice != "accelerated")
    Log::Warning("Render.driver '" + choice + "' is not auto, accelerated or software; choosing as for auto");
  if (choice == "auto" && !MayHaveGpu()) return SoftwareRenderer(window_);
  SDL_Renderer* gpu = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!gpu) return SoftwareRenderer(window_);
  if (choice == "accelerated" || !DrawsThroughCpuOpenGl(gpu)) return gpu;
  SDL_DestroyRenderer(gpu);
  return SoftwareRenderer(window_);
}

Window::~Window() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SyncScreenSize() {
  int w = 0, h = 0;
  // The renderer's output size is what is drawn; on high-density screens it differs from the
  // window's size in points, and input is scaled to match below.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w > 0 && h > 0) engine_.device().set_screen_size(w, h);
}

void Window::PollEvents() {
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  float kx = win_w > 0 ? float(out_w) / win_w : 1, ky = win_h > 0 ? float(out_h) / win_h : 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine_.app().Quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: touch_.Handle(e, float(out_w), float(out_h)); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT)
          engine_.input().Push({PointerAction::Down, {e.button.x * kx, e.button.y * ky}});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT)
          engine_.input().Push({PointerAction::Up, {e.button.x * kx, e.button.y * ky}});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        engine_.input().Push({PointerAction::Move, {e.motion.x * kx, e.motion.y * ky}});
        break;
      case SDL_KEYDOWN: {
        // Keys held with Ctrl, Alt or the system key are shortcuts of the desktop's, not the game's.
        if (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) break;
        const Key key = KeyOf(e.key.keysym.sym);
        if (key != Key::None) engine_.input().PushKey({key, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0});
        break;
      }
      default: break;
    }
  }
}

}  // namespace engine
