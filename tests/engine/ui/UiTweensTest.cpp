// UI tweens: values follow the tween's curve, land on the end value, and die with their component.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"

namespace engine::test {
namespace {

using UiTweensTest = UiFixture;

TEST_F(UiTweensTest, FillAmountFollowsTheEaseAndLandsOnTheEnd) {
  Image* image = AddElement(canvas, "Timer", {0, 0}, {100, 100})->GetComponent<Image>();
  image->fill_amount = 0;
  TweenFillAmount(image, 1, 1).SetEase(Ease::Linear);
  engine.StepSimFrames(30);  // made before frame 1, so frame 1 is its first step
  EXPECT_NEAR(image->fill_amount, 0.5f, 1e-4);
  engine.StepSimFrames(30);
  EXPECT_EQ(image->fill_amount, 1.0f);
}

TEST_F(UiTweensTest, AnchoredPositionMovesTheElementWhereHitsSeeIt) {
  Node* n = AddElement(canvas, "Panel", {-400, 0}, {100, 100});
  auto* rt = n->GetComponent<RectTransform>();
  TweenAnchoredPosition(rt, {0, 0}, 0.5);
  engine.StepSimFrames(31);
  EXPECT_EQ(rt->anchored_position, (Vec2{0, 0}));
  EXPECT_EQ(EventSystem::Raycast({270, 480}), n);
}

TEST_F(UiTweensTest, AlphaTweenAndKillByComponent) {
  auto* group = canvas->AddChild("Group")->AddComponent<CanvasGroup>();
  TweenAlpha(group, 0, 1);
  engine.StepSimFrames(10);
  float mid = group->alpha;
  EXPECT_LT(mid, 1);
  EXPECT_GT(mid, 0);
  EXPECT_EQ(engine.tweens().Kill(group), 1);
  engine.StepSimFrames(10);
  EXPECT_EQ(group->alpha, mid);
}

TEST_F(UiTweensTest, DestroyedTargetIsLeftAloneAndNullIsAnError) {
  Node* n = AddElement(canvas, "Gone", {0, 0}, {100, 100});
  TweenFillAmount(n->GetComponent<Image>(), 0, 1);
  DestroyImmediate(n);
  engine.StepSimFrames(5);  // must not touch the destroyed image
  LogCapture log;
  EXPECT_FALSE(TweenAlpha(nullptr, 0, 1).IsActive());
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "TweenAlpha needs a component"));
}

}  // namespace
}  // namespace engine::test
