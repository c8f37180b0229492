// A list of items with positive integer weights; Next() draws one item with probability proportional
// to its weight in constant time, through Walker's alias tables kept in exact integer arithmetic and
// rebuilt after every change. Frame-loop code and tools alike; not thread-safe.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "framework/TypeName.h"

namespace Framework {

// How a list treats a weight below 1.
enum class WeightErrorHandlingType { SetWeightToOne = 0, ThrowExceptionOnAdd = 1 };

// One (item, weight) pair, for filling a list in bulk.
template <class T>
struct WeightedListItem {
  WeightedListItem(T item, int weight) : _item(std::move(item)), _weight(weight) {}
  T _item;
  int _weight;
};

// Draws a uniform integer in [0, n) for n > 0.
using RandomSource = std::function<int(int n)>;

// The source a list uses when it is given none: its own generator with this seed.
inline constexpr uint64_t kWeightedListDefaultSeed = 1;

// A uniform integer in [0, n) for 0 < n < 2^31 by multiply and shift (Lemire), rejecting the few
// values that would favour the low results; a division only on the rare rejection path.
inline int UniformBelow(engine::Random& random, int n) {
  const uint32_t bound = uint32_t(n);
  uint64_t m = (random.NextU64() >> 32) * bound;
  if (uint32_t(m) < bound) {
    const uint32_t threshold = (0u - bound) % bound;
    while (uint32_t(m) < threshold) m = (random.NextU64() >> 32) * bound;
  }
  return int(m >> 32);
}

template <class T>
class WeightedList {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  // How non-positive weights are treated from now on.
  WeightErrorHandlingType BadWeightErrorHandling = WeightErrorHandlingType::SetWeightToOne;

  // An empty list drawing from `rand`, or from a generator of its own seeded with the default seed.
  explicit WeightedList(RandomSource rand = {}) : _rand(std::move(rand)) {}

  // Every pair in order with its weight as given (0 is allowed and never drawn). Throws
  // std::invalid_argument on a negative weight, std::overflow_error past the size limit.
  explicit WeightedList(const std::vector<WeightedListItem<T>>& listItems, RandomSource rand = {})
      : WeightedList(std::move(rand)) {
    for (const auto& pair : listItems)
      if (pair._weight < 0) throw std::invalid_argument("Weight cannot be negative");
    AppendAll(listItems, false);
  }

  // A random item; the default value of T when the list is empty. One draw when all weights are
  // equal, otherwise a column draw and then a threshold draw, always in that order.
  T Next() {
    const int n = Count();
    if (n == 0) return T{};
    const int i = Draw(n);
    if (_areAllProbabilitiesIdentical) return _list[i];
    const int c = Draw(_totalWeight);
    // An index select rather than a branch: the comparison is a coin toss the processor cannot predict.
    const int alias = _alias[i];
    const int pick = c < _probabilities[i] ? i : alias;
    return _list[pick];
  }

  // Appends with the fixed weight.
  void Add(T item, int weight) { Insert(Count(), std::move(item), weight); }

  // Appends every pair with fixed weights; one rebuild. Nothing is added when one weight is refused.
  void Add(const std::vector<WeightedListItem<T>>& listItems) { AppendAll(listItems, true); }

  // Inserts at `index` (0 ... Count) with the fixed weight.
  void Insert(int index, T item, int weight) {
    if (index < 0 || index > Count()) throw OutOfRange(index, Count() + 1);
    const int w = FixWeight(weight);
    CheckLimit(int64_t(_totalWeight) + w, std::max(_maxWeight, w), int64_t(Count()) + 1);
    _list.insert(_list.begin() + index, std::move(item));
    _weights.insert(_weights.begin() + index, w);
    Recalculate();
  }

  void RemoveAt(int index) {
    CheckIndex(index);
    _list.erase(_list.begin() + index);
    _weights.erase(_weights.begin() + index);
    Recalculate();
  }

  // Removes the first equal item; std::out_of_range when there is none.
  void Remove(const T& item) { RemoveAt(IndexOf(item)); }

  void Clear() {
    _list.clear();
    _weights.clear();
    Recalculate();
  }

