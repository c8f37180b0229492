#include "engine/draw/Damage.h"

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

int64_t Area(const PixelBox& r) { return int64_t(r.w) * int64_t(r.h); }

// Merges rectangles that overlap, or nearly fill their union, until none do. True if any merged.
bool MergeAll(std::vector<PixelBox>& rects) {
  bool merged_any = false;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const PixelBox u = Union(rects[i], rects[j]);
        if (!Overlap(rects[i], rects[j]) && Area(u) > Area(rects[i]) + Area(rects[j]) + kMergeSlack) continue;
        rects[i] = u;
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        merged = merged_any = true;
      }
  }
  return merged_any;
}

// Grows each rectangle over the inexact ops that reach into it. True if any grew.
bool GrowOverInexact(std::vector<PixelBox>& rects, const DrawList& ops, const PixelBox& frame) {
  bool grew = false;
  for (size_t i = 0; i < ops.size(); ++i) {
    const DrawList::Op& op = ops[i];
    if (op.exact_when_clipped || op.bounds.empty()) continue;
    PixelBox bounds;
    if (!Intersect(op.bounds, frame, bounds)) continue;
    for (PixelBox& r : rects)
      if (Overlap(r, bounds) && !r.Contains(bounds)) {
        r = Union(r, bounds);
        grew = true;
      }
  }
  return grew;
}

void AddBounds(std::vector<PixelBox>& rects, const DrawList::Op& op) {
  if (!op.bounds.empty()) rects.push_back(op.bounds);
}

}  // namespace

std::vector<PixelBox> SettleDamage(std::vector<PixelBox> rects, const DrawList& ops, const PixelBox& frame) {
  std::vector<PixelBox> clipped;
  for (const PixelBox& r : rects) {
    PixelBox c;
    if (Intersect(r, frame, c)) clipped.push_back(c);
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
  for (const PixelBox& r : clipped) area += Area(r);
  if (area * 100 > Area(frame) * kMostDamagePercent) return {frame};
  return clipped;
}

std::vector<PixelBox> FindDamage(const DrawList& now, const DrawList& last, const PixelBox& frame) {
  std::vector<PixelBox> rects;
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
