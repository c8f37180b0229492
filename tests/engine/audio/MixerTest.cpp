// The mixer on its own: stale voice handles, the voice limit, commit frames that never go backwards.
#include "AudioFixture.h"
#include "engine/audio/Limiter.h"

namespace engine::testing_audio {
namespace {

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() { Log::SetPrintToStderr(false); }

  // Commits at `frame` and renders up to it, as the offline back-end does.
  void CommitAndRender(int64_t frame) {
    mixer.Commit(frame);
    while (mixer.play_head() < mixer.commit_frame()) {
      const int n = static_cast<int>(std::min<int64_t>(256, mixer.commit_frame() - mixer.play_head()));
      std::vector<float> block(2 * n);
      mixer.Render(block.data(), n);
      out.insert(out.end(), block.begin(), block.end());
    }
    mixer.Collect();
  }

  PlayRequest Request(std::shared_ptr<AudioClip> clip) {
    PlayRequest r;
    r.clip = std::move(clip);
    return r;
  }

  Mixer mixer;
  std::vector<float> out;
  LogCapture log;
};

TEST_F(MixerTest, StaleHandleNeverTouchesTheVoiceThatReusedItsSlot) {
  VoiceHandle old_voice = mixer.Play(Request(ConstantClip("old", 0.25f, 4800)));
  CommitAndRender(800);
  ASSERT_TRUE(mixer.Stop(old_voice));
  CommitAndRender(1600);
  VoiceHandle new_voice = mixer.Play(Request(ConstantClip("new", 0.5f, 4800)));
  ASSERT_EQ(new_voice.slot, old_voice.slot) << "the slot is reused";
  ASSERT_NE(new_voice, old_voice);

  EXPECT_FALSE(mixer.IsPlaying(old_voice));
  EXPECT_FALSE(mixer.Stop(old_voice));
  EXPECT_FALSE(mixer.SetVolume(old_voice, 0));
  EXPECT_FALSE(mixer.SetMute(old_voice, true));
  EXPECT_FALSE(mixer.SetLoop(old_voice, true));
  EXPECT_EQ(mixer.Position(old_voice), 0.0);
  CommitAndRender(2400);
  CommitAndRender(3200);

  EXPECT_TRUE(mixer.IsPlaying(new_voice));
  EXPECT_EQ(out[2 * 3199], 0.5f) << "the new voice plays at its own volume, unmuted";
  EXPECT_FALSE(mixer.IsPlaying(VoiceHandle{}));
}

TEST_F(MixerTest, PlayBeyondTheVoiceLimitWarnsAndReturnsNoVoice) {
  auto clip = ConstantClip("tick", 0.001f, 48000);
  for (int i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_TRUE(mixer.Play(Request(clip)).valid());
  EXPECT_FALSE(mixer.Play(Request(clip)).valid());
  EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "voices are in use"));
}

