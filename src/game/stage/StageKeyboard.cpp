/*
 * Plays the stage from the keyboard: a focus moves over the palette cells and slots, a focused
 * cell can be picked, and a picked cell is placed on a focused slot by a drag sent through the
 * event system. OnKey hands each key to a handler that says whether it used it, and a used key
 * brings up the ring that Draw paints. The focus and the pick are kept as list indices and change
 * only in SetFocus, which also reports them. Since cells and slots can vanish or be covered
 * between keys, IsTarget has to pass again before an index is acted on or drawn.
 */
#include "game/stage/StageKeyboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItemDraggable.h"
#include "game/stage/StageEvents.h"
#include "game/ui/KeyTouch.h"

namespace {

using engine::Key;
using Target = StageKeyboard::Target;

// Below the services' own views (advertisements draw over the game, and over the ring).
constexpr int kRingOrder = 50;
const engine::Color kRing{1.0f, 0.84f, 0.1f, 1};
const engine::Color kPicked{0.2f, 0.8f, 1.0f, 1};
const engine::Color kPickedFill{0.2f, 0.8f, 1.0f, 0.22f};
const engine::Color kEdge{0, 0, 0, 0.6f};

bool IsArrow(Key key) { return key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down; }

// The four sides of a rectangle `thickness` wide, inside it.
void Frame(engine::OverlayPainter& p, const engine::PixelRect& r, float thickness, engine::Color color) {
  p.FillRect({r.x, r.y, r.width, thickness}, color);
  p.FillRect({r.x, r.y + r.height - thickness, r.width, thickness}, color);
  // The upright sides leave out the corners that the top and bottom already fill; painted twice, a
  // translucent colour such as kEdge would show darker there. A 100 x 50 frame 4 thick gets sides
  // 42 high.
  p.FillRect({r.x, r.y + thickness, thickness, r.height - 2 * thickness}, color);
  p.FillRect({r.x + r.width - thickness, r.y + thickness, thickness, r.height - 2 * thickness}, color);
}

engine::PixelRect Grown(const engine::PixelRect& r, float by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// The part of `r` on a screen of w x h pixels, so that a ring around a place at the edge shows
// all four of its sides.
engine::PixelRect OnScreen(const engine::PixelRect& r, float w, float h) {
  // A rectangle from x = -6 that is 100 wide becomes one from 0 that is 94 wide. One wholly
  // outside shrinks to zero size instead of a negative one.
  const float left = std::max(r.x, 0.0f), top = std::max(r.y, 0.0f);
  const float right = std::min(r.x + r.width, w), bottom = std::min(r.y + r.height, h);
  return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

}  // namespace

StageKeyboard::StageKeyboard(ScreenInGame& stage) : stage_(stage) {}

// The painter registered in ShowRing captures this object, so it must be removed before the object
// goes.
StageKeyboard::~StageKeyboard() {
  if (overlays_) overlays_->Remove(this);
}

// The node a finger would touch: the draggable inside a cell, or a slot's hit box. Null for an
// index out of range, an empty handle or a missing part, so callers that dereference the result
// must have passed the target through IsTarget first.
engine::Node* StageKeyboard::TouchNode(const Target& target) const {
  if (target.kind == Target::Kind::Cell) {
    if (target.index < 0 || size_t(target.index) >= stage_._soundUIItemList.size()) return nullptr;
    SoundUIItem* cell = stage_._soundUIItemList[size_t(target.index)].get();
    auto* drag = cell ? cell->node()->GetComponentInChildren<SoundUIItemDraggable>(true) : nullptr;
    return drag ? drag->node() : nullptr;
  }
  if (target.index < 0 || size_t(target.index) >= stage_._midiControllerList.size()) return nullptr;
  MidiController* slot = stage_._midiControllerList[size_t(target.index)].get();
  return slot && slot->Hitbox ? slot->Hitbox->node() : nullptr;
}

bool StageKeyboard::IsTarget(const Target& target) const {
  engine::Node* node = TouchNode(target);
  if (!node || !node->active_in_hierarchy()) return false;
  const std::optional<engine::Vec2> at = KeyTouch::CentreOf(*node);
  // A touch there must reach the stage: not a popup, an overlay frame or anything else over it.
  return at && KeyTouch::ReachesOrNothing(*at, *stage_.node());
}

// Cells come before slots, each in list order. This is the order Tab walks.
std::vector<Target> StageKeyboard::Targets() const {
  std::vector<Target> out;
  for (size_t i = 0; i < stage_._soundUIItemList.size(); ++i)
    if (Target t{Target::Kind::Cell, int(i)}; IsTarget(t)) out.push_back(t);
  for (size_t i = 0; i < stage_._midiControllerList.size(); ++i)
    if (Target t{Target::Kind::Slot, int(i)}; IsTarget(t)) out.push_back(t);
  return out;
}

// `from` must be a current target. It is also the answer when nothing lies in that direction, so
// the focus then stays put.
Target StageKeyboard::Nearest(const std::vector<Target>& targets, const Target& from, Key direction) const {
  const std::optional<engine::PixelRect> origin = KeyTouch::ScreenRectOf(*TouchNode(from));
  if (!origin) return from;
  const bool sideways = direction == Key::Left || direction == Key::Right;
  Target best = from;
  float best_score = std::numeric_limits<float>::infinity();
  for (const Target& t : targets) {
    if (t == from) continue;
    const std::optional<engine::PixelRect> r = KeyTouch::ScreenRectOf(*TouchNode(t));
    if (!r) continue;
    // Window pixels, y down.
    const engine::Vec2 d = r->center() - origin->center();
    const float ahead = direction == Key::Right  ? d.x
                        : direction == Key::Left ? -d.x
                        : direction == Key::Down ? d.y
                                                 : -d.y;
    const float aside = std::fabs(sideways ? d.y : d.x);
    // Drops whatever is level with the origin or behind it; the half pixel absorbs rounding in the
    // layout.
    if (ahead <= 0.5f) continue;
    // Left and right stay in the row (the rects share some height); up and down go to what lies
    // ahead within 45 degrees, so the palette's last row and the slot rows above it connect.
    if (sideways ? (r->y > origin->y + origin->height || r->y + r->height < origin->y) : aside > ahead) continue;
    // Straight ahead counts, sideways twice as much.
    const float score = ahead + 2 * aside;
    // For Up, a target 40 ahead and 30 aside scores 100 and loses to one 90 straight ahead. On a
    // tie the earlier target in the list stays.
    if (score < best_score) {
      best_score = score;
      best = t;
    }
  }
  return best;
}

bool StageKeyboard::MoveFocus(Key key, bool backwards) {
  const std::vector<Target> targets = Targets();
  if (targets.empty()) return false;
  auto at = focus_ ? std::find(targets.begin(), targets.end(), *focus_) : targets.end();
  // Without a focus, or when the focused place is no longer a target, the key only sets a starting
  // point: the last target for Shift+Tab, the first for any other key.
  if (at == targets.end()) {
    SetFocus(key == Key::Tab && backwards ? targets.back() : targets.front(), picked_);
    return true;
  }
  if (key == Key::Tab) {
    const size_t n = targets.size(), i = size_t(at - targets.begin());
    // Adding n before taking 1 keeps the unsigned index from wrapping below zero: with 5 targets,
    // going back from 0 gives (0 + 4) % 5 = 4.
    SetFocus(targets[backwards ? (i + n - 1) % n : (i + 1) % n], picked_);
    return true;
  }
  // An arrow with nothing ahead still counts as used, so the ring shows where the focus is.
  SetFocus(Nearest(targets, *at, key), picked_);
  return true;
}

// On a cell, Enter picks it, or drops the pick if it was already picked. On a slot it needs a pick
// and carries that cell there.
bool StageKeyboard::Place(engine::EventSystem& events) {
  if (!focus_ || !IsTarget(*focus_)) return false;
  if (focus_->kind == Target::Kind::Cell) {
    // Picking is the keyboard's own: the touch comes with the placement.
    SetFocus(focus_, picked_ == focus_ ? std::nullopt : focus_);
    return true;
  }
  if (!picked_) return false;
  const Target cell = *picked_;
  if (!IsTarget(cell)) {
    SetFocus(focus_, std::nullopt);  // the cell left the palette, or something covers it now
    return true;
  }
  engine::Node* drag_node = TouchNode(cell);
  auto* drag = drag_node->GetComponent<SoundUIItemDraggable>();
  MidiController* slot = stage_._midiControllerList[size_t(focus_->index)].get();
  engine::Camera* camera = engine::Camera::main();
  const std::optional<engine::Vec2> from = KeyTouch::CentreOf(*drag_node);
  if (!drag || !camera || !from) return false;
  // The dragged icon rides at its offset from the finger and drops where it is: the finger goes
  // where the icon lands on the middle of the slot's hit box.
  const auto corners = slot->Hitbox->GetWorldCorners();
  const engine::Vec3 middle = (corners[0] + corners[2]) * 0.5f;
  // OnDrag adds the offset back. For a middle at (4, 2) and the offset (1.5, -0.3), the finger
  // goes to (2.5, 2.3) and the icon lands on (4, 2).
  const engine::Vec2 to = camera->WorldToScreen({middle.x - drag->_offset.x, middle.y - drag->_offset.y, middle.z});
  // The drag runs the same handlers as a finger's, so CheckDrop still decides whether the slot
  // takes the sound. A drag that could not be made keeps the pick; one that was made clears it
  // even if the slot refused.
  if (!events.Drag(*from, to)) return false;
  SetFocus(focus_, std::nullopt);
  return true;
}

bool StageKeyboard::PressControl(Key key, engine::EventSystem& events) {
  if (!focus_ || focus_->kind != Target::Kind::Slot || !IsTarget(*focus_)) return false;
  MidiController* slot = stage_._midiControllerList[size_t(focus_->index)].get();
  if (key == Key::M) return KeyTouch::TapButton(events, slot->_btnMute.get());
  if (key == Key::S) return KeyTouch::TapButton(events, slot->_btnSolo.get());
  // The second remove button is tried only when the first could not be tapped, so one key press
  // removes once.
  return KeyTouch::TapButton(events, slot->_btnRemove.get()) || KeyTouch::TapButton(events, slot->_btnRemoveBig.get());
}

bool StageKeyboard::OnKey(const engine::KeyEvent& key, engine::EventSystem& events) {
  // Moving may repeat while a key is held; acting may not.
  if (key.repeat && !IsArrow(key.key) && key.key != Key::Tab) return false;
  bool used = false;
  if (IsArrow(key.key) || key.key == Key::Tab) used = MoveFocus(key.key, key.shift);
  else if (key.key == Key::Enter) used = Place(events);
  else if (key.key == Key::M || key.key == Key::S || key.key == Key::Delete || key.key == Key::Backspace)
    used = PressControl(key.key, events);
  else if (key.key == Key::Escape && picked_) {
    // Escape is used only while a cell is picked; otherwise it is returned as unused and the focus
    // stays.
    SetFocus(focus_, std::nullopt);
    used = true;
  }
  if (used) ShowRing();
  return used;
}

void StageKeyboard::SetFocus(std::optional<Target> focus, std::optional<Target> picked) {
  // An unchanged state raises no record, for example an arrow pressed at the edge of the stage.
  if (focus == focus_ && picked == picked_) return;
  focus_ = focus;
  picked_ = picked;
  StageEvents::Of(stage_.engine()).Record("focus", [&] {
    auto kind = [](const Target& t) { return t.kind == Target::Kind::Cell ? "cell" : "slot"; };
    engine::Json fields = engine::Json::object();
    fields["target"] = focus_ ? engine::Json(kind(*focus_)) : engine::Json();
    fields["index"] = focus_ ? engine::Json(focus_->index) : engine::Json();
    fields["picked"] = picked_ ? engine::Json(picked_->index) : engine::Json();
    return fields;
  });
}

void StageKeyboard::ShowRing() {
  // Read after the key's action has run, so a press made by the action itself cannot hide the
  // ring. The painter is added once and stays until destruction; ring_shown decides whether it
  // draws.
  presses_at_key_ = stage_.engine().input().presses();
  ring_used_ = true;
  if (overlays_) return;
  overlays_ = engine::Overlays::Shared(stage_.engine());
  overlays_->Add(this, kRingOrder, [this](engine::OverlayPainter& p) { Draw(p); });
}

// Any press counted since the last used key hides the ring until another key is used.
bool StageKeyboard::ring_shown() const { return ring_used_ && stage_.engine().input().presses() == presses_at_key_; }

void StageKeyboard::Draw(engine::OverlayPainter& p) const {
  if (!ring_shown() || !stage_.IsShowing()) return;
  // One 320th of the height, but at least 3 pixels: 1920 gives 6, and 960 or less gives 3.
  const float thickness = std::max(3.0f, float(p.height()) / 320.0f);
  auto rect_of = [this](const std::optional<Target>& t) -> std::optional<engine::PixelRect> {
    // Tested at each draw, so a ring disappears while a popup covers its place and returns
    // afterwards.
    if (!t || !IsTarget(*t)) return std::nullopt;
    return KeyTouch::ScreenRectOf(*TouchNode(*t));
  };
  const float w = float(p.width()), h = float(p.height());
  if (auto picked = rect_of(picked_)) {
    p.FillRect(*picked, kPickedFill);
    Frame(p, OnScreen(Grown(*picked, thickness), w, h), thickness, kPicked);
  }
  if (auto focus = rect_of(focus_)) {
    // Grown by two thicknesses against one for the pick, so both rings can be seen on the same
    // cell. The pixel kept free at the right and bottom leaves room for the dark edge there.
    const engine::PixelRect ring = OnScreen(Grown(*focus, 2 * thickness), w - 1, h - 1);
    // The edge goes first, one pixel further out and two thicker, so the ring painted over it
    // keeps a dark line on both sides: 6 pixels of colour on a band of 8.
    Frame(p, Grown(ring, 1), thickness + 2, kEdge);
    Frame(p, ring, thickness, kRing);
  }
}
