// How long the build's music generation takes: every clip of the real patterns, and one verse alone.
// The goal is a few seconds for the whole set (under 30 s on two cores).
#include <benchmark/benchmark.h>

#include <string>

#include "musicgen/Generate.h"
#include "musicgen/Pattern.h"
#include "musicgen/Render.h"

namespace {

const musicgen::Content& Patterns() {
  static const musicgen::Content content = musicgen::LoadContent(MUSICGEN_CONTENT);
  return content;
}

// Renders, normalises and checks every clip (no file writing).
void BM_RenderAllClips(benchmark::State& state) {
  const musicgen::Content& content = Patterns();
  for (auto _ : state) {
    std::vector<musicgen::RenderedClip> clips = musicgen::RenderAll(content);
    benchmark::DoNotOptimize(musicgen::CheckFamilyMixes(content, clips));
  }
  state.counters["clips"] = static_cast<double>(content.clips.size());
}
BENCHMARK(BM_RenderAllClips)->Unit(benchmark::kMillisecond)->Iterations(2);

// One verse by name: a drum part, a chord part and a sung part cost very differently.
void BM_RenderVerse(benchmark::State& state, const std::string& name) {
  const musicgen::Content& content = Patterns();
  const musicgen::Clip* clip = nullptr;
  for (const musicgen::Clip& candidate : content.clips) {
    if (candidate.name == name) clip = &candidate;
  }
  if (clip == nullptr) {
    state.SkipWithError("no such clip");
    return;
  }
  const musicgen::Family& family = *content.FindFamily(clip->family);
  for (auto _ : state) benchmark::DoNotOptimize(musicgen::RenderClip(*clip, family));
}
BENCHMARK_CAPTURE(BM_RenderVerse, Brown, std::string("Brown"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderVerse, H_Green, std::string("H_Green"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderVerse, H_Orange, std::string("H_Orange"))->Unit(benchmark::kMillisecond);

}  // namespace
