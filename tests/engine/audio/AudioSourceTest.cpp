// Timing and behaviour of AudioSource through the offline render: sample-locked starts, delays,
// mute, stop ramps, loops, volume glides, the limiter and the voice events.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "AudioFixture.h"

namespace engine::testing_audio {
namespace {

// Runs a function in Update or LateUpdate of one frame, to issue commands from inside the frame.
class Trigger : public Component {
  MIXSTAGE_COMPONENT(Trigger, "Test.Trigger")

 public:
  // Each hook fires once: setting it arms it for the next Update, and running it leaves it empty.
  std::function<void()> on_update;
  std::function<void()> on_late_update;

 protected:
  void Update() override {
    // The exchange empties the hook before the call runs, so the function may set the hook again
    // from inside without being wiped afterwards.
    if (on_update) std::exchange(on_update, nullptr)();
  }
  void LateUpdate() override {
    if (on_late_update) std::exchange(on_late_update, nullptr)();
  }
};

TEST_F(AudioTest, SourcesStartedInOneFrameBeginOnTheSameSample) {
  auto* a = AddSource("A", ImpulseClip("a", 0.1f));
  auto* b = AddSource("B", ImpulseClip("b", 0.2f));
  auto* c = AddSource("C", ImpulseClip("c", 0.4f));
  auto* trigger = scene->CreateRoot("Trigger")->AddComponent<Trigger>();
  // Three frames pass first, so the commands below are taken at the commit of frame 4, output
  // frame 3200, rather than at the first commit.
  engine.StepSimFrames(3);
  // One play from outside the frame loop, one from Update, one from LateUpdate of frame 4.
  a->Play();
  trigger->on_update = [b] { b->Play(); };
  trigger->on_late_update = [c] { c->Play(); };
  engine.StepSimFrames(3);

  // The three spikes land on one frame: the commit of frame 4.
  ASSERT_EQ(NonZeroFrames(), std::vector<int64_t>{CommitOf(4)});
  // The amplitudes differ so that the sum tells which spikes arrived: 0.1 + 0.2 + 0.4 gives 0.7,
  // while losing C would leave 0.3.
  EXPECT_FLOAT_EQ(Out(CommitOf(4)), 0.7f);
}

// A delay in seconds and the output frames it must come to, counted from the commit that takes the
// play. At 48000 frames a second, 0.0123 s is 590.4 and rounds down to 590, while 1.23456 s is
// 59258.88 and rounds up to 59259, so truncating would fail.
struct DelayCase {
  double seconds;
  int64_t expected_offset;
};

class DelayedStart : public AudioTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedStart, BeginsExactlyTheRoundedDelayAfterTheCommit) {
  auto* source = AddSource("Performer", ImpulseClip("beat", 0.5f, 100));
  engine.StepSimFrame();
  source->PlayDelayed(GetParam().seconds);
  EXPECT_TRUE(source->IsPlaying());
  // This step commits the play at output frame 1600 and renders up to that point, so even the
  // zero-delay voice has not yet run through its 100 frames.
  engine.StepSimFrame();
  EXPECT_TRUE(source->IsPlaying()) << "pending or playing";
  // In all 92 frames are stepped, 73600 output frames. The longest case starts at 1600 + 59259 =
  // 60859 and ends 100 frames later, so each clip has finished by the last check.
  engine.StepSimFrames(90);

  EXPECT_EQ(NonZeroFrames(), std::vector<int64_t>{CommitOf(2) + GetParam().expected_offset});
  EXPECT_FALSE(source->IsPlaying()) << "a non-looping clip that has ended";
}

// The generated names use the whole-number offset because a test name may not contain a decimal
// point and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedStart,
                         ::testing::Values(DelayCase{0, 0}, DelayCase{0.0123, 590}, DelayCase{1.0 / 60, 800},
                                           DelayCase{0.5, 24000}, DelayCase{1.23456, 59259}),
                         [](const auto& info) { return "Offset" + std::to_string(info.param.expected_offset); });

