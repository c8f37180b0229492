// The performer's voice and body, and the reflected fields the simulator dumps.
#include "game/stage/StageFixture.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "musicgen/Ogg.h"

namespace stage_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Works on the performer that already lives in slot 0 of the fixture's world, so a load goes
// through the slot and the voice is read back from the performer's own sound part.
class PerformerTest : public StageTest {
 protected:
  // The performer of slot 0, loaded with sound 1 and shown as the slot would show it.
  CharacterController* Loaded() {
    // The pointer is taken before the load and returned after it, which holds only while
    // AddCharacter fills the slot's existing performer instead of replacing it.
    CharacterController* performer = world.Slot(0)->_characterController.get();
    world.Slot(0)->AddCharacter(world.config->GetData(1));
    return performer;
  }
  // Null means the performer holds no channel now. Ask again after each change instead of keeping
  // an old answer, since a freed channel can be handed to another sound.
  Framework::AudioChannel<ESound>* Channel(CharacterController* p) { return p->_sound->CachedChannel(); }
  std::vector<std::string> Keys(engine::Component& c) {
    std::vector<std::string> out;
    // The dump stays in a named local because the loop walks over its items and must not outlive
    // it. Keys are taken in the dump's own order, which the field test compares exactly, so
    // sorting them would break it.
    const engine::Json dump = engine::DumpFields(c);
    for (auto& [key, value] : dump.items()) out.push_back(key);
    return out;
  }
};

TEST_F(PerformerTest, NeverLoadedHasIndexZeroAndNoVoice) {
  CharacterController* performer = world.Slot(0)->_characterController.get();
  EXPECT_EQ(performer->Index(), 0);
  // With nothing loaded there is no verse to play, so the call must return without taking a
  // channel.
  performer->PlayVerse1();
  EXPECT_EQ(Channel(performer), nullptr);
}

TEST_F(PerformerTest, ASecondVerseStopsTheFirstChannelSoOnlyOneIsHeld) {
  CharacterController* performer = Loaded();
  performer->PlayVerse1();
  auto* first = Channel(performer);
  ASSERT_NE(first, nullptr);
  // The same verse is asked for again with no step in between, so the first channel is still in
  // play when the second request comes.
  performer->PlayVerse1();
  world.Step();
  int taken = 0;
  // Counted over the manager's whole list, because a first channel left playing would be out of
  // the performer's sight: CachedChannel gives one channel at most. A leak would make this 2.
  for (auto& c : world.audio_manager->sound_channels()) taken += c->IsPlay && c->AudioKey == ESound::blue1;
  EXPECT_EQ(taken, 1);
}

TEST_F(PerformerTest, AMutedPerformerStartsItsNextVerseAtVolumeZeroWithItsPictureShown) {
  CharacterController* performer = Loaded();
  // Muted before any channel exists, so the zero volume has to be remembered and applied when the
  // verse starts.
  performer->Mute();
  performer->PlayVerse2();
  ASSERT_NE(Channel(performer), nullptr);
  EXPECT_EQ(Channel(performer)->Source->volume(), 0.0f);
  EXPECT_EQ(Channel(performer)->AudioKey, ESound::blue2);
  // The animation moves on to the verse although the skeleton's node is inactive: mute swaps the
  // skeleton for the disabled picture but does not hold the verse back.
  EXPECT_EQ(performer->_anim->_characterSkeleton->current_animation(), "Sound_2");
  EXPECT_FALSE(performer->_anim->_characterSkeleton->node()->active_self());
  EXPECT_TRUE(performer->_anim->_imgDisableCharacter->node()->active_self());
}

TEST_F(PerformerTest, AfterDisappearVersesDoNothingUntilTheNextLoad) {
  CharacterController* performer = Loaded();
  performer->PlayVerse1();
  // Kept from before Disappear, because afterwards the performer answers null and the freed
  // channel could not be reached through it.
  auto* channel = Channel(performer);
  performer->Disappear();
  EXPECT_FALSE(channel->IsPlay);
  performer->PlayVerse1();
  performer->PlayVerse2();
  EXPECT_EQ(Channel(performer), nullptr);
  // Loaded straight through SetData, without the slot. Sound 2 has a different first verse, so
  // Brown shows that the new data is played and not what was left of sound 1.
  performer->SetData(world.config->GetData(2));
  performer->PlayVerse1();
  ASSERT_NE(Channel(performer), nullptr);
  EXPECT_EQ(Channel(performer)->AudioKey, ESound::Brown);
  EXPECT_EQ(performer->Index(), 2);
}

