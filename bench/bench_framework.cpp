// The framework library's hot paths: a weighted draw, rebuilding the alias tables of a large list,
// converting a large sheet export.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "framework/WeightedList.h"
#include "framework/sheets/GoogleSheetHelper.h"

namespace {

// A list drawing from its own generator, weights from `random`.
Framework::WeightedList<int> ListOfSize(int n, engine::Random& random) {
  Framework::WeightedList<int> list;
  std::vector<Framework::WeightedListItem<int>> items;
  for (int i = 0; i < n; ++i) items.emplace_back(i, random.Range(1, 100));
  list.Add(items);
  return list;
}

// One draw from lists of 10 to 100,000 items: the time must not grow with the size.
void BM_WeightedListNext(benchmark::State& state) {
  engine::Random random(3);
  Framework::WeightedList<int> list = ListOfSize(int(state.range(0)), random);
  for (auto _ : state) benchmark::DoNotOptimize(list.Next());
  state.SetLabel("goal: constant, under 20 ns");
}
BENCHMARK(BM_WeightedListNext)->Arg(10)->Arg(1000)->Arg(100000);

// Changing one weight of 10,000 items rebuilds every table.
void BM_WeightedListRebuild10k(benchmark::State& state) {
  engine::Random random(3);
  Framework::WeightedList<int> list = ListOfSize(10000, random);
  int w = 1;
  for (auto _ : state) list.SetWeightAtIndex(5000, w = w % 97 + 1);
  state.SetLabel("goal: under 1 ms");
}
BENCHMARK(BM_WeightedListRebuild10k)->Unit(benchmark::kMicrosecond);

// A 10,000-row export of eight columns, some cells empty and some needing escapes.
void BM_SheetConvert10kRows(benchmark::State& state) {
  std::string tsv = "id\tname\ttheme\trole\tverse1\tverse2\tlocked\tnote";
  for (int r = 0; r < 10000; ++r)
    tsv += "\n" + std::to_string(r) + "\tPerformer " + std::to_string(r) + "\tTheme" + std::to_string(r % 6 + 1) +
           "\tbeats\tblue1\tblue2\t" + (r % 3 ? "FALSE" : "") + "\tsays \"hi\" \\ twice";
  for (auto _ : state) benchmark::DoNotOptimize(Framework::GoogleSheetHelper::ConvertTSVTextToJsonListObject(tsv));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tsv.size()));
  state.SetLabel("goal: under 50 ms");
}
BENCHMARK(BM_SheetConvert10kRows)->Unit(benchmark::kMillisecond);

}  // namespace
