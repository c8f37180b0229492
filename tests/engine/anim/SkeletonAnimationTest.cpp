// The SkeletonAnimation component in a running engine: playing, looping, completion, time scale,
// data swaps, designer fields and the mesh it hands the renderer.
#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonBuilder.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {

// "walk" (looping, 1 s) moves bone "body" from x 0 to 100; "jump" (0.5 s) moves it up to y 40.
std::shared_ptr<const SkeletonData> Performer() {
  // Bone order fixes the indices the tests use: root is 0 and body is 1, which Body() relies on.
  // The one slot shows a 100 by 100 box, so Mesh() has a single quad to return.
  SkeletonBuilder b("performer");
  b.Bone("root").Bone("body", "root").Slot("body", "body").Attach("body", MakeRectangle("box", 100, 100, {}));
  // Two linear keys make the pose easy to predict: t seconds into walk, x is 100 * t, so 0.25 s
  // gives 25 and 0.5 s gives 50.
  b.Animation("walk", 1).Translate("body", 0, {0, 0}).Translate("body", 1, {100, 0});
  b.Animation("jump", 0.5f).Translate("body", 0, {0, 0}).Translate("body", 0.5f, {0, 40});
  return b.Build();
}

// Builds a running engine with one skeleton component. gtest constructs a fresh fixture for each
// test, so engine time and subscriptions do not carry over.
class SkeletonAnimationTest : public testing::Test {
 protected:
  // log_ is a member, so it already exists when this body runs. The data is handed over directly
  // and no animation is started, so a test chooses its own.
  SkeletonAnimationTest() {
    Log::SetPrintToStderr(false);
    scene_ = engine_.scenes().CreateScene("Test");
    node_ = scene_->CreateRoot("Performer");
    anim_ = node_->AddComponent<SkeletonAnimation>();
    anim_->SetData(Performer());
  }
  // Local position of bone 1 in skeleton units, before the conversion to world units seen in
  // Mesh().
  Vec2 Body() const { return {anim_->pose().local(1).x, anim_->pose().local(1).y}; }

  Engine engine_;
  Scene* scene_ = nullptr;
  Node* node_ = nullptr;
  SkeletonAnimation* anim_ = nullptr;
  LogCapture log_;
};

TEST_F(SkeletonAnimationTest, ReportsNamesAndDurations) {
  EXPECT_EQ(anim_->current_animation(), "");
  EXPECT_TRUE(anim_->SetAnimation("walk", true));
  EXPECT_EQ(anim_->current_animation(), "walk");
  EXPECT_FLOAT_EQ(anim_->Duration("walk"), 1.0f);
  EXPECT_FLOAT_EQ(anim_->Duration("jump"), 0.5f);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0);
  EXPECT_FLOAT_EQ(anim_->Duration("dance"), 0.0f);
  EXPECT_TRUE(log_.Has(LogLevel::Error, "SkeletonAnimation: unknown animation 'dance' in skeleton 'performer'"));
}

TEST_F(SkeletonAnimationTest, UnknownAnimationKeepsTheCurrentOnePlaying) {
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(15);
  EXPECT_FALSE(anim_->SetAnimation("dance", false));
  EXPECT_TRUE(log_.Has(LogLevel::Error,
                       "SkeletonAnimation: unknown animation 'dance' in skeleton 'performer'; keeping 'walk'"));
  EXPECT_EQ(anim_->current_animation(), "walk");
  EXPECT_TRUE(anim_->looping());
  // 15 + 15 frames make 0.5 s, hence x = 50. Had the refused call restarted or stopped walk, x
  // would be 25 here.
  engine_.StepSimFrames(15);
  EXPECT_NEAR(Body().x, 50, 1e-3);
}

TEST_F(SkeletonAnimationTest, LoopingWrapsAroundTheDuration) {
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(90);  // 1.5 s
  // 1.5 s wraps past the 1 s duration to 0.5 s. A loop that has passed its end still does not
  // count as complete.
  EXPECT_NEAR(anim_->track_time(), 0.5, 1e-6);
  EXPECT_NEAR(Body().x, 50, 1e-3);
  EXPECT_FALSE(anim_->complete());
}

TEST_F(SkeletonAnimationTest, NonLoopingHoldsTheLastPoseAndCompletesOnce) {
  std::vector<std::string> completed;
  anim_->on_complete.Subscribe(this, [&](const std::string& name) { completed.push_back(name); });
  anim_->SetAnimation("jump", false);
  // 29 frames are about 0.483 s, one frame short of jump's 0.5 s, which pins completion to the
  // exact frame.
  engine_.StepSimFrames(29);
  EXPECT_TRUE(completed.empty());
  EXPECT_FALSE(anim_->complete());
  engine_.StepSimFrame();  // 30 frames reach 0.5 s
  EXPECT_EQ(completed, std::vector<std::string>{"jump"});
  // Another second past the end must neither repeat the event nor clear the name, the complete
  // flag or the held pose.
  engine_.StepSimFrames(60);
  EXPECT_EQ(completed.size(), 1u);
  EXPECT_TRUE(anim_->complete());
  EXPECT_EQ(anim_->current_animation(), "jump");
  EXPECT_NEAR(Body().y, 40, 1e-4);
}

