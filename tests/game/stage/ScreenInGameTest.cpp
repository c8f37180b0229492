// The stage screen's theme loading and palette: slot reuse versus rebuild, the theme event, palette
// filling and the lock display read from the user record.
#include "game/stage/StageFixture.h"

namespace stage_testing {
namespace {

using ::testing::ElementsAre;

// Turns the slots and palette cells into plain lists, so that a whole state, order included, can
// be compared in one expectation.
class ScreenInGameTest : public StageTest {
 protected:
  std::vector<MidiController*> Slots() {
    std::vector<MidiController*> out;
    for (auto& s : world.screen->_midiControllerList) out.push_back(s.get());
    return out;
  }
  std::vector<bool> CellsShown() {
    std::vector<bool> out;
    for (auto* c : world.cells) out.push_back(c->node()->active_self());
    return out;
  }
  bool UnlockShown(int cell) { return world.cells[cell]->_btnUnlock->node()->active_self(); }
};

TEST_F(ScreenInGameTest, SameThemeReusesTheSevenSlotsWithFreshHeights) {
  std::vector<MidiController*> before = Slots();
  ASSERT_EQ(before.size(), 7u);
  world.Step();
  std::vector<float> heights;
  for (auto* s : before) heights.push_back(s->_randomHeight);
  world.screen->SetTheme(ThemeEnum::Theme1);
  world.Step();
  // Compares addresses, so the same seven objects must stand in the same order; seven new slots
  // would fail.
  EXPECT_EQ(Slots(), before);
  // Heights are random and a slot may draw its old one again, so a change in one of the seven is
  // enough.
  int changed = 0;
  for (int i = 0; i < 7; ++i) {
    changed += before[i]->_randomHeight != heights[i];
    EXPECT_EQ(before[i]->_rtAnimation->anchored_position.y, before[i]->_randomHeight);
    EXPECT_EQ(before[i]->node()->parent(), world.screen->_midiPositions[i].get());
    EXPECT_EQ(before[i]->_levelController.get(), world.screen);
  }
  EXPECT_GT(changed, 0);
}

TEST_F(ScreenInGameTest, AnotherThemeRebuildsSevenSlotsFromItsTemplateOnTheAnchors) {
  // Handles are copied instead of raw pointers because a handle turns false once its slot is
  // destroyed, while a raw pointer would dangle.
  std::vector<engine::Handle<MidiController>> before = world.screen->_midiControllerList;
  world.screen->SetTheme(ThemeEnum::Theme2, "art/bg2.png");
  ASSERT_EQ(world.screen->_midiControllerList.size(), 7u);
  for (auto& old : before) EXPECT_FALSE(old) << "old slots are destroyed at once";
  for (int i = 0; i < 7; ++i) {
    MidiController* slot = world.Slot(i);
    EXPECT_EQ(slot->Theme, ThemeEnum::Theme2);
    EXPECT_EQ(slot->node()->parent(), world.screen->_midiPositions[i].get());
    EXPECT_TRUE(slot->node()->active_self());
    // The slot is a child of its anchor, so a zero local position puts it exactly there, whatever
    // offset the template had.
    EXPECT_EQ(slot->node()->local_position, engine::Vec3{});
    EXPECT_EQ(slot->node()->name(), std::to_string(i));
    EXPECT_TRUE(slot->IdleTask().IsRunning());
  }
  EXPECT_EQ(world.screen->_imgBG->sprite, "art/bg2.png");
  // The template stays inactive while its copies are switched on; otherwise it would show as one
  // slot too many.
  EXPECT_EQ(world.screen->_midiControllerTemplates[1]->node()->active_self(), false);
}

TEST_F(ScreenInGameTest, ThemeChangeIsRaisedAfterEverySetThemeAndTheBackgroundStaysWithoutAPicture) {
  std::vector<ThemeEnum> seen;
  world.screen->OnThemeChange.Subscribe(this, [&](ThemeEnum t) { seen.push_back(t); });
  world.screen->_imgBG->sprite = "art/bg1.png";
  world.screen->SetTheme(ThemeEnum::Theme2);
  // This asks for the theme that is already current. The slots are reused, but the event must
  // still be raised, so two calls give two entries.
  world.screen->SetTheme(ThemeEnum::Theme2);
  // The handler refers to the local list, so it has to be removed before the test returns.
  world.screen->OnThemeChange.Unsubscribe(this);
  EXPECT_THAT(seen, ElementsAre(ThemeEnum::Theme2, ThemeEnum::Theme2));
  EXPECT_EQ(world.screen->_imgBG->sprite, "art/bg1.png");
  EXPECT_EQ(world.screen->CurrentTheme(), ThemeEnum::Theme2);
}

TEST_F(ScreenInGameTest, PaletteFollowsTheThemeOnlyOnShowAndHidesTheExtraCells) {
  // The shipped palette has ten cells; the test catalogue's Theme1 fills seven.
  EXPECT_THAT(CellsShown(), ElementsAre(true, true, true, true, true, true, true, false, false, false));
  EXPECT_FALSE(world.screen->_cellItem->node()->active_self());
  world.screen->SetTheme(ThemeEnum::Theme2);
  // The stage is on Theme2 while the cells still hold Theme1's sounds: SetTheme leaves the palette
  // alone and OnShow refills it.
  EXPECT_EQ(world.cells[0]->Index(), 1);
  world.screen->OnShow();
  // Theme2 has two sounds in the test catalogue, 21 and 22, so cells 2 to 9 are hidden.
  EXPECT_THAT(CellsShown(), ElementsAre(true, true, false, false, false, false, false, false, false, false));
  EXPECT_EQ(world.cells[0]->Index(), 21);
  EXPECT_EQ(world.cells[1]->_imgIcon->sprite, "icons/22_on.png");
  EXPECT_TRUE(world.screen->_goNative->active_self());
  world.screen->OnHide();
  EXPECT_FALSE(world.screen->_goNative->active_self());
  EXPECT_EQ(world.screen->CanvasGroup()->alpha, 0.0f);
}

TEST_F(ScreenInGameTest, RefillingThePaletteFreesCellsInUse) {
  world.DropOn(0, 0);
  EXPECT_TRUE(world.cells[0]->IsUsing());
  // No slot is released first: the refill alone has to clear the mark on the cell.
  world.screen->LoadSoundList();
  EXPECT_FALSE(world.cells[0]->IsUsing());
}

// A palette with the locked sound in a cell: the catalogue's sound 7 moves to the front of Theme1.
class LockedPaletteTest : public ScreenInGameTest {
 protected:
  void SetUp() override {
    // The range is the first seven entries and the new front is index 6, so sound 7 comes first
    // and the six before it move one place back. It must precede the base SetUp, which fills the
    // palette from this catalogue.
    std::rotate(world.config->Characters.begin(), world.config->Characters.begin() + 6,
                world.config->Characters.begin() + 7);
    StageTest::SetUp();
  }
  // Returns the list inside the live user record by reference, so each call sees the entries a
  // palette reload has added.
  std::vector<UnlockedThumbSound>& Unlocks() { return world.user->GetUserSaveData()->UnlockedThumbSoundList; }
};

TEST_F(LockedPaletteTest, ALockedSoundGetsAnEmptyEntryForItsThemeAndShowsTheUnlockButton) {
  ASSERT_EQ(world.cells[0]->Index(), 7);
  EXPECT_TRUE(UnlockShown(0));
  EXPECT_FALSE(UnlockShown(1));
  ASSERT_EQ(Unlocks().size(), 1u);
  EXPECT_EQ(Unlocks()[0].Theme, ThemeEnum::Theme1);
  EXPECT_TRUE(Unlocks()[0].UnlockedSound.empty());
  world.screen->LoadSoundList();
  EXPECT_EQ(Unlocks().size(), 1u) << "the entry is made once";
}

TEST_F(LockedPaletteTest, UnlockIsSavedAndSurvivesAPaletteReload) {
  // A reload by itself must not unlock anything; this rules it out as the cause of the change
  // checked below.
  world.screen->LoadSoundList();
  EXPECT_TRUE(UnlockShown(0));
  world.screen->CallUnlockSoundItem(world.cells[0]);
  EXPECT_FALSE(UnlockShown(0));
  EXPECT_FALSE(world.cells[0]->IsUsing());
  // Read back from storage and not from the live record, so an unlock that was never written fails
  // here.
  auto stored = world.data->LoadData<UserSaveData>("UserData");
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->UnlockedThumbSoundList.size(), 1u);
  EXPECT_THAT(stored->UnlockedThumbSoundList[0].UnlockedSound, ElementsAre(7));
  // The cell is filled anew from the user record, so the button stays hidden only if the unlock is
  // found there.
  world.screen->LoadSoundList();
  EXPECT_FALSE(UnlockShown(0));
}

}  // namespace
}  // namespace stage_testing
