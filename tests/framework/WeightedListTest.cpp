// The weighted list: exact alias tables (every draw pair enumerated), the draw order, the bad-weight
// rules of both modes, the list operations and the distribution of a long seeded run.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "framework/WeightedList.h"

using Framework::WeightedList;
using Framework::WeightedListItem;
using Framework::WeightErrorHandlingType;

namespace {

// A random source that hands out scripted values and records every range it was asked for.
struct ScriptedSource {
  // Handed out front to back. Once they run out the source answers 0, so a test scripts only the
  // draws it cares about.
  std::vector<int> values;
  std::vector<int> asked;
  size_t next = 0;
  Framework::RandomSource Source() {
    // The closure holds a pointer to this struct, so the struct must stay in place and outlive the
    // list that draws from it. The tests declare the source before the list for that reason.
    return [this](int n) {
      asked.push_back(n);
      return next < values.size() ? values[next++] : 0;
    };
  }
};

std::vector<int> Weights(const WeightedList<int>& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetWeightAtIndex(i));
  return out;
}

// How often each item comes up over every (column, threshold) pair: with exact tables each item
// comes up exactly weight x Count times out of Count x TotalWeight.
std::map<int, long> EnumerateDraws(WeightedList<int>& list, ScriptedSource& source) {
  // Needs a list whose weights are not all equal: equal weights take a single draw, and the check
  // for two requested ranges would fail.
  std::map<int, long> hits;
  const int n = list.Count(), total = list.TotalWeight();
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < total; ++c) {
      // Scripts one pair: the first value picks the column, the second is compared with that
      // column's threshold. The cursor must go back to 0 as well, or Next() would read past the
      // pair and get zeros.
      source.values = {i, c};
      source.asked.clear();
      source.next = 0;
      ++hits[list.Next()];
      EXPECT_EQ(source.asked, (std::vector<int>{n, total})) << "column first, then the threshold";
    }
  return hits;
}

// Items are their own positions, 0 to n-1, so a hit count can be looked up by the index of the
// weight that produced it.
WeightedList<int> ListOf(const std::vector<int>& weights, ScriptedSource& source) {
  WeightedList<int> list(source.Source());
  for (size_t k = 0; k < weights.size(); ++k) list.Add(int(k), weights[k]);
  return list;
}

TEST(WeightedListTest, AliasTablesGiveEveryItemExactlyItsShare) {
  // The seed is fixed, so the forty random weights are the same in each run and a failure can be
  // repeated.
  engine::Random random(42);
  std::vector<int> many;
  for (int k = 0; k < 40; ++k) many.push_back(random.Range(1, 30));
  const std::vector<std::vector<int>> cases = {{1, 3}, {3, 1}, {5, 1, 1, 7, 2}, {2, 2, 2, 9}, {1, 1000}, many};
  for (const auto& weights : cases) {
    ScriptedSource source;
    WeightedList<int> list = ListOf(weights, source);
    std::map<int, long> hits = EnumerateDraws(list, source);
    // For {1, 3} there are 2 columns and 4 thresholds, so 8 pairs: item 0 must come up 1 x 2 = 2
    // times and item 1 3 x 2 = 6 times. Nothing is left to chance, so the comparison is exact.
    for (size_t k = 0; k < weights.size(); ++k)
      EXPECT_EQ(hits[int(k)], long(weights[k]) * list.Count()) << "item " << k << " of " << list.ToString();
  }
  // Tables rebuilt after edits: {0:2, 1:6, 2:5, 3:1} becomes {1:9, 3:4, 2:7, 4:4}.
  ScriptedSource source;
  WeightedList<int> list = ListOf({2, 6, 5, 1}, source);
  // The two removals leave {1:6, 2:5}, and the insert at index 1 makes it {1:6, 3:1, 2:5}.
  list.RemoveAt(0);
  list.Remove(3);
  list.Insert(1, 3, 1);
  // A new list is in the mode that raises bad weights, so this 0 is stored as 1. Adding 3 to all
  // then gives {1:9, 3:4, 2:8, 4:4}, and the last edit lowers item 2 to 7.
  list.Add(4, 0);
  list.AddWeightToAll(3);
  list.SetWeight(2, 7);
  ASSERT_EQ(list.Items(), (std::vector<int>{1, 3, 2, 4}));
  std::map<int, long> hits = EnumerateDraws(list, source);
  // The weights sum to 24, so the 4 x 24 = 96 pairs split into 36, 16, 28 and 16. A table left
  // stale by one of the edits would shift these counts.
  EXPECT_EQ(hits, (std::map<int, long>{{1, 9 * 4}, {3, 4 * 4}, {2, 7 * 4}, {4, 4 * 4}}));
}