TEST_F(SkeletonAnimationTest, CompletionMayStartTheNextAnimation) {
  // The callback re-enters the component while it reports completion, so SetAnimation must work
  // from inside on_complete. walk replaces jump within that same step.
  anim_->on_complete.Subscribe(this, [&](const std::string&) { anim_->SetAnimation("walk", true); });
  anim_->SetAnimation("jump", false);
  engine_.StepSimFrames(30);
  EXPECT_EQ(anim_->current_animation(), "walk");
  EXPECT_NEAR(Body().y, 0, 1e-4);  // posed at walk's start straight away
  engine_.StepSimFrames(30);
  EXPECT_NEAR(Body().x, 50, 1e-3);
}

// One row of the speed table. expected_time is 0.25 * time_scale * engine_time_scale, wrapped into
// walk's 1 s loop.
struct SpeedCase {
  const char* label;
  float time_scale;
  double engine_time_scale;
  double expected_time;  // after 15 frames (0.25 s)
};

class SkeletonSpeed : public SkeletonAnimationTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SkeletonSpeed, TrackTimeFollowsBothTimeScales) {
  anim_->time_scale = GetParam().time_scale;
  engine_.time().time_scale = GetParam().engine_time_scale;
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(15);
  EXPECT_NEAR(anim_->track_time(), GetParam().expected_time, 1e-6);
  EXPECT_NEAR(Body().x, 100 * GetParam().expected_time, 1e-3);
}

// Backwards runs to -0.25 s, which wraps to 0.75 s and puts body at x = 75. The labels become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SkeletonSpeed,
                         testing::Values(SpeedCase{"Normal", 1, 1, 0.25}, SpeedCase{"Double", 2, 1, 0.5},
                                         SpeedCase{"Frozen", 0, 1, 0}, SpeedCase{"Half", 0.5f, 1, 0.125},
                                         SpeedCase{"EngineFrozen", 1, 0, 0}, SpeedCase{"Backwards", -1, 1, 0.75}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.label); });

TEST_F(SkeletonAnimationTest, SwappingDataRebuildsAndKeepsTheSameAnimation) {
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(15);  // 0.25 s into walk

  // Other data with more bones and a slower walk that moves "body" (now bone 2) upwards.
  SkeletonBuilder b("dancer");
  // body moves from index 1 to index 2, so the animation has to be bound again to the new data's
  // bones; the old index would move hips.
  b.Bone("root").Bone("hips", "root").Bone("body", "hips", {.x = 7});
  b.Animation("walk", 2).Translate("body", 0, {0, 0}).Translate("body", 2, {0, 200});
  auto dancer = b.Build();
  ASSERT_NE(dancer, nullptr) << b.error();
  anim_->SetData(dancer);
  EXPECT_EQ(anim_->current_animation(), "walk");
  // Time carries over in seconds, not as a share of the duration: 0.25 s of the 2 s walk gives y =
  // 200 * 0.25 / 2 = 25. The x of 7 is the setup position, to which the translate key adds 0.
  EXPECT_NEAR(anim_->track_time(), 0.25, 1e-6);
  EXPECT_NEAR(anim_->pose().local(2).x, 7, 1e-4);
  EXPECT_NEAR(anim_->pose().local(2).y, 25, 1e-3);
  std::span<const MeshBatch> mesh = anim_->Mesh();
  EXPECT_TRUE(mesh.empty()) << "the new data has no slots";

  // Data without that animation: the setup pose, with a warning.
  SkeletonBuilder still("still");
  still.Bone("root");
  anim_->SetData(still.Build());
  EXPECT_EQ(anim_->current_animation(), "");
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "SkeletonAnimation: skeleton 'still' has no animation 'walk'; showing the setup pose"));
  engine_.StepSimFrame();
  EXPECT_NEAR(anim_->pose().local(0).x, 0, 1e-6);
}

TEST_F(SkeletonAnimationTest, WithoutDataNothingPlaysAndNothingBreaks) {
  anim_->SetData(nullptr);
  EXPECT_FALSE(anim_->SetAnimation("walk", true));
  EXPECT_TRUE(log_.Has(LogLevel::Error, "SkeletonAnimation: no skeleton data; cannot play 'walk'"));
  EXPECT_FLOAT_EQ(anim_->Duration("walk"), 0);
  engine_.StepSimFrames(3);
  std::span<const MeshBatch> mesh = anim_->Mesh();
  EXPECT_TRUE(mesh.empty());
}

