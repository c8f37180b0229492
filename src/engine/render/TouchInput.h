// Turns SDL's finger events (a touch screen: a phone's browser, a tablet) into the engine's pointer
// input, in window pixels. With the application's multi-touch switch off (the game's setting), only
// the finger that went down first drives the pointer until it lifts, and other fingers are ignored;
// with it on, every finger's events reach the pointer. Frame-loop thread only.
#pragma once

#include <SDL.h>

#include <optional>

namespace engine {

class Engine;

class TouchInput {
 public:
  explicit TouchInput(Engine& engine) : engine_(engine) {}

  // Handles SDL_FINGERDOWN, SDL_FINGERMOTION and SDL_FINGERUP (anything else is ignored); the
  // finger's position, 0 to 1 across the window, is scaled to `width` x `height` pixels.
  void Handle(const SDL_Event& event, float width, float height);
  // Whether a finger is down and driving the pointer.
  bool touching() const { return finger_.has_value(); }

 private:
  Engine& engine_;
  std::optional<SDL_FingerID> finger_;  // the finger that went down first and has not lifted
};

}  // namespace engine
