// Keyboard play on the stage: a focus ring moves over the palette's cells and the slots (arrows by
// where they are on screen, Tab and Shift+Tab in order: cells, then slots), Enter picks the focused
// cell and then places it on the focused slot, M, S and Delete (or Backspace) press the focused
// slot's mute, solo and remove controls, Escape lets go of a picked cell.
//
// Every key that stands for a touch makes that touch through the event system: a placement is a drag
// from the cell to the slot, a control is a tap on it. So a locked or used cell, a slot whose controls
// are hidden, or anything a popup or an advertisement covers behaves exactly as under a finger. Only
// what a touch would reach can take the focus, and no key ever touches an advertisement. The ring is drawn from the first key on and hides at the next touch, so
// a game played by touch looks as it always has. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Keys.h"
#include "engine/render/Overlay.h"

namespace engine {
class EventSystem;
class Node;
}  // namespace engine

class ScreenInGame;

class StageKeyboard {
 public:
  // A focus place: palette cell `index` or slot `index`.
  struct Target {
    enum class Kind { Cell, Slot } kind;
    int index;
    friend bool operator==(const Target&, const Target&) = default;
  };

  explicit StageKeyboard(ScreenInGame& stage);
  ~StageKeyboard();
  StageKeyboard(const StageKeyboard&) = delete;
  StageKeyboard& operator=(const StageKeyboard&) = delete;

  // Acts on a key; false when it means nothing here (no focus target, a control that is not shown).
  bool OnKey(const engine::KeyEvent& key, engine::EventSystem& events);

  const std::optional<Target>& focus() const { return focus_; }
  const std::optional<Target>& picked() const { return picked_; }
  // Whether the ring shows: a key has been used since the last touch.
  bool ring_shown() const;

 private:
  // Every place a touch reaches now, in Tab order.
  std::vector<Target> Targets() const;
  bool IsTarget(const Target& target) const;
  // The node a touch on the place lands on: the cell's drag node, the slot's hit box.
  engine::Node* TouchNode(const Target& target) const;
  // The nearest place in a direction on screen, or the current one when there is none.
  Target Nearest(const std::vector<Target>& targets, const Target& from, engine::Key direction) const;
  bool MoveFocus(engine::Key key, bool backwards);
  bool Place(engine::EventSystem& events);
  bool PressControl(engine::Key key, engine::EventSystem& events);
  void SetFocus(std::optional<Target> focus, std::optional<Target> picked);
  void ShowRing();
  void Draw(engine::OverlayPainter& painter) const;

  ScreenInGame& stage_;
  std::optional<Target> focus_, picked_;
  uint64_t presses_at_key_ = 0;
  bool ring_used_ = false;
  std::shared_ptr<engine::Overlays> overlays_;
};