TEST_F(SkeletonAnimationTest, IsAMeshProviderInNodeLocalWorldUnits) {
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(30);  // body at x = 50 skeleton units
  // Goes through the base pointer so that the cast is resolved at run time: it succeeds only if
  // the component also derives from MeshProvider.
  Component* as_component = anim_;
  auto* provider = dynamic_cast<MeshProvider*>(as_component);
  ASSERT_NE(provider, nullptr);
  std::span<const MeshBatch> mesh = provider->Mesh();
  ASSERT_EQ(mesh.size(), 1u);
  ASSERT_EQ(mesh[0].vertices.size(), 4u);
  // The 100 x 100 box centred on x = 50: left edge 0, right edge 1 world unit, half a unit up and down.
  EXPECT_NEAR(mesh[0].vertices[0].position.x, 0.0f, 1e-4);
  // Vertices 0 and 2 are opposite corners, top-left and bottom-right, so together they fix the
  // whole box. 100 skeleton units make one world unit.
  EXPECT_NEAR(mesh[0].vertices[0].position.y, 0.5f, 1e-4);
  EXPECT_NEAR(mesh[0].vertices[2].position.x, 1.0f, 1e-4);
  EXPECT_NEAR(mesh[0].vertices[2].position.y, -0.5f, 1e-4);
}

TEST_F(SkeletonAnimationTest, ListsItsDesignerFields) {
  anim_->data_path = "skeletons/performer.json";
  anim_->starting_animation = "walk";
  anim_->loop = false;
  anim_->time_scale = 1.5f;
  Json fields = DumpFields(*anim_);
  EXPECT_EQ(fields["data_path"], "skeletons/performer.json");
  EXPECT_EQ(fields["starting_animation"], "walk");
  EXPECT_EQ(fields["loop"], false);
  EXPECT_FLOAT_EQ(fields["time_scale"].get<float>(), 1.5f);
}

TEST_F(SkeletonAnimationTest, AnInstantiatedTemplateLoadsItsDataAndStartsPlaying) {
  // The asset is registered under a path and needs no file. The template sets fields only; loading
  // and starting happen in Instantiate, since 'jump' is current before the first step.
  AddSkeletonAsset(engine_.resources(), "skeletons/performer", Performer());
  engine_.resources().RegisterTemplate("Prefabs/Performer", [](Node& root) {
    auto* a = root.AddComponent<SkeletonAnimation>();
    a->data_path = "skeletons/performer";
    a->starting_animation = "jump";
    a->loop = false;
  });
  Node* copy = Instantiate(*engine_.resources().LoadTemplate("Prefabs/Performer"));
  auto* played = copy->GetComponent<SkeletonAnimation>();
  ASSERT_NE(played, nullptr);
  ASSERT_NE(played->data(), nullptr);
  EXPECT_EQ(played->current_animation(), "jump");
  EXPECT_FALSE(played->looping());
  engine_.StepSimFrames(30);
  EXPECT_TRUE(played->complete());
}

TEST_F(SkeletonAnimationTest, AMissingDataFileIsLoggedOnAwake) {
  engine_.resources().RegisterTemplate("Prefabs/Broken", [](Node& root) {
    root.AddComponent<SkeletonAnimation>()->data_path = "no/such/skeleton.json";
  });
  Node* copy = Instantiate(*engine_.resources().LoadTemplate("Prefabs/Broken"));
  // The error is already there before a frame is stepped, and data() stays null; the two steps
  // afterwards show that updating copes with that.
  EXPECT_TRUE(log_.Has(LogLevel::Error, "Skeleton data not loaded: no/such/skeleton.json: cannot open the file"));
  EXPECT_EQ(copy->GetComponent<SkeletonAnimation>()->data(), nullptr);
  engine_.StepSimFrames(2);
}

// A designer event re-dresses a skeleton by path: the same animation plays on from the same time, and
// a path that loads nothing changes nothing.
TEST_F(SkeletonAnimationTest, SwappingDataByPathKeepsTheAnimationAndNamesTheNewPath) {
  // A second Performer() call gives equal content in a separate object, so comparing data() before
  // and after shows a real swap.
  AddSkeletonAsset(engine_.resources(), "skeletons/night/performer", Performer());
  anim_->SetAnimation("walk", true);
  engine_.StepSimFrames(15);
  const auto before = anim_->data();
  EXPECT_TRUE(anim_->SetDataPath("skeletons/night/performer"));
  EXPECT_NE(anim_->data(), before);
  EXPECT_EQ(anim_->data_path, "skeletons/night/performer");
  EXPECT_EQ(anim_->current_animation(), "walk");
  EXPECT_NEAR(anim_->track_time(), 0.25, 1e-6);

  const auto kept = anim_->data();
  // A failed load is refused as a whole: the old data and the old data_path both stay, so the two
  // still match.
  EXPECT_FALSE(anim_->SetDataPath("no/such/skeleton.json"));
  EXPECT_EQ(anim_->data(), kept);
  EXPECT_EQ(anim_->data_path, "skeletons/night/performer");
  EXPECT_TRUE(log_.HasContaining(LogLevel::Error, "no skeleton data at 'no/such/skeleton.json'"));
}

}  // namespace
}  // namespace engine
