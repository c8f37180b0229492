// The play loop's timeline: when each pass starts, what the indicator and speakers do, the pass
// counter, and every performer of a pass starting on the same output sample.
#include "game/stage/StageFixture.h"

namespace stage_testing {
namespace {

using ::testing::ElementsAre;

// 4.8 s at 60 frames a second. Passes start 289 frames apart, not 288, because the loop takes one
// more frame between two cycles; hence the kCycleFrames + 1 in the tests.
constexpr int kCycleFrames = 288;  // 4.8 s

class PlayLoopTest : public StageTest {
 protected:
  // Start frames of one clip in the order recorded, on the same count as frame(), so they can be
  // compared with the frame of a drop.
  std::vector<int64_t> FramesOf(const std::string& clip) {
    std::vector<int64_t> out;
    for (auto& s : StartsOf(clip)) out.push_back(s.game_frame);
    return out;
  }
  float Fill() { return world.screen->_imgCycle->fill_amount; }
  float Turn() { return world.screen->_imgCycle->node()->local_euler.z; }
  int CountRate() { return world.engine.prefs().GetInt("count_rate", 0); }
};

TEST_F(PlayLoopTest, FirstVerseOneSecondAfterTheDropThenPassesAlternateOneCyclePlusAFrameApart) {
  const int64_t drop = frame();
  world.DropOn(0, 0);
  // Long enough for four passes and too short for a fifth. Counted from the drop they start at
  // frames 60, 349, 638 and 927, and the run ends at 929.
  world.Step(60 + 3 * (kCycleFrames + 1) + 2);
  const int64_t first = drop + 60;
  EXPECT_THAT(FramesOf("blue1"), ElementsAre(first, first + 2 * (kCycleFrames + 1)));
  EXPECT_THAT(FramesOf("blue2"), ElementsAre(first + kCycleFrames + 1, first + 3 * (kCycleFrames + 1)));
}

TEST_F(PlayLoopTest, ANewcomerStaysSilentUntilTheNextPassAndDoesNotRestartTheLoop) {
  const int64_t drop = frame();
  world.DropOn(0, 0);
  world.Step(100);
  world.DropOn(1, 1);
  EXPECT_TRUE(world.screen->_isPlaying);
  // The run ends at frame 398 after the first drop, past the second pass at 349. Had the newcomer
  // started its own one-second wait at frame 100, its voice would have come in at 160. It joins in
  // a verse-two pass, so its first sound is Green and its first verse, Brown, is not heard.
  world.Step(kCycleFrames + 10);
  const int64_t second_pass = drop + 60 + kCycleFrames + 1;
  EXPECT_THAT(FramesOf("Green"), ElementsAre(second_pass));
  EXPECT_THAT(FramesOf("Brown"), ElementsAre());
  EXPECT_THAT(FramesOf("blue2"), ElementsAre(second_pass));
}

TEST_F(PlayLoopTest, EveryPerformerOfAPassStartsOnTheSameOutputSample) {
  for (int i = 0; i < kPaletteCells; ++i) world.DropOn(i, i);
  world.Step(61);
  std::vector<VoiceStart> verses;
  // Each drop may also record a click, which starts at its own time and would spoil the
  // comparison.
  for (auto& s : starts)
    if (s.clip != "click") verses.push_back(s);
  ASSERT_EQ(verses.size(), 7u);
  for (auto& v : verses) EXPECT_EQ(v.output_frame, verses.front().output_frame) << v.clip;
  starts.clear();
  world.Step(kCycleFrames + 1);
  ASSERT_EQ(starts.size(), 7u);
  for (auto& v : starts) EXPECT_EQ(v.output_frame, starts.front().output_frame) << v.clip;
  // One game frame is 800 output samples, so two passes lie 289 * 800 = 231200 samples apart.
  EXPECT_EQ(starts.front().output_frame - verses.front().output_frame, (kCycleFrames + 1) * 800);
}

// Half a cycle is 144 frames, so the checks fall on exact fractions. In verse-two passes the fill
// runs backwards from 1 while the angle goes from 0 to a full turn.
TEST_F(PlayLoopTest, IndicatorFillsInVerseOnePassesAndEmptiesWhileTurningOnceInVerseTwoPasses) {
  world.DropOn(0, 0);
  world.Step(60);
  EXPECT_EQ(Fill(), 0.0f);
  EXPECT_EQ(Turn(), 0.0f);
  world.Step(kCycleFrames / 2);
  EXPECT_NEAR(Fill(), 0.5f, 1e-3);
  EXPECT_EQ(Turn(), 0.0f);
  world.Step(kCycleFrames / 2);
  EXPECT_NEAR(Fill(), 1.0f, 1e-6);
  world.Step(1);  // verse-2 pass starts
  EXPECT_EQ(Fill(), 1.0f);
  EXPECT_EQ(Turn(), 0.0f);
  world.Step(kCycleFrames / 2);
  EXPECT_NEAR(Fill(), 0.5f, 1e-3);
  // Half a turn may be read as 180 or -180, so the sign is left to the check at three quarters.
  EXPECT_NEAR(std::fabs(Turn()), 180.0f, 0.5f);
  world.Step(kCycleFrames / 4);
  EXPECT_NEAR(Turn(), -270.0f, 0.5f);  // clockwise
  world.Step(kCycleFrames / 4 + 1);
  EXPECT_EQ(Fill(), 0.0f);
  // A finished turn may read as 0 or as a whole turn, and both are accepted.
  EXPECT_NEAR(std::fmod(Turn(), 360.0f), 0.0f, 1e-3);
}

TEST_F(PlayLoopTest, CountRateGrowsByOneAPass) {
  // A stored value other than zero shows that the loop adds to the saved count and does not start
  // afresh.
  world.engine.prefs().SetInt("count_rate", 3);
  world.DropOn(0, 0);
  world.Step(59);
  EXPECT_EQ(CountRate(), 3);
  world.Step(1);
  EXPECT_EQ(CountRate(), 4);
  world.Step(kCycleFrames);
  EXPECT_EQ(CountRate(), 4);
  world.Step(1);
  EXPECT_EQ(CountRate(), 5);
  world.Step(kCycleFrames + 1);
  EXPECT_EQ(CountRate(), 6);
}

TEST_F(PlayLoopTest, SpeakersPlayWhileTheMusicRunsWithoutRestarting) {
  EXPECT_EQ(world.screen->_speaker1->current_animation(), "Idle");
  world.DropOn(0, 0);
  world.Step(60);
  EXPECT_EQ(world.screen->_speaker1->current_animation(), "Play");
  EXPECT_EQ(world.screen->_speaker2->current_animation(), "Play");
  world.Step(10);
  const double time = world.screen->_speaker1->track_time();
  // Asking for the running state again must leave the animation where it is; a restart would set
  // the track time back to zero.
  world.screen->ActiveSpeaker(true);
  EXPECT_EQ(world.screen->_speaker1->track_time(), time);
}

TEST_F(PlayLoopTest, RemovingTheLastPerformerStopsEverythingOnceItsReleaseEnds) {
  world.DropOn(0, 0);
  world.DropOn(1, 1);
  world.Step(60 + kCycleFrames + 1 + 20);  // inside a verse-2 pass: indicator turned and part full
  // Sets SoloIndex, so that the check for -1 below proves it was reset.
  world.Slot(0)->ClickSolo();
  world.Slot(1)->ClickRemove();
  world.Slot(0)->ClickRemove();
  // A release takes 60 frames, and the slots count as occupied for the loop until it ends. The
  // music therefore still runs at frame 59 and stops at 60.
  world.Step(59);
  EXPECT_TRUE(world.screen->_isPlaying);
  world.Step(1);
  EXPECT_FALSE(world.screen->_isPlaying);
  EXPECT_FALSE(world.screen->PlayLoopTask().IsRunning());
  EXPECT_EQ(world.screen->_speaker1->current_animation(), "Idle");
  EXPECT_EQ(world.screen->_speaker2->current_animation(), "Idle");
  EXPECT_EQ(Fill(), 0.0f);
  EXPECT_EQ(Turn(), 0.0f);
  EXPECT_EQ(world.screen->SoloIndex, -1);
  starts.clear();
  world.Step(2 * kCycleFrames);
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(Fill(), 0.0f);
}

// Which verse comes next is flipped by each pass and is not reset when the loop stops. The first
// run played just blue1, so the second begins with blue2.
TEST_F(PlayLoopTest, StoppingAfterAVerseOnePassRestartsWithVerseTwo) {
  world.DropOn(0, 0);
  world.Step(61);
  world.screen->RemoveAllMidi();
  world.Step(2 * kCycleFrames);
  EXPECT_THAT(FramesOf("blue2"), ElementsAre());
  const int64_t drop = frame();
  world.DropOn(0, 0);
  world.Step(61);
  EXPECT_THAT(FramesOf("blue2"), ElementsAre(drop + 60));
  // The recorded starts were not cleared, so the single blue1 is the one from the first run.
  EXPECT_EQ(FramesOf("blue1").size(), 1u);
}

// Muting changes the volume and leaves the source running. That keeps the voice in time with the
// others, and the single recorded start shows that unmuting did not play the clip anew. All of
// this happens within the first pass.
TEST_F(PlayLoopTest, MutedPerformerKeepsItsVoiceRunningSilentlyAndComesBackInStep) {
  world.DropOn(0, 0);
  world.Step(61);
  auto* channel = world.Slot(0)->_characterController->_sound->CachedChannel();
  ASSERT_NE(channel, nullptr);
  world.Slot(0)->ClickMute();
  EXPECT_EQ(channel->Source->volume(), 0.0f);
  EXPECT_TRUE(channel->Source->IsPlaying());
  world.Step(60);
  world.Slot(0)->ClickMute();
  EXPECT_EQ(channel->Source->volume(), 1.0f);
  EXPECT_TRUE(channel->Source->IsPlaying());
  EXPECT_EQ(StartsOf("blue1").size(), 1u);
}

}  // namespace
}  // namespace stage_testing
