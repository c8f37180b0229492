// Instrument recipes. Each is a short loop over its own frames with envelopes and filters from Dsp.h;
// tones are kept simple and characterful so seven at once stay clear rather than muddy.
#include "musicgen/Instruments.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

void TrackBuffer::Add(int64_t frame, double mid_value, double side_value) {
  if (frame < 0 || frame >= Frames()) return;
  mid[static_cast<size_t>(frame)] += static_cast<float>(mid_value);
  side[static_cast<size_t>(frame)] += static_cast<float>(side_value);
}

namespace {

// Frames to render for a sound lasting `seconds`, cut at the end of the buffer. Fixed-decay sounds ask
// for seven time constants of their longest decay, so they end 60 dB down instead of with a click.
int64_t Span(const Voice& voice, double seconds, const TrackBuffer& out) {
  const int64_t wanted = static_cast<int64_t>(seconds * kSampleRate);
  return std::max<int64_t>(0, std::min(wanted, out.Frames() - voice.start));
}

double Decay(double t, double seconds) { return std::exp(-t / seconds); }

double GateSeconds(const Voice& voice) { return static_cast<double>(voice.gate) / kSampleRate; }

// ---- drums ----

void Kick(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator body;
  Filter click;
  click.Set(3000.0 * v.brightness, 0.7);
  const int64_t n = Span(v, 1.4, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = 46.0 + 120.0 * Decay(t, 0.035);
    const double tone = body.Sine(hz) * Decay(t, 0.20) * std::min(1.0, t * 2000.0 + 0.2);
    const double tick = click.Low(rng.Noise()) * Decay(t, 0.004) * 0.6;
    out.Add(v.start + i, SoftClip(1.3 * (tone + tick)) * v.velocity);
  }
}

// A phase in [0, 1) from the clip's generator, so the same drum in two clips never lines up exactly.
double RandomPhase(Rng& rng) { return static_cast<double>(rng.NextU64() >> 11) * (1.0 / 9007199254740992.0); }

void Snare(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator a, b;
  a.SetPhase(RandomPhase(rng));
  b.SetPhase(RandomPhase(rng));
  Filter noise_filter;
  noise_filter.Set(1800.0 * v.brightness, 0.6);
  Filter top;
  top.Set(9000.0 * v.brightness, 0.7);
  const int64_t n = Span(v, 0.8, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double tone = (0.6 * a.Sine(185.0) + 0.35 * b.Sine(330.0)) * Decay(t, 0.05) * std::min(1.0, t / 0.001);
    const double rattle = top.Low(noise_filter.High(rng.Noise())) * Decay(t, 0.11);
    out.Add(v.start + i, (0.55 * tone + 0.75 * rattle) * v.velocity);
  }
}

void Hat(const Voice& v, Rng& rng, TrackBuffer& out, double decay_seconds) {
  Filter high;
  high.Set(7500.0 * v.brightness, 0.8);
  Oscillator m1, m2, m3;
  m1.SetPhase(RandomPhase(rng));
  m2.SetPhase(RandomPhase(rng));
  m3.SetPhase(RandomPhase(rng));
  const int64_t n = Span(v, decay_seconds * 7.0, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    // A few detuned squares give the metallic edge that plain noise lacks.
    const double metal = (m1.Square(3140.0) + m2.Square(4470.0) + m3.Square(5830.0)) * 0.15;
    const double s = high.High(rng.Noise() * 0.8 + metal) * Decay(t, decay_seconds);
    out.Add(v.start + i, s * v.velocity * 0.9);
  }
}

void Shaker(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band;
  band.Set(6500.0 * v.brightness, 1.4);
  const int64_t n = Span(v, 0.35, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.012) * Decay(std::max(0.0, t - 0.012), 0.045);
    out.Add(v.start + i, band.Peak(rng.Noise()) * env * v.velocity * 1.2);
  }
}

void Clap(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band;
  band.Set(1300.0 * v.brightness, 1.1);
  const int64_t n = Span(v, 0.75, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    double env = 0.0;
    for (double burst : {0.0, 0.010, 0.021}) {
      if (t >= burst) env = std::max(env, Decay(t - burst, 0.005));
    }
    if (t >= 0.028) env = std::max(env, 0.7 * Decay(t - 0.028, 0.10));
    out.Add(v.start + i, band.Peak(rng.Noise()) * env * v.velocity * 1.4);
  }
}

