// Skeleton data: the setup pose (bones, slots with their attachments) and the keyed animations.
// Read-only once built; shared by every SkeletonAnimation that plays it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One bone of the setup pose, in its parent's space (skeleton units; y up; degrees counter-clockwise).
struct BoneData {
  std::string name;
  int parent = -1;  // index of the parent bone, always lower than this bone's index; -1 for a root
  float x = 0, y = 0;
  float rotation = 0;
  float scale_x = 1, scale_y = 1;
  float length = 0;  // informational: how far the bone reaches along its x axis
};

// The kinds of attachment: four flat shapes, a picture, and a region of the skeleton's atlas.
enum class AttachmentType { Rectangle, Ellipse, Polygon, RoundedRectangle, Sprite, Region };

// A rectangle of the atlas picture, in pixels from its top-left corner.
struct AtlasRegion {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// One picture holding the painted parts of a skeleton, so the whole figure draws from one texture.
struct AtlasData {
  std::string path;           // picture resource path; empty when the skeleton has no atlas
  int width = 0, height = 0;  // the picture's size in pixels
  std::vector<AtlasRegion> regions;

  // The region with this name, or null.
  const AtlasRegion* Find(std::string_view name) const;
};

// Something a slot shows: a flat-coloured shape, a picture or an atlas region, as triangles in the
// bone's space.
struct AttachmentData {
  std::string name;
  AttachmentType type = AttachmentType::Rectangle;
  Color color;         // the shape's colour, or the picture's tint
  std::string sprite;  // picture resource path; empty for shapes
  std::vector<Vec2> vertices;
  std::vector<Vec2> uvs;  // one per vertex; (0,0) is the picture's top-left corner
  std::vector<int> indices;
};

// A slot draws one of its attachments (or none) on a bone; slots draw in the order they are listed.
struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  int attachment = -1;  // index into attachments shown in the setup pose; -1 shows nothing
  std::vector<AttachmentData> attachments;

  // Index of the attachment with this name, or -1.
  int FindAttachment(std::string_view name) const;
};

// How a timeline moves from one key to the next.
enum class CurveType { Linear, Stepped, Bezier };

// How a key moves towards the next one. A bezier is a cubic from (0,0) to (1,1) with two control points
// (x1, y1) and (x2, y2), x1 and x2 within 0..1, as in CSS timing functions.
struct Curve {
  CurveType type = CurveType::Linear;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;

  // Straight interpolation (the default).
  static Curve Linear() { return {}; }
  // Holds the key's value until the next key.
  static Curve Stepped() { return {CurveType::Stepped}; }
  // Eases along the cubic with control points (x1, y1) and (x2, y2).
  static Curve Bezier(float x1, float y1, float x2, float y2) { return {CurveType::Bezier, x1, y1, x2, y2}; }
  // Maps the linear progress 0..1 between two keys to the eased progress.
  float Apply(float t) const;
};

// A rotation key (degrees).
struct FloatKey {
  float time = 0;
  float value = 0;
  Curve curve;
};

// A translation or scale key.
struct Vec2Key {
  float time = 0;
  Vec2 value;
  Curve curve;
};

// A slot colour key.
struct ColorKey {
  float time = 0;
  Color value;
  Curve curve;
};

// Attachment swaps are always stepped.
struct AttachmentKey {
  float time = 0;
  int attachment = -1;  // index into the slot's attachments; -1 hides the slot
};

// Keyed changes of one bone, relative to its setup pose: rotate adds degrees, translate adds an
// offset, scale multiplies.
struct BoneTimelines {
  int bone = 0;
  std::vector<FloatKey> rotate;
  std::vector<Vec2Key> translate;
  std::vector<Vec2Key> scale;
};

// Keyed changes of one slot: its colour (replacing the setup colour) and which attachment it shows.
struct SlotTimelines {
  int slot = 0;
  std::vector<ColorKey> color;
  std::vector<AttachmentKey> attachment;
};

// A named animation: its duration and the timelines of the bones and slots it moves.
struct AnimationData {
  std::string name;
  float duration = 0;  // seconds; every key lies within it
  std::vector<BoneTimelines> bones;
  std::vector<SlotTimelines> slots;
};

// A whole skeleton; slots and timelines refer to bones, slots and attachments by index.
class SkeletonData {
 public:
  std::string name;
  AtlasData atlas;              // the picture region attachments come from
  std::vector<BoneData> bones;  // parents come before their children
  std::vector<SlotData> slots;  // in draw order
  std::vector<AnimationData> animations;

  // Index of the bone / slot with this name, or -1.
  int FindBone(std::string_view bone_name) const;
  int FindSlot(std::string_view slot_name) const;
  // The animation with this name, or null.
  const AnimationData* FindAnimation(std::string_view animation_name) const;
};

// Shape and picture geometry in bone space, shared by the JSON loader and the builder. `offset` and
// `rotation` place the shape's centre and turn it about that centre. `color` applies to every vertex.
AttachmentData MakeRectangle(std::string name, float width, float height, Color color, Vec2 offset = {},
                             float rotation = 0);
// An ellipse of the given full width and height, drawn as a fan of `segments` triangles (at least 3).
AttachmentData MakeEllipse(std::string name, float width, float height, Color color, Vec2 offset = {},
                           int segments = 24);
// A rectangle with quarter-circle corners of `radius` (clamped to half the shorter side), each corner
// drawn with `corner_segments` triangles.
AttachmentData MakeRoundedRectangle(std::string name, float width, float height, float radius, Color color,
                                    Vec2 offset = {}, float rotation = 0, int corner_segments = 4);
// A simple (not self-crossing) polygon, convex or not, in either winding. Returns false and leaves `out`
// untouched when the points cannot be triangulated (fewer than 3, all on one line, or crossing).
bool MakePolygon(std::string name, const std::vector<Vec2>& points, Color color, AttachmentData& out);
// A picture of the given size in skeleton units, centred on `offset`, tinted by `tint`.
AttachmentData MakeSprite(std::string name, std::string sprite_path, float width, float height, Vec2 offset = {},
                          float rotation = 0, Color tint = {});
// A region of `atlas` shown as a quad of the given size in skeleton units (two triangles), centred on
// `offset`, turned by `rotation` degrees and tinted by `tint`. The region must lie inside the atlas.
AttachmentData MakeRegion(std::string name, const AtlasData& atlas, const AtlasRegion& region, float width,
                          float height, Vec2 offset = {}, float rotation = 0, Color tint = {});

}  // namespace engine
