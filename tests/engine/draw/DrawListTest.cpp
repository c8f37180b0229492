// The pixel boxes damage is reckoned in (an empty box shares and adds nothing) and what counts as the
// same op from one frame to the next.
#include <gtest/gtest.h>

#include "engine/draw/DrawList.h"

namespace engine {
namespace {

struct BoxCase {
  const char* name;
  PixelBox a, b;
  bool overlap;
  PixelBox intersection, box_union;
};

const BoxCase kBoxes[] = {
    {"overlapping", {0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, {0, 0, 15, 15}},
    {"touching edges share no pixel", {0, 0, 10, 10}, {10, 0, 5, 5}, false, {}, {0, 0, 15, 10}},
    {"one inside the other", {0, 0, 20, 20}, {5, 6, 2, 3}, true, {5, 6, 2, 3}, {0, 0, 20, 20}},
    {"apart", {0, 0, 4, 4}, {10, 10, 4, 4}, false, {}, {0, 0, 14, 14}},
    {"an empty box adds nothing", {3, 4, 0, 9}, {10, 10, 4, 4}, false, {}, {10, 10, 4, 4}},
    {"two empty boxes", {3, 4, 0, 9}, {7, 7, 5, -1}, false, {}, {}},
};

TEST(PixelBox, OverlapIntersectionAndUnion) {
  for (const BoxCase& c : kBoxes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
    PixelBox both;
    EXPECT_EQ(Intersect(c.a, c.b, both), c.overlap);
    EXPECT_EQ(both, c.intersection);
    EXPECT_EQ(Union(c.a, c.b), c.box_union);
    EXPECT_EQ(Union(c.b, c.a), c.box_union);
  }
}

// Ops match only when they would draw the same: the same kind, texture, colour, points and texture
// coordinates (a mesh: its vertices and triangles).
TEST(DrawList, OpsAreTheSameOnlyWhenTheyDrawTheSame) {
  const Vec2 square[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const Vec2 moved[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0.5f}};
  const DrawVertex triangle[] = {
      {{0, 0}, {255, 0, 0, 255}, {0, 0}}, {{9, 0}, {255, 0, 0, 255}, {1, 0}}, {{0, 9}, {255, 0, 0, 255}, {0, 1}}};
  const int indices[] = {0, 1, 2};
  const Rgba8 red{255, 0, 0, 255};
  DrawList list;
  list.AddFan(TextureRef{1}, square, square, red, {});               // 0
  list.AddFan(TextureRef{1}, square, square, red, {});               // 1: as 0
  list.AddFan(TextureRef{2}, square, square, red, {});               // 2: another picture
  list.AddFan(TextureRef{1}, moved, square, red, {});                // 3: a point moved
  list.AddFan(TextureRef{1}, square, moved, red, {});                // 4: a texture coordinate moved
  list.AddFan(TextureRef{1}, square, square, {255, 0, 0, 254}, {});  // 5: another colour
  list.AddMesh(TextureRef{1}, triangle, indices, {});                // 6: a mesh
  list.AddMesh(TextureRef{1}, triangle, indices, {});                // 7: as 6
  EXPECT_TRUE(list.Same(0, list, 1));
  for (size_t other : {2u, 3u, 4u, 5u, 6u}) EXPECT_FALSE(list.Same(0, list, other)) << other;
  EXPECT_TRUE(list.Same(6, list, 7));

  DrawList prefix;
  prefix.AssignPrefix(list, 2);
  EXPECT_TRUE(prefix.SameAs(list, 2));
  EXPECT_EQ(prefix.CommonPrefix(list), 2u);
  EXPECT_FALSE(list.SameAs(prefix, 2)) << "the longer list holds more";
}

}  // namespace
}  // namespace engine
