// Shared test setup: an engine with the offline back-end, a scene to hang sources on, clip makers
// and a reader of the rendered session.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"

namespace engine::testing_audio {

// Output frame of the commit of simulated frame n (the first stepped frame is 1).
constexpr int64_t CommitOf(int n) { return 800LL * n; }

// A mono clip whose sample k is f(k).
inline std::shared_ptr<AudioClip> MonoClip(std::string name, int64_t frames, const std::function<float(int64_t)>& f) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int64_t k = 0; k < frames; ++k) samples[k] = f(k);
  return AudioClip::FromSamples(std::move(name), std::move(samples), 1, kAudioSampleRate);
}

// A single spike of `amplitude` on the first frame, then silence.
inline std::shared_ptr<AudioClip> ImpulseClip(std::string name, float amplitude, int64_t frames = 2400) {
  return MonoClip(std::move(name), frames, [amplitude](int64_t k) { return k == 0 ? amplitude : 0.0f; });
}

// A rising ramp: every sample differs, so any shift or skip shows in the output.
inline std::shared_ptr<AudioClip> RampClip(std::string name, int64_t frames) {
  return MonoClip(std::move(name), frames, [frames](int64_t k) { return 0.5f * static_cast<float>(k + 1) / frames; });
}

inline std::shared_ptr<AudioClip> ConstantClip(std::string name, float value, int64_t frames) {
  return MonoClip(std::move(name), frames, [value](int64_t) { return value; });
}

inline std::shared_ptr<AudioClip> SineClip(std::string name, double hz, float amplitude, int64_t frames) {
  return MonoClip(std::move(name), frames, [=](int64_t k) {
    return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * k / kAudioSampleRate));
  });
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() { Log::SetPrintToStderr(false); }

  OfflineAudioBackend& output() { return *audio.offline(); }
  Mixer& mixer() { return audio.mixer(); }

  AudioSource* AddSource(const std::string& name, std::shared_ptr<AudioClip> clip) {
    Node* node = scene->CreateRoot(name);
    auto* source = node->AddComponent<AudioSource>();
    source->set_clip(std::move(clip));
    return source;
  }

  // The left channel of the session (every clip here is mono, so both channels are equal).
  float Out(int64_t frame) { return output().Sample(frame, 0); }

  // Frames of the session whose left sample is not zero.
  std::vector<int64_t> NonZeroFrames() {
    std::vector<int64_t> frames;
    for (int64_t f = 0; f < output().frames(); ++f)
      if (Out(f) != 0) frames.push_back(f);
    return frames;
  }

  Engine engine;
  Audio audio{engine, std::make_unique<OfflineAudioBackend>()};
  Scene* scene = engine.scenes().CreateScene("Test");
  LogCapture log;
};

}  // namespace engine::testing_audio