TEST_F(PerformerTest, AVerseIsCutSevenSecondsAfterItStarts) {
  CharacterController* performer = Loaded();
  performer->PlayVerse1();
  auto* channel = Channel(performer);
  // At 60 steps a second the cut falls at step 420. After 419 steps the verse must still sound;
  // two more make 421, which is past the cut with one frame to spare for rounding.
  world.Step(7 * 60 - 1);
  EXPECT_TRUE(channel->Source->IsPlaying());
  world.Step(2);
  EXPECT_FALSE(channel->Source->IsPlaying());
  // IsPlay is the hold on the channel and Source->IsPlaying() is the sound itself. The cut ends
  // the second and keeps the first.
  EXPECT_TRUE(channel->IsPlay) << "the channel stays with the performer";
}

// ElementsAre checks names, order and count together, so adding, renaming or moving a reflected
// field in these classes needs the same change here.
TEST_F(PerformerTest, StageClassesListTheirFieldsInDeclarationOrder) {
  EXPECT_THAT(Keys(*world.Slot(0)),
              ElementsAre("Theme", "Hitbox", "_goHighlight", "_goButtons", "_goMuteActive", "_goSoloActive",
                          "_idleSkeleton", "_rtAnimation", "_btnMute", "_btnSolo", "_btnRemove", "_btnRemoveBig",
                          "_characterController", "_levelController", "_cachedData", "_randomHeight", "_lowHeight",
                          "_idleTask", "_isRelease", "idleAnim"));
  std::vector<std::string> screen = Keys(*world.screen);
  // The screen's dump puts four other keys before _cellItem. They are skipped here, so a change in
  // their number shifts the whole comparison.
  std::vector<std::string> own(screen.begin() + 4, screen.end());
  EXPECT_THAT(own, ElementsAreArray({"_cellItem",
                                     "_soundUIItemList",
                                     "_midiControllerTemplates",
                                     "_midiControllerList",
                                     "_midiPositions",
                                     "_goNative",
                                     "_btnHome",
                                     "_btnTutorial",
                                     "_btnSetting",
                                     "_btnReset",
                                     "_imgCycle",
                                     "_imgBG",
                                     "_speaker1",
                                     "_speaker2",
                                     "_playLoopTask",
                                     "_isPlaying",
                                     "_isPlayVerse1",
                                     "SoloIndex",
                                     "_currentTheme",
                                     "_cycleTime"}));
  EXPECT_THAT(Keys(*world.Draggable(0)), ElementsAre("_itemDrag", "_soundUIItem", "_levelController", "_isHoldingItem",
                                                     "_cam", "_movePosition", "_offset", "_nextTimer"));
  EXPECT_THAT(Keys(*world.Slot(0)->_characterController->_sound),
              ElementsAre("_verse1ESound", "_verse2ESound", "_hasSound", "_cachedVolume", "_cachedChannel"));
}

TEST_F(PerformerTest, ACopiedSlotKeepsItsDefaultsAndPointsInsideItself) {
  MidiController* slot = world.Slot(3);
  EXPECT_EQ(slot->_lowHeight, -50.0f);
  EXPECT_EQ(slot->idleAnim.size(), 8u);
  // The performer's node sits two levels below the slot's. Its grandparent therefore tells whether
  // the copied reference leads into this slot or still into the object it was copied from.
  EXPECT_EQ(slot->_characterController->node()->parent()->parent(), slot->node());
  // A second listener would toggle mute twice for one click and leave the state as it was.
  EXPECT_EQ(slot->_btnMute->on_click.listener_count(), 1u);
  auto dump = engine::DumpFields(*slot);
  // Nothing has been dropped here, so the cached data is null. The idle task is dumped as a plain
  // bool, true while the slot idles.
  EXPECT_TRUE(dump["_cachedData"].is_null());
  EXPECT_EQ(dump["_idleTask"], true);
}

}  // namespace
}  // namespace stage_testing

namespace stage_testing {
namespace {

TEST_F(PerformerTest, ARebuiltThemeGivesBackTheChannelsOfItsPerformers) {
  world.DropOn(0, 0);
  // Just over one second at 60 steps a second, enough for the loop to start the dropped
  // performer's verse.
  world.Step(61);
  auto* channel = world.Slot(0)->_characterController->_sound->CachedChannel();
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(channel->IsPlay);
  // The stage is on Theme1, so this destroys the old slots with their performers. The channel
  // belongs to the audio manager and outlives them, which is why it can still be read below.
  world.screen->SetTheme(ThemeEnum::Theme2);
  EXPECT_FALSE(channel->IsPlay);
  EXPECT_FALSE(channel->Source->IsPlaying());
}

}  // namespace
}  // namespace stage_testing

