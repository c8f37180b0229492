// Posing: keyed values at known times, bone hierarchy transforms, mesh output and buffer reuse.
#include <gtest/gtest.h>

#include "engine/anim/SkeletonBuilder.h"
#include "engine/anim/SkeletonPose.h"

namespace engine {
namespace {

// Checks how skeletons are built and posed: easing curves, keyed values over time, parent-to-child
// transforms, mesh batches, polygon triangulation and builder errors. A SkeletonBuilder collects
// bones, slots, attachments and animation keys, and Build turns them into shared read-only data,
// or into null with a message in error(). A SkeletonPose made from that data shows the setup pose
// at once; Pose then replaces it for an animation and a time, and the local, world, slot and batch
// queries read the result. Those queries take indices that follow the order in which bones and
// slots were added.
constexpr float kEps = 1e-4f;

TEST(Curve, EasesBetweenKeys) {
  EXPECT_FLOAT_EQ(Curve::Linear().Apply(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Curve::Stepped().Apply(0.99f), 0.0f);
  // A stepped curve jumps only when progress reaches 1, so the old key's value holds over the
  // whole stretch up to the next key.
  EXPECT_FLOAT_EQ(Curve::Stepped().Apply(1.0f), 1.0f);
  // Reference values of the same cubics solved independently.
  EXPECT_NEAR(Curve::Bezier(0.25f, 0.1f, 0.25f, 1).Apply(0.5f), 0.8024034f, 1e-4);
  EXPECT_NEAR(Curve::Bezier(0.42f, 0, 0.58f, 1).Apply(0.25f), 0.1291619f, 1e-4);
  EXPECT_NEAR(Curve::Bezier(0.42f, 0, 1, 1).Apply(0.25f), 0.0934647f, 1e-4);
  EXPECT_NEAR(Curve::Bezier(0.42f, 0, 0.58f, 1).Apply(0.5f), 0.5f, 1e-4);
}

// Bones a, b, c (all roots) and a slot s on a with two attachments, animated by "move" over 2 s.
std::shared_ptr<const SkeletonData> KeyedSkeleton() {
  SkeletonBuilder b("keyed");
  b.Bone("a", "", {.rotation = 10})
      .Bone("b", "", {.x = 5})
      .Bone("c", "", {.scale_x = 2})
      .Slot("s", "a", {0.5f, 0.5f, 0.5f, 1})
      .Attach("s", MakeRectangle("x", 1, 1, {}))
      .Attach("s", MakeEllipse("y", 1, 1, {}), false);
  // A curve given with a key shapes the stretch from that key to the next. The stepped curve on
  // a's key at 1 s therefore affects only 1 s to 2 s, while the first stretch, with no curve
  // given, is linear and yields 22.5 degrees at 0.25 s.
  b.Animation("move", 2)
      .Rotate("a", 0, 0)
      .Rotate("a", 1, 90, Curve::Stepped())
      .Rotate("a", 2, 0)
      .Translate("b", 0.5f, {10, 20})
      .Translate("b", 1.5f, {30, -20})
      .Scale("c", 0, {1, 1}, Curve::Bezier(0.42f, 0, 0.58f, 1))
      .Scale("c", 2, {3, 0.5f})
      .SlotColor("s", 0, {1, 1, 1, 1})
      .SlotColor("s", 1, {0, 0, 0, 0})
      .SlotAttachment("s", 0, "x")
      .SlotAttachment("s", 1, "y")
      .SlotAttachment("s", 1.5f, "");
  auto data = b.Build();
  // The fatal ASSERT macros return without a value and cannot be used in a function that returns
  // one, so a failed build is recorded here with the builder's message and null goes back to the
  // caller.
  EXPECT_NE(data, nullptr) << b.error();
  return data;
}

struct KeyedCase {
  float time;
  float a_rotation;  // setup 10 + keyed
  Vec2 b_position;   // setup (5, 0) + keyed offset
  Vec2 c_scale;      // setup (2, 1) * keyed factor
  float s_alpha;
  int s_attachment;
};

class KeyedValues : public testing::TestWithParam<KeyedCase> {};

// Bones 0, 1 and 2 are a, b and c, and slot 0 is s. Rotation and position are the setup value plus
// the keyed one, and scale is their product, so a missing setup value would show up in the
// numbers.
TEST_P(KeyedValues, MatchTheKeysAtThatTime) {
  const KeyedCase& k = GetParam();
  auto data = KeyedSkeleton();
  SkeletonPose pose(data);
  pose.Pose(data->FindAnimation("move"), k.time);
  EXPECT_NEAR(pose.local(0).rotation, k.a_rotation, kEps);
  EXPECT_NEAR(pose.local(1).x, k.b_position.x, kEps);
  EXPECT_NEAR(pose.local(1).y, k.b_position.y, kEps);
  EXPECT_NEAR(pose.local(2).scale_x, k.c_scale.x, kEps);
  EXPECT_NEAR(pose.local(2).scale_y, k.c_scale.y, kEps);
  EXPECT_NEAR(pose.slot_color(0).a, k.s_alpha, kEps);
  EXPECT_EQ(pose.slot_attachment(0), k.s_attachment);
}

// At 1.49 s b is 0.99 of the way between its keys: the offset is (10 + 0.99 * 20, 20 - 0.99 * 40)
// = (29.8, -19.6), and the setup x of 5 makes it 34.8. At 1 s c's eased progress is 0.5, so the
// factors (2, 0.75) turn the setup scale (2, 1) into (4, 0.75).
INSTANTIATE_TEST_SUITE_P(Times, KeyedValues,
                         // Scale values are the eased-in-out progress solved independently.
                         testing::Values(
                             // Before a timeline's first key its first value holds (b at t=0).
                             KeyedCase{0.0f, 10, {15, 20}, {2, 1}, 1, 0},
                             KeyedCase{0.25f, 32.5f, {15, 20}, {2.1244562f, 0.9844430f}, 0.75f, 0},
                             KeyedCase{0.5f, 55, {15, 20}, {2.5166477f, 0.9354190f}, 0.5f, 0},
                             // Stepped: 90 holds from t=1 until the next key.
                             KeyedCase{1.0f, 100, {25, 0}, {4, 0.75f}, 0, 1},
                             KeyedCase{1.49f, 100, {34.8f, -19.6f}, {5.4619519f, 0.5672560f}, 0, 1},
                             KeyedCase{1.5f, 100, {35, -20}, {5.4833523f, 0.5645810f}, 0, -1},
                             // After the last key its value holds.
                             KeyedCase{2.0f, 10, {35, -20}, {6, 0.5f}, 0, -1}));

TEST(SkeletonPose, WithoutAnimationShowsTheSetupPose) {
  auto data = KeyedSkeleton();
  SkeletonPose pose(data);
  // This first pose moves every value checked below away from its setup: rotation to 100, x to 25,
  // alpha to 0 and the attachment to 1. The null animation then has to restore them, not just
  // leave them alone.
  pose.Pose(data->FindAnimation("move"), 1.0f);
  pose.Pose(nullptr, 0);
  EXPECT_NEAR(pose.local(0).rotation, 10, kEps);
  EXPECT_NEAR(pose.local(1).x, 5, kEps);
  EXPECT_EQ(pose.slot_color(0), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(pose.slot_attachment(0), 0);
}

TEST(SkeletonPose, ChildBonesFollowTheirParents) {
  SkeletonBuilder b("arm");
  // A parent's scale and rotation apply to the child's offset. The arm lands at 10 + 2 * 100 =
  // 210. The hand's 50 is doubled to 100 and, since the arm is turned by 90 degrees, points up,
  // giving (210, 100). Rotations add up to 90 - 45 = 45, and the root's scale of 2 carries
  // through.
  b.Bone("root", "", {.x = 10, .scale_x = 2, .scale_y = 2})
      .Bone("arm", "root", {.x = 100, .rotation = 90})
      .Bone("hand", "arm", {.x = 50, .rotation = -45});
  auto data = b.Build();
  ASSERT_NE(data, nullptr) << b.error();
  SkeletonPose pose(data);
  const BoneTransform& arm = pose.world(1);
  EXPECT_NEAR(arm.position().x, 210, kEps);
  EXPECT_NEAR(arm.position().y, 0, kEps);
  EXPECT_NEAR(arm.rotation(), 90, kEps);
  const BoneTransform& hand = pose.world(2);
  EXPECT_NEAR(hand.position().x, 210, kEps);
  EXPECT_NEAR(hand.position().y, 100, kEps);
  EXPECT_NEAR(hand.rotation(), 45, kEps);
  EXPECT_NEAR(hand.scale().x, 2, kEps);
  EXPECT_NEAR(hand.scale().y, 2, kEps);
}

TEST(SkeletonPose, MeshHasTheVerticesOfTheKnownPose) {
  SkeletonBuilder b("box");
  b.Bone("root", "", {.x = 100, .y = 50, .rotation = 90})
      .Slot("s", "root", {1, 1, 1, 0.5f})
      .Attach("s", MakeRectangle("r", 20, 10, {1, 0, 0, 1}));
  auto data = b.Build();
  ASSERT_NE(data, nullptr) << b.error();
  SkeletonPose pose(data);
  std::vector<MeshBatch> out;
  pose.AppendMesh(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sprite, "");
  // Corners run top-left, top-right, bottom-right, bottom-left in the rectangle's own space, and
  // mesh positions are skeleton units divided by 100. The top-left (-10, 5) turns by 90 degrees
  // into (-5, -10), moves with the bone to (95, 40) and comes out as (0.95, 0.40).
  const Vec2 expected[] = {{0.95f, 0.40f}, {0.95f, 0.60f}, {1.05f, 0.60f}, {1.05f, 0.40f}};
  ASSERT_EQ(out[0].vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[0].vertices[i].position.x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(out[0].vertices[i].position.y, expected[i].y, 1e-5) << i;
    // The attachment's colour is multiplied by the slot's, so opaque red in a slot of alpha 0.5
    // gives (1, 0, 0, 0.5).
    EXPECT_EQ(out[0].vertices[i].color, (Color{1, 0, 0, 0.5f}));
  }
  EXPECT_EQ(out[0].indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

TEST(SkeletonPose, SlotsSharingAPictureShareABatchInDrawOrder) {
  SkeletonBuilder b("batches");
  b.Bone("root")
      .Slot("back", "root")
      .Attach("back", MakeRectangle("r", 1, 1, {}))
      .Slot("p1", "root")
      .Attach("p1", MakeSprite("p", "art/a.png", 1, 1))
      .Slot("p2", "root")
      .Attach("p2", MakeSprite("p", "art/a.png", 2, 2))
      .Slot("hidden", "root")
      .Slot("front", "root")
      .Attach("front", MakeEllipse("e", 1, 1, {}, {}, 6));
  auto data = b.Build();
  ASSERT_NE(data, nullptr) << b.error();
  SkeletonPose pose(data);
  std::vector<MeshBatch> out;
  pose.AppendMesh(out);
  // Only neighbours in draw order merge. The two pictures join, the slot without an attachment
  // adds nothing, and the ellipse gets its own batch although it has the same sprite key as the
  // rectangle, because joining them would draw it behind the pictures.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].sprite, "");
  EXPECT_EQ(out[1].sprite, "art/a.png");
  EXPECT_EQ(out[2].sprite, "");
  ASSERT_EQ(out[1].vertices.size(), 8u);
  // Indices count from the start of the batch, so the second picture's quad repeats the pattern of
  // the first shifted by its 4 vertices.
  EXPECT_EQ(out[1].indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(out[1].vertices[0].uv, Vec2(0, 0));
  EXPECT_EQ(out[1].vertices[2].uv, Vec2(1, 1));
  EXPECT_NEAR(out[1].vertices[4].position.x, -0.01f, 1e-6);  // the 2x2 picture's top-left corner
  EXPECT_NEAR(out[1].vertices[4].position.y, 0.01f, 1e-6);
  EXPECT_EQ(out[2].vertices.size(), 7u);
}

TEST(SkeletonPose, PosingAgainReusesTheMeshBuffers) {
  auto data = KeyedSkeleton();
  SkeletonPose pose(data);
  const AnimationData* move = data->FindAnimation("move");
  // Both times lie before the attachment key at 1 s, so the slot shows the same shape and the mesh
  // keeps its size. Equal data pointers then mean that the second pose wrote into the existing
  // storage.
  pose.Pose(move, 0.1f);
  const MeshVertex* vertices = pose.batch(0).vertices.data();
  const int* indices = pose.batch(0).indices.data();
  pose.Pose(move, 0.6f);
  ASSERT_EQ(pose.batch_count(), 1);
  EXPECT_EQ(pose.batch(0).vertices.data(), vertices);
  EXPECT_EQ(pose.batch(0).indices.data(), indices);
}

struct PolygonCase {
  const char* label;
  std::vector<Vec2> points;
  float area;
};

class PolygonTriangulation : public testing::TestWithParam<PolygonCase> {};

// Each outline is tried in both windings, and the triangles must come out counter-clockwise either
// way. Positive area for every triangle together with the right total rules out flipped and flat
// ones that could cancel out or hide in the sum.
TEST_P(PolygonTriangulation, CoversTheAreaWithCounterClockwiseTriangles) {
  for (bool reversed : {false, true}) {
    std::vector<Vec2> p = GetParam().points;
    if (reversed) std::reverse(p.begin(), p.end());
    AttachmentData a;
    ASSERT_TRUE(MakePolygon("poly", p, {}, a)) << "reversed " << reversed;
    ASSERT_EQ(a.indices.size() % 3, 0u);
    float area = 0;
    for (size_t i = 0; i < a.indices.size(); i += 3) {
      Vec2 u = a.vertices[a.indices[i]], v = a.vertices[a.indices[i + 1]], w = a.vertices[a.indices[i + 2]];
      // The cross product of two edges is twice the signed area, positive when u, v, w run
      // counter-clockwise. For (0, 0), (4, 0), (0, 3) it is 4 * 3 - 0 * 0 = 12, an area of 6.
      float twice = (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
      EXPECT_GT(twice, 0) << "triangles are counter-clockwise and not flat";
      area += twice / 2;
    }
    EXPECT_NEAR(area, GetParam().area, 1e-5) << "reversed " << reversed;
  }
}

// The comb's area is its 5 by 1 base plus three teeth of 1 by 2, so 5 + 6 = 11. In the shape with
// points on the edges, three neighbouring points can lie on one line, and a triangle cut from them
// would be flat.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonTriangulation,
    testing::Values(
        PolygonCase{"Triangle", {{0, 0}, {4, 0}, {0, 3}}, 6},
        PolygonCase{"LShape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3},
        PolygonCase{"PointsOnTheEdges", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 4},
        PolygonCase{"Comb",
                    {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
                    11}),
    [](const testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.label); });

TEST(MakePolygon, RejectsOutlinesWithoutArea) {
  AttachmentData untouched;
  EXPECT_FALSE(MakePolygon("line", {{0, 0}, {1, 1}, {2, 2}}, {}, untouched));
  EXPECT_TRUE(untouched.vertices.empty());
}

struct BuilderCase {
  const char* label;
  void (*build)(SkeletonBuilder&);
  const char* error;
};

class BuilderErrors : public testing::TestWithParam<BuilderCase> {};

// The message carries the skeleton's name in front. In the unknown parent case a further Bone call
// follows the bad one, and the first message must survive it; calls after an error can thus still
// be chained, with the failure reported by Build.
TEST_P(BuilderErrors, KeepTheFirstProblem) {
  SkeletonBuilder b("sk");
  GetParam().build(b);
  EXPECT_EQ(b.Build(), nullptr);
  EXPECT_EQ(b.error(), std::string("sk: ") + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderErrors,
    testing::Values(BuilderCase{"NoBones", [](SkeletonBuilder&) {}, "a skeleton needs at least one bone"},
                    BuilderCase{"UnknownParent", [](SkeletonBuilder& b) { b.Bone("a", "hips").Bone("a"); },
                                "bone 'a': unknown parent 'hips'"},
                    BuilderCase{"SlotUnknownBone", [](SkeletonBuilder& b) { b.Bone("r").Slot("s", "x"); },
                                "slot 's': unknown bone 'x'"},
                    BuilderCase{"KeyBeforeAnimation", [](SkeletonBuilder& b) { b.Bone("r").Rotate("r", 0, 1); },
                                "rotate key before any animation"},
                    BuilderCase{"KeysOutOfOrder",
                                [](SkeletonBuilder& b) {
                                  b.Bone("r").Animation("a", 2).Rotate("r", 1, 0).Rotate("r", 0.5f, 0);
                                },
                                "animation 'a': r rotate: keys out of order: 0.5 s comes after 1 s"},
                    BuilderCase{"KeyPastDuration",
                                [](SkeletonBuilder& b) {
                                  b.Bone("r").Animation("a", 1).Scale("r", 3, {1, 1});
                                },
                                "animation 'a': r scale: key at 3 s lies past the duration of 1 s"},
                    BuilderCase{"UnknownAttachment",
                                [](SkeletonBuilder& b) {
                                  b.Bone("r").Slot("s", "r").Animation("a", 1).SlotAttachment("s", 0, "x");
                                },
                                "slot 's': unknown attachment 'x'"}),
    [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace engine
