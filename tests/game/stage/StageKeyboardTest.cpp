// The stage's keyboard focus on the shipped stage (the test catalogue's seven sounds in the first
// palette row of five and the next): arrows move by where places are on screen, Tab visits every
// place a touch reaches once, the ring hides at a touch, and a hidden stage takes no keys.
#include "engine/core/Input.h"
#include "game/stage/StageFixture.h"
#include "game/stage/StageKeyboard.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UIManager.h"
#include "services/ServiceHub.h"
#include "services/StandInServices.h"
#include "services/overlay/ServiceOverlay.h"

namespace stage_testing {
namespace {

using engine::Key;
using Kind = StageKeyboard::Target::Kind;

class StageKeyboardTest : public StageTest {
 protected:
  void Press(Key key, bool shift = false) {
    world.engine.input().PushKey({key, shift});
    world.Step();
  }
  // "cell 3", "slot 5", or "none".
  std::string Focus() const {
    const StageKeyboard* k = world.screen->Keyboard();
    if (!k || !k->focus()) return "none";
    return (k->focus()->kind == Kind::Cell ? "cell " : "slot ") + std::to_string(k->focus()->index);
  }
  // Presses `key` and answers where the focus is then.
  std::string After(Key key, bool shift = false) {
    Press(key, shift);
    return Focus();
  }
};

TEST_F(StageKeyboardTest, ArrowsMoveByScreenPlaceAndStopAtTheEdge) {
  EXPECT_EQ(After(Key::Right), "cell 0") << "the first key focuses the first place";
  EXPECT_EQ(After(Key::Right), "cell 1");
  EXPECT_EQ(After(Key::Left), "cell 0");
  EXPECT_EQ(After(Key::Left), "cell 0") << "nothing further left";
  EXPECT_EQ(After(Key::Down), "cell 5");
  EXPECT_EQ(After(Key::Right), "cell 6");
  EXPECT_EQ(After(Key::Right), "cell 6") << "the empty cells of the row take no focus";
  EXPECT_EQ(After(Key::Up), "cell 1");
  // Up from the palette reaches the front row of slots, and from there the back row; down comes back
  // the same way to the palette's first row.
  auto in = [](const std::string& focus, std::initializer_list<const char*> places) {
    for (const char* p : places)
      if (focus == p) return true;
    return false;
  };
  const std::string front = After(Key::Up);
  EXPECT_TRUE(in(front, {"slot 4", "slot 5", "slot 6"})) << front;
  const std::string back = After(Key::Up);
  EXPECT_TRUE(in(back, {"slot 0", "slot 1", "slot 2", "slot 3"})) << back;
  EXPECT_EQ(After(Key::Up), back) << "nothing above the back row";
  const std::string down = After(Key::Down);
  EXPECT_TRUE(in(down, {"slot 4", "slot 5", "slot 6"})) << down;
  const std::string palette = After(Key::Down);
  EXPECT_TRUE(in(palette, {"cell 0", "cell 1", "cell 2", "cell 3", "cell 4"})) << palette;
  for (int i = 0; i < 5; ++i) Press(Key::Right);
  EXPECT_EQ(Focus(), "cell 4") << "the row's end holds";
  EXPECT_EQ(After(Key::Down), "cell 4") << "nothing below within reach";
}

TEST_F(StageKeyboardTest, TabVisitsEveryReachablePlaceOnceInOrderAndWraps) {
  std::vector<std::string> visited;
  for (int i = 0; i < 15; ++i) visited.push_back(After(Key::Tab));
  const std::vector<std::string> order = {"cell 0", "cell 1", "cell 2", "cell 3", "cell 4",
                                          "cell 5", "cell 6", "slot 0", "slot 1", "slot 2",
                                          "slot 3", "slot 4", "slot 5", "slot 6", "cell 0"};
  EXPECT_EQ(visited, order);
  EXPECT_EQ(After(Key::Tab, true), "slot 6");
  EXPECT_EQ(After(Key::Tab, true), "slot 5");
}

TEST_F(StageKeyboardTest, TheRingShowsFromAKeyUntilTheNextTouch) {
  EXPECT_EQ(world.screen->Keyboard(), nullptr) << "nothing of the keyboard exists before a key";
  Press(Key::Tab);
  ASSERT_NE(world.screen->Keyboard(), nullptr);
  EXPECT_TRUE(world.screen->Keyboard()->ring_shown());
  world.engine.input().Push({engine::PointerAction::Down, {10, 10}});
  world.engine.input().Push({engine::PointerAction::Up, {10, 10}});
  world.Step();
  EXPECT_FALSE(world.screen->Keyboard()->ring_shown());
  EXPECT_EQ(Focus(), "cell 0") << "the focus is kept";
  EXPECT_EQ(After(Key::Tab), "cell 1");
  EXPECT_TRUE(world.screen->Keyboard()->ring_shown());
}

// Under an advertisement or a popup, or while the stage is hidden, nothing there takes the focus and
// keys act on nothing.
TEST_F(StageKeyboardTest, ACoveredOrHiddenStageTakesNoFocus) {
  services::ServiceOverlay& overlay = services::StandInServices::Of(services::ServiceHub::Of(world.engine)).overlay();
  services::AdView mrec;
  mrec.format = services::AdFormat::Mrec;
  mrec.position = services::AdPosition::BottomCenter;
  mrec.visible = mrec.filled = true;
  const services::AdViewId over_palette = overlay.Add(mrec);
  EXPECT_EQ(After(Key::Tab), "slot 0") << "the palette's cells lie under the MREC";
  overlay.Remove(over_palette);
  EXPECT_EQ(After(Key::Tab, true), "cell 6");

  UIManager::Instance()->ShowPopup<SettingsPopup>();
  world.Step(30);
  EXPECT_EQ(After(Key::Tab), "cell 6") << "no move: nothing is reachable";
  EXPECT_EQ(After(Key::Down), "cell 6");
  UIManager::Instance()->GetPopup<SettingsPopup>()->OnHide();
  world.Step(30);
  EXPECT_EQ(After(Key::Tab), "slot 0");
  world.screen->OnHide();
  world.Step();
  EXPECT_EQ(After(Key::Tab), "slot 0") << "a hidden stage hears no keys";
  const int clicks_before = clicks;
  Press(Key::Enter);
  Press(Key::M);
  EXPECT_EQ(clicks, clicks_before);
}

}  // namespace
}  // namespace stage_testing