TEST_F(AudioTest, DelayedStartsFromDifferentFramesStayOnTheBeatGrid) {
  // Two performers asked at different frames to start on the same beat land on the same sample.
  auto* first = AddSource("First", ImpulseClip("a", 0.25f));
  auto* second = AddSource("Second", ImpulseClip("b", 0.5f));
  first->PlayDelayed(0.5);  // committed at frame 1: 800 + 24000
  engine.StepSimFrames(10);
  // Ten simulated frames have passed, which is 10 * 800 = 8000 output frames, so the delay is
  // shortened by the same amount and both starts come to 24800.
  second->PlayDelayed(0.5 - 10.0 / 60);  // committed at frame 11: 8800 + 16000
  engine.StepSimFrames(40);
  ASSERT_EQ(NonZeroFrames(), std::vector<int64_t>{CommitOf(1) + 24000});
  // One spike alone would also give a single non-zero frame; the sum 0.25 + 0.5 shows that both
  // are in it.
  EXPECT_FLOAT_EQ(Out(CommitOf(1) + 24000), 0.75f);
}

TEST_F(AudioTest, MutingKeepsThePositionAndUnmutingResumesMidClip) {
  const int64_t length = 48000;
  auto clip = RampClip("verse", length);
  auto* source = AddSource("Performer", clip);
  source->Play();
  engine.StepSimFrames(10);  // starts at frame 1's commit
  source->set_mute(true);
  engine.StepSimFrames(10);  // muted at frame 11's commit
  EXPECT_TRUE(source->IsPlaying()) << "muting never stops a voice";
  // The position runs on while muted: (16000 - 800) / 48000 is about 0.3167 s, as if the mute had
  // never happened.
  EXPECT_NEAR(source->time(), static_cast<double>(CommitOf(20) - CommitOf(1)) / kAudioSampleRate, 1e-12);
  source->set_mute(false);
  engine.StepSimFrames(10);  // unmuted at frame 21's commit

  const int64_t start = CommitOf(1);
  const int64_t ramp = Mixer::kGainRampFrames;
  // Exact equality is meant here and below: outside the gain ramps the clip must pass through
  // unchanged. The checks after each mute change skip the ramp's own frames, where the gain is
  // still moving.
  for (int64_t f = start; f < CommitOf(11); ++f) ASSERT_EQ(Out(f), clip->Sample(f - start, 0)) << f;
  for (int64_t f = CommitOf(11) + ramp; f < CommitOf(21); ++f) ASSERT_EQ(Out(f), 0.0f) << f;
  // After unmuting the output is the clip where it has got to, not where it was muted.
  for (int64_t f = CommitOf(21) + ramp; f < CommitOf(30); ++f) ASSERT_EQ(Out(f), clip->Sample(f - start, 0)) << f;
}

TEST_F(AudioTest, StoppingRampsToSilenceWithoutAClick) {
  const float level = 0.8f;
  auto* source = AddSource("Drone", ConstantClip("dc", level, 4800));
  // Looping rules out the clip's natural end, at 800 + 4800 = 5600, as a cause of the silence
  // checked below.
  source->set_loop(true);
  source->Play();
  engine.StepSimFrames(5);
  source->Stop();
  // The source reports stopped at once, although the voice sounds on until the next commit and its
  // ramp.
  EXPECT_FALSE(source->IsPlaying());
  engine.StepSimFrames(5);

  const int64_t stop = CommitOf(6);
  EXPECT_EQ(Out(stop - 1), level) << "the ramp begins on the commit's sample";
  // A straight ramp from the level to zero moves by level / kStopRampFrames per sample, and the
  // small extra covers float rounding. A hard cut would show a step of the full 0.8.
  const float allowed = level / Mixer::kStopRampFrames + 1e-6f;
  float largest = 0;
  // Starting one sample before the stop includes the step from full level into the ramp, where a
  // click would be.
  for (int64_t f = stop - 1; f < output().frames() - 1; ++f)
    largest = std::max(largest, std::fabs(Out(f + 1) - Out(f)));
  EXPECT_LE(largest, allowed);
  // The ramp's first sample is the commit's own, so its last one, at stop + kStopRampFrames - 1,
  // is already zero.
  for (int64_t f = stop + Mixer::kStopRampFrames - 1; f < output().frames(); ++f) ASSERT_EQ(Out(f), 0.0f) << f;
}

