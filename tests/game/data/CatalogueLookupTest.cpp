// Lookups of the catalogue assets on small hand-made catalogues.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/LevelConfigSO.h"
#include "game/data/ThumbConfigSO.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Makes a record with just the two fields the lookups use; the rest keep their defaults.
std::shared_ptr<CharacterSoundData> Sound(int index, ThemeEnum theme) {
  auto sound = std::make_shared<CharacterSoundData>();
  sound->Index = index;
  sound->Theme = theme;
  return sound;
}

// Themes interleaved and one Index used twice, as a careless edit of the list would leave them.
class CharacterConfigTest : public ::testing::Test {
 protected:
  CharacterConfigSO config;
  // The same records by their original position, since Index 5 is used twice and cannot tell them
  // apart. The pointers do not own; config keeps the records alive.
  std::vector<const CharacterSoundData*> records;

  void SetUp() override {
    // The first element spells out std::pair because the type of the whole list is deduced from
    // it; the bare braces after it have no type of their own.
    for (auto [index, theme] : {std::pair{5, ThemeEnum::Theme1},
                                {7, ThemeEnum::Theme2},
                                {5, ThemeEnum::Theme2},
                                {8, ThemeEnum::Theme1},
                                {9, ThemeEnum::Theme3},
                                {10, ThemeEnum::Theme1}}) {
      config.Characters.push_back(Sound(index, theme));
      // Stays valid as the list grows: a reallocation moves the shared pointers, not the records
      // they point to.
      records.push_back(config.Characters.back().get());
    }
  }
};

TEST_F(CharacterConfigTest, GetDataReturnsTheFirstRecordWithTheIndexWhateverItsTheme) {
  // Positions 0 and 2 both hold Index 5, and the earlier one wins. Unused numbers, such as 6 and
  // 0, give null.
  EXPECT_EQ(config.GetData(5), records[0]);
  EXPECT_EQ(config.GetData(7), records[1]);
  EXPECT_EQ(config.GetData(10), records[5]);
  EXPECT_EQ(config.GetData(6), nullptr);
  EXPECT_EQ(config.GetData(0), nullptr);
}

TEST_F(CharacterConfigTest, ThemeListKeepsRelativeOrderAndSharesTheRecords) {
  // Comparing addresses shows that the list refers to the catalogue's own records and not to
  // copies. Theme1 sits at positions 0, 3 and 5.
  EXPECT_THAT(config.GetAllDataTheme(ThemeEnum::Theme1), ElementsAre(records[0], records[3], records[5]));
  EXPECT_THAT(config.GetAllDataTheme(ThemeEnum::Theme2), ElementsAre(records[1], records[2]));
  EXPECT_THAT(config.GetAllDataTheme1(), ElementsAre(records[0], records[3], records[5]));
  EXPECT_THAT(config.GetAllDataTheme(ThemeEnum::Theme6), IsEmpty());
}

TEST_F(CharacterConfigTest, ThemeListIsFreshEachCall) {
  auto first = config.GetAllDataTheme(ThemeEnum::Theme1);
  // Emptying the returned list must touch neither the next result nor the catalogue's six entries.
  first.clear();
  EXPECT_EQ(config.GetAllDataTheme(ThemeEnum::Theme1).size(), 3u);
  EXPECT_EQ(config.Characters.size(), 6u);
}

TEST_F(CharacterConfigTest, NoneThemeListsOnlyRecordsWithoutATheme) {
  EXPECT_THAT(config.GetAllDataTheme(ThemeEnum::none), IsEmpty());
  // Inserted in the middle, so from here on positions 2 and later in config.Characters no longer
  // match those in records.
  config.Characters.insert(config.Characters.begin() + 2, Sound(99, ThemeEnum::none));
  EXPECT_THAT(config.GetAllDataTheme(ThemeEnum::none), ElementsAre(config.Characters[2].get()));
}

TEST(CharacterConfigEmptyTest, EmptyCatalogueFindsNothing) {
  CharacterConfigSO config;
  EXPECT_EQ(config.GetData(1), nullptr);
  EXPECT_THAT(config.GetAllDataTheme1(), IsEmpty());
}

std::shared_ptr<ThumbConfigItem> Card(int index, ThemeEnum theme) {
  auto card = std::make_shared<ThumbConfigItem>();
  card->Index = index;
  card->Theme = theme;
  return card;
}

