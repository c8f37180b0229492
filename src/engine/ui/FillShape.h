// The exact outline of a partly filled image, in the rect's normalised space (0..1, y up). The shape
// is a fan around its first point: a horizontal or vertical fill is a quad, a radial fill is the rect
// cut by the swept sector, hub first.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"

namespace engine {

// Empty when nothing is filled; the whole rect for a fill amount of 1 or more.
std::vector<Vec2> FillOutline(FillMethod method, int origin, float amount, bool clockwise);

}  // namespace engine
