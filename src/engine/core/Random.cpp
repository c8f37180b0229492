/*
 * Turns a seed into a repeatable stream of numbers. Seed fills the state through SplitMix, NextU64
 * advances it, and the other draws are derived from NextU64, so users of one generator affect each
 * other's sequence.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances seed on each call, so the four words differ and the state cannot be all
  // zero, where the generator would stay stuck.
  for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
  uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

// Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result stays
// below 1.
double Random::Value() { return double(NextU64() >> 11) * (1.0 / 9007199254740992.0); }

int Random::Range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  // Widened first, because max_exclusive - min can overflow an int.
  uint64_t span = uint64_t(int64_t(max_exclusive) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t x;
  do x = NextU64();
  while (x >= limit);
  return int(int64_t(min) + int64_t(x % span));
}

float Random::Range(float min, float max) { return float(min + (max - min) * Value()); }

Random& Random::Shared() {
  static Random shared(1);
  return shared;
}

}  // namespace engine