TEST(WeightedListTest, OneToThreeSplitsTheFirstColumnAtTwo) {
  ScriptedSource source;
  WeightedList<int> list = ListOf({1, 3}, source);
  EXPECT_EQ(list.TotalWeight(), 4);
  // Column 0 keeps item 0 below 2 and gives its alias, item 1, above; column 1 is all item 1.
  const std::vector<std::pair<std::vector<int>, int>> draws = {{{0, 0}, 0}, {{0, 1}, 0}, {{0, 2}, 1},
                                                               {{0, 3}, 1}, {{1, 0}, 1}, {{1, 3}, 1}};
  for (const auto& [values, expected] : draws) {
    // Each row scripts both draws. The cut at 2 comes from item 0's weight times the count, 1 x 2,
    // measured against the total of 4.
    source.values = values;
    source.next = 0;
    EXPECT_EQ(list.Next(), expected) << "column " << values[0] << ", draw " << values[1];
  }
}

TEST(WeightedListTest, EqualWeightsTakeOneDrawAndAnEmptyListNone) {
  ScriptedSource source;
  WeightedList<std::string> list(source.Source());
  // With nothing to pick, the list returns a default-constructed item and must not ask the source
  // for a number, since a range of 0 has no valid answer.
  EXPECT_EQ(list.Next(), "");
  EXPECT_TRUE(source.asked.empty());
  EXPECT_EQ(list.ToString(), "WeightedList<std::string>: TotalWeight:0, Min:0, Max:0, Count:0, {}");

  for (const char* name : {"a", "b", "c"}) list.Add(name, 1);
  // With equal weights the column alone decides, so one value is enough: 2 selects the third item.
  // A request for a threshold would show up as a second entry in the recorded ranges.
  source.values = {2};
  EXPECT_EQ(list.Next(), "c");
  EXPECT_EQ(source.asked, (std::vector<int>{3}));
}

TEST(WeightedListTest, ASeededRunFollowsTheWeights) {
  WeightedList<int> list;  // its own generator with the default seed
  const std::vector<int> weights = {1, 2, 3, 4, 5, 6, 7, 8};
  for (size_t k = 0; k < weights.size(); ++k) list.Add(int(k), weights[k]);
  constexpr int kDraws = 200000;
  std::vector<long> seen(weights.size());
  // The drawn item serves directly as the index into the counters, which works because the items
  // are 0 to 7.
  for (int d = 0; d < kDraws; ++d) ++seen[list.Next()];
  double chi_square = 0;
  for (size_t k = 0; k < weights.size(); ++k) {
    // The weights sum to 36, so item 0 is expected about 5556 times and item 7 about 44444 times.
    // Each squared deviation is divided by its expected count, so that rare and common items weigh
    // alike.
    const double expected = double(kDraws) * weights[k] / list.TotalWeight();
    chi_square += (seen[k] - expected) * (seen[k] - expected) / expected;
  }
  // Seven degrees of freedom: a fair draw exceeds 24.32 once in a thousand runs.
  EXPECT_LT(chi_square, 24.32);
}

// One change on a list of weights {3, 10} in either mode: the weights it leaves, or the error it raises
// with the list untouched.
struct BadWeightCase {
  const char* what;
  WeightErrorHandlingType mode;
  // Takes the list by reference, so one table can hold adds, inserts and edits alike, and the
  // checks afterwards see what the change left behind.
  std::function<void(WeightedList<int>&)> change;
  std::vector<int> weights;  // after the change; {3, 10} when it throws
  std::string error;         // std::invalid_argument's message, or "" when it must not throw
};

