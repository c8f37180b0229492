// Channel pools of the audio manager: which channel a play gets, when it is free again, timed and
// delayed plays against the offline render, mute switches, stops, borrowing and play keys.
#include <regex>
#include <set>

#include "GameAudioFixture.h"

namespace audio_testing {
namespace {

using engine::LogLevel;
using Framework::AudioChannelEventKind;

TEST_F(AudioManagerTest, TwoQuickClicksTakeTwoChannelsThatFreeWhenTheClickEnds) {
  AudioChannel<ESound>* first = Play(ESound::click);
  AudioChannel<ESound>* second = Play(ESound::click);
  ASSERT_NE(first, second) << "the first click is still sounding";
  EXPECT_TRUE(first->IsPlay);
  EXPECT_TRUE(second->IsPlay);
  EXPECT_EQ(manager->sound_channels().size(), 2u);

  Step(Frames(0.1));
  EXPECT_FALSE(first->IsPlay);
  EXPECT_FALSE(second->IsPlay);
  // Pools never shrink; the next click reuses the first channel in creation order.
  EXPECT_EQ(Play(ESound::click), first);
  EXPECT_EQ(manager->sound_channels().size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AudioManagerTest, TimedPlayIsCutOnTheExactSampleAndKeepsItsChannel) {
  // A 7.5 s verse limited to 7 s, as a performer plays it under a cycle longer than 7 s.
  AudioChannel<ESound>* verse = Play(ESound::Brown, 1, 0, false, true, 7);
  Step(Frames(7) + 10);

  const int64_t start = CommitOf(1);
  const int64_t cut = start + 7 * kRate;
  EXPECT_FLOAT_EQ(Out(start - 1), 0.0f);
  EXPECT_FLOAT_EQ(Out(start), 0.25f);
  EXPECT_FLOAT_EQ(Out(cut - 1), 0.25f);
  EXPECT_LT(Out(cut + 1), 0.25f) << "the stop fade begins at the cut";
  EXPECT_FLOAT_EQ(Out(cut + engine::Mixer::kStopRampFrames), 0.0f);

  // Silent, but still the performer's: no play may take it and the key still counts as playing.
  EXPECT_TRUE(verse->IsPlay);
  EXPECT_FALSE(verse->Source->IsPlaying());
  EXPECT_TRUE(manager->IsSoundPlaying(ESound::Brown));
  EXPECT_NE(manager->GetFreeSoundChannel(), verse);
  verse->Stop();
  EXPECT_FALSE(manager->IsSoundPlaying(ESound::Brown));
  EXPECT_EQ(manager->GetFreeSoundChannel(), verse);
}

// Limits and delays that fall between two frames: the sound is cut on the limit's own sample, not at
// the commit of the frame whose timer comes due, and the cut is still reported on that frame.
struct CutCase {
  const char* name;
  float delay;
  float limit;
};

class TimedPlayCut : public AudioManagerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TimedPlayCut, LandsOnTheLimitsSampleBetweenFrames) {
  const CutCase& c = GetParam();
  AudioChannel<ESound>* verse = Play(ESound::Brown, 1, c.delay, false, true, c.limit);
  const int64_t start = CommitOf(1) + std::llround(double(c.delay) * kRate);
  const int64_t cut = start + std::llround(double(c.limit) * kRate);
  const double due = double(c.delay) + double(c.limit);
  Step(std::max(0, Frames(due) - 1));
  EXPECT_TRUE(events.back().kind != AudioChannelEventKind::Cut) << "not reported before its frame";
  Step(2 + Frames(0.1));

