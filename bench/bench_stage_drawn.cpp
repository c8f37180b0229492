// One frame of the real stage (the home scene built from the generated content) with no performers and
// with seven playing, stepped and drawn off-screen at 540 x 960 and at a phone's 1080 x 1920 (the
// renderer's shortcuts on, as the game draws); a run that saw anything come over the stage, or the
// band stop, fails. A few frames are drawn first: pictures are decoded, and copies at their drawn
// size made, when first drawn, which is start-up's cost rather than a frame's. Each frame is timed on
// its own, so the table's median and p95 are of single frames; after the table, each figure with a
// goal is printed beside it, from the runs that succeeded only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "RealProgram.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "game/data/CharacterConfigSO.h"
#include "game/data/DataManager.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"

namespace {

struct Goal {
  double median_ms, p95_ms;  // p95 0: none
};

// By performers and width.
const std::map<std::pair<int, int>, Goal> kGoals = {
    {{0, 540}, {0.2, 0}},
    {{7, 540}, {0.4, 0}},
    {{7, 1080}, {1.0, 1.3}},
};

struct Figure {
  int performers, width, height;
  double median_ms, p95_ms;
};
// The last succeeded run of each case (the library runs a case more than once to settle its count).
std::map<std::pair<int, int>, Figure> g_figures;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_StageFrameDrawn(benchmark::State& state) {
  const int performers = int(state.range(0)), width = int(state.range(1)), height = width * 16 / 9;
  g_figures.erase({performers, width});
  RealProgram program("mixstage-bench-stage");
  engine::Engine& engine = program.engine;
  engine::OffscreenTarget target(engine, width, height);
  engine::SdlRenderer renderer(engine, target, false);
  if (!program.Start(state)) return;
  engine.StepSimFrame();
  auto* screen = engine.scenes().FindActiveComponent<ScreenInGame>();
  auto* characters = DataManager::Instance()->GetConfig<CharacterConfigSO>();
  if (!screen || !characters) {
    state.SkipWithError("the home scene did not open the stage");
    return;
  }
  auto sounds = characters->GetAllDataTheme(ThemeEnum::Theme1);
  for (int i = 0; i < performers; ++i) screen->_midiControllerList[i]->AddCharacter(sounds[size_t(i)]);
  screen->UpdateListCharacter();
  engine.StepSimFrames(70);  // the first pass is playing
  for (int i = 0; i < 3; ++i) {
    engine.StepSimFrame();
    renderer.Draw();
  }
  std::vector<double> frames;
  frames.reserve(4096);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.StepSimFrame();
    renderer.Draw();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  if (!program.CheckStageAlone(state)) return;
  if (performers > 0 && !screen->_isPlaying) {
    state.SkipWithError("the performers stopped playing during the run");
    return;
  }
  const double median = Percentile(frames, 0.5), p95 = Percentile(frames, 0.95);
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.SetLabel(std::to_string(performers) + " performers, " + std::to_string(width) + "x" + std::to_string(height));
  g_figures[{performers, width}] = {performers, width, height, median, p95};
}
BENCHMARK(BM_StageFrameDrawn)
    ->Args({0, 540})
    ->Args({7, 540})
    ->Args({0, 1080})
    ->Args({7, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [key, f] : g_figures) {
    const auto goal = kGoals.find(key);
    std::printf("stage frame, %d performers, %dx%d: median %.3f ms", f.performers, f.width, f.height, f.median_ms);
    if (goal != kGoals.end()) std::printf(" (goal <= %.1f ms)", goal->second.median_ms);
    std::printf(", p95 %.3f ms", f.p95_ms);
    if (goal != kGoals.end() && goal->second.p95_ms > 0) std::printf(" (goal <= %.1f ms)", goal->second.p95_ms);
    std::printf("\n");
  }
  return 0;
}
