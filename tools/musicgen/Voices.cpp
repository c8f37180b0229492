// Sung recipes: a glottal buzz through three formant band-passes, with the vowel fixed per note or
// gliding across it.
#include <string>

#include "musicgen/Recipes.h"

namespace musicgen::recipes {

namespace {

// Formant centres (F1, F2, F3) in hertz of the five sung vowels.
struct Vowel {
  double f[3];
};

// Only the first letter of the name counts, and an empty name takes the fallback. Any letter other
// than a, e, i or o lands on the u formants.
Vowel VowelFor(const std::string& name, char fallback) {
  const char c = name.empty() ? fallback : name[0];
  switch (c) {
    case 'a': return {{800.0, 1150.0, 2900.0}};
    case 'e': return {{450.0, 1800.0, 2600.0}};
    case 'i': return {{300.0, 2250.0, 3000.0}};
    case 'o': return {{480.0, 820.0, 2800.0}};
    default: return {{330.0, 720.0, 2500.0}};  // u, "ooh"
  }
}

}  // namespace

// Up to three detuned buzzes are averaged into one source, which then feeds the three formant
// filters side by side. style.voices must be 1 to 3, since it indexes buzz and vibrato and divides
// their sum.
void Sung(const Voice& v, Rng& rng, TrackBuffer& out, const SungStyle& style) {
  static const double kGain[3] = {1.0, 0.55, 0.3};
  Oscillator buzz[3], vibrato[3];
  Filter formant[3], consonant;
  consonant.Set(5000.0 * v.brightness, 0.8);
  const Vowel from = VowelFor(v.vowel, style.vowel);
  const Vowel to = style.glide_to != 0 ? VowelFor(std::string(1, style.glide_to), style.glide_to) : from;
  Envelope env(style.attack, 0.15, 0.85, style.release, GateSeconds(v));
  // The floor keeps the glide's division by gate away from zero on very short notes; the envelope
  // still gets the unfloored length.
  const double gate = std::max(0.05, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 1.0, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    if (i % 32 == 0) {
      const double x = std::min(1.0, t / gate);
      // A quarter sine moves the vowel quickly at first and settles it at the gate's end: halfway
      // through, it is already 0.71 of the way, so F1 from a to o has gone from 800 to about 574
      // Hz.
      const double open = style.glide_to != 0 ? std::sin(0.5 * kPi * x) : 0.0;
      for (int k = 0; k < 3; ++k) {
        const double hz = from.f[k] + (to.f[k] - from.f[k]) * open;
        formant[k].Set(hz * std::min(1.0, 0.6 + 0.4 * v.brightness), hz / (60.0 + 25.0 * k));
      }
    }
    double source = 0.0;
    for (int k = 0; k < style.voices; ++k) {
      // Offsets sit evenly around the written pitch: three voices with a spread of 10 and a detune
      // of 2 cents give -12, 0 and +12.
      const double offset =
          style.voices == 1 ? 0.0 : (k - (style.voices - 1) * 0.5) * (style.spread_cents + v.detune_cents);
      const double wobble = vibrato[k].Sine(5.0 + 0.37 * k) * style.vibrato_cents;
      const double hz = v.hz * CentsToRatio(offset + wobble);
      source += style.square_buzz ? buzz[k].Square(hz) : buzz[k].Saw(hz);
    }
    source /= style.voices;
    double s = 0.0;
    for (int k = 0; k < 3; ++k) s += formant[k].Peak(source) * kGain[k];
    s += consonant.High(rng.Noise()) * style.consonant * Decay(t, 0.015);
    out.Add(v.start + i, s * env.Next() * v.velocity * 1.6);
  }
}

}  // namespace musicgen::recipes