TEST_F(MixerTest, PlayWithAnEmptyClipWarns) {
  EXPECT_FALSE(mixer.Play(Request(ConstantClip("empty", 0, 0))).valid());
  EXPECT_FALSE(mixer.Play(Request(nullptr)).valid());
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(MixerTest, CommitFramesNeverGoBackwards) {
  auto clip = ImpulseClip("beat", 0.5f);
  CommitAndRender(1000);
  mixer.Play(Request(clip));
  mixer.Commit(500);  // an earlier frame than the last commit is taken as the last commit
  EXPECT_EQ(mixer.commit_frame(), 1000);
  CommitAndRender(2000);
  EXPECT_EQ(out[2 * 1000], 0.5f);
}

TEST_F(MixerTest, LateStartStaysLockedToTheClock) {
  // A start whose frame has already been rendered (a late callback) skips into the clip rather than
  // shifting it, so it stays in step with voices that began on time.
  auto clip = RampClip("ramp", 4800);
  mixer.Play(Request(clip));
  mixer.Commit(100);
  std::vector<float> block(2 * 400);
  mixer.Render(block.data(), 400);
  EXPECT_EQ(block[2 * 99], 0.0f) << "on time: silence until frame 100";
  EXPECT_EQ(block[2 * 100], clip->Sample(0, 0));

  Mixer late;
  std::vector<float> skip(2 * 200);
  late.Render(skip.data(), 200);  // the clock is at 200 before the start for 100 arrives
  late.Play(Request(clip));
  late.Commit(100);
  EXPECT_EQ(late.commit_frame(), 100);
  late.Render(block.data(), 400);
  EXPECT_EQ(block[0], clip->Sample(100, 0));
}

// A scheduled stop against the same voice stopped by a commit on that very frame: the same output bit
// for bit, however commits and render blocks fall around it, with the render side running level with
// the commits (the offline back-end) or ahead of it (a sound card's lead), scheduled before the start
// commits or after.
struct ScheduledStopCase {
  const char* name;
  int commit_every;  // frames rendered between commits
  int block;         // frames a render call
  int lead;          // how far commits land ahead of the play head
  double delay;
  double stop_after;
  bool scheduled_after_start;
};

class ScheduledStop : public ::testing::TestWithParam<ScheduledStopCase> {
 protected:
  ScheduledStop() { Log::SetPrintToStderr(false); }
};

TEST_P(ScheduledStop, EndsOnItsFrameAsAStopCommittedOnThatFrameDoes) {
  const ScheduledStopCase& c = GetParam();
  constexpr int64_t kLength = 24000;
  auto clip = RampClip("ramp", 48000);
  const int64_t first_commit = c.lead;
  const int64_t stop_frame = first_commit + std::llround(c.delay * 48000) + std::llround(c.stop_after * 48000);

  auto render = [](Mixer& m, std::vector<float>& out, int64_t until, int block) {
    while (m.play_head() < until) {
      const int n = static_cast<int>(std::min<int64_t>(block, until - m.play_head()));
      std::vector<float> b(2 * n);
      m.Render(b.data(), n);
      out.insert(out.end(), b.begin(), b.end());
    }
  };
  Mixer reference;
  std::vector<float> expected;
  const VoiceHandle ref_voice = reference.Play({.clip = clip, .delay_seconds = c.delay});
  reference.Commit(first_commit);
  render(reference, expected, stop_frame, 256);
  reference.Stop(ref_voice);
  reference.Commit(stop_frame);
  render(reference, expected, kLength, 256);

  Mixer mixer;
  std::vector<float> out;
  const VoiceHandle voice = mixer.Play({.clip = clip, .delay_seconds = c.delay});
  if (!c.scheduled_after_start) ASSERT_TRUE(mixer.StopAfter(voice, c.stop_after));
  mixer.Commit(first_commit);
  bool scheduled = !c.scheduled_after_start;
  int64_t next_commit = c.commit_every;
  while (mixer.play_head() < kLength) {
    if (mixer.play_head() >= next_commit) {
      if (!scheduled) scheduled = mixer.StopAfter(voice, c.stop_after);
      // Live until the play head or a commit reaches its stop (a voice stopped on that commit's frame
      // is dead from then on too).
      const bool live = std::max(mixer.commit_frame(), mixer.play_head()) < stop_frame;
      EXPECT_EQ(mixer.IsPlaying(voice), live) << "at " << mixer.play_head();
      mixer.Commit(mixer.play_head() + c.lead);
      mixer.Collect();
      next_commit += c.commit_every;
    }
    render(mixer, out, std::min<int64_t>(kLength, mixer.play_head() + c.block), c.block);
  }
  ASSERT_TRUE(scheduled);
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "sample " << i;
  EXPECT_NE(out[2 * (stop_frame - 1)], 0.0f);
  EXPECT_EQ(out[2 * (stop_frame + Mixer::kStopRampFrames)], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduledStop,
                         ::testing::Values(ScheduledStopCase{"OnACommitFrame", 800, 800, 0, 0, 0.25, false},
                                           ScheduledStopCase{"BetweenCommits", 800, 256, 0, 0.01, 0.1234, false},
                                           ScheduledStopCase{"SoundCardLead", 800, 512, 1024, 0, 0.3333, false},
                                           ScheduledStopCase{"ScheduledAfterTheStart", 737, 500, 0, 0.002, 0.2, true},
                                           ScheduledStopCase{"ScheduledAfterTheStartWithALead", 800, 512, 1024, 0.003,
                                                             0.2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, ScheduledStopsRaiseTheirEventsOnTheirFrames) {
  std::vector<VoiceEvent> events;
  mixer.on_voice_event.Subscribe(this, [&](const VoiceEvent& e) { events.push_back(e); });
  auto play = [&](const char* name, int64_t frames, bool loop = false) {
    PlayRequest r = Request(ConstantClip(name, 0.1f, frames));
    r.source = name;
    r.loop = loop;
    return mixer.Play(r);
  };
  const VoiceHandle cut = play("cut", 48000);
  const VoiceHandle ends_first = play("ends first", 2400);
  const VoiceHandle never = play("never", 48000);
  const VoiceHandle stopped = play("stopped", 48000);
  for (VoiceHandle v : {cut, ends_first, stopped}) ASSERT_TRUE(mixer.StopAfter(v, 0.1));
  ASSERT_TRUE(mixer.StopAfter(never, -1)) << "a negative limit counts as 0: the voice is cut as it begins";
  CommitAndRender(800);
  EXPECT_FALSE(mixer.IsPlaying(never));
  EXPECT_TRUE(mixer.IsPlaying(cut));
  mixer.Stop(stopped);  // a stop before the limit is the voice's one stop
  CommitAndRender(1600);
  CommitAndRender(4000);
  EXPECT_FALSE(mixer.IsPlaying(ends_first));

  // The frame loop stalls while the sound card plays on past the limit: the render side stops the
  // voice on its frame, and the frame-loop side sees it after that rendering.
  std::vector<float> block(2 * 2600);
  mixer.Render(block.data(), 2600);
  EXPECT_EQ(block[2 * (5600 - 1 - 4000)], 0.1f) << "only the cut voice is left";
  EXPECT_EQ(block[2 * (5600 + Mixer::kStopRampFrames - 4000)], 0.0f);
  EXPECT_FALSE(mixer.IsPlaying(cut));
  mixer.Collect();
  EXPECT_FALSE(mixer.StopAfter(cut, 1)) << "the handle is dead once its stop is reached";

  // Scheduled once the voice has played past the limit asked for: the stop lands on the next commit.
  const VoiceHandle late = play("late", 48000, true);
  mixer.Commit(7000);
  ASSERT_TRUE(mixer.StopAfter(late, 0));
  mixer.Commit(8000);
  EXPECT_FALSE(mixer.IsPlaying(late));

  auto is = [](VoiceEventKind kind, const char* source, int64_t frame) {
    return ::testing::AllOf(::testing::Field(&VoiceEvent::kind, kind), ::testing::Field(&VoiceEvent::source, source),
                            ::testing::Field(&VoiceEvent::frame, frame));
  };
  EXPECT_THAT(events, ::testing::ElementsAre(
                          is(VoiceEventKind::Start, "cut", 800), is(VoiceEventKind::Start, "ends first", 800),
                          is(VoiceEventKind::Start, "stopped", 800), is(VoiceEventKind::Stop, "stopped", 1600),
                          is(VoiceEventKind::End, "ends first", 3200), is(VoiceEventKind::Stop, "cut", 5600),
                          is(VoiceEventKind::Start, "late", 7000), is(VoiceEventKind::Stop, "late", 8000)));
  mixer.on_voice_event.Unsubscribe(this);
}

TEST_F(MixerTest, AScheduledStopPastTheClipsEndCountsOnceTheVoiceLoops) {
  std::vector<VoiceEvent> events;
  mixer.on_voice_event.Subscribe(this, [&](const VoiceEvent& e) { events.push_back(e); });
  PlayRequest r = Request(ConstantClip("short", 0.25f, 3000));
  r.source = "looped later";
  const VoiceHandle voice = mixer.Play(r);
  ASSERT_TRUE(mixer.StopAfter(voice, 0.1));  // frame 800 + 4800, after the clip's end at 3800
  PlayRequest other = Request(ConstantClip("other", 0.0f, 48000));
  ASSERT_TRUE(mixer.StopAfter(mixer.Play(other), 0.01));  // a stop due first, at 1280
  CommitAndRender(800);
  CommitAndRender(1600);
  ASSERT_TRUE(mixer.SetLoop(voice, true));
  for (int64_t frame = 2400; frame <= 8000; frame += 800) CommitAndRender(frame);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(mixer.active_voices(), 0);
  EXPECT_EQ(out[2 * (5600 - 1)], 0.25f);
  EXPECT_EQ(out[2 * (5600 + Mixer::kStopRampFrames)], 0.0f);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].kind, VoiceEventKind::Stop);
  EXPECT_EQ(events[3].source, "looped later");
  EXPECT_EQ(events[3].frame, 5600);
  mixer.on_voice_event.Unsubscribe(this);
}

}  // namespace
}  // namespace engine::testing_audio

