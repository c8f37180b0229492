// What the animated popups share: the pop-in and pop-out of their panel, and its place at the
// portrait or the landscape anchor by the screen's orientation.
#pragma once

#include <functional>

#include "engine/core/Object.h"

namespace engine {
class Node;
class RectTransform;
}  // namespace engine

namespace PopupMotion {

// Kills the panel's tweens, sets its scale to 0 and scales it to 1 over `seconds`, easing back-out.
void PopIn(engine::RectTransform* panel, double seconds);
// Kills the panel's tweens, sets its scale to 1 and scales it to 0 over `seconds`, easing back-in;
// `done` runs when that ends. Without a panel `done` runs at once.
void PopOut(engine::RectTransform* panel, double seconds, std::function<void()> done);
// Whether the pop-in is over and no pop-out has begun: the panel's horizontal scale is exactly 1.
bool IsSettled(const engine::RectTransform* panel);
// Places the panel's pivot on the anchor's world position: `portrait` in upright portrait, else
// `landscape`. A missing anchor leaves the panel where it is.
void MoveToAnchor(engine::RectTransform* panel, const engine::Node* portrait, const engine::Node* landscape);

}  // namespace PopupMotion
