// What the compressed clips cost and where: opening a generated verse clip (start-up: headers and every
// page checked), decoding a verse and the menu music whole, and the frame loop's share of a verse's first play when it is
// decoded at that play, when it was decoded ahead (a performer's verses start decoding on a worker when
// the performer is loaded), and when the play comes right after that start (the drop just before a
// pass). A pass that starts seven verses none of which was decoded ahead is the worst case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OggVorbis.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/app/Content.h"

namespace {

namespace fs = std::filesystem;

fs::path Clip(const char* name) {
  engine::Settings settings;
  return mixstage::FindContentFolder(settings) / "audio" / (std::string(name) + ".ogg");
}

// Seven verses a pass could start together, all of the day family.
constexpr const char* kSeven[] = {"blue1", "Brown", "Green", "Grey1", "Navi1", "Orange", "UFO"};

// An opened clip, or the benchmark stopped with why.
std::shared_ptr<engine::AudioClip> Open(benchmark::State& state, const fs::path& file) {
  std::string error;
  auto clip = engine::AudioClip::OpenOgg(file, &error);
  if (!clip) state.SkipWithError(("cannot open the generated clip: " + error).c_str());
  return clip;
}

// Whether the clip decoded to sound; stops the benchmark with why when not.
bool Decoded(benchmark::State& state, const engine::AudioClip& clip) {
  if (clip.loaded() && clip.stats().peak > 0) return true;
  state.SkipWithError(("'" + clip.name() + "' did not decode to sound").c_str());
  return false;
}

// Start-up's cost per clip: reading the file, its headers and length, and checking every page.
void BM_OpenVerseClip(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  const fs::path file = Clip("blue1");
  for (auto _ : state) {
    auto clip = Open(state, file);
    if (!clip) return;
    benchmark::DoNotOptimize(clip->frames());
  }
  state.counters["file_kB"] = double(fs::file_size(file)) / 1000;
}
BENCHMARK(BM_OpenVerseClip)->Unit(benchmark::kMicrosecond);

// Decoding one clip into 16-bit samples, wherever it runs: 0 a verse (4.88 s of stereo), 1 the menu
// music (19.2 s), which its first play on the theme selection screen decodes on the frame loop.
void BM_DecodeClip(benchmark::State& state) {
  const char* name = state.range(0) == 0 ? "blue1" : "bgm";
  std::ifstream in(Clip(name), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::OggVorbisInfo info;
  std::vector<int16_t> pcm;
  for (auto _ : state) {
    std::string error;
    if (!engine::DecodeOggVorbis(bytes, info, pcm, error)) {
      state.SkipWithError(("the generated clip does not decode: " + error).c_str());
      return;
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetLabel(name);
  state.counters["seconds_of_audio"] = double(info.frames) / engine::kAudioSampleRate;
  state.counters["x_real_time"] = benchmark::Counter(
      double(info.frames) / engine::kAudioSampleRate * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeClip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame loop's time for a verse's first play (the request and the commit's decoding): 0 decoded there, 1 decoded ahead on a
// worker that has finished, 2 decoded ahead on a worker started just before the play (the frame loop
// waits for what is left).
void BM_FirstPlayOnTheFrameLoop(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  const fs::path file = Clip("blue1");
  const int how = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto clip = Open(state, file);
    if (!clip) return;
    engine::Mixer mixer;
    if (how > 0) clip->Prefetch();
    if (how == 1)
      while (!clip->loaded()) std::this_thread::yield();
    state.ResumeTiming();
    benchmark::DoNotOptimize(mixer.Play({.clip = clip}));
    mixer.LoadQueuedClips();  // what the frame's commit does first
    state.PauseTiming();
    if (!Decoded(state, *clip)) return;
    state.ResumeTiming();
  }
  state.SetLabel(how == 0 ? "decoded at the play" : how == 1 ? "decoded ahead" : "decoding started just before");
}
BENCHMARK(BM_FirstPlayOnTheFrameLoop)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A pass starting seven verses in one frame, none decoded ahead: the frame that would be held up.
void BM_PassOfSevenUndecodedVerses(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const char* name : kSeven)
      if (auto clip = Open(state, Clip(name))) clips.push_back(clip);
      else return;
    engine::Mixer mixer;
    state.ResumeTiming();
    for (auto& clip : clips) benchmark::DoNotOptimize(mixer.Play({.clip = clip}));
    mixer.LoadQueuedClips();
    state.PauseTiming();
    for (auto& clip : clips)
      if (!Decoded(state, *clip)) return;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PassOfSevenUndecodedVerses)->Unit(benchmark::kMillisecond);

}  // namespace
