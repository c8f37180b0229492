// The sound-card back-end: a missing device falls back to silence with one log line and the mixer
// still advancing in real time; SDL's dummy driver plays through the callback thread.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioFixture.h"
#include "engine/audio/SdlAudioBackend.h"

namespace engine::testing_audio {
namespace {

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) unsetenv(name_);
    else setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

// Steps frames until `done` or a generous real-time limit, sleeping a little each frame.
bool StepUntil(Engine& engine, const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.StepSimFrame();
  }
  return done();
}

TEST(SdlAudioBackend, WithoutADeviceLogsOneLineAndAdvancesInRealTime) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  Log::SetPrintToStderr(false);
  LogCapture log;
  Engine engine;
  Audio audio(engine, std::make_unique<SdlAudioBackend>());
  EXPECT_EQ(audio.backend().name(), "silent");
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "no sound device"));

  PlayRequest request;
  request.clip = ConstantClip("blip", 0.5f, 480);
  VoiceHandle voice = audio.mixer().Play(request);
  EXPECT_TRUE(StepUntil(engine, [&] { return !audio.mixer().IsPlaying(voice); })) << "10 ms of clip ends";
  EXPECT_GE(audio.mixer().play_head(), 480);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SdlAudioBackend, DummyDriverPullsTheMixFromTheCallback) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Log::SetPrintToStderr(false);
  LogCapture log;
  Engine engine;
  Audio audio(engine, std::make_unique<SdlAudioBackend>());
  ASSERT_EQ(audio.backend().name(), "sdl") << (log.lines().empty() ? "" : log.lines()[0].text);
  EXPECT_TRUE(log.lines().empty());

  AudioSource* source = engine.scenes().CreateScene("Test")->CreateRoot("Blip")->AddComponent<AudioSource>();
  source->set_clip(ConstantClip("blip", 0.5f, 480));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(StepUntil(engine, [&] { return !source->IsPlaying(); }));
  EXPECT_GT(audio.mixer().play_head(), 480);
}

// The sound server keeps two device buffers queued (SDL alone asks PulseAudio for less than one, which
// a late callback on a busy machine drains), never more, and a depth the user asked for stands.
TEST(SdlAudioBackend, AsksTheSoundServerToHoldTwoBuffers) {
  struct Case {
    const char* user;  // PULSE_LATENCY_MSEC before Open; null: unset
    int buffer_frames;
    const char* asked;
  };
  for (const Case& c : {Case{nullptr, 512, "21"}, Case{nullptr, 256, "10"}, Case{"60", 512, "60"}}) {
    SCOPED_TRACE(std::to_string(c.buffer_frames) + " frames, user " + (c.user ? c.user : "none"));
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv depth("PULSE_LATENCY_MSEC", c.user ? c.user : "");
    if (!c.user) unsetenv("PULSE_LATENCY_MSEC");
    Log::SetPrintToStderr(false);
    Engine engine;
    Audio audio(engine, std::make_unique<SdlAudioBackend>(c.buffer_frames));
    const char* asked = std::getenv("PULSE_LATENCY_MSEC");
    ASSERT_NE(asked, nullptr);
    EXPECT_STREQ(asked, c.asked);
  }
}

}  // namespace
}  // namespace engine::testing_audio
