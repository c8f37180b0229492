// The user and level records' operations, each saved at once, and the stored member list.
#include <gtest/gtest.h>

#include <functional>

#include "game/data/SaveFixture.h"

using namespace save_testing;

namespace {

// Calls the operations of the user and level holders in a started run on the preference store, and
// compares the live records with what the store returns. Unlocks() shows the live list and
// Stored() decodes the saved record, so a difference between them means a change was not saved.
// SetUp subscribes only after Start has created the engine, so user_writes leaves out start-up and
// counts later writes of the UserData key alone.
class RecordsTest : public SaveTest {
 protected:
  int user_writes = 0;
  void SetUp() override {
    SaveTest::SetUp();
    Start();
    engine->prefs().on_write.Subscribe(this,
                                       [this](const engine::PrefsWrite& w) { user_writes += w.key == "UserData"; });
  }
  const std::vector<UnlockedThumbSound>& Unlocks() { return user->GetUserSaveData()->UnlockedThumbSoundList; }
};

TEST_F(RecordsTest, UnlockingTheSameSoundTwiceKeepsOneCopyAndSavesTwice) {
  user->UnlockSoundItem(7, ThemeEnum::Theme2);
  user->UnlockSoundItem(7, ThemeEnum::Theme2);
  ASSERT_EQ(Unlocks().size(), 1u);
  EXPECT_EQ(Unlocks()[0], (UnlockedThumbSound{ThemeEnum::Theme2, {7}}));
  // The second call changes nothing in the list but still writes the record.
  EXPECT_EQ(user_writes, 2);
  EXPECT_EQ(Stored()->UnlockedThumbSoundList, Unlocks());
}

TEST_F(RecordsTest, UnlocksOfANewThemeAppendAnEntryAndKeepTheUnlockingOrder) {
  user->UnlockSoundItem(30, ThemeEnum::Theme4);
  user->UnlockSoundItem(2, ThemeEnum::Theme1);
  user->UnlockSoundItem(11, ThemeEnum::Theme4);
  user->UnlockSoundItem(5, ThemeEnum::Theme4);
  // Sounds 11 and 5 join the existing Theme4 entry although Theme1 was added in between. Neither
  // the entries nor the sounds are sorted.
  std::vector<UnlockedThumbSound> expected = {{ThemeEnum::Theme4, {30, 11, 5}}, {ThemeEnum::Theme1, {2}}};
  EXPECT_EQ(Unlocks(), expected);
  EXPECT_EQ(Stored()->UnlockedThumbSoundList, expected);
}

TEST_F(RecordsTest, AnEntryTheLiveListGotWithoutSavingIsStoredWithTheNextSave) {
  // As the palette does for a theme with no entry yet.
  user->GetUserSaveData()->UnlockedThumbSoundList.push_back({ThemeEnum::Theme5, {}});
  EXPECT_TRUE(Stored()->UnlockedThumbSoundList.empty());
  // The empty entry is found and filled, so no second entry for Theme5 appears.
  user->UnlockSoundItem(40, ThemeEnum::Theme5);
  EXPECT_EQ(Stored()->UnlockedThumbSoundList, (std::vector<UnlockedThumbSound>{{ThemeEnum::Theme5, {40}}}));
}

TEST_F(RecordsTest, EverySwitchSetterSavesAtOnce) {
  struct Case {
    const char* name;
    std::function<void(UserData&, bool)> set;
    std::function<bool(UserData&)> get;
    std::function<bool(const UserSaveData&)> stored;
  };
  const Case cases[] = {
      {"NoAd", [](UserData& u, bool v) { u.SetNoAd(v); }, [](UserData& u) { return u.HasNoAd(); },
       [](const UserSaveData& r) { return r.IsNoAd; }},
      {"Music", [](UserData& u, bool v) { u.SetMusic(v); }, [](UserData& u) { return u.HasMusic(); },
       [](const UserSaveData& r) { return r.IsMusicOn; }},
      {"Sound", [](UserData& u, bool v) { u.SetSound(v); }, [](UserData& u) { return u.HasSound(); },
       [](const UserSaveData& r) { return r.IsSoundOn; }},
      {"Vibration", [](UserData& u, bool v) { u.SetVibration(v); }, [](UserData& u) { return u.HasVibration(); },
       [](const UserSaveData& r) { return r.IsVibrationOn; }}};
  for (const Case& c : cases) {
    // Music, sound and vibration start out true, so their first pass sets the value they already
    // have. The setter must still write exactly once.
    for (bool value : {true, false}) {
      int before = user_writes;
      c.set(*user, value);
      EXPECT_EQ(c.get(*user), value) << c.name;
      EXPECT_EQ(c.stored(*Stored()), value) << c.name;
      EXPECT_EQ(user_writes, before + 1) << c.name;
    }
  }
}

TEST_F(RecordsTest, TheStoredUserRecordHasExactlyTheseMembers) {
  user->UnlockSoundItem(3, ThemeEnum::Theme6);
  std::string error;
  auto json = FromPreferenceForm(StoredPreference("UserData"), error);
  ASSERT_TRUE(json) << error;
  std::vector<std::string> members;
  for (auto& [name, value] : json->items()) members.push_back(name);
  // Comparing vectors fixes the order of the members as well as their names, and shows that
  // StartTime is not stored.
  EXPECT_EQ(members, (std::vector<std::string>{"IsNoAd", "StartTimeString", "IsVibrationOn", "IsMusicOn", "IsSoundOn",
                                               "UnlockedThumbSoundList"}));
  const RecordJson& entry = (*json)["UnlockedThumbSoundList"][0];
  EXPECT_EQ(entry.dump(), R"({"Theme":6,"UnlockedSound":[3]})");
}

TEST_F(RecordsTest, AHolderWithoutARecordMakesOneInsteadOfFailing) {
  user->SetUserSaveData(std::nullopt);
  user->SaveData();  // nothing to store: the stored record stays
  EXPECT_TRUE(Stored().has_value());
  user->SetNoAd(true);
  EXPECT_TRUE(user->HasNoAd());
  // Music is on by default, so this shows that the new record came with its proper defaults and
  // not with every switch off.
  EXPECT_TRUE(user->HasMusic());
  EXPECT_TRUE(Stored()->IsNoAd);
}

TEST_F(RecordsTest, PassLevelRaisesTheHighestToTheCurrentThenAdvancesAndSaves) {
  struct Case {
    int current, highest, next_current, next_highest;
  };
  // With 1 and 0 the highest rises to 1 and the current moves to 2. With 5 and 7 the highest stays
  // at 7, because it is never lowered to the current level. With 4 and 4 only the current changes.
  for (Case c : {Case{1, 0, 2, 1}, Case{5, 7, 6, 7}, Case{4, 4, 5, 4}}) {
    level->SetCurrentLevelId(c.current);
    level->SetHighestLevelId(c.highest);
    level->PassLevel();
    EXPECT_EQ(level->GetCurrentLevel(), c.next_current);
    EXPECT_EQ(level->GetHighestLevelId(), c.next_highest);
    EXPECT_EQ(*manager->LoadData<LevelSaveData>("LevelData"), LevelSaveData(c.next_current, c.next_highest));
  }
}

TEST_F(RecordsTest, LevelPropertiesDoNotSave) {
  level->SetCurrentLevelId(8);
  level->SetHighestLevelId(9);
  // Memory holds 8 and 9 here, while the store still has the pair written at start-up.
  EXPECT_EQ(*manager->LoadData<LevelSaveData>("LevelData"), LevelSaveData(1, 0));
}

TEST_F(RecordsTest, ProcessDataIsATaskThatWaitsOneFrame) {
  engine::TaskHandle task = user->StartTask(user->ProcessData());
  // Starting the task does not finish it; the single frame stepped below does.
  EXPECT_TRUE(task.IsRunning());
  engine->StepSimFrame();
  EXPECT_FALSE(task.IsRunning());
}

TEST_F(RecordsTest, RecordsAreReflectedFieldsForDumps) {
  // Music is on by default, so switching it off shows that the dump reads the live record.
  user->SetMusic(false);
  engine::Json dump = engine::DumpFields(*user);
  EXPECT_EQ(dump["_userSaveData"]["IsMusicOn"], false);
  EXPECT_EQ(engine::DumpFields(*level)["_levelSave"].dump(), R"({"currentLevel":1,"highestLevel":0})");
  EXPECT_EQ(engine::DumpFields(*manager)["SaveType"], 0);
}

}  // namespace