void Tom(const Voice& v, Rng& rng, TrackBuffer& out, double base_hz) {
  Oscillator body;
  const int64_t n = Span(v, 1.55, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = base_hz * (1.0 + 0.5 * Decay(t, 0.04));
    const double s = body.Sine(hz) * Decay(t, 0.22) + rng.Noise() * 0.08 * Decay(t, 0.01);
    out.Add(v.start + i, SoftClip(s) * v.velocity);
  }
}

void Rim(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator a, b;
  a.SetPhase(RandomPhase(rng));
  b.SetPhase(RandomPhase(rng));
  Filter band;
  band.Set(3200.0 * v.brightness, 2.0);
  const int64_t n = Span(v, 0.12, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double s = (0.6 * a.Sine(1700.0) + 0.5 * b.Sine(520.0)) * Decay(t, 0.012) * std::min(1.0, t / 0.0005) +
                     band.Peak(rng.Noise()) * Decay(t, 0.008);
    out.Add(v.start + i, s * v.velocity);
  }
}

void Crash(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter high;
  high.Set(4500.0 * v.brightness, 0.7);
  Oscillator m1, m2, m3, m4;
  for (Oscillator* m : {&m1, &m2, &m3, &m4}) m->SetPhase(RandomPhase(rng));
  const int64_t n = Span(v, 3.5, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double metal = (m1.Square(2310.0) + m2.Square(3417.0) + m3.Square(4877.0) + m4.Square(6203.0)) * 0.1;
    const double env = std::min(1.0, t / 0.002) * Decay(t, 0.5);
    out.Add(v.start + i, high.High(rng.Noise() + metal) * env * v.velocity * 0.7, rng.Noise() * env * 0.08 * v.velocity);
  }
}

// The button click: a short bright tick that reads well over music, gone well within 60 ms.
void Tick(const Voice& v, Rng& rng, TrackBuffer& out) {
  // Cosine phase: a decaying sine would leave an offset this short clip has no time to lose.
  Oscillator a, b;
  a.SetPhase(0.25);
  b.SetPhase(0.25);
  Filter band;
  band.Set(4000.0, 1.5);
  const int64_t n = Span(v, 0.06, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double s = (0.7 * a.Sine(2400.0) + 0.4 * b.Sine(1250.0)) * Decay(t, 0.008) + band.Peak(rng.Noise()) * Decay(t, 0.002);
    out.Add(v.start + i, s * v.velocity);
  }
}

// ---- mouth percussion: drum shapes coloured by the vocal tract ----

void VoiceKick(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator body;
  Filter lips;
  lips.Set(500.0, 0.9);
  const int64_t n = Span(v, 0.85, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double tone = body.Sine(70.0 + 60.0 * Decay(t, 0.03)) * Decay(t, 0.12);
    const double puff = lips.Low(rng.Noise()) * Decay(t, 0.02) * 1.5;
    out.Add(v.start + i, SoftClip(tone + puff) * v.velocity);
  }
}

void VoiceSnare(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter f1, f2;
  f1.Set(1900.0 * v.brightness, 2.5);
  f2.Set(4300.0 * v.brightness, 2.0);
  const int64_t n = Span(v, 0.5, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.003) * Decay(t, 0.07);
    const double x = rng.Noise();
    out.Add(v.start + i, (f1.Peak(x) * 1.2 + f2.Peak(x) * 0.9) * env * v.velocity);
  }
}

void VoiceHat(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter hiss, band;
  hiss.Set(5500.0 * v.brightness, 0.7);
  band.Set(8000.0 * v.brightness, 1.5);
  const double held = std::max(0.03, GateSeconds(v) * 0.5);
  const int64_t n = Span(v, held + 0.18, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.006) * (t < held ? 1.0 : Decay(t - held, 0.025)) * 0.6;
    out.Add(v.start + i, band.Peak(hiss.High(rng.Noise())) * env * v.velocity * 1.5);
  }
}

// ---- effects ----

void Riser(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band;
  Oscillator tone;
  const double length = std::max(0.1, GateSeconds(v));
  const int64_t n = Span(v, length + 0.02, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double x = std::min(1.0, t / length);
    if (i % 32 == 0) band.Set((300.0 + 5500.0 * x * x) * v.brightness, 3.0);
    const double env = x * x * (t > length ? Decay(t - length, 0.004) : 1.0);
    const double s = band.Peak(rng.Noise()) * 1.2 + tone.Saw(200.0 * std::pow(8.0, x)) * 0.15;
    out.Add(v.start + i, s * env * v.velocity, band.Peak(rng.Noise()) * env * 0.3 * v.velocity);
  }
}

