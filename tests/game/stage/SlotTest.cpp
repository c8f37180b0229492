// The slot's state tables: idle task, mute and solo rules, the release and the reset wave.
#include "game/stage/StageFixture.h"

namespace stage_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST_F(StageTest, FreshSlotRunsOneIdleTaskThatHighlightStopsAndUnhighlightRestarts) {
  MidiController* slot = world.Slot(0);
  ASSERT_TRUE(slot->IdleTask().IsRunning());
  // The highlight and the idle creature take turns: showing one hides the other, and the idle task
  // stops while the highlight is on.
  slot->SetHighlight(true);
  EXPECT_FALSE(slot->IdleTask().IsRunning());
  EXPECT_EQ(slot->_idleSkeleton->current_animation(), "idle");
  EXPECT_TRUE(slot->_goHighlight->active_self());
  EXPECT_FALSE(slot->_idleSkeleton->node()->active_self());
  slot->SetHighlight(false);
  EXPECT_TRUE(slot->IdleTask().IsRunning());
  EXPECT_FALSE(slot->_goHighlight->active_self());
}

TEST_F(StageTest, IdleCreatureRestsOnIdleBetweenTwoAndEightSecondsThenReturnsAfterTheAnimation) {
  MidiController* slot = world.Slot(0);
  // Starts the rest afresh, so the frames counted below cover all of it.
  slot->AnimateIdle();
  int frames_on_idle = 0;
  // The cap keeps the loop from running forever if the creature never leaves idle. It would stop
  // at 600 frames, and the upper bound of 480 would then fail.
  while (slot->_idleSkeleton->current_animation() == "idle" && frames_on_idle < 10 * 60) {
    world.Step();
    ++frames_on_idle;
  }
  EXPECT_GE(frames_on_idle, 2 * 60);
  EXPECT_LE(frames_on_idle, 8 * 60);
  const std::string picked = slot->_idleSkeleton->current_animation();
  ASSERT_THAT(slot->idleAnim, ::testing::Contains(picked));
  // The length is rounded to whole frames, so 1.5 seconds would give 90. The animation must still
  // run after 89 steps and be over after 91, which leaves one frame of tolerance on either side.
  const int length = int(std::lround(slot->_idleSkeleton->Duration(picked) * 60));
  world.Step(length - 1);
  EXPECT_EQ(slot->_idleSkeleton->current_animation(), picked);
  world.Step(2);
  EXPECT_EQ(slot->_idleSkeleton->current_animation(), "idle");
}

TEST_F(StageTest, InitDrawsIndependentHeightsWithinTheLowBound) {
  std::vector<float> heights;
  for (int i = 0; i < 6; ++i) {
    world.Slot(0)->Init(world.screen);
    world.Step();
    heights.push_back(Height(0));
    EXPECT_GE(Height(0), -50.0f);
    EXPECT_LE(Height(0), 0.0f);
  }
  // Sorting brings equal heights together, and unique returns the end only if it found no equal
  // neighbours, so all six draws must differ.
  std::sort(heights.begin(), heights.end());
  EXPECT_EQ(std::unique(heights.begin(), heights.end()), heights.end());
}

// Controls pressed in order on slots 0..3 (slots 0-2 filled first; "drop3" fills slot 3).
struct ControlCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> expected;  // states of slots 0..3
  int solo_slot;                      // slot whose sound is the solo; -1 for none
};

// Each table row runs on a new fixture, so no row sees the clicks of another.
class SlotControls : public StageTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(SlotControls, FollowTheStateTable) {
  const ControlCase& c = GetParam();
  for (int i = 0; i < 3; ++i) world.DropOn(i, i);
  for (const std::string& step : c.steps) {
    // The last character is the slot number, so "mute1" gives '1' - '0' = 1. This works for single
    // digits only.
    const int slot = step.back() - '0';
    if (step.starts_with("solo")) world.Slot(slot)->ClickSolo();
    if (step.starts_with("mute")) world.Slot(slot)->ClickMute();
    if (step.starts_with("drop")) world.DropOn(slot, slot);
  }
  EXPECT_THAT(States(4), ElementsAreArray(c.expected));
  // SoloIndex holds the index of a sound, not of a slot, so the expected slot is translated
  // through the sound it carries. With no solo it is -1.
  EXPECT_EQ(world.screen->SoloIndex, c.solo_slot < 0 ? -1 : world.Slot(c.solo_slot)->GetIndex());
}