TEST_F(AudioTest, LoopingWrapsOnTheExactSample) {
  const int64_t length = 1000;  // not a divisor of the 800-frame frame length, so wraps fall mid-block
  auto clip = RampClip("loop", length);
  auto* source = AddSource("Loop", clip);
  source->set_loop(true);
  source->Play();
  engine.StepSimFrames(12);
  EXPECT_TRUE(source->IsPlaying());
  const int64_t start = CommitOf(1);
  for (int64_t f = start; f < output().frames(); ++f) ASSERT_EQ(Out(f), clip->Sample((f - start) % length, 0)) << f;
  // After twelve frames the voice has run 9600 - 800 = 8800 samples, so the reported time is that
  // of sample 800 in the current lap, not the total time played.
  EXPECT_NEAR(source->time(), static_cast<double>((CommitOf(12) - start) % length) / kAudioSampleRate, 1e-12);
}

TEST_F(AudioTest, TurningLoopOffLetsTheCurrentLapFinish) {
  const int64_t length = 1000;
  auto* source = AddSource("Loop", ConstantClip("dc", 0.25f, length));
  source->set_loop(true);
  source->Play();
  engine.StepSimFrames(3);  // the voice began at 800; frame 4 commits at 3200, inside the third lap
  source->set_loop(false);
  engine.StepSimFrame();
  EXPECT_TRUE(source->IsPlaying());
  engine.StepSimFrames(4);
  EXPECT_FALSE(source->IsPlaying());
  // Laps begin at 800, 1800 and 2800, so the third ends at 3800. The last sample keeps its full
  // level and the next is zero: a natural end has no stop ramp.
  const int64_t end = CommitOf(1) + 3 * length;
  EXPECT_EQ(Out(end - 1), 0.25f);
  EXPECT_EQ(Out(end), 0.0f);
}

TEST_F(AudioTest, VolumeChangeLandsWithinOneBlock) {
  auto* source = AddSource("Pad", ConstantClip("dc", 0.5f, 48000));
  source->Play();
  engine.StepSimFrames(4);
  source->set_volume(0.25f);
  engine.StepSimFrames(2);

  // The new volume was set after frame 4, so it takes effect at the commit of frame 5, output
  // frame 4000.
  const int64_t change = CommitOf(5);
  EXPECT_EQ(Out(change - 1), 0.5f);
  for (int64_t f = change; f + 1 < change + Mixer::kGainRampFrames; ++f) ASSERT_LE(Out(f + 1), Out(f)) << "smooth";
  // The glide reaches its target on its last sample, and from there the output is exactly 0.5 *
  // 0.25 = 0.125.
  for (int64_t f = change + Mixer::kGainRampFrames - 1; f < output().frames(); ++f) ASSERT_EQ(Out(f), 0.125f) << f;
}

TEST_F(AudioTest, LimiterKeepsSevenFullScaleVoicesInRange) {
  const double notes[] = {110, 220, 330, 440, 550, 660, 880};
  for (double hz : notes) {
    auto* source = AddSource("Slot" + std::to_string(static_cast<int>(hz)), SineClip("sine", hz, 1.0f, 48000));
    source->Play();
  }
  auto* drums = AddSource("Kick", ConstantClip("full", 1.0f, 4800));
  // The step arrives at 800 + 12000 = 12800 and lasts 4800 frames, while the seven sines are still
  // sounding.
  drums->PlayDelayed(0.25);  // a full-scale step on top of the chord
  engine.StepSimFrames(60);
  ASSERT_GT(output().frames(), CommitOf(60) - 1);
  const ClipStats stats = MeasureSamples(output().samples());
  EXPECT_LE(stats.peak, 1.0f);
  // A limiter that muted everything would also pass the peak check, so the level must stay audible
  // too.
  EXPECT_GT(stats.rms, 0.1f) << "limited, not silenced";
}

TEST_F(AudioTest, LimiterLeavesAClipBelowMinus8DbfsUntouched) {
  // -8.1 dBFS is an amplitude of about 0.394, just under the 0.398 of -8 dBFS.
  const float amplitude = static_cast<float>(std::pow(10.0, -8.1 / 20));
  auto clip = SineClip("quiet", 997, amplitude, 24000);
  AddSource("Solo", clip)->Play();
  engine.StepSimFrames(40);
  // Samples are compared exactly and at the same position, so the limiter may neither scale nor
  // delay a signal at this level.
  for (int64_t k = 0; k < clip->frames(); ++k) ASSERT_EQ(Out(CommitOf(1) + k), clip->Sample(k, 0)) << k;
}

