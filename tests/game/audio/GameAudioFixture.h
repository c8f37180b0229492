// Shared setup of the game audio tests: an engine with the offline back-end, an audio manager whose
// clips are made in code and named after members, a way to act from inside a frame (as the game's
// click handlers do), and a recorder of the manager's channel events.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioFixture.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"

namespace audio_testing {

using engine::testing_audio::CommitOf;
using engine::testing_audio::ConstantClip;
using engine::testing_audio::RampClip;
using Framework::AudioChannel;
using Framework::AudioManager;

constexpr int64_t kRate = engine::kAudioSampleRate;

// Simulated frames in `seconds`.
constexpr int Frames(double seconds) { return static_cast<int>(std::lround(seconds * 60)); }

// A clip of constant level lasting `seconds`, small enough that the limiter never touches it.
inline std::shared_ptr<engine::AudioClip> Tone(std::string name, double seconds, float level = 0.25f) {
  return ConstantClip(std::move(name), level, static_cast<int64_t>(std::llround(seconds * kRate)));
}

// Runs actions in Update of the next stepped frame.
class FrameActions : public engine::Component {
  MIXSTAGE_COMPONENT(FrameActions, "Test.FrameActions")

 public:
  std::vector<std::function<void()>> pending;

 protected:
  void Update() override {
    auto run = std::exchange(pending, {});
    for (auto& action : run) action();
  }
};

// One channel event with its texts copied out of the raise.
struct SeenEvent {
  Framework::AudioChannelEventKind kind;
  bool music;
  std::string key;
  int channel;
  bool mute;
  std::string play_key;
};

class AudioManagerTest : public engine::testing_audio::AudioTest {
 protected:
  AudioManagerTest() {
    engine::Random::Shared().Seed(11);
    manager = scene->CreateRoot("AudioManager")->AddComponent<AudioManager>();
    actions = scene->CreateRoot("Actions")->AddComponent<FrameActions>();
    manager->SetMusicClips({Tone("bgm", 2.0)});
    manager->SetSoundClips({Tone("click", 0.1), Tone("blue1", 3.0), Tone("Brown", 7.5), RampClip("Green", 4 * kRate)});
    AudioManager::OnChannelEvent->Subscribe(this, [this](const Framework::AudioChannelEvent& e) {
      events.push_back({e.kind, e.music, std::string(e.key), e.channel, e.mute, std::string(e.play_key)});
    });
  }

  // Runs `action` inside the next frame (its Update), as a button handler would; the frame's commands
  // reach the output at that frame's commit.
  void During(std::function<void()> action) {
    actions->pending.push_back(std::move(action));
    engine.StepSimFrame();
  }
  // Plays a sound from inside the next frame and returns its channel.
  AudioChannel<ESound>* Play(ESound key, float volume = 1, float delay = 0, bool loop = false, bool timed = false,
                             float time_stop = 0) {
    AudioChannel<ESound>* channel = nullptr;
    During([&] { channel = manager->PlaySound(key, volume, delay, loop, timed, time_stop); });
    return channel;
  }
  void Step(int frames = 1) { engine.StepSimFrames(frames); }

  AudioManager* manager = nullptr;
  FrameActions* actions = nullptr;
  std::vector<SeenEvent> events;
};

}  // namespace audio_testing
