// A handle to one running tween, with the fluent options that shape it:
//   tweens.Scale(node, 1.1f, 1).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo).OnComplete(done);
// Frame-loop thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;

// How a looping tween starts its next loop.
enum class LoopType : uint8_t {
  Restart,  // jumps back to the start value and plays forward again
  Yoyo,     // plays backward to the start value, then forward, and so on
};

// Slot and generation of a tween in its manager; a reused slot has a new generation.
struct TweenId {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

// Refers to a tween without owning it. Once the tween has completed, been killed or dropped, the
// handle reads as inactive and every call on it does nothing, even after its slot is reused. A handle
// must not outlive the engine whose manager made it.
// The setters return the handle so options chain; set them before the tween's first step (the
// frame after its creation) so the whole run follows them.
class TweenHandle {
 public:
  // An empty handle: inactive, and every call on it does nothing.
  TweenHandle() = default;
  // Made by the manager for the tween it has just created.
  TweenHandle(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}

  // True until the tween completes or is killed or dropped.
  bool IsActive() const;
  // True while active and not paused (a delay counts as playing).
  bool IsPlaying() const;
  // Ends the tween. complete=true jumps to its end value and runs OnUpdate and OnComplete;
  // otherwise no callback runs. Harmless on an inactive tween.
  void Kill(bool complete = false);
  // Stops the tween's clock; its value stays where it is until Play.
  void Pause();
  void Play();

  // The curve (OutQuad unless set).
  TweenHandle SetEase(Ease ease) const;
  // Seconds to wait before the tween starts and reads its start value; only before it has started.
  TweenHandle SetDelay(double seconds) const;
  // Plays `count` times in all (-1 or any negative: endless; 0 counts as 1). With Yoyo, every
  // second loop plays backward, so two loops go there and back.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // realtime=true runs the tween on real time, so a time scale of 0 does not freeze it.
  TweenHandle SetUpdate(bool realtime) const;
  // Runs once after the last loop, or when killed with complete=true.
  TweenHandle OnComplete(std::function<void()> callback) const;
  // Runs after every step that set the value, the last one included. A callback may create and
  // kill tweens, but must not replace itself (the function would be destroyed while it runs).
  TweenHandle OnUpdate(std::function<void()> callback) const;

  // The slot and generation this handle refers to.
  TweenId id() const { return id_; }
  // Same as IsActive.
  explicit operator bool() const { return IsActive(); }

 private:
  TweenManager* manager_ = nullptr;
  TweenId id_;
};

}  // namespace engine