// A solo mutes the others. Unmuting one of those ends the solo without waking the rest, so
// "solo0", "mute1" leaves slot 2 muted. Muting the solo slot itself keeps SoloIndex, and unmuting
// it gives Live, not Solo, with the others still muted. A sound dropped during a solo arrives
// muted.
INSTANTIATE_TEST_SUITE_P(
    Stage, SlotControls,
    ::testing::Values(ControlCase{"Fresh", {}, {"Live", "Live", "Live", "Empty"}, -1},
                      ControlCase{"Mute", {"mute0"}, {"Muted", "Live", "Live", "Empty"}, -1},
                      ControlCase{"MuteTwice", {"mute0", "mute0"}, {"Live", "Live", "Live", "Empty"}, -1},
                      ControlCase{"Solo", {"solo0"}, {"Solo", "Muted", "Muted", "Empty"}, 0},
                      ControlCase{"SoloThenUnmuteOther", {"solo0", "mute1"}, {"Live", "Live", "Muted", "Empty"}, -1},
                      ControlCase{"SoloThenSoloOther", {"solo0", "solo1"}, {"Muted", "Solo", "Muted", "Empty"}, 1},
                      ControlCase{"SoloOtherTwice", {"solo0", "solo1", "solo1"}, {"Live", "Live", "Live", "Empty"}, -1},
                      ControlCase{"SoloThenMuteIt", {"solo0", "mute0"}, {"Muted", "Muted", "Muted", "Empty"}, 0},
                      ControlCase{
                          "SoloMuteUnmuteIt", {"solo0", "mute0", "mute0"}, {"Live", "Muted", "Muted", "Empty"}, 0},
                      ControlCase{"DropDuringSolo", {"solo0", "drop3"}, {"Solo", "Muted", "Muted", "Muted"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, RemoveSilencesAtOnceDropsThenRisesAndOnlyThenFreesTheCell) {
  world.DropOn(0, 0);
  world.Step(70);  // the first verse is playing
  MidiController* slot = world.Slot(0);
  auto* channel = slot->_characterController->_sound->CachedChannel();
  ASSERT_NE(channel, nullptr);
  const int clicks_before = clicks;
  const size_t pulses_before = pulses();
  slot->ClickRemove();
  EXPECT_EQ(clicks, clicks_before + 1);
  EXPECT_EQ(pulses(), pulses_before + 1);
  // Checked before any step, so the silence must come from the click itself and not from the end
  // of the move.
  EXPECT_EQ(channel->Source->volume(), 0.0f);
  EXPECT_FALSE(slot->_goButtons->active_self());
  // The way down takes 30 frames: after 29 the slot is still above the drop height, and the 30th
  // lands on it exactly. The way up takes 30 more.
  world.Step(29);
  EXPECT_GT(Height(0), MidiController::kDropHeight);
  world.Step(1);
  EXPECT_EQ(Height(0), MidiController::kDropHeight);
  // At the bottom the slot is already empty, yet its cell stays in use until the rise ends; a cell
  // freed here could be dropped again while the slot is still moving.
  EXPECT_FALSE(slot->HasMidi());
  EXPECT_TRUE(world.cells[0]->IsUsing());
  world.Step(29);
  EXPECT_TRUE(world.cells[0]->IsUsing());
  EXPECT_TRUE(slot->_isRelease);
  world.Step(1);
  EXPECT_FALSE(slot->_isRelease);
  EXPECT_FALSE(world.cells[0]->IsUsing());
  EXPECT_EQ(Height(0), slot->_randomHeight);
  EXPECT_GE(slot->_randomHeight, -50.0f);
}

TEST_F(StageTest, ReleaseWhileReleasingIsIgnored) {
  world.DropOn(0, 0);
  world.DropOn(1, 1);
  MidiController* slot = world.Slot(0);
  slot->ReleaseCharacter(0);
  // Halfway down, 15 of 30 frames, so the second release meets a move in progress.
  world.Step(15);
  const size_t tweens = world.engine.tweens().active_count();
  slot->ReleaseCharacter(0);
  // An accepted second release would add a tween or start the drop again. The count stays the
  // same, and the slot still lands 15 steps later, 30 in all.
  EXPECT_EQ(world.engine.tweens().active_count(), tweens);
  world.Step(15);
  EXPECT_EQ(Height(0), MidiController::kDropHeight);
  world.Step(30);
  EXPECT_FALSE(slot->_isRelease);
  EXPECT_FALSE(world.cells[0]->IsUsing());
  // One more second gives a wrongly queued second release time to move the slot off its resting
  // height.
  world.Step(60);
  EXPECT_EQ(Height(0), slot->_randomHeight);
}

// Any owner will do: the slot asks its owner for the solo and the fan-out, and tells it of the end of
// a release, and asks nothing of the stage screen it was first placed by.
class RecordingOwner : public engine::Component, public SlotOwner {
  MIXSTAGE_COMPONENT(RecordingOwner, "Test.RecordingOwner")
 public:
  std::vector<std::string> calls;
  int solo = -1;
  int SoloSound() const override { return solo; }
  void SetSoloSound(int index) override {
    // Kept as well as recorded, because the slot reads it back through SoloSound: on the second
    // click it finds its own sound there and ends the solo.
    solo = index;
    calls.push_back("solo " + std::to_string(index));
  }
  MidiController* GetSoloMidi() override { return nullptr; }
  void MuteAllMidi() override { calls.push_back("mute all"); }
  void UnMuteAllMidi() override { calls.push_back("unmute all"); }
  void OnSlotReleased(int index) override { calls.push_back("released " + std::to_string(index)); }
};

TEST_F(StageTest, ASlotTalksToItsOwnerThroughTheSlotInterfaceAlone) {
  world.DropOn(0, 0);
  MidiController* slot = world.Slot(0);
  auto* owner = world.screen->node()->AddChild("owner")->AddComponent<RecordingOwner>();
  // Replaces the screen as the slot's owner while the slot keeps its sound, so from here on the
  // calls go to the recorder.
  slot->Init(owner);
  const int sound = slot->GetIndex();
  slot->ClickSolo();
  slot->ClickSolo();
  // The order matters too: the fan-out to all slots comes first, and the solo sound is set after
  // it, both when a solo starts and when it ends.
  EXPECT_THAT(owner->calls, ElementsAre("mute all", "solo " + std::to_string(sound), "unmute all", "solo -1"));
  owner->calls.clear();
  slot->ClickRemove();
  // One move down and one up, turned into frames, plus one because the conversion to int cuts off
  // fractions. At 30 frames a move this is 61.
  world.Step(int(2 * MidiController::kReleaseMoveTime * 60) + 1);
  EXPECT_THAT(owner->calls, ElementsAre("released " + std::to_string(sound)));
  EXPECT_TRUE(world.cells[0]->IsUsing()) << "the stage screen was not told";
  EXPECT_EQ(world.screen->SoloIndex, -1);
  // An owner that goes leaves the slot on its own, never pointing at what is gone.
  engine::DestroyImmediate(owner->node());
  EXPECT_EQ(slot->_levelController.get(), nullptr);
  // The slot can still be filled without an owner. A solo click then has nobody to ask, and must
  // not fall back on the screen that first placed it.
  world.DropOn(1, 0);
  slot->ClickSolo();
  EXPECT_EQ(world.screen->SoloIndex, -1);
}

TEST_F(StageTest, ResetWaveReleasesSlotIOneTenthOfASecondAfterSlotZeroAndSilencesEveryoneAtOnce) {
  for (int i = 0; i < 7; ++i) world.DropOn(i, i);
  world.Step(70);
  world.screen->RemoveAllMidi();
  // Checked with no step after the reset, so the silence cannot wait for a slot's turn in the
  // wave.
  for (int i = 0; i < 7; ++i) {
    auto* channel = world.Slot(i)->_characterController->_sound->CachedChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Source->volume(), 0.0f) << i;
  }
  // -1 marks a slot that has not landed yet, so just the first frame at the drop height is
  // recorded and the rise afterwards does not overwrite it.
  std::vector<int> arrival(7, -1);
  for (int f = 1; f <= 80; ++f) {
    world.Step();
    for (int i = 0; i < 7; ++i)
      if (arrival[i] < 0 && Height(i) == MidiController::kDropHeight) arrival[i] = f;
  }
  // A drop takes 30 frames and each slot starts 6 frames, a tenth of a second, after the one
  // before: slot 3 lands at 30 + 3 * 6 = 48. The last lands at 66, within the 80 frames watched.
  EXPECT_THAT(arrival, ElementsAre(30, 36, 42, 48, 54, 60, 66));
  EXPECT_FALSE(world.screen->_isPlaying);
  EXPECT_EQ(world.screen->SoloIndex, -1);
}

TEST_F(StageTest, RemoveClickOnAnEmptySlotOnlyClicksAndPulses) {
  const float height = Height(0);
  world.Slot(0)->ClickRemove();
  // Longer than the 30 frames of a drop, so a release started by mistake would show in the flag
  // and the height.
  world.Step(40);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(pulses(), 1u);
  EXPECT_FALSE(world.Slot(0)->_isRelease);
  EXPECT_EQ(Height(0), height);
}

TEST_F(StageTest, MuteClickOnAnEmptySlotDoesNothing) {
  // Unlike remove, mute on an empty slot gives no click and no pulse.
  world.Slot(0)->ClickMute();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(pulses(), 0u);
}

}  // namespace
}  // namespace stage_testing