namespace engine::testing_audio {
namespace {

// 16-bit clips, kept as they are, mix to exactly what the same samples decoded to floats mix to:
// mono and stereo, at a steady volume, through a volume glide, looping and to a stop.
TEST(Pcm16Clips, MixBitForBitAsTheirFloatDecoding) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> pcm(size_t(3001 * channels));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((int(i) * 7919) % 65536 - 32768);
    std::vector<float> floats(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) floats[i] = float(pcm[i]) / 32768.0f;
    auto run = [&](std::shared_ptr<AudioClip> clip) {
      Mixer mixer;
      VoiceHandle voice = mixer.Play({.clip = clip, .volume = 0.8f, .loop = true});
      std::vector<float> out(2 * 9000);
      for (int64_t frame = 0; frame < 9000; frame += 500) {
        if (frame == 2000) mixer.SetVolume(voice, 0.3f);
        if (frame == 7000) mixer.Stop(voice);
        mixer.Commit(frame);
        mixer.Render(out.data() + 2 * frame, 500);
        mixer.Collect();
      }
      return out;
    };
    auto pcm16 = AudioClip::FromPcm16("pcm", pcm, channels, 48000);
    ASSERT_TRUE(pcm16 && pcm16->is_pcm16());
    EXPECT_EQ(run(pcm16), run(AudioClip::FromSamples("floats", floats, channels, 48000))) << channels << " channels";
    EXPECT_EQ(pcm16->Sample(17, channels - 1), floats[size_t(17 * channels + channels - 1)]);
    const ClipStats a = pcm16->stats(), b = MeasureSamples(floats);
    EXPECT_EQ(a.peak, b.peak);
    EXPECT_NEAR(a.rms, b.rms, 1e-6);
  }
}