TEST_F(AudioTest, GroupVolumeAndMuteApplyToTheirVoices) {
  MixerGroup* music = mixer().CreateGroup("Music");
  // Verses is a child of Music, so a voice in it is scaled by both groups: 0.8 * 0.5 * 0.5 = 0.2.
  MixerGroup* verses = mixer().CreateGroup("Verses", music);
  music->SetVolume(0.5f);
  verses->SetVolume(0.5f);
  auto* source = AddSource("Performer", ConstantClip("dc", 0.8f, 48000));
  source->set_output_group("Verses");
  source->Play();
  engine.StepSimFrames(2);
  EXPECT_EQ(Out(CommitOf(2) - 1), 0.2f);
  music->SetMute(true);
  engine.StepSimFrames(2);
  // The last rendered sample is checked, which leaves the mute time to fade in.
  EXPECT_EQ(Out(CommitOf(4) - 1), 0.0f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTest, StopInTheFrameOfThePlayNeverSounds) {
  auto* now = AddSource("Now", ConstantClip("dc", 0.5f, 4800));
  auto* later = AddSource("Later", ConstantClip("dc", 0.5f, 4800));
  now->Play();
  now->Stop();
  later->PlayDelayed(0.2);
  engine.StepSimFrames(2);
  EXPECT_TRUE(later->IsPlaying());
  later->Stop();  // before its delayed start
  // The delayed start would have come at 800 + 9600 = 10400. Rendering goes on to 25600, so a
  // voice that escaped the stop would be heard.
  engine.StepSimFrames(30);
  EXPECT_TRUE(NonZeroFrames().empty());
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsItsVoice) {
  auto* disabled = AddSource("Disabled", ConstantClip("dc", 0.25f, 48000));
  auto* destroyed = AddSource("Destroyed", ConstantClip("dc", 0.5f, 48000));
  disabled->Play();
  destroyed->Play();
  engine.StepSimFrames(2);
  // The handle is taken while the voice still plays, so the mixer can be asked about this very
  // voice after the source has been disabled.
  VoiceHandle voice = disabled->voice();
  disabled->node()->SetActive(false);
  Destroy(destroyed->node());
  engine.StepSimFrames(2);
  EXPECT_FALSE(mixer().IsPlaying(voice));
  EXPECT_EQ(mixer().active_voices(), 0);
  // Both voices keep full level, 0.25 + 0.5, up to the sample before the commit of frame 3, then
  // ramp out together.
  EXPECT_EQ(Out(CommitOf(3) - 1), 0.75f);
  EXPECT_EQ(Out(CommitOf(3) + Mixer::kStopRampFrames), 0.0f);
}

TEST_F(AudioTest, VoiceEventsCarryTheOutputFrames) {
  std::vector<VoiceEvent> events;
  mixer().on_voice_event.Subscribe(this, [&](const VoiceEvent& e) { events.push_back(e); });
  auto* a = AddSource("A", ConstantClip("short", 0.1f, 1000));
  auto* b = AddSource("B", ConstantClip("long", 0.1f, 48000));
  a->Play();
  b->set_volume(0.5f);
  b->set_voice_owner({2, "first use"});
  b->PlayDelayed(0.01);
  // A new owner counts from the next play: the voice keeps the one it started with.
  b->set_voice_owner({2, "next use"});
  engine.StepSimFrames(2);
  b->set_mute(true);
  engine.StepSimFrame();
  b->Stop();
  engine.StepSimFrame();

  // Matches an event by kind, source and output frame only; volume, clip, mute and owner are
  // checked separately below.
  auto is = [](VoiceEventKind kind, const char* source, int64_t frame) {
    return ::testing::AllOf(::testing::Field(&VoiceEvent::kind, kind), ::testing::Field(&VoiceEvent::source, source),
                            ::testing::Field(&VoiceEvent::frame, frame));
  };
  // Events come in the order they are raised, not by output frame, so the end at 1800 follows the
  // change at 2400. A ends at 800 + 1000, and B starts at 800 + 480.
  EXPECT_THAT(events,
              ::testing::ElementsAre(is(VoiceEventKind::Start, "A", 800), is(VoiceEventKind::Start, "B", 1280),
                                     // raised in frame 3: the commit's change, then the ends found after rendering
                                     is(VoiceEventKind::Change, "B", 2400), is(VoiceEventKind::End, "A", 1800),
                                     is(VoiceEventKind::Stop, "B", 3200)));
  EXPECT_EQ(events[1].volume, 0.5f);
  EXPECT_EQ(events[1].clip, "long");
  EXPECT_TRUE(events[2].mute);
  for (const VoiceEvent& e : events) {
    SCOPED_TRACE(e.source + " " + std::string(VoiceEventKindName(e.kind)));
    // A was given no owner, so its events carry the index -1.
    EXPECT_EQ(e.owner.index, e.source == "B" ? 2 : -1);
    EXPECT_EQ(e.owner.key, e.source == "B" ? "first use" : "");
  }
}

TEST_F(AudioTest, DelayedVoiceStoppedBetweenCommitsReportsOnlyWhatSounded) {
  std::vector<VoiceEvent> events;
  mixer().on_voice_event.Subscribe(this, [&](const VoiceEvent& e) { events.push_back(e); });
  auto* began = AddSource("Began", ConstantClip("a", 0.1f, 48000));
  auto* never = AddSource("Never", ConstantClip("b", 0.1f, 48000));
  began->PlayDelayed(0.01);  // begins at 1280, between the commits at 800 and 1600
  never->PlayDelayed(0.1);   // would begin at 5600
  engine.StepSimFrame();
  // Only output up to 800 has been rendered at this point, and the stop is committed at 1600.
  // Began therefore still sounds for the 320 frames from 1280 before its ramp, while Never, due at
  // 5600, must raise no event at all.
  began->Stop();
  never->Stop();
  engine.StepSimFrames(10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, VoiceEventKind::Start);
  EXPECT_EQ(events[0].frame, 1280);
  EXPECT_EQ(events[1].kind, VoiceEventKind::Stop);
  EXPECT_EQ(events[1].frame, 1600);
  EXPECT_EQ(events[1].source, "Began");
  EXPECT_EQ(NonZeroFrames().front(), 1280);
  // The ramp's last sample, at 1600 + kStopRampFrames - 1, is zero, so the last audible one lies
  // one frame earlier.
  EXPECT_EQ(NonZeroFrames().back(), 1600 + Mixer::kStopRampFrames - 2);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheNodeIsEnabled) {
  Node* node = scene->CreateRoot("Ambience");
  // The node is inactive before the component is added, so the clip and the flag are both in place
  // when it is first enabled.
  node->SetActive(false);
  auto* source = node->AddComponent<AudioSource>();
  source->set_clip(ImpulseClip("wind", 0.5f));
  source->set_play_on_awake(true);
  engine.StepSimFrame();
  EXPECT_FALSE(source->IsPlaying());
  node->SetActive(true);
  // Enabling the node asks for the play at once, before a frame is stepped; the sound itself
  // begins at the next commit.
  EXPECT_TRUE(source->IsPlaying());
  engine.StepSimFrames(2);
  EXPECT_EQ(NonZeroFrames(), std::vector<int64_t>{CommitOf(2)});
}

TEST_F(AudioTest, PlayWithoutAClipOrOnADisabledSourceWarns) {
  auto* empty = AddSource("Empty", nullptr);
  empty->Play();
  auto* off = AddSource("Off", ConstantClip("dc", 0.5f, 100));
  off->SetEnabled(false);
  off->Play();
  EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "'Empty': no clip to play"));
  EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "'Off': cannot play a disabled audio source"));
  EXPECT_FALSE(empty->IsPlaying());
  EXPECT_FALSE(off->IsPlaying());
}