TEST(WeightedListTest, BadWeightsAreFixedOrRefusedPerMode) {
  constexpr auto kOne = WeightErrorHandlingType::SetWeightToOne;
  constexpr auto kThrow = WeightErrorHandlingType::ThrowExceptionOnAdd;
  const std::vector<BadWeightCase> cases = {
      {"add 0", kOne, [](auto& l) { l.Add(7, 0); }, {3, 10, 1}, ""},
      {"add 0", kThrow, [](auto& l) { l.Add(7, 0); }, {3, 10}, "Weight cannot be non-positive"},
      {"add -4", kOne, [](auto& l) { l.Add(7, -4); }, {3, 10, 1}, ""},
      {"insert -4", kThrow, [](auto& l) { l.Insert(0, 7, -4); }, {3, 10}, "Weight cannot be non-positive"},
      {"bulk add with a 0",
       kThrow,
       [](auto& l) {
         // The good pair comes first on purpose: when the second is refused, item 7 must not stay
         // behind, so a bulk add is all or nothing.
         l.Add({{7, 2}, {8, 0}});
       },
       {3, 10},
       "Weight cannot be non-positive"},
      {"bulk add with a 0",
       kOne,
       [](auto& l) {
         // Only the bad weight is raised: item 7 keeps its 2 and item 8 gets 1 in place of 0.
         l.Add({{7, 2}, {8, 0}});
       },
       {3, 10, 2, 1},
       ""},
      {"set weight 0", kOne, [](auto& l) { l.SetWeight(10, 0); }, {3, 1}, ""},
      {"set weight -1", kThrow, [](auto& l) { l.SetWeightAtIndex(0, -1); }, {3, 10}, "Weight cannot be non-positive"},
      // The weight is checked before the item or the index.
      {"set weight 0 of an absent item",
       kThrow,
       [](auto& l) { l.SetWeight(99, 0); },
       {3, 10},
       "Weight cannot be non-positive"},
      {"set weight -1 at a bad index",
       kThrow,
       [](auto& l) { l.SetWeightAtIndex(5, -1); },
       {3, 10},
       "Weight cannot be non-positive"},
      {"subtract 5", kOne, [](auto& l) { l.SubtractWeightFromAll(5); }, {1, 5}, ""},
      {"subtract 5",
       kThrow,
       [](auto& l) { l.SubtractWeightFromAll(5); },
       {3, 10},
       "Subtracting 5 from all items would set weight to non-positive for at least one element."},
      {"subtract 2", kThrow, [](auto& l) { l.SubtractWeightFromAll(2); }, {1, 8}, ""},
      {"add -3 to all",
       kThrow,
       [](auto& l) { l.AddWeightToAll(-3); },
       {3, 10},
       "Subtracting 3 from all items would set weight to non-positive for at least one element."},
      {"set all 0", kOne, [](auto& l) { l.SetWeightOfAll(0); }, {1, 1}, ""},
      {"set all 0", kThrow, [](auto& l) { l.SetWeightOfAll(0); }, {3, 10}, "Weight cannot be non-positive."},
  };
  for (const BadWeightCase& c : cases) {
    WeightedList<int> list;
    // Each item equals its own weight, so a case that sets the weight of item 10 changes the
    // second entry. The mode is switched only after both are in.
    list.Add(3, 3);
    list.Add(10, 10);
    list.BadWeightErrorHandling = c.mode;
    const std::string label = std::string(c.what) + (c.mode == kOne ? " (set to one)" : " (throw)");
    if (c.error.empty()) {
      EXPECT_NO_THROW(c.change(list)) << label;
    } else {
      // The handler for std::invalid_argument must come before the general one, which would catch
      // it too. An std::out_of_range, raised if the item or index were looked up before the
      // weight, lands in the second handler and fails the case.
      try {
        c.change(list);
        ADD_FAILURE() << label << ": no error";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), c.error) << label;
      } catch (const std::exception& e) {
        ADD_FAILURE() << label << ": another error first: " << e.what();
      }
    }
    EXPECT_EQ(Weights(list), c.weights) << label;
    // The sum, minimum and maximum are worked out again from the expected weights, so a cached
    // total that was not updated, or was changed before the throw, is caught. Subtracting 5 from
    // {3, 10} in the set-to-one mode must leave a total of 6, a minimum of 1 and a maximum of 5.
    int sum = 0, min = c.weights[0], max = c.weights[0];
    for (int w : c.weights) sum += w, min = std::min(min, w), max = std::max(max, w);
    EXPECT_EQ(list.TotalWeight(), sum) << label;
    EXPECT_EQ(list.MinWeight(), min) << label;
    EXPECT_EQ(list.MaxWeight(), max) << label;
  }
}

