// Pitched recipes: sub and synth bass, pad, pluck, organ, lead, bell, whistle and chime, each a few
// oscillators through an envelope and a filter.
#include "musicgen/Recipes.h"

namespace musicgen::recipes {

// A sine sub with a filtered saw growl an octave stack above it, so a phone speaker that plays nothing
// under 300 Hz still hears the line. Each note thumps in a little sharp and settles; held notes get a
// slow vibrato, and the growl's filter closes as the note goes on, so the note speaks, then sits.
void Sub(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator a, b, growl, vibrato;
  growl.SetPhase(RandomPhase(rng));
  Filter low;
  Envelope env(0.004, 0.18, 0.8, 0.07, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 0.5, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    const double depth = std::clamp((t - 0.3) / 0.3, 0.0, 1.0) * 9.0;
    const double hz = v.hz * CentsToRatio(70.0 * Decay(t, 0.02) + vibrato.Sine(4.6) * depth);
    if (i % 16 == 0) low.Set((800.0 + v.hz * 2.0 + 1400.0 * Decay(t, 0.12)) * v.brightness, 1.2);
    const double body = a.Sine(hz) + 0.3 * b.Sine(hz * 2.0);
    const double top = low.Low(growl.Saw(hz * CentsToRatio(v.detune_cents * 0.5)));
    out.Add(v.start + i, (SoftClip(body * 0.75) + 1.0 * top) * env.Next() * v.velocity);
  }
}

void Bass(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator a, b;
  Filter low;
  Envelope env(0.003, 0.25, 0.7, 0.05, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 0.5, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    if (i % 16 == 0) low.Set(v.hz * 1.5 + 1600.0 * v.brightness * Decay(t, 0.09), 2.2);
    const double s = 0.6 * a.Saw(v.hz) + 0.4 * b.Square(v.hz * CentsToRatio(6.0 + v.detune_cents));
    out.Add(v.start + i, low.Low(s) * env.Next() * v.velocity);
  }
}

void Pad(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator osc[3];
  for (int k = 0; k < 3; ++k) osc[k].SetPhase(RandomPhase(rng));
  const double spread = 9.0 + v.detune_cents;
  const double ratio[3] = {CentsToRatio(-spread), 1.0, CentsToRatio(spread)};
  Filter mid_low, side_low;
  Envelope env(0.35, 0.8, 0.8, 0.45, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 3.0, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    if (i % 32 == 0) {
      const double cutoff = (700.0 + 500.0 * std::min(1.0, t / 0.8)) * v.brightness;
      mid_low.Set(cutoff, 0.8);
      side_low.Set(cutoff, 0.8);
    }
    const double s0 = osc[0].Saw(v.hz * ratio[0]);
    const double s1 = osc[1].Saw(v.hz * ratio[1]);
    const double s2 = osc[2].Saw(v.hz * ratio[2]);
    const double e = env.Next() * v.velocity * 0.5;
    out.Add(v.start + i, mid_low.Low(s0 + s1 + s2) * e, side_low.Low(s0 - s2) * e);
  }
}

void Pluck(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator a, b;
  Filter low;
  Envelope env(0.001, 0.3, 0.0, 0.08, GateSeconds(v) + 0.05);
  const int64_t n = Span(v, GateSeconds(v) + 1.0, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    if (i % 16 == 0) low.Set(v.hz * 1.2 + 4500.0 * v.brightness * Decay(t, 0.06), 1.2);
    const double s = 0.7 * a.Saw(v.hz) + 0.3 * b.Square(v.hz * CentsToRatio(v.detune_cents));
    out.Add(v.start + i, low.Low(s) * env.Next() * v.velocity);
  }
}

void Organ(const Voice& v, Rng& rng, TrackBuffer& out) {
  static const double kHarmonic[6] = {0.5, 1.0, 2.0, 3.0, 4.0, 6.0};
  static const double kLevel[6] = {0.35, 1.0, 0.55, 0.35, 0.2, 0.1};
  Oscillator osc[6], tremolo;
  Envelope env(0.006, 0.1, 1.0, 0.05, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 0.5, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    double s = 0.0;
    for (int k = 0; k < 6; ++k) {
      const double hz = v.hz * kHarmonic[k];
      if (hz < 9000.0 * v.brightness) s += osc[k].Sine(hz) * kLevel[k];
    }
    const double wobble = tremolo.Sine(5.8);
    const double click = rng.Noise() * Decay(t, 0.003) * 0.3;
    const double e = env.Next() * v.velocity * 0.4;
    out.Add(v.start + i, (s * (1.0 + 0.12 * wobble) + click) * e, s * wobble * 0.15 * e);
  }
}

void Lead(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator a, b, c, vibrato;
  Filter low;
  Envelope env(0.008, 0.2, 0.75, 0.1, GateSeconds(v));
  const double spread = 6.0 + v.detune_cents;
  const int64_t n = Span(v, GateSeconds(v) + 0.8, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    const double depth = std::clamp((t - 0.18) / 0.2, 0.0, 1.0) * 20.0;
    const double hz = v.hz * CentsToRatio(vibrato.Sine(5.5) * depth);
    if (i % 16 == 0) low.Set((1800.0 + 2200.0 * Decay(t, 0.15)) * v.brightness, 1.0);
    const double s =
        0.45 * a.Saw(hz * CentsToRatio(-spread)) + 0.45 * b.Saw(hz * CentsToRatio(spread)) + 0.3 * c.Square(hz);
    out.Add(v.start + i, low.Low(s) * env.Next() * v.velocity * 0.7);
  }
}

void Bell(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator carrier, modulator, partial;
  // The strike's brightness (the frequency modulation's sidebands) fades fast and is less for high
  // notes, whose sidebands would sit where a phone's speaker only hisses; the body rings on.
  const double top = std::min(1.0, 1000.0 / v.hz);
  const double partial_level = 0.2 * RollOff(v.hz * 2.76);
  const int64_t n = Span(v, 4.9, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double phase = modulator.Step(v.hz * 3.5);
    const double index = 2.2 * top * Decay(t, 0.2) * v.brightness;
    const double mod = SineOfPhase(phase) * index;
    const double c = carrier.Step(v.hz);
    const double s =
        SineOfPhase(c + mod / (2.0 * kPi)) * Decay(t, 0.7) + partial.Sine(v.hz * 2.76) * partial_level * Decay(t, 0.25);
    const double attack = std::min(1.0, t / 0.001);
    out.Add(v.start + i, s * attack * v.velocity * 0.7);
  }
}

// A whistled note: a breathy chiff as the lips find it, a scoop up into the pitch, a swell, vibrato
// that grows only once the note is held, and a small fall as the breath runs out.
void Whistle(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator tone, overtone, vibrato;
  Filter breath, chiff;
  breath.Set(v.hz * 1.0, 6.0);
  chiff.Set(v.hz * 2.0, 2.0);
  const double gate = GateSeconds(v);
  Envelope env(0.035, 0.12, 0.8, 0.09, gate);
  const int64_t n = Span(v, gate + 0.6, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    const double scoop = -90.0 * Decay(t, 0.035);
    const double fall = t > gate ? -120.0 * std::min(1.0, (t - gate) / 0.12) : 0.0;
    const double depth = 6.0 + std::clamp((t - 0.18) / 0.35, 0.0, 1.0) * 26.0;
    const double wobble = vibrato.Sine(5.4 + 0.6 * std::min(1.0, t));
    const double hz = v.hz * CentsToRatio(scoop + fall + wobble * depth);
    const double swell = 0.8 + 0.2 * std::min(1.0, t / 0.5) + 0.05 * wobble;
    const double s = tone.Sine(hz) + 0.07 * overtone.Sine(hz * 2.0) + breath.Peak(rng.Noise()) * 0.2 +
                     chiff.Peak(rng.Noise()) * 0.6 * Decay(t, 0.02);
    out.Add(v.start + i, s * swell * env.Next() * v.velocity * 0.8);
  }
}

// A struck tube: inharmonic partials in slightly detuned pairs, so each note shimmers as the pairs
// beat, a mallet's knock on the strike, and the upper partials dying first.
void Chime(const Voice& v, Rng& rng, TrackBuffer& out) {
  static const double kRatio[4] = {1.0, 2.76, 5.40, 8.93};
  static const double kLevel[4] = {1.0, 0.5, 0.25, 0.12};
  static const double kDecay[4] = {1.6, 0.8, 0.4, 0.2};
  static const double kBeatHz[4] = {1.3, 2.1, 3.4, 4.6};
  Oscillator osc[4], twin[4];
  for (int k = 0; k < 4; ++k) twin[k].SetPhase(RandomPhase(rng));
  // The upper partials of high notes are kept soft: up there a phone's speaker only hisses.
  double partial_roll[4];
  for (int k = 0; k < 4; ++k) partial_roll[k] = k == 0 ? 1.0 : RollOff(v.hz * kRatio[k]);
  Filter mallet;
  mallet.Set(std::min(v.hz * 2.0, 3000.0), 1.5);
  const int64_t n = Span(v, 11.2, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    double s = 0.0, side = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double hz = v.hz * kRatio[k];
      if (hz + kBeatHz[k] >= 16000.0) continue;
      const double a = osc[k].Sine(hz), b = twin[k].Sine(hz + kBeatHz[k]);
      const double level = kLevel[k] * partial_roll[k] * Decay(t, kDecay[k]);
      s += (0.8 * a + 0.3 * b) * level;
      side += 0.12 * b * level;  // the twin a little wider on one side: both sides still beat
    }
    s += mallet.Peak(rng.Noise()) * Decay(t, 0.004) * 0.5;
    out.Add(v.start + i, s * std::min(1.0, t / 0.0015) * v.velocity * 0.6, side * 0.6 * v.velocity);
  }
}

}  // namespace musicgen::recipes
