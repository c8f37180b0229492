// The audio shortcuts: plain plays follow the player's music and sound settings, the others do not.
#include <array>

#include "AudioSettingsFixture.h"
#include "game/audio/AudioHelper.h"

namespace audio_testing {
namespace {

using engine::LogLevel;
using Framework::AudioHelper;

// Drives the static audio shortcuts against a real audio manager and reads the result from its
// channel pools. The flag cases write the two switches to the user record, play one sound and one
// piece of music, and count taken channels. The remaining tests check reuse of a running sound,
// random choice and stopping, and step no further frames after setup.
struct FlagCase {
  const char* name;
  bool sound_on;
  bool music_on;
};

class AudioHelperTest : public AudioSettingsTest {};

class AudioHelperFlags : public AudioSettingsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(AudioHelperFlags, PlainPlaysHappenOnlyWhileTheirSettingIsOn) {
  const FlagCase& c = GetParam();
  user->SetSound(c.sound_on);
  user->SetMusic(c.music_on);
  AudioHelper::PlaySound(ESound::blue1);
  AudioHelper::PlayMusic(EMusic::bgm);
  // Count before the calls below, because Brown and Green take sound channels whatever the
  // switches say.
  EXPECT_EQ(Taken(audio_manager->sound_channels()), c.sound_on ? 1 : 0);
  EXPECT_EQ(Taken(audio_manager->music_channels()), c.music_on ? 1 : 0);

  // The other shortcuts ignore the settings.
  AudioHelper::PlaySoundIfNotPlaying(ESound::Brown);
  const std::array<ESound, 1> one = {ESound::Green};
  AudioHelper::PlayRandomSound(one);
  EXPECT_TRUE(audio_manager->IsSoundPlaying(ESound::Brown));
  EXPECT_TRUE(audio_manager->IsSoundPlaying(ESound::Green));
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioHelperFlags,
                         ::testing::Values(FlagCase{"BothOn", true, true}, FlagCase{"SoundOff", false, true},
                                           FlagCase{"MusicOff", true, false}, FlagCase{"BothOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioHelperTest, PlaySoundIfNotPlayingLeavesARunningSoundAlone) {
  AudioHelper::PlaySoundIfNotPlaying(ESound::blue1);
  AudioHelper::PlaySoundIfNotPlaying(ESound::blue1);
  EXPECT_EQ(Taken(audio_manager->sound_channels()), 1);
  AudioHelper::StopSound(ESound::blue1);
  AudioHelper::PlaySoundIfNotPlaying(ESound::blue1);
  EXPECT_EQ(Taken(audio_manager->sound_channels()), 1);
  // The stopped channel is taken again for the replay, so the pool stays at one channel.
  EXPECT_EQ(audio_manager->sound_channels().size(), 1u);
}

TEST_F(AudioHelperTest, PlayRandomSoundPicksOnlyFromTheGivenKeysAndRejectsAnEmptyList) {
  const std::array<ESound, 2> keys = {ESound::blue1, ESound::Brown};
  // If both keys are equally likely, twenty draws almost surely hit each one, which the two counts
  // below rely on.
  for (int i = 0; i < 20; ++i) AudioHelper::PlayRandomSound(keys);
  int blue = 0, brown = 0;
  for (const auto& channel : audio_manager->sound_channels()) {
    ASSERT_TRUE(channel->AudioKey == ESound::blue1 || channel->AudioKey == ESound::Brown);
    (channel->AudioKey == ESound::blue1 ? blue : brown)++;
  }
  EXPECT_GT(blue, 0);
  EXPECT_GT(brown, 0);

  // An empty list must log an error and leave the pool at its size, with no channel added for a
  // sound that cannot be chosen.
  const size_t before = audio_manager->sound_channels().size();
  AudioHelper::PlayRandomSound({});
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "PlayRandomSound was given no sounds"));
  EXPECT_EQ(audio_manager->sound_channels().size(), before);
}

TEST_F(AudioHelperTest, StopMusicShortcutStopsTheMenuMusic) {
  AudioHelper::PlayMusic(EMusic::bgm);
  AudioHelper::StopMusic(EMusic::bgm);
  EXPECT_EQ(Taken(audio_manager->music_channels()), 0);
}

}  // namespace
}  // namespace audio_testing
