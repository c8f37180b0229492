// Signal-processing blocks; all maths in double precision in a fixed order so output is reproducible.
#include "musicgen/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace musicgen {

// Produces and shapes sound one sample per call: a seeded generator gives noise, oscillators step
// a phase and read it as a wave, and envelopes and filters shape levels and spectra. Each object
// carries its state from call to call, so a second call within the same frame moves it on by
// another sample. The sine table is the only shared data, and it is built on first use.
Rng::Rng(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

uint64_t Rng::NextU64() {
  // splitmix64: tiny, fast and good enough for audio noise.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Rng::Noise() {
  // The top 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0 and 16777215 lands just under
  // 1.
  const uint32_t bits = static_cast<uint32_t>(NextU64() >> 40);  // 24 bits
  return static_cast<float>(bits) / 8388608.0f - 1.0f;
}

uint64_t HashName(const char* text) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const char* c = text; *c != '\0'; ++c) {
    // Going through unsigned char keeps bytes above 127 from being sign-extended, so the hash is
    // the same whether char is signed or not.
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ull;
  }
  return hash;
}

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double CentsToRatio(double cents) { return std::exp2(cents / 1200.0); }

namespace {

constexpr int kSineTableSize = 4096;

// One cycle plus a guard point so interpolation never wraps; built once, read-only afterwards.
const std::array<double, kSineTableSize + 1>& SineTable() {
  static const std::array<double, kSineTableSize + 1> table = [] {
    std::array<double, kSineTableSize + 1> values{};
    for (int i = 0; i <= kSineTableSize; ++i) values[i] = std::sin(2.0 * kPi * i / kSineTableSize);
    return values;
  }();
  return table;
}

}  // namespace

double SineOfPhase(double phase) {
  // Subtracting the floor also wraps negative phases: -0.25 becomes 0.75, which is position 3072.
  const double position = (phase - std::floor(phase)) * kSineTableSize;
  // A tiny negative phase can round up to exactly 1.0, position 4096. The index then stays at 4095
  // with fraction 1, which reads the guard point.
  const int index = std::min(static_cast<int>(position), kSineTableSize - 1);
  const double fraction = position - index;
  const auto& table = SineTable();
  return table[index] + (table[index + 1] - table[index]) * fraction;
}

namespace {

// Polynomial correction around the wave's jump, which removes most of the aliasing of a naive saw.
double PolyBlep(double t, double dt) {
  // Just after the jump. At t = 0 this returns -1, so the saw's -1 becomes 0, halfway up the jump;
  // the branch below does the same from the other side.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double Oscillator::Step(double hz) {
  const double before = phase_;
  phase_ += hz / kSampleRate;
  phase_ -= std::floor(phase_);
  return before;
}

double Oscillator::Sine(double hz) { return SineOfPhase(Step(hz)); }

double Oscillator::Saw(double hz) {
  // The cap at half a cycle keeps the correction zones on both sides of the jump from overlapping.
  const double dt = std::min(hz / kSampleRate, 0.5);
  const double t = Step(hz);
  return 2.0 * t - 1.0 - PolyBlep(t, dt);
}

double Oscillator::Square(double hz) {
  const double dt = std::min(hz / kSampleRate, 0.5);
  const double t = Step(hz);
  double value = t < 0.5 ? 1.0 : -1.0;
  value += PolyBlep(t, dt);
  // The falling edge at 0.5 is moved to 0 so the same correction fits it, subtracted because the
  // jump goes down.
  double shifted = t + 0.5;
  shifted -= std::floor(shifted);
  value -= PolyBlep(shifted, dt);
  return value;
}

// Times become per-sample steps of at least one sample, so an attack of 0 reaches full level on
// the first call instead of dividing by zero. Decay and release are exponential: the distance to
// the target shrinks to 1/e in the given time.
Envelope::Envelope(double attack, double decay, double sustain, double release, double gate_seconds)
    : attack_step_(1.0 / std::max(1.0, attack * kSampleRate)),
      decay_coef_(std::exp(-1.0 / std::max(1.0, decay * kSampleRate))),
      sustain_(sustain),
      release_coef_(std::exp(-1.0 / std::max(1.0, release * kSampleRate))),
      gate_frames_(static_cast<int64_t>(gate_seconds * kSampleRate)) {}

double Envelope::Next() {
  // The gate is tested first, so release starts from whatever level was reached, even in
  // mid-attack.
  if (frame_ >= gate_frames_) {
    level_ *= release_coef_;
    if (level_ < 1e-4) {
      level_ = 0.0;
      done_ = true;
    }
  } else if (attacking_) {
    level_ += attack_step_;
    if (level_ >= 1.0) {
      level_ = 1.0;
      attacking_ = false;
    }
  } else {
    level_ = sustain_ + (level_ - sustain_) * decay_coef_;
  }
  ++frame_;
  return level_;
}

// Only the coefficients change here, not the integrator state, so the cutoff can be swept while a
// sound runs. The clamp at 21600 Hz keeps the tangent away from its pole at half the sample rate.
void Filter::Set(double hz, double q) {
  hz = std::clamp(hz, 10.0, kSampleRate * 0.45);
  const double g = std::tan(kPi * hz / kSampleRate);
  k_ = 1.0 / std::max(q, 0.05);
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

void Filter::Tick(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  low_ = v2;
  band_ = v1;
  high_ = x - k_ * v1 - v2;
}

double Filter::Low(double x) {
  Tick(x);
  return low_;
}

double Filter::Band(double x) {
  Tick(x);
  return band_;
}

double Filter::High(double x) {
  Tick(x);
  return high_;
}

double Filter::Peak(double x) {
  Tick(x);
  return k_ * band_;
}

double SoftClip(double x) {
  // The cubic reaches 2/3 with zero slope at 1, so the flat part joins it without a corner.
  if (x > 1.0) return 2.0 / 3.0;
  if (x < -1.0) return -2.0 / 3.0;
  return x - x * x * x / 3.0;
}

}  // namespace musicgen
