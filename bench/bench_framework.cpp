// The framework library's hot paths: a weighted draw, rebuilding the alias tables of a large list,
// converting a large sheet export, a very wide one, and reading records from a tall one.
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

// 200,000 columns and two rows: the time grows with the text, not with the square of the columns.
void BM_SheetConvertWide(benchmark::State& state) {
  const int columns = int(state.range(0));
  std::string tsv;
  for (int c = 0; c < columns; ++c) tsv += (c ? "\tcolumn" : "column") + std::to_string(c);
  for (int r = 0; r < 2; ++r) {
    tsv += '\n';
    for (int c = 0; c < columns; ++c) tsv += (c ? "\t" : "") + std::to_string(c % 97);
  }
  for (auto _ : state) benchmark::DoNotOptimize(Framework::GoogleSheetHelper::ConvertTSVTextToJsonListObject(tsv));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tsv.size()));
  state.SetLabel("goal: 200,000 columns under 0.5 s");
}
BENCHMARK(BM_SheetConvertWide)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The records of a 15 MB export read row by row, as an import does after converting it.
struct SheetRecord {
  std::string id, name, note;
};
void from_json(const Framework::SheetJson& j, SheetRecord& r) {
  Framework::ReadSheetValue(j, "id", r.id);
  Framework::ReadSheetValue(j, "name", r.name);
  Framework::ReadSheetValue(j, "note", r.note);
}
void BM_SheetRecords15MB(benchmark::State& state) {
  std::string tsv = "id\tname\tnote";
  for (int r = 0; tsv.size() < (size_t(15) << 20); ++r)
    tsv += "\n" + std::to_string(r) + "\tPerformer " + std::to_string(r) + "\ta note of some length";
  for (auto _ : state) {
    std::vector<SheetRecord> records;
    Framework::GoogleSheetHelper::ForEachTSVRow(tsv, [&](const Framework::SheetCells& cells) {
      records.push_back(Framework::GoogleSheetHelper::RowObject(cells).get<SheetRecord>());
    });
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tsv.size()));
  state.SetLabel("goal: under 2 s");
}
BENCHMARK(BM_SheetRecords15MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