TEST(ThumbConfigTest, GetDataReturnsTheFirstCardWithTheIndex) {
  ThumbConfigSO config;
  // Index 2 appears at both ends with different themes, so the first match can be told from the
  // last.
  config.Thumbs = {Card(2, ThemeEnum::Theme2), Card(1, ThemeEnum::Theme1), Card(2, ThemeEnum::Theme3)};
  EXPECT_EQ(config.GetData(2), config.Thumbs[0].get());
  EXPECT_EQ(config.GetData(1), config.Thumbs[1].get());
  EXPECT_EQ(config.GetData(3), nullptr);
}

TEST(ThumbConfigTest, GetAllDataIsTheLiveList) {
  ThumbConfigSO config;
  config.Thumbs = {Card(1, ThemeEnum::Theme1), Card(2, ThemeEnum::Theme2)};
  // Bound by reference; a copy would miss the edits below and fail the address check.
  const auto& all = config.GetAllData();
  EXPECT_EQ(&all, &config.Thumbs);
  config.Thumbs.push_back(Card(3, ThemeEnum::Theme3));
  // After the push the order is 1, 2, 3; the swap makes it 3, 2, 1, and the reference taken
  // earlier must show that.
  std::swap(config.Thumbs[0], config.Thumbs[2]);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->Index, 3);
  EXPECT_EQ(all[2]->Index, 1);
}

TEST(ThumbConfigItemTest, NewRecordHoldsOnlyTheDefaultCycle) {
  ThumbConfigItem item;
  EXPECT_FLOAT_EQ(item.CycleTime, 4.8f);
  EXPECT_EQ(item.Index, 0);
  EXPECT_EQ(item.Theme, ThemeEnum::none);
  EXPECT_TRUE(item.Name.empty());
  EXPECT_TRUE(item.Icon.empty());
  EXPECT_TRUE(item.BG.empty());
  EXPECT_EQ(item._textColor, (engine::Color{0, 0, 0, 0}));
}

class LevelConfigTest : public ::testing::Test {
 protected:
  engine::LogCapture log;
  // Owns the levels, while config.Levels holds bare pointers to them. Declared before config, so
  // it is destroyed after it.
  std::vector<std::unique_ptr<Level>> templates;
  LevelConfigSO config;

  void SetUp() override { engine::Log::SetPrintToStderr(false); }
  void TearDown() override { engine::Log::SetPrintToStderr(true); }

  // Adds to the templates already there, and keeps both lists in the same order so that positions
  // match.
  void AddTemplates(int count) {
    for (int i = 0; i < count; ++i) {
      templates.push_back(std::make_unique<Level>());
      config.Levels.push_back(templates.back().get());
    }
  }
};

TEST_F(LevelConfigTest, LevelNumbersWrapAroundTheTemplates) {
  AddTemplates(3);
  struct Case {
    int level;
    int position;
  };
  // The position is (level - 1) % 3, so level 4 gives 3 % 3 = 0 and starts over. For INT_MAX,
  // 2147483646 is divisible by 3, which gives position 0 again.
  for (Case c : {Case{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {7, 0}, {8, 1}, {9, 2}, {INT_MAX, (INT_MAX - 1) % 3}})
    EXPECT_EQ(config.GetLevel(c.level), templates[c.position].get()) << "level " << c.level;
  EXPECT_EQ(config.GetLevel(1), config.GetLevel(int(templates.size()) + 1));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(LevelConfigTest, OutsideItsLimitsGivesNullAndAnError) {
  // Level 1 is a valid number, so the empty template list is what makes this call fail.
  EXPECT_EQ(config.GetLevel(1), nullptr);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "LevelConfigSO.GetLevel(1): there are no level templates"));
  AddTemplates(2);
  // INT_MIN - 1 does not fit an int, so the number has to be refused before 1 is taken off it.
  for (int level : {0, -1, INT_MIN}) {
    // Cleared each round so that a line logged for an earlier level cannot satisfy this one.
    log.Clear();
    EXPECT_EQ(config.GetLevel(level), nullptr) << "level " << level;
    EXPECT_TRUE(log.Has(engine::LogLevel::Error,
                        "LevelConfigSO.GetLevel(" + std::to_string(level) + "): levels are counted from 1"));
  }
}

}  // namespace
