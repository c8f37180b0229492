#include "engine/render/Damage.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

// Past this share of the frame, one whole redraw is cheaper than many clipped ones.
constexpr int64_t kMostDamagePercent = 60;
// Two rectangles become one when their union wastes no more than this many pixels: fewer, larger
// rectangles mean fewer clipped draws of the ops over them.
constexpr int64_t kMergeSlack = 2048;
// Merging looks at every pair: past this many rectangles they become the one around them all.
constexpr size_t kMostRects = 48;

int64_t Area(const SDL_Rect& r) { return int64_t(r.w) * int64_t(r.h); }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Merges rectangles that overlap, or nearly fill their union, until none do. True if any merged.
bool MergeAll(std::vector<SDL_Rect>& rects) {
  bool merged_any = false;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const SDL_Rect u = Union(rects[i], rects[j]);
        if (!SDL_HasIntersection(&rects[i], &rects[j]) && Area(u) > Area(rects[i]) + Area(rects[j]) + kMergeSlack)
          continue;
        rects[i] = u;
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        merged = merged_any = true;
      }
  }
  return merged_any;
}

// Grows each rectangle over the inexact ops that reach into it. True if any grew.
bool GrowOverInexact(std::vector<SDL_Rect>& rects, const DrawList& ops, const SDL_Rect& frame) {
  bool grew = false;
  for (size_t i = 0; i < ops.size(); ++i) {
    const DrawList::Op& op = ops[i];
    if (op.exact_when_clipped || op.bounds.w <= 0 || op.bounds.h <= 0) continue;
    SDL_Rect bounds;
    if (!SDL_IntersectRect(&op.bounds, &frame, &bounds)) continue;
    for (SDL_Rect& r : rects)
      if (SDL_HasIntersection(&r, &bounds) && !Contains(r, bounds)) {
        r = Union(r, bounds);
        grew = true;
      }
  }
  return grew;
}

void AddBounds(std::vector<SDL_Rect>& rects, const DrawList::Op& op) {
  if (op.bounds.w > 0 && op.bounds.h > 0) rects.push_back(op.bounds);
}

}  // namespace

std::vector<SDL_Rect> SettleDamage(std::vector<SDL_Rect> rects, const DrawList& ops, const SDL_Rect& frame) {
  std::vector<SDL_Rect> clipped;
  for (const SDL_Rect& r : rects) {
    SDL_Rect c;
    if (SDL_IntersectRect(&r, &frame, &c)) clipped.push_back(c);
  }
  if (clipped.size() > kMostRects) {
    for (size_t i = 1; i < clipped.size(); ++i) clipped[0] = Union(clipped[0], clipped[i]);
    clipped.resize(1);
  }
  // Each round grows or merges something (or stops): rectangles only grow, and merges leave fewer.
  for (;;) {
    const bool merged = MergeAll(clipped);
    const bool grew = GrowOverInexact(clipped, ops, frame);
    if (!merged && !grew) break;
  }
  int64_t area = 0;
  for (const SDL_Rect& r : clipped) area += Area(r);
  if (area * 100 > Area(frame) * kMostDamagePercent) return {frame};
  return clipped;
}

std::vector<SDL_Rect> FindDamage(const DrawList& now, const DrawList& last, const SDL_Rect& frame) {
  std::vector<SDL_Rect> rects;
  if (now.size() == last.size()) {
    for (size_t i = 0; i < now.size(); ++i)
      if (!now.Same(i, last, i)) {
        AddBounds(rects, now[i]);
        AddBounds(rects, last[i]);
      }
  } else {
    const size_t shorter = std::min(now.size(), last.size());
    const size_t head = now.CommonPrefix(last);
    size_t tail = 0;
    while (tail < shorter - head && now.Same(now.size() - 1 - tail, last, last.size() - 1 - tail)) ++tail;
    for (size_t i = head; i + tail < now.size(); ++i) AddBounds(rects, now[i]);
    for (size_t i = head; i + tail < last.size(); ++i) AddBounds(rects, last[i]);
  }
  return SettleDamage(std::move(rects), now, frame);
}

}  // namespace engine