TEST(WeightedListTest, ListOperationsKeepItemsWeightsAndTablesTogether) {
  ScriptedSource source;
  WeightedList<std::string> list(source.Source());
  list.Add("b", 2);
  list.Insert(0, "a", 1);
  list.Add("c", 5);
  list.Add("b", 9);  // duplicates are allowed; lookups find the first
  EXPECT_EQ(list.ToString(), "WeightedList<std::string>: TotalWeight:17, Min:1, Max:9, Count:4, {a:1, b:2, c:5, b:9}");
  EXPECT_EQ(list.IndexOf("b"), 1);
  EXPECT_EQ(list.IndexOf("z"), -1);
  EXPECT_EQ(list.GetWeightOf("b"), 2);
  // Reaches only the first "b". With "c" and "a" gone the list is {b:4, b:9}, which explains the 9
  // still at index 1 and the total of 13.
  list.SetWeight("b", 4);
  list.Remove("c");
  list.RemoveAt(0);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(list[1], "b");
  EXPECT_EQ(list.GetWeightAtIndex(1), 9);
  EXPECT_EQ(list.TotalWeight(), 13);
  std::string joined;
  // Iteration yields the items in list order, without their weights.
  for (const std::string& item : list) joined += item;
  EXPECT_EQ(joined, "bb");
  list.Clear();
  EXPECT_EQ(list.ToString(), "WeightedList<std::string>: TotalWeight:0, Min:0, Max:0, Count:0, {}");
}

TEST(WeightedListTest, BadIndicesAndTheSizeLimitChangeNothing) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // The list under test holds two items, so 2 and -1 lie just outside the indices that can be read
  // or removed, and 3 is past the end even for an insert.
  const std::vector<std::pair<const char*, std::function<void(WeightedList<int>&)>>> out_of_range = {
      {"remove an absent item", [](auto& l) { l.Remove(99); }},
      {"remove at 2", [](auto& l) { l.RemoveAt(2); }},
      {"remove at -1", [](auto& l) { l.RemoveAt(-1); }},
      {"insert at 3", [](auto& l) { l.Insert(3, 5, 1); }},
      {"weight of an absent item", [](auto& l) { l.GetWeightOf(99); }},
      {"set the weight of an absent item", [](auto& l) { l.SetWeight(99, 4); }},
      {"read at 2", [](auto& l) { (void)l[2]; }},
  };
  // The limit covers both the total and a weight times the count. From a total of 4, adding kMax -
  // 3 would reach kMax + 1. A weight of kMax / 2 + 1 still fits the total, but twice that weight
  // is again kMax + 1.
  const std::vector<std::pair<const char*, std::function<void(WeightedList<int>&)>>> too_large = {
      {"a weight that breaks the total", [](auto& l) { l.Add(5, kMax - 3); }},
      {"a weight times the count", [](auto& l) { l.SetWeightAtIndex(0, kMax / 2 + 1); }},
      {"adding to all", [](auto& l) { l.AddWeightToAll(kMax); }},
      {"setting all", [](auto& l) { l.SetWeightOfAll(kMax / 2 + 1); }},
  };
  auto fresh = [] {
    WeightedList<int> list;
    list.Add(1, 1);
    list.Add(2, 3);
    return list;
  };
  for (const auto& [what, change] : out_of_range) {
    WeightedList<int> list = fresh();
    EXPECT_THROW(change(list), std::out_of_range) << what;
    // The text holds the items, weights, total, minimum, maximum and count, so comparing it with
    // that of a new list shows that the failed change left none of them altered.
    EXPECT_EQ(list.ToString(), fresh().ToString()) << what;
  }
  for (const auto& [what, change] : too_large) {
    WeightedList<int> list = fresh();
    EXPECT_THROW(change(list), std::overflow_error) << what;
    EXPECT_EQ(list.ToString(), fresh().ToString()) << what;
  }
}

TEST(WeightedListTest, BulkConstructionKeepsWeightsAsGivenAndNeverDrawsAZero) {
  ScriptedSource source;
  // The constructor stores a 0 as it is, where Add would raise it to 1 in the default mode. A
  // negative weight is refused here even though the list starts in that mode.
  WeightedList<int> list({{10, 0}, {20, 4}}, source.Source());
  EXPECT_EQ(Weights(list), (std::vector<int>{0, 4}));
  std::map<int, long> hits = EnumerateDraws(list, source);
  EXPECT_EQ(hits[10], 0);
  // Two columns and a total of 4 give 8 pairs, and item 20 must take them all, including those
  // that start in the column of the zero-weight item.
  EXPECT_EQ(hits[20], 8);
  EXPECT_THROW(WeightedList<int>({{1, 2}, {2, -1}}), std::invalid_argument);
}

}  // namespace
