// Look-ups, curve easing and the shape geometry of skeleton attachments.
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Finds skeleton parts by name, eases the progress between keys, and generates the triangles that
// attachments draw. Ellipses and both kinds of rectangle are laid out around the origin, then
// turned and moved into place, while a polygon keeps its given points and is cut into triangles by
// ear clipping. Pictures reuse the rectangle's geometry, and atlas regions reuse the picture's,
// each replacing the type and uvs. Nothing here keeps state between calls.
constexpr float kPi = 3.14159265358979323846f;

// Twice the signed area of triangle o, a, b: positive when they turn counter-clockwise with y up.
// For (0,0), (1,0), (0,1) it is 1; swapping the last two gives -1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Turns by `degrees` about the origin, then moves by `offset`.
void Place(std::vector<Vec2>& points, Vec2 offset, float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  // Rotating before moving turns a shape about its own centre. With 90 degrees and offset (5,0),
  // the point (1,0) ends at (5,1).
  for (Vec2& p : points) p = Vec2(p.x * c - p.y * s + offset.x, p.x * s + p.y * c + offset.y);
}

// A fan around vertex 0 over the outline vertices 1..n.
void FanIndices(int outline_count, std::vector<int>& indices) {
  for (int i = 0; i < outline_count; ++i) {
    indices.push_back(0);
    indices.push_back(1 + i);
    // The modulo closes the ring: three outline vertices give (0,1,2), (0,2,3) and (0,3,1).
    indices.push_back(1 + (i + 1) % outline_count);
  }
}

AttachmentData Shape(std::string name, AttachmentType type, Color color) {
  AttachmentData a;
  a.name = std::move(name);
  a.type = type;
  a.color = color;
  return a;
}

// Must run after the vertices are filled in, since their count decides how many uvs are made.
void FlatUvs(AttachmentData& a) { a.uvs.assign(a.vertices.size(), Vec2()); }

bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  // Each segment's ends must lie strictly on opposite sides of the other's line. Touching or
  // collinear ends give a zero and do not count as crossing.
  float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool SelfCrossing(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    // Starting two edges on skips the next edge, which shares a corner with edge i. A four-point
    // outline therefore tests only edges 0 with 2 and 1 with 3.
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours share a corner
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  }
  return false;
}

