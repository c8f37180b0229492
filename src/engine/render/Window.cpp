// The desktop window and its event pump.
#include "engine/render/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Device.h"

namespace engine {

Window::Window(Engine& engine, int width, int height) : engine_(engine) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display: ") + SDL_GetError();
    return;
  }
  video_started_ = true;
  window_ = SDL_CreateWindow("MixStage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot draw into the window: ") + SDL_GetError();
    return;
  }
  SyncScreenSize();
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
      case SDL_QUIT:
        engine_.app().Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          engine_.input().Push({PointerAction::Down, {e.button.x * kx, e.button.y * ky}});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          engine_.input().Push({PointerAction::Up, {e.button.x * kx, e.button.y * ky}});
        break;
      case SDL_MOUSEMOTION:
        engine_.input().Push({PointerAction::Move, {e.motion.x * kx, e.motion.y * ky}});
        break;
      default:
        break;
    }
  }
}

}  // namespace engine
