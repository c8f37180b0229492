// Press feedback through real pointer events: the 90 % press of ButtonScale and the hold-to-grow of
// HoldToScaleButton, sliding off and back on, on buttons that may not be pressed.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFixture.h"
#include "framework/ui/ButtonScale.h"
#include "framework/ui/HoldToScaleButton.h"

using engine::PointerAction;
using engine::Vec2;
using engine::Vec3;

namespace {

// At 540 x 960 the element centred on the canvas is under pixel (270, 480); (20, 20) is off it.
constexpr Vec2 kOn{270, 480};
// The canvas has two units to a pixel here, so the 200-unit button spans x 220 to 320 at scale 1
// and 170 to 370 at scale 2; this point is outside both.
constexpr Vec2 kOff{20, 20};

class InputFeedbackTest : public engine::test::UiFixture {
 protected:
  engine::Node* Element(Vec3 scale) {
    engine::Node* n = AddElement(canvas, "Button", {0, 0}, {200, 200});
    // The scale is set before the caller adds a feedback component, so that component meets the
    // rest scale from the start.
    n->local_scale = scale;
    return n;
  }
};

void ExpectScale(const engine::Node* n, Vec3 expected, const char* when) {
  EXPECT_FLOAT_EQ(n->local_scale.x, expected.x) << when;
  EXPECT_FLOAT_EQ(n->local_scale.y, expected.y) << when;
  EXPECT_FLOAT_EQ(n->local_scale.z, expected.z) << when;
}

TEST_F(InputFeedbackTest, ButtonScaleShrinksToNinetyPercentWhilePressed) {
  // The uneven scale shows that the press multiplies each axis of the rest scale: 0.5 and 1.5
  // become 0.45 and 1.35, and z goes from 1 to 0.9.
  for (Vec3 rest : {Vec3{2, 2, 1}, Vec3{1, 1, 1}, Vec3{0.5f, 1.5f, 1}}) {
    engine::Node* n = Element(rest);
    n->AddComponent<engine::Button>();
    n->AddComponent<Framework::ButtonScale>();
    Frame({{PointerAction::Down, kOn}});
    ExpectScale(n, rest * 0.9f, "pressed");
    Frame({{PointerAction::Move, kOff}});
    ExpectScale(n, rest * 0.9f, "slid off, still pressed");
    Frame({{PointerAction::Up, kOff}});
    ExpectScale(n, rest, "released");
    // Removed at once, so that the next button, at the same place, is alone under the pointer.
    engine::DestroyImmediate(n);
  }
}

// One pointer gesture and the scale after each of its steps: rest 2, held 1.2.
struct HoldCase {
  const char* what;
  bool interactable;
  bool group_interactable;
  std::vector<Vec3> scales;  // after down, slide off, slide back, up
};

TEST_F(InputFeedbackTest, HoldToScaleGrowsOnlyWhileAnInteractableButtonIsHeldUnderThePointer) {
  // The held scale is a fixed size and not a multiple of the rest scale: from 2 the button goes to
  // 1.2, not to 2.4.
  const Vec3 rest{2, 2, 1}, held{1.2f, 1.2f, 1.2f};
  const HoldCase cases[] = {
      {"an interactable button", true, true, {held, rest, held, rest}},
      {"a button that is not interactable", false, true, {rest, rest, rest, rest}},
      {"a button under a group that blocks it", true, false, {rest, rest, rest, rest}},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Node* group = canvas->AddChild("Group");
    // Stretched over the canvas, the group shares its centre, so the button inside still lies
    // under kOn.
    group->AddComponent<engine::RectTransform>()->Stretch();
    group->AddComponent<engine::CanvasGroup>()->interactable = c.group_interactable;
    engine::Node* n = AddElement(group, "Button", {0, 0}, {200, 200});
    n->local_scale = rest;
    n->AddComponent<engine::Button>()->interactable = c.interactable;
    n->AddComponent<Framework::HoldToScaleButton>();
    // Steps, positions and expected scales are matched by index, so the three lists must keep the
    // same length. Each step gets a frame of its own, and the scale is checked after it.
    const std::vector<PointerAction> steps = {PointerAction::Down, PointerAction::Move, PointerAction::Move,
                                              PointerAction::Up};
    const std::vector<Vec2> at = {kOn, kOff, kOn, kOn};
    for (size_t i = 0; i < steps.size(); ++i) {
      Frame({{steps[i], at[i]}});
      ExpectScale(n, c.scales[i], ("step " + std::to_string(i)).c_str());
    }
    engine::DestroyImmediate(group);
  }
}

TEST_F(InputFeedbackTest, DisablingAHeldButtonPutsItBackAtRest) {
  engine::Node* n = Element({1, 1, 1});
  n->AddComponent<engine::Button>();
  auto* hold = n->AddComponent<Framework::HoldToScaleButton>();
  // No target was assigned, so the component scales its own node.
  EXPECT_EQ(hold->_scaleTarget.get(), n);
  Frame({{PointerAction::Down, kOn}});
  ASSERT_TRUE(hold->_onHold);
  // No pointer release is sent and no frame is run: disabling by itself ends the hold and restores
  // the scale.
  hold->SetEnabled(false);
  EXPECT_FALSE(hold->_onHold);
  ExpectScale(n, {1, 1, 1}, "disabled");
}

}  // namespace
