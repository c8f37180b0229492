// Keys that stand for touches make those touches: where a finger on a node lands, whether a touch
// there would reach the node (nothing drawn over it takes it: no other element, no advertisement
// over the game), and a tap on a button as a finger's.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/render/Overlay.h"

namespace engine {
class Button;
class EventSystem;
class Node;
}  // namespace engine

namespace KeyTouch {

// The window pixel at the centre of the node's rect; nothing without a rect on a canvas.
std::optional<engine::Vec2> CentreOf(const engine::Node& node);
// The node's rect on screen, in window pixels; nothing without a rect on a canvas.
std::optional<engine::PixelRect> ScreenRectOf(const engine::Node& node);
// Whether the topmost element that takes touches at `at` is `node` or lies inside it.
bool Reaches(engine::Vec2 at, const engine::Node& node);
// Whether a touch at `at` reaches `node` or lands where nothing takes touches.
bool ReachesOrNothing(engine::Vec2 at, const engine::Node& node);
// Taps the centre of the button's rect as a finger would, when the button is active and a touch
// there reaches it; false, touching nothing, otherwise.
bool TapButton(engine::EventSystem& events, const engine::Button* button);

}  // namespace KeyTouch
