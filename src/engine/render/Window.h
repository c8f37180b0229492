// The desktop window: a resizable portrait SDL window ("MixStage", 540 x 960) with its renderer (in a
// browser, the page's canvas). It turns mouse and touch events into the engine's pointer input (window
// pixels; see TouchInput.h for fingers), keeps the engine's screen size in
// step with the window, and asks the application to quit when the window is closed.
//
// The renderer is the setting "Render.driver": "accelerated" (SDL's GPU renderer), "software" (SDL's
// software renderer, shown through the window system's own shared memory rather than through OpenGL),
// or "auto", the default: the GPU renderer unless there is no GPU or OpenGL draws on the CPU anyway
// (Mesa's llvmpipe, as under Xvfb), where the software renderer costs a sixth of the CPU a frame.
// SDL_RENDER_DRIVER in the environment still picks SDL's renderer by name.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/render/TouchInput.h"

namespace engine {

class Engine;

class Window {
 public:
  // Opens the window; ok() is false (with the reason in error()) when there is no display. With
  // `high_density` the window draws every pixel of a high-density screen (a phone's) rather than
  // one per point.
  Window(Engine& engine, int width = 540, int height = 960, bool high_density = false);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  SDL_Window* sdl_window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // Handles every pending SDL event; call once a frame before stepping the engine.
  void PollEvents();

 private:
  void SyncScreenSize();
  SDL_Renderer* CreateRenderer(const std::string& choice);

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string error_;
  bool video_started_ = false;
  TouchInput touch_;
};

}  // namespace engine