  // The index of the first equal item, or -1.
  int IndexOf(const T& item) const {
    for (size_t i = 0; i < _list.size(); ++i)
      if (_list[i] == item) return int(i);
    return -1;
  }

  const T& operator[](int index) const {
    CheckIndex(index);
    return _list[index];
  }
  int Count() const { return int(_list.size()); }
  const std::vector<T>& Items() const { return _list; }
  const_iterator begin() const { return _list.begin(); }
  const_iterator end() const { return _list.end(); }

  // The weight is fixed (or refused) before the item is looked for, as in SetWeightAtIndex.
  void SetWeight(const T& item, int newWeight) { SetWeightAtIndex(IndexOf(item), newWeight); }
  int GetWeightOf(const T& item) const { return GetWeightAtIndex(IndexOf(item)); }

  // A refused weight is reported before a bad index.
  void SetWeightAtIndex(int index, int newWeight) {
    const int w = FixWeight(newWeight);
    CheckIndex(index);
    int max = w;
    for (int k = 0; k < Count(); ++k)
      if (k != index) max = std::max(max, _weights[k]);
    CheckLimit(int64_t(_totalWeight) - _weights[index] + w, max, Count());
    _weights[index] = w;
    Recalculate();
  }

  int GetWeightAtIndex(int index) const {
    CheckIndex(index);
    return _weights[index];
  }

  // Adds `weight` to every weight, fixing each result.
  void AddWeightToAll(int weight) { AddToAll(weight); }
  void SubtractWeightFromAll(int weight) { AddToAll(-int64_t(weight)); }

  // Every weight becomes the fixed `weight`.
  void SetWeightOfAll(int weight) {
    if (weight <= 0 && BadWeightErrorHandling == WeightErrorHandlingType::ThrowExceptionOnAdd)
      throw std::invalid_argument("Weight cannot be non-positive.");
    const int w = FixWeight(weight);
    CheckLimit(int64_t(w) * Count(), w, Count());
    for (int& each : _weights) each = w;
    Recalculate();
  }

  int TotalWeight() const { return _totalWeight; }
  int MinWeight() const { return _minWeight; }
  int MaxWeight() const { return _maxWeight; }

  // "WeightedList<Int32>: TotalWeight:4, Min:1, Max:3, Count:2, {a:1, b:3}".
  std::string ToString() const {
    std::ostringstream out;
    out << "WeightedList<" << TypeName<T>() << ">: TotalWeight:" << _totalWeight << ", Min:" << _minWeight
        << ", Max:" << _maxWeight << ", Count:" << Count() << ", {";
    for (size_t i = 0; i < _list.size(); ++i) out << (i ? ", " : "") << TextOf(_list[i]) << ":" << _weights[i];
    out << "}";
    return out.str();
  }

 private:
  // The list's own generator is called directly: no indirection on the hot path.
  int Draw(int n) { return _rand ? _rand(n) : UniformBelow(_own, n); }

  // The bad-weight rule: with SetWeightToOne anything below 1 becomes 1; with ThrowExceptionOnAdd a
  // non-positive weight is refused before anything changes.
  int FixWeight(int weight) const {
    if (weight > 0) return weight;
    if (BadWeightErrorHandling == WeightErrorHandlingType::ThrowExceptionOnAdd)
      throw std::invalid_argument("Weight cannot be non-positive");
    return 1;
  }

  void AddToAll(int64_t weight) {
    if (weight + _minWeight <= 0 && BadWeightErrorHandling == WeightErrorHandlingType::ThrowExceptionOnAdd)
      throw std::invalid_argument("Subtracting " + std::to_string(-weight) +
                                  " from all items would set weight to non-positive for at least one element.");
    std::vector<int> updated(_weights.size());
    int64_t total = 0, max = 0;
    for (size_t k = 0; k < _weights.size(); ++k) {
      const int64_t sum = _weights[k] + weight;
      if (sum > std::numeric_limits<int>::max()) throw TooLarge();
      updated[k] = sum > 0 ? int(sum) : FixWeight(0);
      total += updated[k];
      max = std::max<int64_t>(max, updated[k]);
    }
    CheckLimit(total, max, Count());
    _weights = std::move(updated);
    Recalculate();
  }