TEST_F(AudioTest, InstantiatedSourceReloadsItsClipByPath) {
  auto clip = ConstantClip("audio/beat", 0.5f, 100);
  // The asset is registered under the same path as the clip's name, which is how the copy finds it
  // again.
  engine.resources().AddAsset<AudioClip>("audio/beat", clip);
  Node* original = scene->CreateRoot("Original");
  original->AddComponent<AudioSource>()->set_clip(clip);
  Node* copy = Instantiate(*original);
  // This compares pointers: the copy must share the registered clip, not hold another one with
  // equal samples.
  EXPECT_EQ(copy->GetComponent<AudioSource>()->clip(), clip);
}

TEST_F(AudioTest, OfflineSessionWritesAReadableWav) {
  AddSource("Pad", SineClip("sine", 440, 0.5f, 4800))->Play();
  engine.StepSimFrames(10);
  const auto path = std::filesystem::path(::testing::TempDir()) / "mixstage_session.wav";
  // Both formats go to the same path, so the second write must fully replace the first.
  for (WavFormat format : {WavFormat::Int16, WavFormat::Float32}) {
    std::string error;
    ASSERT_TRUE(output().WriteWav(path, format, error)) << error;
    auto read = AudioClip::LoadWav(path, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->channels(), 2);
    EXPECT_EQ(read->frames(), output().frames());
    // The right channel of the file is compared with the left of the session, which are equal for
    // a mono clip. The tolerance is one step of 16-bit audio.
    EXPECT_NEAR(read->Sample(CommitOf(1) + 100, 1), Out(CommitOf(1) + 100), 1.0 / 32767);
  }
  std::filesystem::remove(path);
}