namespace stage_testing {
namespace {

// A released slot that was empty still frees the cell of the last sound it held; that sound may have
// moved to another slot meanwhile, and its cell must stay in use while it plays there.
TEST_F(StageTest, AnEmptySlotsReturnLeavesInUseTheCellOfASoundPlayingElsewhere) {
  // The first argument is the cell and the second the slot: sound 1 goes from cell 0 to slot 3.
  world.DropOn(0, 3);
  world.Slot(3)->ClickRemove();
  // 30 frames down, 30 up and one to spare, so the release is complete and cell 0 is free again.
  world.Step(61);
  ASSERT_FALSE(world.cells[0]->IsUsing());
  world.DropOn(0, 0);  // sound 1 now plays on slot 0; slot 3 is empty but remembers it
  world.Step(5);
  world.screen->RemoveAllMidi();
  // In the wave slot 0 moves from frame 0 to 60, while slot 3 starts at 18 and is back at 78.
  // Frame 61 falls between the two returns.
  world.Step(61);  // slot 0 is back and free; slot 3 is still rising
  ASSERT_FALSE(world.Slot(0)->_isRelease);
  ASSERT_TRUE(world.Slot(3)->_isRelease);
  // Puts sound 1 back on slot 0 in that gap, so that slot 3, which still remembers the sound,
  // returns while it plays elsewhere.
  world.DropOn(0, 0);
  ASSERT_TRUE(world.Slot(0)->HasMidi());
  // This makes 101 frames since the reset. The last slot starts at 36 and is back at 96, so slot
  // 3's return at 78 has happened too.
  world.Step(40);  // every slot is back
  for (int i = 0; i < 7; ++i) ASSERT_FALSE(world.Slot(i)->_isRelease) << i;
  EXPECT_TRUE(world.cells[0]->IsUsing()) << "sound 1 plays on slot 0 and could be placed a second time";
  // The slot that really holds the sound must still be able to free the cell, so the mark does not
  // stay forever.
  world.Slot(0)->ClickRemove();
  world.Step(61);
  EXPECT_FALSE(world.cells[0]->IsUsing());
}

}  // namespace
}  // namespace stage_testing