  EXPECT_FLOAT_EQ(Out(start - 1), 0.0f);
  EXPECT_FLOAT_EQ(Out(start), 0.25f);
  EXPECT_FLOAT_EQ(Out(cut - 1), 0.25f);
  EXPECT_LT(Out(cut), 0.25f) << "the fade begins on the limit's sample";
  EXPECT_FLOAT_EQ(Out(cut + engine::Mixer::kStopRampFrames - 1), 0.0f);
  EXPECT_EQ(events.back().kind, AudioChannelEventKind::Cut);
  EXPECT_TRUE(verse->IsPlay) << "the holder keeps the channel";
  EXPECT_FALSE(verse->Source->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedPlayCut,
                         ::testing::Values(CutCase{"LimitOfSevenAndAHundredth", 0, 7.01f},
                                           CutCase{"DelayAndLimitOffTheFrameGrid", 0.0123f, 0.5f},
                                           CutCase{"LimitShorterThanAFrame", 0, 0.004f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioManagerTest, TimedPlayStoppedByItsHolderBeforeTheLimitIsNotCutLater) {
  // A 4.8 s cycle: the performer stops its verse and starts the next on the same pass.
  AudioChannel<ESound>* verse = Play(ESound::Brown, 1, 0, false, true, 7);
  Step(Frames(4.8) - 1);
  AudioChannel<ESound>* next = nullptr;
  During([&] {
    verse->Stop();
    next = manager->PlaySound(ESound::Brown, 1, 0, false, true, 7);
  });
  EXPECT_EQ(next, verse) << "the stopped channel is the first free one";
  Step(Frames(7) - 1);
  EXPECT_TRUE(next->Source->IsPlaying()) << "the first verse's timer was cancelled with it";
  Step(1);
  EXPECT_FALSE(next->Source->IsPlaying());
  EXPECT_TRUE(next->IsPlay);
}

TEST_F(AudioManagerTest, TimersCountRealTimeSoAPausedGameStillEndsSounds) {
  engine.time().time_scale = 0;
  AudioChannel<ESound>* click = Play(ESound::click);
  AudioChannel<ESound>* verse = Play(ESound::blue1, 1, 0, false, true, 0.5f);
  Step(Frames(0.5));
  EXPECT_FALSE(click->IsPlay);
  EXPECT_FALSE(verse->Source->IsPlaying());
}

struct DelayCase {
  const char* name;
  ESound key;
  float delay;
  double frees_after;  // seconds from the call
};

class DelayedPlay : public AudioManagerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedPlay, FreesItsChannelAfterDelayPlusLength) {
  const DelayCase& c = GetParam();
  AudioChannel<ESound>* channel = Play(c.key, 1, c.delay);
  Step(Frames(c.frees_after) - 1);
  EXPECT_TRUE(channel->IsPlay);
  Step(1);
  EXPECT_FALSE(channel->IsPlay) << "free " << c.frees_after << " s after the call";
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayedPlay,
                         ::testing::Values(DelayCase{"ClipOfThreeSecondsDelayedTwo", ESound::blue1, 2, 5},
                                           DelayCase{"ClickWithoutDelay", ESound::click, 0, 0.1},
                                           // No clip, so no length: the channel is free after the delay
                                           // instead of staying taken for the rest of the run.
                                           DelayCase{"MissingClipDelayedTwo", ESound::Pink1, 2, 2},
                                           DelayCase{"MissingClipWithoutDelay", ESound::Pink1, 0, 1.0 / 60},
                                           // As the mixer does, a negative delay counts as none.
                                           DelayCase{"NegativeDelay", ESound::click, -1, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioManagerTest, DelayedPlayStartsOnTheSampleTheDelayNames) {
  Play(ESound::blue1, 1, 2);
  Step(Frames(5) + 10);
  const int64_t start = CommitOf(1) + 2 * kRate;
  EXPECT_FLOAT_EQ(Out(start - 1), 0.0f);
  EXPECT_FLOAT_EQ(Out(start), 0.25f);
  EXPECT_FLOAT_EQ(Out(start + 3 * kRate - 1), 0.25f);
  EXPECT_FLOAT_EQ(Out(start + 3 * kRate), 0.0f);
}

TEST_F(AudioManagerTest, MutingSoundSilencesPlayingVersesWithoutStoppingThem) {
  // A ramp, so the level heard after unmuting tells where in the clip the voice is.
  AudioChannel<ESound>* verse = Play(ESound::Green, 1, 0, false, true, 7);
  AudioChannel<EMusic>* music = nullptr;
  During([&] { music = manager->PlayMusic(EMusic::bgm, 1); });
  Step(29);
  During([&] { manager->SetIsMuteSound(true); });  // frame 32
  EXPECT_TRUE(verse->IsMute());
  EXPECT_FALSE(music->IsMute()) << "the switches are separate";
  Step(29);
  EXPECT_TRUE(verse->IsPlay);
  EXPECT_TRUE(verse->Source->IsPlaying());

  // A sound started while the switch is on starts muted.
  AudioChannel<ESound>* click = Play(ESound::click);  // frame 62
  EXPECT_TRUE(click->IsMute());
  During([&] { manager->SetIsMuteSound(false); });  // frame 63
  Step(10);

  auto verse_level = [&](int64_t frame) { return 0.5f * float(frame - CommitOf(1) + 1) / float(4 * kRate); };
  const int64_t muted = CommitOf(32) + engine::Mixer::kGainRampFrames;
  EXPECT_FLOAT_EQ(Out(muted), 0.25f) << "only the music is heard while sound is muted";
  EXPECT_FLOAT_EQ(Out(CommitOf(62) + 10), 0.25f) << "the muted click is silent";
  const int64_t unmuted = CommitOf(63) + engine::Mixer::kGainRampFrames;
  // Music, the rest of the click and the verse where it has got to: muting stopped none of them.
  EXPECT_NEAR(Out(unmuted), 0.25f + 0.25f + verse_level(unmuted), 1e-5) << "the verse resumes mid-clip";
  EXPECT_NEAR(Out(CommitOf(69)), 0.25f + verse_level(CommitOf(69)), 1e-5) << "the click has ended";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AudioManagerTest, MuteSwitchReachesIdleChannelsAndPlaysStartedLater) {
  AudioChannel<EMusic>* music = nullptr;
  During([&] { music = manager->PlayMusic(EMusic::bgm, 1); });
  manager->StopMusic(EMusic::bgm);
  manager->SetIsMuteMusic(true);
  EXPECT_TRUE(music->IsMute()) << "idle channels follow the switch";
  During([&] { music = manager->PlayMusic(EMusic::bgm, 1); });
  EXPECT_TRUE(music->IsMute());
  EXPECT_TRUE(manager->IsMuteMusic());
}

TEST_F(AudioManagerTest, PlayMusicTwiceTakesASecondChannelAndStopMusicStopsOnlyTheFirst) {
  manager->StopMusic(EMusic::bgm);  // no music channel yet: nothing happens
  EXPECT_TRUE(manager->music_channels().empty());

  AudioChannel<EMusic>* first = nullptr;
  AudioChannel<EMusic>* second = nullptr;
  During([&] { first = manager->PlayMusic(EMusic::bgm, 1); });
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  During([&] { second = manager->PlayMusic(EMusic::bgm, 1); });
  ASSERT_NE(first, second);
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "Maximum music channels reached. Please decrease the number of music channels."));
  Step(Frames(3));
  EXPECT_TRUE(first->Source->IsPlaying()) << "music loops";
  EXPECT_TRUE(second->Source->IsPlaying());

  manager->StopMusic(EMusic::bgm);
  EXPECT_FALSE(first->IsPlay);
  EXPECT_TRUE(second->IsPlay);
  EXPECT_TRUE(second->Source->IsPlaying());
}

TEST_F(AudioManagerTest, TheFiftyFirstSoundLogsTheMaximumAndStillPlays) {
  std::vector<AudioChannel<ESound>*> channels;
  During([&] {
    for (int i = 0; i < 50; ++i) channels.push_back(manager->PlaySound(ESound::blue1, 0.01f));
  });
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  AudioChannel<ESound>* extra = Play(ESound::blue1, 0.01f);
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "Maximum sound channels reached. Please decrease the number of sound channels."));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(manager->sound_channels().size(), 51u);
  EXPECT_EQ(std::set<AudioChannel<ESound>*>(channels.begin(), channels.end()).count(extra), 0u);
  Step();
  EXPECT_TRUE(extra->Source->IsPlaying());
}

TEST_F(AudioManagerTest, StopsFindChannelsByKeyOrByPlayKey) {
  AudioChannel<ESound>* a = Play(ESound::blue1);
  AudioChannel<ESound>* b = Play(ESound::blue1);
  AudioChannel<ESound>* c = Play(ESound::Brown, 1, 0, true);
  AudioChannel<ESound>* d = Play(ESound::Green, 1, 0, true);

  manager->StopSound(std::string_view("no such key"));
  manager->StopSound(std::string_view(c->PlayKey));
  EXPECT_FALSE(c->IsPlay);
  EXPECT_TRUE(d->IsPlay);

  manager->StopSound(ESound::blue1);  // every channel of the key
  EXPECT_FALSE(a->IsPlay);
  EXPECT_FALSE(b->IsPlay);
  EXPECT_TRUE(d->IsPlay);

  manager->StopAllSound();
  EXPECT_FALSE(d->IsPlay);
  Step();
  for (const auto& channel : manager->sound_channels()) EXPECT_FALSE(channel->Source->IsPlaying());
}

TEST_F(AudioManagerTest, BorrowedChannelsAreNeverHandedToPlays) {
  AudioChannel<ESound>* borrowed = manager->BorrowSoundChannel();
  EXPECT_TRUE(borrowed->IsBorrow);
  EXPECT_FALSE(borrowed->IsPlay);
  EXPECT_NE(Play(ESound::click), borrowed) << "free but lent out";

  // The borrower plays on it directly; returning ends the loan without stopping the playback.
  borrowed->Play(ESound::Brown, manager->GetSoundAudioClip(ESound::Brown), 1, false, true, false, 0, 0);
  manager->ReturnSoundChannel(borrowed);
  EXPECT_FALSE(borrowed->IsBorrow);
  EXPECT_TRUE(borrowed->IsPlay);
  Step(Frames(0.1));
  EXPECT_TRUE(borrowed->Source->IsPlaying());
  EXPECT_NE(manager->GetFreeSoundChannel(), borrowed) << "still taken by its playback";
  borrowed->Stop();
  EXPECT_EQ(manager->GetFreeSoundChannel(), borrowed);
}

TEST_F(AudioManagerTest, ReplayingABorrowedChannelCancelsTheEarlierTimer) {
  Step();  // the clip tables are built on the first frame
  AudioChannel<ESound>* borrowed = manager->BorrowSoundChannel();
  auto click = manager->GetSoundAudioClip(ESound::click);
  auto verse = manager->GetSoundAudioClip(ESound::blue1);
  During([&] { borrowed->Play(ESound::click, click, 1, false, false, false, 0, 0); });
  During([&] { borrowed->Play(ESound::blue1, verse, 1, false, false, false, 0, 0); });
  Step(Frames(1));
  EXPECT_TRUE(borrowed->IsPlay) << "the click's end must not free the verse";
  EXPECT_TRUE(borrowed->Source->IsPlaying());
}

TEST_F(AudioManagerTest, PlayKeysAreLowercaseHexNewForEveryPlayAndRepeatWithTheSeed) {
  std::vector<std::string> keys;
  During([&] {
    for (int i = 0; i < 200; ++i) keys.push_back(manager->PlaySound(ESound::click)->PlayKey);
  });
  const std::regex hex("0|[1-9a-f][0-9a-f]{0,7}");
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::regex_match(key, hex)) << key;
    EXPECT_LE(std::stoll(key, nullptr, 16), 2147483646LL);
  }
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