// The simulator streams the mix to disk and keeps none of it: the streamed file is the same file the
// kept session writes, and a back-end that keeps nothing holds no samples however long it runs.
TEST_F(AudioTest, AStreamedSessionIsTheFileTheKeptSessionWrites) {
  const auto dir = std::filesystem::path(::testing::TempDir());
  std::string error;
  // Streaming starts before the first frame is stepped, so that the file covers the whole session,
  // including the silence before the first commit.
  ASSERT_TRUE(output().StreamWav(dir / "mixstage_streamed.wav", WavFormat::Int16, error)) << error;
  AddSource("Pad", SineClip("sine", 440, 0.5f, 4800))->Play();
  engine.StepSimFrames(10);
  // The stream has to be finished before its bytes are read for the comparison.
  ASSERT_TRUE(output().FinishWav(error)) << error;
  ASSERT_TRUE(output().WriteWav(dir / "mixstage_kept.wav", WavFormat::Int16, error)) << error;
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string streamed = bytes(dir / "mixstage_streamed.wav");
  // A plain PCM WAV header takes 44 bytes, so a larger file holds samples and the comparison is
  // not between two bare headers.
  EXPECT_GT(streamed.size(), 44u);
  EXPECT_TRUE(streamed == bytes(dir / "mixstage_kept.wav"));

  // This back-end is opened, rendered and closed by hand on the fixture's mixer, after both files
  // are written, so it cannot change them. It still counts its frames while keeping no samples.
  OfflineAudioBackend forgetful(OfflineAudioBackend::Keep::Nothing);
  forgetful.Open(mixer());
  forgetful.RenderUntil(48000);
  EXPECT_EQ(forgetful.frames(), 48000);
  EXPECT_TRUE(forgetful.samples().empty());
  forgetful.Close();
  EXPECT_FALSE(output().StreamWav(dir / "no/such/folder/mix.wav", WavFormat::Int16, error));
  std::filesystem::remove(dir / "mixstage_streamed.wav");
  std::filesystem::remove(dir / "mixstage_kept.wav");
}

// A paused application is silent (an advertisement or another app covers it) and resumes in step.
TEST_F(AudioTest, APausedApplicationIsSilentAndResumesInStep) {
  auto clip = RampClip("verse", 48000);
  auto* source = AddSource("Performer", clip);
  source->Play();
  engine.StepSimFrames(10);
  engine.app().NotifyPause(true);
  engine.StepSimFrames(10);
  EXPECT_TRUE(source->IsPlaying());
  engine.app().NotifyPause(false);
  engine.StepSimFrames(10);
  const int64_t start = CommitOf(1), ramp = Mixer::kGainRampFrames;
  for (int64_t f = CommitOf(11) + ramp; f < CommitOf(21); ++f) ASSERT_EQ(Out(f), 0.0f) << f;
  // The clip position counts through the pause as it does through a mute: at output frame 16800
  // the clip is at sample 16000, not at the 8000 where the pause took hold.
  for (int64_t f = CommitOf(21) + ramp; f < CommitOf(30); ++f) ASSERT_EQ(Out(f), clip->Sample(f - start, 0)) << f;
}

}  // namespace
}  // namespace engine::testing_audio