namespace stage_testing {
namespace {

// Someone else frees the performer's channel (the ad break and popups stop sounds by key, by play key
// or all at once) and the next sound takes it: the performer must leave that sound alone.
struct ForeignStop {
  const char* name;
  // The performer's channel is passed along so that a case can stop by the key or play key it
  // carries. The lambdas capture nothing and so convert to this plain pointer.
  void (*stop)(Framework::AudioManager&, const Framework::AudioChannel<ESound>&);
  // Puts the case's name in failure messages; without it googletest would print the bytes of the
  // struct.
  friend void PrintTo(const ForeignStop& s, std::ostream* os) { *os << s.name; }
};

class ForeignStopTest : public PerformerTest, public ::testing::WithParamInterface<ForeignStop> {};

TEST_P(ForeignStopTest, APerformerNeverTouchesAChannelItNoLongerHolds) {
  CharacterController* performer = Loaded();
  performer->PlayVerse1();
  Framework::AudioChannel<ESound>* verse = Channel(performer);
  ASSERT_NE(verse, nullptr);
  GetParam().stop(*world.audio_manager, *verse);
  Framework::AudioChannel<ESound>* click = world.audio_manager->PlaySound(ESound::click);
  // The checks below mean something only if the click got the very same channel object, so a
  // mismatch ends the test here.
  ASSERT_EQ(click, verse) << "the freed channel is the first free one";
  // The channel is in play again, but for the click. Being in play is therefore not enough for the
  // performer to count it as its own.
  EXPECT_EQ(Channel(performer), nullptr);

  performer->Mute();
  EXPECT_EQ(click->Source->volume(), 1.0f) << "muting the performer silenced the click";
  performer->PlayVerse2();
  EXPECT_TRUE(click->IsPlay) << "the performer's next verse stopped the click";
  ASSERT_NE(Channel(performer), nullptr);
  EXPECT_NE(Channel(performer), click);
  performer->Disappear();
  EXPECT_TRUE(click->IsPlay);
  EXPECT_EQ(click->AudioKey, ESound::click);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ForeignStopTest,
    ::testing::Values(ForeignStop{"All", [](Framework::AudioManager& m,
                                            const Framework::AudioChannel<ESound>&) { m.StopAllSound(); }},
                      ForeignStop{"ByKey", [](Framework::AudioManager& m,
                                              const Framework::AudioChannel<ESound>& c) { m.StopSound(c.AudioKey); }},
                      ForeignStop{"ByPlayKey",
                                  [](Framework::AudioManager& m, const Framework::AudioChannel<ESound>& c) {
                                    // The string_view selects the overload that stops by play key,
                                    // next to the one that takes a sound key.
                                    m.StopSound(std::string_view(c.PlayKey));
                                  }}),
    [](const ::testing::TestParamInfo<ForeignStop>& info) { return std::string(info.param.name); });

// The verses of the catalogue as the content ships them, compressed: opened at start, decoded later.
class CompressedVerseTest : public PerformerTest {
 protected:
  void SetUp() override {
    // These are 96000 interleaved values, one second of sound for two channels at 48000 samples a
    // second.
    std::vector<int16_t> samples(48000 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(2000 * std::sin(double(i) * 0.01));
    const std::vector<uint8_t> image = musicgen::EncodeOggVorbis(samples, 48000, 2, 0.4f, 1);
    const std::filesystem::path file = world.folder.path() / "verse.ogg";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before a loader opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // The file path is captured by value because the loader outlives SetUp. Each requested path
    // gets a new clip over the same recording, told apart by name only.
    world.engine.resources().SetLoader<engine::AudioClip>([this, file](std::string_view path) {
      std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::OpenOgg(file, nullptr, std::string(path));
      opened.push_back(clip);
      return clip;
    });
    // Runs last, so that the clips the stage asks for while it is set up already come from the
    // loader above.
    PerformerTest::SetUp();
  }
  std::shared_ptr<engine::AudioClip> Clip(ESound key) { return world.audio_manager->GetSoundAudioClip(key); }
  std::vector<std::shared_ptr<engine::AudioClip>> opened;
};

// Loading a performer starts decoding both its verses off the frame loop, so the pass that first plays
// them (it may begin on the very next frame) never waits for the decoder; other clips stay as they are.
TEST_F(CompressedVerseTest, LoadingAPerformerDecodesBothVersesAhead) {
  ASSERT_NE(Clip(ESound::blue1), nullptr);
  // Shows that the clip was opened but not yet decoded; otherwise the checks after the load would
  // also pass if everything were decoded at start.
  EXPECT_FALSE(Clip(ESound::blue1)->loaded());
  Loaded();  // sound 1: blue1 and blue2
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // No frame is stepped while waiting, so the decoding has to go on without the frame loop. The
  // time limit turns a decode that never ends into failed expectations below instead of a hang.
  while (!(Clip(ESound::blue1)->loaded() && Clip(ESound::blue2)->loaded()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(Clip(ESound::blue1)->loaded());
  EXPECT_TRUE(Clip(ESound::blue2)->loaded());
  EXPECT_FALSE(Clip(ESound::Brown)->loaded()) << "only the loaded performer's verses";
}

}  // namespace
}  // namespace stage_testing