// Expects a, b, c counter-clockwise; points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a simple polygon; false when no ear can be found.
bool Triangulate(const std::vector<Vec2>& p, std::vector<int>& indices) {
  int n = static_cast<int>(p.size());
  float area = 0;
  // The shoelace sum gives twice the area, and its sign tells the winding.
  for (int i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  if (std::abs(area) < 1e-6f) return false;
  std::vector<int> left(n);
  // Clockwise input is walked backwards, because the corner and inside tests below assume
  // counter-clockwise order. The indices still refer to the points as given.
  for (int i = 0; i < n; ++i) left[i] = area > 0 ? i : n - 1 - i;  // counter-clockwise order
  while (left.size() > 3) {
    bool clipped = false;
    int m = static_cast<int>(left.size());
    for (int i = 0; i < m && !clipped; ++i) {
      int a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
      if (Cross(p[a], p[b], p[c]) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (int k : left) {
        if (k == a || k == b || k == c) continue;
        // A remaining vertex inside the candidate means that cutting it off would cover ground
        // outside the polygon or overlap later triangles.
        if (InTriangle(p[k], p[a], p[b], p[c])) empty = false;
      }
      if (!empty) continue;
      indices.insert(indices.end(), {a, b, c});
      // Shortens the list that `m` was measured from, so the scan must stop and restart with a
      // fresh count.
      left.erase(left.begin() + i);
      clipped = true;
    }
    // `indices` may already hold some triangles at this point, so callers must discard it on
    // false.
    if (!clipped) return false;
  }
  indices.insert(indices.end(), {left[0], left[1], left[2]});
  return true;
}

// One coordinate of the cubic. The end points are fixed at 0 and 1, so the first term vanishes and
// the last is just s cubed.
float BezierCoord(float s, float p1, float p2) {
  float u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// The derivative of BezierCoord with respect to s, used for the Newton steps.
float BezierSlope(float s, float p1, float p2) {
  float u = 1 - s;
  return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

int SlotData::FindAttachment(std::string_view attachment_name) const {
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachments[i].name == attachment_name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindBone(std::string_view bone_name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == bone_name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindSlot(std::string_view slot_name) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == slot_name) return static_cast<int>(i);
  return -1;
}

// The pointer goes into `animations` and is good only while that vector is unchanged.
const AnimationData* SkeletonData::FindAnimation(std::string_view animation_name) const {
  for (const AnimationData& a : animations)
    if (a.name == animation_name) return &a;
  return nullptr;
}

float Curve::Apply(float t) const {
  if (type == CurveType::Linear) return t;
  // Progress stays at 0, holding the earlier key's value, and jumps to 1 only at the next key.
  if (type == CurveType::Stepped) return t >= 1 ? 1.0f : 0.0f;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Find the curve parameter whose x is t (Newton, then bisection when the slope is too flat), then its y.
  float s = t;
  for (int i = 0; i < 6; ++i) {
    float err = BezierCoord(s, x1, x2) - t;
    if (std::abs(err) < 1e-6f) return BezierCoord(s, y1, y2);
    float slope = BezierSlope(s, x1, x2);
    // Dividing by a nearly flat slope would throw the guess far off, so bisection takes over.
    if (std::abs(slope) < 1e-6f) break;
    s = std::clamp(s - err / slope, 0.0f, 1.0f);
  }
  // Also reached when six Newton steps do not converge. Halving works because x never falls as s
  // grows while x1 and x2 lie within 0..1; 24 halvings narrow the range to about 6e-8.
  float lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 24; ++i) {
    s = (lo + hi) * 0.5f;
    if (BezierCoord(s, x1, x2) < t) lo = s;
    else hi = s;
  }
  // The result is not clamped: y1 or y2 outside 0..1 can make the motion overshoot.
  return BezierCoord(s, y1, y2);
}

AttachmentData MakeRectangle(std::string name, float width, float height, Color color, Vec2 offset, float rotation) {
  AttachmentData a = Shape(std::move(name), AttachmentType::Rectangle, color);
  float hw = width / 2, hh = height / 2;
  // MakeSprite and MakeRegion list their uvs in this corner order, so changing it would turn or
  // mirror pictures.
  a.vertices = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
  Place(a.vertices, offset, rotation);
  a.indices = {0, 1, 2, 0, 2, 3};
  FlatUvs(a);
  return a;
}

AttachmentData MakeEllipse(std::string name, float width, float height, Color color, Vec2 offset, int segments) {
  AttachmentData a = Shape(std::move(name), AttachmentType::Ellipse, color);
  segments = std::max(segments, 3);
  // The centre must be vertex 0, since FanIndices builds each triangle from it.
  a.vertices.push_back({});
  for (int i = 0; i < segments; ++i) {
    float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    a.vertices.push_back({std::cos(angle) * width / 2, std::sin(angle) * height / 2});
  }
  Place(a.vertices, offset, 0);
  FanIndices(segments, a.indices);
  FlatUvs(a);
  return a;
}

AttachmentData MakeRoundedRectangle(std::string name, float width, float height, float radius, Color color, Vec2 offset,
                                    float rotation, int corner_segments) {
  AttachmentData a = Shape(std::move(name), AttachmentType::RoundedRectangle, color);
  float hw = width / 2, hh = height / 2;
  // A larger radius would make the corner arcs overlap: a 10 by 4 rectangle asked for radius 3
  // gets 2.
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  corner_segments = std::max(corner_segments, 1);
  // Listed counter-clockwise from the top right, matching the quarter turn that each corner's
  // angles start from.
  const Vec2 centres[4] = {{hw - radius, hh - radius},
                           {-hw + radius, hh - radius},
                           {-hw + radius, -hh + radius},
                           {hw - radius, -hh + radius}};
  a.vertices.push_back({});
  for (int corner = 0; corner < 4; ++corner) {
    // Includes both ends of the arc, so 4 segments give 5 points per corner: 20 outline points
    // and, with the centre, 21 vertices.
    for (int i = 0; i <= corner_segments; ++i) {
      float angle =
          kPi / 2 * (static_cast<float>(corner) + static_cast<float>(i) / static_cast<float>(corner_segments));
      a.vertices.push_back(centres[corner] + Vec2(std::cos(angle), std::sin(angle)) * radius);
    }
  }
  Place(a.vertices, offset, rotation);
  FanIndices(static_cast<int>(a.vertices.size()) - 1, a.indices);
  FlatUvs(a);
  return a;
}

bool MakePolygon(std::string name, const std::vector<Vec2>& points, Color color, AttachmentData& out) {
  if (points.size() < 3 || SelfCrossing(points)) return false;
  std::vector<int> indices;
  // Triangulating into a local list keeps `out` untouched on failure.
  if (!Triangulate(points, indices)) return false;
  out = Shape(std::move(name), AttachmentType::Polygon, color);
  out.vertices = points;
  out.indices = std::move(indices);
  FlatUvs(out);
  return true;
}

AttachmentData MakeSprite(std::string name, std::string sprite_path, float width, float height, Vec2 offset,
                          float rotation, Color tint) {
  AttachmentData a = MakeRectangle(std::move(name), width, height, tint, offset, rotation);
  a.type = AttachmentType::Sprite;
  a.sprite = std::move(sprite_path);
  a.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return a;
}

AttachmentData MakeRegion(std::string name, const AtlasData& atlas, const AtlasRegion& region, float width,
                          float height, Vec2 offset, float rotation, Color tint) {
  AttachmentData a = MakeSprite(std::move(name), atlas.path, width, height, offset, rotation, tint);
  a.type = AttachmentType::Region;
  // The lower bound of 1 avoids dividing by zero when the atlas has no size.
  const float w = float(std::max(atlas.width, 1)), h = float(std::max(atlas.height, 1));
  // Pixels become fractions of the picture: in a 256 pixel wide atlas, x 64 and width 32 give u
  // from 0.25 to 0.375.
  const float u0 = float(region.x) / w, u1 = float(region.x + region.width) / w;
  const float v0 = float(region.y) / h, v1 = float(region.y + region.height) / h;
  // The same corner order as a whole sprite: top-left, top-right, bottom-right, bottom-left.
  a.uvs = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  return a;
}

const AtlasRegion* AtlasData::Find(std::string_view name) const {
  for (const AtlasRegion& region : regions)
    if (region.name == name) return &region;
  return nullptr;
}

}  // namespace engine
