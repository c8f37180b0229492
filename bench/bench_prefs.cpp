// Cost of a preference write that survives a killed process (goal: median under 1 ms), and of a read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace {

// A store in a fresh temporary folder, removed at the end of the benchmark.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mixstage-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    prefs_ = std::make_unique<engine::Prefs>(dir_ / "prefs.sqlite");
  }
  ~BenchStore() {
    prefs_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  engine::Prefs& prefs() { return *prefs_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Prefs> prefs_;
};

// Keys made up front so the loop times the store, not string building.
std::vector<std::string> Keys(int n, const char* prefix) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

void BM_PrefsSetIntDurable(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchStore store;
  auto keys = Keys(256, "slot.");
  int i = 0;
  for (auto _ : state) {
    store.prefs().SetInt(keys[i % keys.size()], i);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetIntDurable)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_PrefsSetStringDurable(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchStore store;
  auto keys = Keys(256, "mix.");
  std::string value(static_cast<size_t>(state.range(0)), 'm');
  int i = 0;
  for (auto _ : state) {
    value[0] = char('a' + i % 26);
    store.prefs().SetString(keys[i % keys.size()], value);
    ++i;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrefsSetStringDurable)->Arg(16)->Arg(4096)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_PrefsGetInt(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchStore store;
  auto keys = Keys(256, "slot.");
  for (size_t k = 0; k < keys.size(); ++k) store.prefs().SetInt(keys[k], int(k));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
