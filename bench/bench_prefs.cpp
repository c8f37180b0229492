// Cost of a preference write that survives a killed process (the write and the end-of-frame wait for
// it; goal: median under 1 ms), of a frame's writes while another process holds the store's lock
// (goal: the frame stalls a few ms at most), and of a read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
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
  std::filesystem::path file() const { return dir_ / "prefs.sqlite"; }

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
    store.prefs().Save();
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
    store.prefs().Save();
    ++i;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrefsSetStringDurable)
    ->Arg(16)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

// A frame that writes while another process holds a write transaction: the write and the frame's
// wait for it, which gives up within a few ms and then does not wait while the lock lasts.
void BM_PrefsFrameWhileLocked(benchmark::State& state) {
  engine::Log::SetPrintToStderr(false);
  BenchStore store;
  sqlite3* other = nullptr;
  sqlite3_open(store.file().c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  auto keys = Keys(16, "locked.");
  int i = 0;
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.prefs().SetInt(keys[i % keys.size()], i);
    benchmark::DoNotOptimize(store.prefs().Save());
    worst =
        std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ++i;
  }
  state.counters["worst_frame_ms"] = worst;
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.prefs().Flush(std::chrono::seconds(10));
}
BENCHMARK(BM_PrefsFrameWhileLocked)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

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
