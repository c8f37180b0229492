// Cost of a sound play from the request to the channel that plays it (free-channel search, clip
// lookup, play key, source set-up, the mixer's queued start and the auto-stop timer), per batch of 32.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "DiscardingBackend.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "game/audio/AudioManager.h"

namespace {

std::shared_ptr<engine::AudioClip> Click(const char* name) {
  return engine::AudioClip::FromSamples(name, std::vector<float>(4800, 0.1f), 1, engine::kAudioSampleRate);
}

// Clicks per batch: about what a frame of frantic tapping could ask for, and what 50 channels hold.
constexpr int kBatch = 32;

// Times batches of one kind of play; between batches every channel is freed and a frame commits them.
void MeasurePlays(benchmark::State& state, ESound key, bool timed) {
  engine::Log::SetPrintToStderr(false);
  engine::Engine engine;
  engine::Audio audio(engine, std::make_unique<DiscardingBackend>());
  engine::Scene* scene = engine.scenes().CreateScene("Bench");
  auto* manager = scene->CreateRoot("AudioManager")->AddComponent<Framework::AudioManager>();
  manager->SetMusicClips({Click("bgm")});
  manager->SetSoundClips({Click("click"), Click("blue1"), Click("Brown")});
  engine.StepSimFrame();  // builds the clip tables

  int64_t plays = 0;
  std::chrono::nanoseconds spent{0};
  for (auto _ : state) {
    // Only the requests are timed; freeing the channels and the frame that commits them is not.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(manager->PlaySound(key, 1, 0, false, timed, 7));
    const auto end = std::chrono::steady_clock::now();
    spent += end - begin;
    plays += kBatch;
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    manager->StopAllSound();
    engine.StepSimFrame();
  }
  state.counters["ns_per_play"] = static_cast<double>(spent.count()) / static_cast<double>(plays);
  state.counters["channels"] = static_cast<double>(manager->sound_channels().size());
}

// The button click: PlaySound(click, 1, 0, false, false, 0). Goal: under 2 us a click.
void BM_ClickSoundRequestToChannel(benchmark::State& state) { MeasurePlays(state, ESound::click, false); }
BENCHMARK(BM_ClickSoundRequestToChannel)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A performer's verse: PlaySound(verse, 1, 0, false, true, 7), for comparison.
void BM_VerseTimedPlayRequestToChannel(benchmark::State& state) { MeasurePlays(state, ESound::blue1, true); }
BENCHMARK(BM_VerseTimedPlayRequestToChannel)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
