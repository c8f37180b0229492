// A theme change on the real stage (the home scene built from the generated content) once the theme
// art follows the stage: the seven new slots, then the changers' pictures, light, speaker speed and the
// theme's event (decoration, cycle ring, speaker skeletons), round the six themes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RealProgram.h"
#include "game/data/DataManager.h"
#include "game/data/ThumbConfigSO.h"
#include "game/stage/ScreenInGame.h"

namespace {

void BM_SetThemeWithArtSwap(benchmark::State& state) {
  RealProgram program("mixstage-bench-theme");
  if (!program.Start(state)) return;
  engine::Engine& engine = program.engine;
  engine.StepSimFrames(31);  // the changers follow the stage from half a second on
  auto* screen = engine.scenes().FindActiveComponent<ScreenInGame>();
  auto* cards = DataManager::Instance()->GetConfig<ThumbConfigSO>();
  if (!screen || !cards) {
    state.SkipWithError("the home scene did not open the stage");
    return;
  }
  std::vector<std::pair<ThemeEnum, std::string>> themes;
  for (const auto& card : cards->GetAllData())
    if (card) themes.emplace_back(card->Theme, card->BG.Path);
  // One round first, so every theme's pictures and skeletons are loaded as they are after a visit.
  for (auto& [theme, bg] : themes) {
    screen->SetTheme(theme, bg);
    engine.StepSimFrame();
  }
  size_t next = 0;
  for (auto _ : state) {
    auto& [theme, bg] = themes[next++ % themes.size()];
    screen->SetTheme(theme, bg);
    // Theme changes come frames apart: the frame after clears what the change left behind.
    state.PauseTiming();
    engine.StepSimFrame();
    state.ResumeTiming();
  }
  if (!program.CheckStageAlone(state)) return;
  state.SetLabel("goal: under 2 ms");
}
BENCHMARK(BM_SetThemeWithArtSwap)->Unit(benchmark::kMicrosecond);

}  // namespace
