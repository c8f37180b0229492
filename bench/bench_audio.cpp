// Mixing cost: 16 playing voices (half mono, half stereo, all looping, some mid volume glide) for one
// second of 48 kHz stereo output, rendered in 512-frame callbacks as the sound card asks for it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/Mixer.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone(int channels, double hz, int64_t frames) {
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      samples[f * channels + c] =
          0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (f + c * 7) / engine::kAudioSampleRate));
  return engine::AudioClip::FromSamples("tone", std::move(samples), channels, engine::kAudioSampleRate);
}

void BM_Mix16VoicesOneSecond(benchmark::State& state) {
  engine::Mixer mixer;
  std::vector<engine::VoiceHandle> voices;
  for (int i = 0; i < 16; ++i) {
    engine::PlayRequest request;
    request.clip = Tone(i % 2 ? 2 : 1, 110.0 * (i + 1), 3 * engine::kAudioSampleRate + 17 * i);
    request.loop = true;
    request.volume = 0.5f + 0.03f * i;
    voices.push_back(mixer.Play(request));
  }
  constexpr int kBlock = 512;
  std::vector<float> out(2 * kBlock);
  int64_t frame = 0;
  for (auto _ : state) {
    // One frame-loop commit every 800 frames, with a volume change on one voice, as a game would.
    int64_t next_commit = frame;
    for (int done = 0; done < engine::kAudioSampleRate; done += kBlock) {
      if (frame >= next_commit) {
        mixer.SetVolume(voices[(frame / 800) % 16], 0.4f + 0.1f * ((frame / 800) % 5));
        mixer.Commit(frame);
        mixer.Collect();
        next_commit = frame + 800;
      }
      const int n = std::min(kBlock, engine::kAudioSampleRate - done);
      mixer.Render(out.data(), n);
      frame += n;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = static_cast<double>(mixer.active_voices());
}
BENCHMARK(BM_Mix16VoicesOneSecond)->Unit(benchmark::kMillisecond);

// The master limiter on one 512-frame block: quiet (the usual case, which it passes over) and with
// a peak above the ceiling in every block (the per-frame loop).
void BM_Limiter512(benchmark::State& state) {
  const bool loud = state.range(0) != 0;
  std::vector<float> block(2 * 512);
  for (size_t i = 0; i < block.size(); ++i) block[i] = 0.4f * std::sin(0.01f * float(i));
  engine::Limiter limiter;
  std::vector<float> out(block.size());
  for (auto _ : state) {
    out = block;
    if (loud) out[700] = 1.5f;
    limiter.Process(out.data(), 512);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(loud ? "a peak in every block" : "quiet");
}
BENCHMARK(BM_Limiter512)->Arg(0)->Arg(1);

}  // namespace