// Three loud voices sum to 1.8: the limiter holds them under its ceiling; switched off, their plain sum
// comes out.
TEST(MixerLimiting, OnHoldsTheSumUnderTheCeilingOffLetsItThrough) {
  for (bool limiting : {true, false}) {
    SCOPED_TRACE(limiting ? "limiting" : "not limiting");
    Mixer mixer;
    mixer.set_limiting(limiting);
    auto clip = AudioClip::FromSamples("loud", std::vector<float>(4800, 0.6f), 1, 48000);
    for (int i = 0; i < 3; ++i) mixer.Play({.clip = clip, .loop = true});
    mixer.Commit(0);
    std::vector<float> out(2 * 2400);
    mixer.Render(out.data(), 2400);
    for (float sample : out)
      if (limiting) ASSERT_LE(sample, Limiter::kCeiling * 1.000001f);
      else ASSERT_FLOAT_EQ(sample, 1.8f);
  }
}

// At another rate the samples become floats, resampled like any other clip's.
TEST(Pcm16Clips, OtherRatesAreResampledAsFloats) {
  auto clip = AudioClip::FromPcm16("cd", std::vector<int16_t>(44100, 16384), 1, 44100);
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->is_pcm16());
  EXPECT_EQ(clip->frames(), 48000);
  EXPECT_EQ(clip->Sample(30000, 0), 0.5f);
  std::string error;
  EXPECT_EQ(AudioClip::FromPcm16("three", std::vector<int16_t>(9), 3, 48000, &error), nullptr);
  EXPECT_NE(error.find("3 channels"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing_audio
