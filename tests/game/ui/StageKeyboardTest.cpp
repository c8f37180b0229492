// The stage's keyboard focus on the shipped stage (the test catalogue's seven sounds in the first
// palette row of five and the next): arrows move by where places are on screen, Tab visits every
// place a touch reaches once, the ring hides at a touch, and a hidden stage takes no keys.
#include "engine/core/Input.h"
#include "game/stage/StageFixture.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/StageKeyboard.h"
#include "game/ui/UIManager.h"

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
  // Up from the palette reaches the front row of slots, and from there the back row; a tie goes to
  // the first in order.
  EXPECT_EQ(After(Key::Up), "slot 4");
  EXPECT_EQ(After(Key::Up), "slot 0");
  EXPECT_EQ(After(Key::Up), "slot 0") << "nothing above the back row";
  EXPECT_EQ(After(Key::Right), "slot 1");
  EXPECT_EQ(After(Key::Down), "slot 4");
  EXPECT_EQ(After(Key::Down), "cell 1");
  for (int i = 0; i < 3; ++i) Press(Key::Right);
  EXPECT_EQ(Focus(), "cell 4");
  EXPECT_EQ(After(Key::Down), "cell 4") << "nothing below within reach";
}

TEST_F(StageKeyboardTest, TabVisitsEveryReachablePlaceOnceInOrderAndWraps) {
  std::vector<std::string> visited;
  for (int i = 0; i < 15; ++i) visited.push_back(After(Key::Tab));
  const std::vector<std::string> order = {"cell 0", "cell 1", "cell 2", "cell 3", "cell 4", "cell 5", "cell 6", "slot 0",
                                          "slot 1", "slot 2", "slot 3", "slot 4", "slot 5", "slot 6", "cell 0"};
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

// Under a popup, or while the stage is hidden, nothing on it takes the focus and keys act on nothing.
TEST_F(StageKeyboardTest, ACoveredOrHiddenStageTakesNoFocus) {
  UIManager::Instance()->ShowPopup<SettingsPopup>();
  world.Step(30);
  EXPECT_EQ(After(Key::Tab), "none");
  EXPECT_EQ(After(Key::Down), "none");
  UIManager::Instance()->GetPopup<SettingsPopup>()->OnHide();
  world.Step(30);
  EXPECT_EQ(After(Key::Tab), "cell 0");
  world.screen->OnHide();
  world.Step();
  EXPECT_EQ(After(Key::Tab), "cell 0") << "a hidden stage hears no keys";
  const int clicks_before = clicks;
  Press(Key::Enter);
  Press(Key::M);
  EXPECT_EQ(clicks, clicks_before);
}

}  // namespace
}  // namespace stage_testing
