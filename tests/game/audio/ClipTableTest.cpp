// The audio manager's clip tables: built on the first frame, keyed by exact member name, all or
// nothing, and loadable as designer data from a folder of WAV files.
#include <filesystem>

#include "GameAudioFixture.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/Wav.h"
#include "engine/platform/Resources.h"

namespace audio_testing {
namespace {

using engine::LogLevel;

// One row of the table test. Each listed name becomes a half-second tone, and the two flags are
// probed through a single member each, bgm and click. So a list that contains a correct "click"
// and still expects false, as in SoundNameInOtherCase, shows that one bad name empties the whole
// table rather than dropping one entry.
struct TableCase {
  const char* name;
  std::vector<std::string> music;
  std::vector<std::string> sound;
  bool music_built;
  bool sound_built;
  const char* error;  // a fragment of the one error logged, or "" for none
};

class ClipTable : public AudioManagerTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ClipTable, IsBuiltOnlyFromExactMemberNames) {
  const TableCase& c = GetParam();
  std::vector<std::shared_ptr<engine::AudioClip>> music, sound;
  for (const std::string& name : c.music) music.push_back(Tone(name, 0.5));
  for (const std::string& name : c.sound) sound.push_back(Tone(name, 0.5));
  manager->SetMusicClips(music);
  manager->SetSoundClips(sound);
  // A lookup does not build the tables by itself, so it gives null here although the clips are
  // set. Playing does build them, see PlayBeforeTheFirstFrameFindsItsClip.
  EXPECT_EQ(manager->GetSoundAudioClip(ESound::click), nullptr) << "empty before the first frame";

  Step();
  EXPECT_EQ(manager->GetMusicAudioClip(EMusic::bgm) != nullptr, c.music_built);
  EXPECT_EQ(manager->GetSoundAudioClip(ESound::click) != nullptr, c.sound_built);
  if (std::string(c.error).empty()) {
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  } else {
    // Exactly one error, even when both tables stay empty: in MusicNameInOtherCase the sound list
    // is correct, and its missing table is not reported a second time.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, c.error));
  }
}

// The generator turns each row's name into part of the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTable,
    ::testing::Values(
        TableCase{"BothComplete", {"bgm"}, {"click", "blue1", "H_Navi0"}, true, true, ""},
        // Letter case counts: "Blue1" is no member ("blue1" and "H_Blue1" are).
        TableCase{"SoundNameInOtherCase",
                  {"bgm"},
                  {"click", "Blue1"},
                  true,
                  false,
                  "the sound clip 'Blue1' is not named exactly after a member of ESound"},
        TableCase{"SoundNameTwice", {"bgm"}, {"click", "click"}, true, false, "the sound clip 'click' appears twice"},
        // A broken music list leaves the sound table empty too.
        TableCase{"MusicNameInOtherCase",
                  {"BGM"},
                  {"click"},
                  false,
                  false,
                  "the music clip 'BGM' is not named exactly after a member of EMusic"},
        TableCase{"ResourcePathsCountByTheirLastPart",
                  {"audio/bgm"},
                  {"audio/click.wav", "audio/blue1.ogg"},
                  true,
                  true,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Both clips carry valid member names, so the table is built and the gap shows only when blue1 is
// played. Play still returns a channel for the missing clip, and that channel must be free again a
// second later.
TEST_F(AudioManagerTest, ClipNamedInAnotherCaseDoesNotServeTheKey) {
  manager->SetSoundClips({Tone("click", 0.1), Tone("H_Blue1", 0.5)});
  Step();
  AudioChannel<ESound>* channel = Play(ESound::blue1);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Sound clip 'blue1' is not found in the list of sound clips."));
  // Finding H_Blue1 proves that the table was built, so the silence below comes from the missing
  // key and not from a rejected list.
  EXPECT_EQ(manager->GetSoundAudioClip(ESound::H_Blue1)->name(), "H_Blue1");
  Step(Frames(1));
  EXPECT_TRUE(NonZeroFrames().empty()) << "nothing plays for the key";
  EXPECT_FALSE(channel->IsPlay);
}

// The home screen starts its music while its scene is created, before any first frame: the tables
// are built for that play, once.
TEST_F(AudioManagerTest, PlayBeforeTheFirstFrameFindsItsClip) {
  // Called directly and not through Play(), which would step a frame first and let the tables be
  // built in the ordinary way.
  AudioChannel<EMusic>* music = manager->PlayMusic(EMusic::bgm, 1);
  EXPECT_FALSE(log.HasContaining(LogLevel::Error, "is not found"));
  Step(Frames(1));
  // The bgm tone lasts 2 s and 1 s has been stepped, so the channel must still be taken.
  EXPECT_TRUE(music->IsPlay);
  EXPECT_FALSE(NonZeroFrames().empty()) << "the music is heard from the first frame";
  EXPECT_EQ(manager->GetMusicAudioClip(EMusic::bgm)->name(), "bgm");
}

// A folder of WAV files named after members, as the build generates them.
class ClipFolder : public AudioManagerTest {
 protected:
  // The three levels differ and are exact in binary, so an output sample tells which file is
  // playing.
  ClipFolder() {
    std::filesystem::create_directories(folder / "audio");
    Write("audio/bgm.wav", 0.5, 0.125f);
    Write("audio/click.wav", 0.05, 0.25f);
    Write("audio/blue1.wav", 1.0, 0.0625f);
    engine::InstallClipLoader(engine.resources(), folder);
  }
  ~ClipFolder() override { std::filesystem::remove_all(folder); }

  // Writes a mono file of constant level. ASSERT_TRUE needs a function returning void, which is
  // why the check sits here and not in the constructor. A failure leaves only this function, but
  // gtest then skips the test body.
  void Write(const std::string& file, double seconds, float level) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate), level);
    std::string error;
    ASSERT_TRUE(engine::WriteWavFile(folder / file, samples, 1, kRate, engine::WavFormat::Float32, error)) << error;
  }

