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
      if (limiting)
        ASSERT_LE(sample, Limiter::kCeiling * 1.000001f);
      else
        ASSERT_FLOAT_EQ(sample, 1.8f);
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
