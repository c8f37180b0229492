// The theme selection screen: rows of two cards from the catalogue with one native cell after the
// first row, the pulse running over the cards, and a list built once.
#include <gtest/gtest.h>

#include "game/app/HomeScene.h"
#include "game/stage/StageFixture.h"
#include "game/ui/ThumbSelectScreen.h"
#include "game/ui/UIManager.h"

namespace {

using stage_testing::StageTest;

// A catalogue of `themes` cards (their themes cycle through the six).
std::shared_ptr<ThumbConfigSO> CardsOf(int themes) {
  auto cards = std::make_shared<ThumbConfigSO>();
  for (int i = 0; i < themes; ++i) {
    auto card = std::make_shared<ThumbConfigItem>();
    card->Index = i + 1;
    card->Theme = ThemeEnum(1 + i % 6);
    card->Name = "Card " + std::to_string(i + 1);
    card->_textColor = {0.2f, 0.4f, 0.6f, 1};
    card->Icon.Path = "art/Theme1/thumb.png";
    cards->Thumbs.push_back(std::move(card));
  }
  return cards;
}

class ThumbSelectScreenTest : public StageTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    world.cards = CardsOf(GetParam());
    StageTest::SetUp();
    home = UIManager::Instance()->GetScreen<ThumbSelectScreen>();
    ASSERT_NE(home, nullptr);
    // The world opens the stage directly; come back to the home screen as its home button does.
    world.screen->OnHide();
    home->OnShow();
  }
  // The active children of the list, in order: row numbers and "Native0".
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    engine::Node* list = home->_cellItem->node()->parent();
    for (size_t i = 0; i < list->child_count(); ++i)
      if (list->child(i)->active_self()) out.push_back(list->child(i)->name());
    return out;
  }
  ThumbSelectScreen* home = nullptr;
};

TEST_P(ThumbSelectScreenTest, RowsOfTwoWithTheNativeCellAfterTheFirstAndAnOddLastCardAlone) {
  const int n = GetParam();
  const size_t rows = size_t(n / 2 + n % 2);
  std::vector<std::string> expected;
  for (size_t i = 0; i < rows; ++i) {
    expected.push_back(std::to_string(i));
    if (i == 0) expected.push_back("Native0");
  }
  EXPECT_EQ(Shown(), expected);
  for (size_t i = 0; i < rows; ++i) {
    ThumbSelectUIBigItem* row = home->_thumbSelectUIItemList[i].get();
    EXPECT_EQ(row->_thumbItem1->Data()->Index, int(2 * i + 1));
    const bool has_right = int(2 * i + 1) < n;
    EXPECT_EQ(row->GoThumb2()->active_self(), has_right) << "row " << i;
  }
  // Title and colour from the record, the label's own alpha kept.
  ThumbSelectUIItem* first = home->_thumbSelectUIItemList[0]->_thumbItem1.get();
  EXPECT_EQ(first->_nameTMP->text, "Card 1");
  EXPECT_FLOAT_EQ(first->_nameTMP->color.b, 0.6f);
  // Coming back to the screen again shows the same list; nothing is built again.
  home->ClickThumbItem(first);
  EXPECT_FALSE(home->_nativeList[0]->active_self()) << "no native cell under the stage";
  world.screen->OnHide();
  home->OnShow();
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(home->_thumbSelectUIItemList.size(), rows);
}

// A theme opened directly (the Stage.Theme setting, the simulator's theme step) takes the theme's
// first card, as every lookup by theme does, when the catalogue has more than one.
class DirectOpenTest : public StageTest {
 protected:
  void SetUp() override {
    world.cards = CardsOf(2);
    auto first = std::make_shared<ThumbConfigItem>(*world.cards->Thumbs[0]);
    first->BG.Path = "art/Theme1/first.png";
    first->CycleTime = 5.0f;
    auto later = std::make_shared<ThumbConfigItem>(*first);
    later->Index = 9;
    later->BG.Path = "art/Theme1/later.png";
    later->CycleTime = 6.0f;
    world.cards->Thumbs[0] = std::move(first);
    world.cards->Thumbs.push_back(std::move(later));
    StageTest::SetUp();
  }
};

TEST_F(DirectOpenTest, AThemeOpensOnItsFirstCard) {
  EXPECT_EQ(world.screen->_imgBG->sprite, "art/Theme1/first.png");
  EXPECT_FLOAT_EQ(world.screen->_cycleTime, 5.0f);
  std::string error;
  ASSERT_TRUE(mixstage::OpenStage(ThemeEnum::Theme2, error)) << error;
  EXPECT_FLOAT_EQ(world.screen->_cycleTime, 4.8f);
  ASSERT_TRUE(mixstage::OpenStage(ThemeEnum::Theme1, error)) << error;
  EXPECT_EQ(world.screen->_imgBG->sprite, "art/Theme1/first.png");
  EXPECT_FLOAT_EQ(world.screen->_cycleTime, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Counts, ThumbSelectScreenTest, ::testing::Values(1, 5, 6),
                         [](const auto& info) { return std::to_string(info.param) + "Themes"; });

class ThumbPulseTest : public ThumbSelectScreenTest {};

TEST_P(ThumbPulseTest, CardsPulseOneAfterAnotherTwoSecondsApartAndThePassRepeats) {
  std::vector<engine::Node*> cards;
  for (auto& row : home->_thumbSelectUIItemList)
    for (engine::Node* card : {row->GoThumb1(), row->GoThumb2()}) cards.push_back(card);
  auto pulsing = [&] {
    std::vector<int> out;
    for (size_t i = 0; i < cards.size(); ++i)
      if (cards[i]->local_scale.x > 1.001f) out.push_back(int(i));
    return out;
  };
  // Half a second into each two-second slot exactly one card is swelling: theme 1 at 0 s, theme 2
  // at 2 s, ... theme 6 at 10 s, and theme 1 again at 12 s.
  for (int slot = 0; slot < 7; ++slot) {
    world.Step(slot == 0 ? 30 : 120);
    EXPECT_EQ(pulsing(), std::vector<int>{slot % 6}) << "at " << slot * 2 + 0.5 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(SixThemes, ThumbPulseTest, ::testing::Values(6));

}  // namespace