  // Replaying on one channel draws a new key each time.
  AudioChannel<ESound>* channel = manager->sound_channels().front().get();
  const std::string before = channel->PlayKey;
  channel->Stop();
  channel->Play(ESound::click, nullptr, 1, false, true, false, 0, 0);
  EXPECT_NE(channel->PlayKey, before);

  // The keys come from the engine-wide generator, so a run with the same seed repeats them.
  engine::Random::Shared().Seed(11);
  EXPECT_EQ(Framework::NewPlayKey(), keys.front());
}

TEST_F(AudioManagerTest, ChannelEventsNameThePoolTheChannelAndThePlayback) {
  AudioChannel<ESound>* verse = Play(ESound::Brown, 1, 0, false, true, 0.5f);
  AudioChannel<ESound>* click = Play(ESound::click);
  During([&] { manager->PlayMusic(EMusic::bgm, 1); });
  Step(Frames(0.5));
  verse->Stop();
  manager->StopAllSound();  // the click has already ended: no second stop for it

  using K = AudioChannelEventKind;
  auto summary = [](const SeenEvent& e) {
    return std::string(Framework::AudioChannelEventKindName(e.kind)) + (e.music ? " music " : " sound ") + e.key +
           " #" + std::to_string(e.channel);
  };
  std::vector<std::string> seen;
  for (const SeenEvent& e : events) seen.push_back(summary(e));
  EXPECT_THAT(seen, ::testing::ElementsAre("play sound Brown #0", "play sound click #1", "play music bgm #0",
                                           "stop sound click #1", "cut sound Brown #0", "stop sound Brown #0"));
  EXPECT_EQ(events[0].play_key, verse->PlayKey);
  EXPECT_EQ(events[1].play_key, click->PlayKey);
  EXPECT_EQ(events[0].kind, K::Play);
}

TEST_F(AudioManagerTest, MissingInstanceIsCreatedWithAWarningNamingTheFullName) {
  // The fixture's manager is the instance; once it is gone a bare one takes its place.
  EXPECT_EQ(AudioManager::Instance(), manager);
  engine::DestroyImmediate(manager->node());
  AudioManager* bare = AudioManager::Instance();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No instance of Framework.AudioManager, a temporary one is created."));
  EXPECT_EQ(bare->node()->name(), "Temp Instance of Framework.AudioManager");
  manager = bare;
  Step();
  // No clips: the play logs and the channel frees itself on the next frame.
  AudioChannel<ESound>* channel = Play(ESound::click);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Sound clip 'click' is not found in the list of sound clips."));
  Step();
  EXPECT_FALSE(channel->IsPlay);
}

TEST_F(AudioManagerTest, DestroyingTheManagerAloneLeavesNoTimerCallingIntoItsChannels) {
  Play(ESound::click);
  Play(ESound::blue1, 1, 0, false, true, 0.5f);
  engine::DestroyImmediate(manager);
  manager = nullptr;
  Step(Frames(1));  // the timers would have fired here
  EXPECT_EQ(engine.tweens().active_count(), 0u);
}

}  // namespace
}  // namespace audio_testing
