// Small signal-processing blocks the instruments are built from: a seeded noise source, band-limited
// oscillators, an envelope and filters. Every block is plain state stepped one sample at a time.
#pragma once

#include <cstdint>

namespace musicgen {

constexpr double kSampleRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// A seeded generator with the same sequence everywhere, so noise in a clip is identical on every run.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint64_t NextU64();
  // White noise in [-1, 1).
  float Noise();

 private:
  uint64_t state_;
};

// A stable 64-bit hash of a name, used to seed each clip's noise independently of the others.
uint64_t HashName(const char* text);

// Frequency in hertz of a MIDI note number (69 = A4 = 440 Hz).
double MidiToHz(double note);

// Ratio for a pitch offset in cents.
double CentsToRatio(double cents);

// sin(2 pi phase) for a phase in cycles (any real), from a table: far cheaper than std::sin and
// accurate to about -130 dB, well below 16-bit resolution.
double SineOfPhase(double phase);

// A phase accumulator in [0, 1) that also offers band-limited saw and square waves.
class Oscillator {
 public:
  // Advances by one sample at `hz` and returns the phase before the step.
  double Step(double hz);
  double Sine(double hz);
  double Saw(double hz);
  double Square(double hz);
  void SetPhase(double phase) { phase_ = phase; }

 private:
  double phase_ = 0.0;
};

// Attack, decay, sustain and release, stepped per sample; the gate closes after `gate_seconds`.
class Envelope {
 public:
  Envelope(double attack, double decay, double sustain, double release, double gate_seconds);
  double Next();
  // True once the release has faded below audibility.
  bool Done() const { return done_; }

 private:
  double attack_step_, decay_coef_, sustain_, release_coef_;
  int64_t gate_frames_, frame_ = 0;
  double level_ = 0.0;
  bool attacking_ = true, done_ = false;
};

// A state-variable filter (trapezoidal form) giving low, band and high outputs at once.
class Filter {
 public:
  Filter() { Set(1000.0, 0.707); }
  // Cutoff in hertz (clamped below Nyquist) and resonance as Q.
  void Set(double hz, double q);
  double Low(double x);
  double Band(double x);
  double High(double x);
  // Band-pass scaled to unity gain at the centre, for formants that must not ring louder with Q.
  double Peak(double x);

 private:
  void Tick(double x);
  double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
  double ic1_ = 0, ic2_ = 0, low_ = 0, band_ = 0, high_ = 0;
};

// Soft saturation that keeps small signals linear.
double SoftClip(double x);

}  // namespace musicgen