  void AppendAll(const std::vector<WeightedListItem<T>>& listItems, bool fix) {
    std::vector<int> added;
    added.reserve(listItems.size());
    int64_t total = _totalWeight, max = _maxWeight;
    for (const auto& pair : listItems) {
      added.push_back(fix ? FixWeight(pair._weight) : pair._weight);
      total += added.back();
      max = std::max<int64_t>(max, added.back());
    }
    CheckLimit(total, max, int64_t(Count()) + int64_t(listItems.size()));
    for (size_t k = 0; k < listItems.size(); ++k) {
      _list.push_back(listItems[k]._item);
      _weights.push_back(added[k]);
    }
    Recalculate();
  }

  // The tables hold weight x Count and the total in 32-bit integers; a change past that is refused.
  static void CheckLimit(int64_t total, int64_t max_weight, int64_t count) {
    constexpr int64_t kLimit = std::numeric_limits<int>::max();
    if (total > kLimit || max_weight * count > kLimit || count > kLimit) throw TooLarge();
  }
  static std::overflow_error TooLarge() {
    return std::overflow_error("The total weight and every weight times the count must stay within 2147483647");
  }

  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw OutOfRange(index, Count());
  }
  static std::out_of_range OutOfRange(int index, int size) {
    return std::out_of_range("Index " + std::to_string(index) + " is out of range (must be 0 to " +
                             std::to_string(size - 1) + ")");
  }

  // Rebuilds total, extremes and the alias tables (Vose's stack form of Walker's method): each column
  // holds its own item below a threshold and one alias above it, all in units of the total weight.
  void Recalculate() {
    const int n = Count();
    _totalWeight = 0;
    _areAllProbabilitiesIdentical = false;
    _minWeight = _maxWeight = 0;
    _probabilities.assign(n, 0);
    _alias.assign(n, 0);
    _scaled.resize(n);
    for (int i = 0; i < n; ++i) {
      const int w = _weights[i];
      if (i == 0) _minWeight = _maxWeight = w;
      _minWeight = std::min(_minWeight, w);
      _maxWeight = std::max(_maxWeight, w);
      _totalWeight += w;
      _scaled[i] = w * n;
    }
    if (_minWeight == _maxWeight) {
      _areAllProbabilitiesIdentical = true;
      _probabilities.clear();
      _alias.clear();
      return;
    }
    _small.clear();
    _large.clear();
    for (int i = 0; i < n; ++i) (_scaled[i] < _totalWeight ? _small : _large).push_back(i);
    while (!_small.empty() && !_large.empty()) {
      const int s = _small.back(), l = _large.back();
      _small.pop_back();
      _large.pop_back();
      _probabilities[s] = _scaled[s];
      _alias[s] = l;
      _scaled[l] = _scaled[l] + _scaled[s] - _totalWeight;
      (_scaled[l] < _totalWeight ? _small : _large).push_back(l);
    }
    // In exact arithmetic the small stack empties first (or with the large one), and what remains on
    // the large stack is worth exactly one column each.
    for (int l : _large) _probabilities[l] = _totalWeight;
  }

  template <class U>
  static std::string TextOf(const U& item) {
    if constexpr (requires(std::ostream & o, const U& u) { o << u; }) {
      std::ostringstream out;
      out << item;
      return out.str();
    } else {
      return std::string(TypeName<U>());
    }
  }

  std::vector<T> _list;
  std::vector<int> _weights;
  std::vector<int> _probabilities;
  std::vector<int> _alias;
  RandomSource _rand;  // empty: _own draws
  engine::Random _own{kWeightedListDefaultSeed};
  int _totalWeight = 0;
  bool _areAllProbabilitiesIdentical = false;
  int _minWeight = 0, _maxWeight = 0;
  // Scratch space of Recalculate, kept so a rebuild allocates nothing in steady state.
  std::vector<int> _scaled, _small, _large;
};

}  // namespace Framework
