// Save-system costs: one durable save of the user record (goal: median under 2 ms per back-end) and
// loading every record at start-up (goal: under 1 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/data/DataManager.h"
#include "game/data/LevelData.h"
#include "game/data/UserData.h"

namespace {

// A data folder of its own, with the user and level records stored (and a few unlocks).
struct SaveBench {
  std::filesystem::path folder;
  std::unique_ptr<engine::Engine> engine;
  engine::Node* root = nullptr;
  UserData* user = nullptr;
  LevelData* level = nullptr;
  DataManager* manager = nullptr;

  explicit SaveBench(ESaveType type) {
    engine::Log::SetPrintToStderr(false);
    folder = std::filesystem::temp_directory_path() / ("mixstage-bench-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{folder.string(), "bench-device-id"});
    root = engine->scenes().CreateScene("Bench")->CreateRoot("Managers");
    user = root->AddComponent<UserData>();
    level = root->AddComponent<LevelData>();
    manager = AddManager(type);
    for (int i = 0; i < 12; ++i) user->UnlockSoundItem(i + 1, static_cast<ThemeEnum>(1 + i % 6));
  }
  ~SaveBench() {
    engine.reset();
    std::filesystem::remove_all(folder);
  }
  // A data manager set up before it wakes, as a scene would have it: it starts up at once.
  DataManager* AddManager(ESaveType type) {
    auto made = std::make_unique<DataManager>();
    made->SaveType = type;
    made->GameDatasList = {user, level};
    return static_cast<DataManager*>(root->AddChild("Data")->AddComponent(std::move(made)));
  }
};

void BM_SaveUserRecord(benchmark::State& state) {
  auto type = static_cast<ESaveType>(state.range(0));
  SaveBench bench(type);
  bool on = false;
  for (auto _ : state) {
    bench.user->SetMusic(on);  // one whole-record rewrite, flushed to disk
    on = !on;
  }
  state.SetLabel(std::string(NameOf(type)) + ", goal: median under 2 ms");
}
BENCHMARK(BM_SaveUserRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadEveryRecordAtStartUp(benchmark::State& state) {
  auto type = static_cast<ESaveType>(state.range(0));
  SaveBench bench(type);
  for (auto _ : state) {
    DataManager* manager = bench.AddManager(type);  // start-up: load both records, both found
    benchmark::DoNotOptimize(manager);
    state.PauseTiming();
    engine::DestroyImmediate(manager->node());
    state.ResumeTiming();
  }
  state.SetLabel(std::string(NameOf(type)) + ", goal: under 1 ms");
}
BENCHMARK(BM_LoadEveryRecordAtStartUp)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