void Zap(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator a, b;
  const int64_t n = Span(v, 1.05, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = 110.0 + 2600.0 * Decay(t, 0.05);
    const double s = (a.Sine(hz) * 0.8 + b.Square(hz * 0.5) * 0.2) * Decay(t, 0.15);
    out.Add(v.start + i, s * v.velocity, s * 0.2 * v.velocity);
  }
}

void Sweep(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band;
  const double length = std::max(0.1, GateSeconds(v));
  const int64_t n = Span(v, length, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double x = t / length;
    if (i % 32 == 0) band.Set(8000.0 * std::pow(0.04, x) * v.brightness, 4.0);
    const double env = SineOfPhase(0.5 * x);
    const double s = band.Peak(rng.Noise()) * env * 1.5;
    out.Add(v.start + i, s * v.velocity, s * std::cos(2.0 * kPi * x) * 0.5 * v.velocity);
  }
}

// ---- pitched voices ----

void Sub(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator a, b;
  Envelope env(0.004, 0.15, 0.85, 0.06, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 0.5, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double s = a.Sine(v.hz) + 0.25 * b.Sine(v.hz * 2.0);
    out.Add(v.start + i, SoftClip(s * 0.9) * env.Next() * v.velocity);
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
    const double s = 0.45 * a.Saw(hz * CentsToRatio(-spread)) + 0.45 * b.Saw(hz * CentsToRatio(spread)) + 0.3 * c.Square(hz);
    out.Add(v.start + i, low.Low(s) * env.Next() * v.velocity * 0.7);
  }
}

void Bell(const Voice& v, Rng&, TrackBuffer& out) {
  Oscillator carrier, modulator, partial;
  const int64_t n = Span(v, 4.9, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double phase = modulator.Step(v.hz * 3.5);
    const double index = 2.2 * Decay(t, 0.35) * v.brightness;
    const double mod = SineOfPhase(phase) * index;
    const double c = carrier.Step(v.hz);
    const double s = SineOfPhase(c + mod / (2.0 * kPi)) * Decay(t, 0.7) + partial.Sine(v.hz * 2.76) * 0.2 * Decay(t, 0.25);
    const double attack = std::min(1.0, t / 0.001);
    out.Add(v.start + i, s * attack * v.velocity * 0.7);
  }
}

void Whistle(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator tone, vibrato;
  Filter breath;
  breath.Set(v.hz * 1.0, 6.0);
  Envelope env(0.04, 0.1, 0.9, 0.08, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 0.6, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    const double scoop = -60.0 * Decay(t, 0.03);
    const double hz = v.hz * CentsToRatio(scoop + vibrato.Sine(5.2) * 18.0);
    const double s = tone.Sine(hz) + breath.Peak(rng.Noise()) * 0.25;
    out.Add(v.start + i, s * env.Next() * v.velocity * 0.8);
  }
}

void Chime(const Voice& v, Rng& rng, TrackBuffer& out) {
  static const double kRatio[4] = {1.0, 2.76, 5.40, 8.93};
  static const double kLevel[4] = {1.0, 0.45, 0.22, 0.1};
  static const double kDecay[4] = {1.8, 0.9, 0.5, 0.3};
  Oscillator osc[4];
  const int64_t n = Span(v, 12.6, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    double s = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double hz = v.hz * kRatio[k];
      if (hz < 16000.0) s += osc[k].Sine(hz) * kLevel[k] * Decay(t, kDecay[k]);
    }
    s += rng.Noise() * Decay(t, 0.002) * 0.2;
    out.Add(v.start + i, s * std::min(1.0, t / 0.0015) * v.velocity * 0.6, s * 0.2 * SineOfPhase(0.7 * t) * v.velocity);
  }
}

// Formant centres (F1, F2, F3) in hertz of the five sung vowels.
struct Vowel {
  double f[3];
};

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

// How a sung voice is made: the glottal buzz, its envelope and whether the vowel moves.
struct SungStyle {
  char vowel = 'u';
  char glide_to = 0;        // talk-box: the vowel the mouth opens into across the note
  int voices = 1;
  double spread_cents = 0.0;
  double vibrato_cents = 0.0;
  double attack = 0.02, release = 0.1;
  bool square_buzz = false;
  double consonant = 0.0;   // a breath of noise at the start, like "t" or "k"
};

