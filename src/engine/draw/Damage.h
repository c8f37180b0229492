// What of a kept frame must be drawn again. A software target keeps last frame's pixels; a pixel no
// changed op touches (in this frame's list or the last one's) already shows what drawing it again
// would give, so only the rectangles around the changes are drawn, each through a clip.
#pragma once

#include <vector>

#include "engine/draw/DrawList.h"

namespace engine {

// Disjoint rectangles within `frame` covering every pixel that an op of `now` or of `last` touches
// and that the two lists draw differently: the ops are matched by position when both lists are as
// long, else by their common beginning and end (everything between them counts as changed). Each op
// that is not exact when clipped and reaches into a rectangle lies wholly inside it. Empty when the
// lists draw the same; `frame` alone when most of the frame changed.
std::vector<PixelBox> FindDamage(const DrawList& now, const DrawList& last, const PixelBox& frame);

// Grows and merges `rects` (clipped to `frame`) until no two overlap and every op of `ops` that is not
// exact when clipped either misses a rectangle or lies inside it; `frame` alone when they cover most
// of it.
std::vector<PixelBox> SettleDamage(std::vector<PixelBox> rects, const DrawList& ops, const PixelBox& frame);

}  // namespace engine
