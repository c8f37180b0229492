// Seedable random numbers with the same sequence on every platform for a given seed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // A float in [0, 1).
  double Value();
  // An integer in [min, max_exclusive); min when the range is empty.
  int Range(int min, int max_exclusive);
  // A float in [min, max].
  float Range(float min, float max);

  // The engine-wide generator, seeded by the program's --seed.
  static Random& Shared();

 private:
  uint64_t state_[4];
};

}  // namespace engine