void Sung(const Voice& v, Rng& rng, TrackBuffer& out, const SungStyle& style) {
  static const double kGain[3] = {1.0, 0.55, 0.3};
  Oscillator buzz[3], vibrato[3];
  Filter formant[3], consonant;
  consonant.Set(5000.0 * v.brightness, 0.8);
  const Vowel from = VowelFor(v.vowel, style.vowel);
  const Vowel to = style.glide_to != 0 ? VowelFor(std::string(1, style.glide_to), style.glide_to) : from;
  Envelope env(style.attack, 0.15, 0.85, style.release, GateSeconds(v));
  const double gate = std::max(0.05, GateSeconds(v));
  const int64_t n = Span(v, GateSeconds(v) + 1.0, out);
  for (int64_t i = 0; i < n && !env.Done(); ++i) {
    const double t = i / kSampleRate;
    if (i % 32 == 0) {
      const double x = std::min(1.0, t / gate);
      const double open = style.glide_to != 0 ? std::sin(0.5 * kPi * x) : 0.0;
      for (int k = 0; k < 3; ++k) {
        const double hz = from.f[k] + (to.f[k] - from.f[k]) * open;
        formant[k].Set(hz * std::min(1.0, 0.6 + 0.4 * v.brightness), hz / (60.0 + 25.0 * k));
      }
    }
    double source = 0.0;
    for (int k = 0; k < style.voices; ++k) {
      const double offset = style.voices == 1 ? 0.0 : (k - (style.voices - 1) * 0.5) * (style.spread_cents + v.detune_cents);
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

}  // namespace

void RenderHit(const std::string& sound, const Voice& voice, Rng& rng, TrackBuffer& out) {
  if (sound == "kick") return Kick(voice, rng, out);
  if (sound == "snare") return Snare(voice, rng, out);
  if (sound == "hat") return Hat(voice, rng, out, 0.03);
  if (sound == "openhat") return Hat(voice, rng, out, 0.16);
  if (sound == "shaker") return Shaker(voice, rng, out);
  if (sound == "clap") return Clap(voice, rng, out);
  if (sound == "tomlo") return Tom(voice, rng, out, 98.0);
  if (sound == "tommid") return Tom(voice, rng, out, 147.0);
  if (sound == "tomhi") return Tom(voice, rng, out, 196.0);
  if (sound == "rim") return Rim(voice, rng, out);
  if (sound == "crash") return Crash(voice, rng, out);
  if (sound == "tick") return Tick(voice, rng, out);
  if (sound == "vkick") return VoiceKick(voice, rng, out);
  if (sound == "vsnare") return VoiceSnare(voice, rng, out);
  if (sound == "vhat") return VoiceHat(voice, rng, out);
  if (sound == "riser") return Riser(voice, rng, out);
  if (sound == "zap") return Zap(voice, rng, out);
  if (sound == "sweep") return Sweep(voice, rng, out);
}

void RenderNote(const std::string& instrument, const Voice& voice, Rng& rng, TrackBuffer& out) {
  if (instrument == "sub") return Sub(voice, rng, out);
  if (instrument == "bass") return Bass(voice, rng, out);
  if (instrument == "pad") return Pad(voice, rng, out);
  if (instrument == "pluck") return Pluck(voice, rng, out);
  if (instrument == "organ") return Organ(voice, rng, out);
  if (instrument == "lead") return Lead(voice, rng, out);
  if (instrument == "bell") return Bell(voice, rng, out);
  if (instrument == "whistle") return Whistle(voice, rng, out);
  if (instrument == "chime") return Chime(voice, rng, out);
  if (instrument == "ooh") {
    return Sung(voice, rng, out, SungStyle{.vowel = 'u', .voices = 3, .spread_cents = 10.0, .vibrato_cents = 12.0, .attack = 0.12, .release = 0.25});
  }
  if (instrument == "ah") {
    return Sung(voice, rng, out, SungStyle{.vowel = 'a', .voices = 2, .spread_cents = 6.0, .vibrato_cents = 8.0, .attack = 0.01, .release = 0.06});
  }
  if (instrument == "vocoder") {
    return Sung(voice, rng, out, SungStyle{.vowel = 'e', .voices = 2, .spread_cents = 3.0, .attack = 0.005, .release = 0.05, .square_buzz = false, .consonant = 0.12});
  }
  if (instrument == "talkbox") {
    return Sung(voice, rng, out, SungStyle{.vowel = 'u', .glide_to = 'a', .voices = 1, .vibrato_cents = 6.0, .attack = 0.01, .release = 0.08, .square_buzz = true});
  }
}

}  // namespace musicgen