  std::vector<std::string> Bind(const engine::Json& values) { return engine::BindFields(*manager, values, nullptr); }

  // The test's own name is part of the path, so tests of this fixture do not write into each
  // other's folder. As a member initializer it is set before the constructor body creates the
  // files.
  std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) /
      ("mixstage_game_clips_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(ClipFolder, DesignerListsOfResourcePathsLoadTheGeneratedClips) {
  auto errors = Bind({{"_musicClipList", {"audio/bgm"}},
                      {"_soundClipList", {"audio/click", "audio/blue1"}},
                      {"_soundAudioMixerGroup", "Effects"}});
  ASSERT_TRUE(errors.empty()) << errors.front();
  AudioChannel<ESound>* click = Play(ESound::click);
  Step(Frames(0.1));

  // The clip keeps the whole path as its name, while the table finds it by the last part, blue1.
  EXPECT_EQ(manager->GetSoundAudioClip(ESound::blue1)->name(), "audio/blue1");
  // Click was written at 0.25 and played at volume 1; bgm would give 0.125 and blue1 0.0625.
  EXPECT_FLOAT_EQ(Out(CommitOf(1)), 0.25f);
  EXPECT_EQ(click->Source->output_group(), "Effects");
  EXPECT_NE(mixer().FindGroup("Effects"), nullptr) << "the pool's group is made when missing";
  // The lists read back as the paths they were given.
  const engine::Json dumped = engine::DumpFields(*manager);
  EXPECT_EQ(dumped["_soundClipList"], engine::Json({"audio/click", "audio/blue1"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ClipFolder, BadDesignerDataIsReportedWithoutStoppingTheRest) {
  auto errors = Bind({{"_soundClipList", {"audio/click", "audio/missing"}}, {"_musicClipList", 3}});
  // The music error comes first although the sound list is written first above, so the order of
  // errors does not follow the order in the literal.
  ASSERT_EQ(errors.size(), 2u) << "the missing clip and the music list that is no list of paths";
  EXPECT_EQ(errors[0], "_musicClipList: type must be array, but is number");
  EXPECT_EQ(errors[1], "_soundClipList: missing resource 'audio/missing'");
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "audio/missing.ogg': cannot open the file"));
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "no audio clip at 'audio/missing' for the list of sound clips"));
  Play(ESound::click);
  // A broken music list would empty the sound table too, so this lookup also shows that the
  // refused value 3 left the manager with a usable music list.
  EXPECT_NE(manager->GetSoundAudioClip(ESound::click), nullptr) << "the missing file is left out";
}

}  // namespace
}  // namespace audio_testing
