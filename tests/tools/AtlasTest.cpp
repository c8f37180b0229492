// Painting skeletons into atlases: every part becomes a two-triangle region over its own soft-edged
// picture, the quad covers the shape where it stood, and parts that look alike share a region.
#include <gtest/gtest.h>

#include <algorithm>

#include "artgen/Atlas.h"
#include "engine/anim/SkeletonJson.h"

namespace artgen {
namespace {

using nlohmann::json;

// Two equal eyes, a red square turned by 30 degrees, and a half-clear ellipse.
const json kShapes = json::parse(R"({
  "name": "face",
  "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 40}],
  "slots": [
    {"name": "eye_l", "bone": "head", "attachment": "eye",
     "attachments": [{"name": "eye", "type": "ellipse", "width": 20, "height": 30, "x": -15, "color": "#ffffff"}]},
    {"name": "eye_r", "bone": "head", "attachment": "eye",
     "attachments": [{"name": "eye", "type": "ellipse", "width": 20, "height": 30, "x": 15, "color": "#ffffff"},
                     {"name": "wink", "type": "rectangle", "width": 16, "height": 4, "x": 15, "color": "#101010"}]},
    {"name": "badge", "bone": "root", "attachment": "box",
     "attachments": [{"name": "box", "type": "rectangle", "width": 40, "height": 40, "rotation": 30, "color": "#ff0000"}]},
    {"name": "shadow", "bone": "root", "attachment": "shadow",
     "attachments": [{"name": "shadow", "type": "ellipse", "width": 80, "height": 12, "y": -30, "color": "#00000080"}]}
  ]
})");

struct Texel {
  int r, g, b, a;
};

Texel At(const PaintedSkeleton& p, int x, int y) {
  const uint8_t* t = &p.pixels[(size_t(y) * p.width + x) * 4];
  return {t[0], t[1], t[2], t[3]};
}

TEST(Atlas, EveryPartBecomesASoftEdgedRegionCoveringItsShape) {
  const engine::SkeletonLoadResult shapes = engine::ReadSkeletonJson(kShapes, "shapes");
  ASSERT_TRUE(shapes.ok()) << shapes.error;
  PaintedSkeleton painted = PaintSkeleton(kShapes, "art/face_atlas.png", 2.0f);
  ASSERT_EQ(painted.pixels.size(), size_t(painted.width) * painted.height * 4);
  const engine::SkeletonLoadResult read = engine::ReadSkeletonJson(painted.skeleton, "painted");
  ASSERT_TRUE(read.ok()) << read.error;
  const engine::SkeletonData& data = *read.data;
  EXPECT_EQ(data.atlas.path, "art/face_atlas.png");
  EXPECT_EQ(data.atlas.width, painted.width);
  EXPECT_EQ(data.atlas.height, painted.height);
  // The two eyes share one picture; the wink, the square and the shadow have their own.
  EXPECT_EQ(data.atlas.regions.size(), 4u);
  EXPECT_EQ(painted.skeleton["slots"][0]["attachments"][0]["region"],
            painted.skeleton["slots"][1]["attachments"][0]["region"]);

  for (size_t s = 0; s < data.slots.size(); ++s)
    for (size_t k = 0; k < data.slots[s].attachments.size(); ++k) {
      const engine::AttachmentData& region = data.slots[s].attachments[k];
      const engine::AttachmentData& shape = shapes.data->slots[s].attachments[k];
      SCOPED_TRACE(data.slots[s].name + "/" + region.name);
      EXPECT_EQ(region.type, engine::AttachmentType::Region);
      EXPECT_EQ(region.indices.size(), 6u);
      EXPECT_EQ(region.name, shape.name);
      // The quad holds the whole shape with room for its soft edge.
      for (const engine::Vec2& v : shape.vertices) {
        EXPECT_GT(v.x, region.vertices[0].x + 1);
        EXPECT_LT(v.x, region.vertices[1].x - 1);
        EXPECT_LT(v.y, region.vertices[0].y - 1);
        EXPECT_GT(v.y, region.vertices[2].y + 1);
      }
      // Its middle is the shape's colour, fully covered (the shadow as clear as its colour), and its
      // corner is clear.
      const engine::AtlasRegion& cell =
          *data.atlas.Find(painted.skeleton["slots"][s]["attachments"][k]["region"].get<std::string>());
      const Texel middle = At(painted, cell.x + cell.width / 2, cell.y + cell.height / 2);
      EXPECT_NEAR(middle.r, shape.color.r * 255, 1);
      EXPECT_NEAR(middle.a, shape.color.a * 255, 1);
      EXPECT_EQ(At(painted, cell.x, cell.y).a, 0);
    }

  // Along a row through the square's middle the edge is a ramp of partly covered texels, not a step.
  const engine::AtlasRegion& square =
      *data.atlas.Find(painted.skeleton["slots"][2]["attachments"][0]["region"].get<std::string>());
  int partial = 0;
  for (int y = square.y; y < square.y + square.height; ++y)
    for (int x = square.x; x < square.x + square.width; ++x)
      partial += At(painted, x, y).a > 10 && At(painted, x, y).a < 245;
  EXPECT_GT(partial, 40);
}

}  // namespace
}  // namespace artgen
