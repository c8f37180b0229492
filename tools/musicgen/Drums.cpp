// Drum, mouth-percussion and effect recipes: noise, pitch-swept sines and metallic partials with fixed
// decays, tuned to read clearly at palette size on a phone speaker. A phone plays noise above 4 kHz or
// so as hiss, so the noise of hats, shakers, cymbals and effects lies in bands well under the top of the
// spectrum, with steep skirts and short envelopes.
#include "musicgen/Recipes.h"

namespace musicgen::recipes {

namespace {

// Two band-pass sections in a row: a band whose skirts fall twice as steeply as one section's, so
// little of the noise leaks past its edges.
class NarrowBand {
 public:
  void Set(double hz, double q) {
    a_.Set(hz, q);
    b_.Set(hz, q);
  }
  double operator()(double x) { return b_.Peak(a_.Peak(x)); }

 private:
  Filter a_, b_;
};

// Two low-pass sections: a roof that falls 24 dB an octave above `hz`.
class Roof {
 public:
  void Set(double hz) {
    a_.Set(hz, 0.707);
    b_.Set(hz, 0.707);
  }
  double operator()(double x) { return b_.Low(a_.Low(x)); }

 private:
  Filter a_, b_;
};

// A kick drum: a falling sine body, too deep for a phone speaker, with a short knock sweeping down
// through the low mids and a beater click that carry it where the speaker does reach.
struct KickShape {
  double seconds;  // how long it is rendered
  double body_hz, body_sweep_hz, body_sweep_s, body_decay_s, body_attack;
  double knock_hz, knock_sweep_hz, knock_sweep_s, knock_decay_s, knock_level;
  double click_hz, click_q, click_decay_s, click_level;
  double drive, drive_extra, drive_decay_s, level;  // saturation: harder while the hit is loud
};

void KickDrum(const Voice& v, Rng& rng, TrackBuffer& out, const KickShape& k) {
  Oscillator body, knock;
  Filter click;
  click.Set(k.click_hz * v.brightness, k.click_q);
  const int64_t n = Span(v, k.seconds, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = k.body_hz + k.body_sweep_hz * Decay(t, k.body_sweep_s);
    const double tone = body.Sine(hz) * Decay(t, k.body_decay_s) * std::min(1.0, t * k.body_attack + 0.2);
    const double punch = knock.Sine(k.knock_hz + k.knock_sweep_hz * Decay(t, k.knock_sweep_s)) *
                         Decay(t, k.knock_decay_s) * k.knock_level;
    const double tick = click.Low(rng.Noise()) * Decay(t, k.click_decay_s) * k.click_level;
    const double drive = k.drive + k.drive_extra * Decay(t, k.drive_decay_s);
    out.Add(v.start + i, SoftClip(drive * (tone + punch + tick)) / drive * k.level * v.velocity);
  }
}

}  // namespace

void Kick(const Voice& v, Rng& rng, TrackBuffer& out) {
  KickDrum(v, rng, out,
           {1.4, 46, 120, 0.035, 0.20, 2000, 330, 420, 0.012, 0.04, 0.8, 3200, 0.9, 0.006, 1.1, 1.3, 0, 1, 1.3});
}

// The night kit's kick: deeper and longer than the day's, driven into a growl while loud (so the
// growl fades with the hit instead of lingering as distortion).
void Boom(const Voice& v, Rng& rng, TrackBuffer& out) {
  KickDrum(v, rng, out,
           {2.2, 41, 90, 0.05, 0.28, 1500, 310, 300, 0.02, 0.09, 1.0, 2400, 0.8, 0.006, 1.0, 1.2, 1.6, 0.25, 1.5});
}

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

// A hi-hat: the stick's tick in a band around 3 kHz, where a phone's speaker is at its best, a little
// sizzle under a roof at 7 kHz, and three inharmonic partials for the metal that die before the noise
// does. `decay_seconds` is the closed or open hat's.
void Hat(const Voice& v, Rng& rng, TrackBuffer& out, double decay_seconds) {
  NarrowBand tick, sizzle;
  tick.Set(3000.0 * v.brightness, 1.3);
  sizzle.Set(5600.0 * v.brightness, 1.4);
  Roof roof;
  roof.Set(7000.0 * v.brightness);
  Oscillator m1, m2, m3;
  m1.SetPhase(RandomPhase(rng));
  m2.SetPhase(RandomPhase(rng));
  m3.SetPhase(RandomPhase(rng));
  const int64_t n = Span(v, decay_seconds * 7.0, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double x = rng.Noise();
    const double metal =
        (m1.Sine(2630.0) + m2.Sine(3310.0) * 0.8 + m3.Sine(4170.0) * 0.5) * 0.15 * Decay(t, decay_seconds * 0.6);
    const double s =
        tick(x) * 1.5 * Decay(t, decay_seconds) + roof(sizzle(x)) * 0.8 * Decay(t, decay_seconds * 0.7) + metal;
    out.Add(v.start + i, s * v.velocity * 0.9);
  }
}

// A shaker: a band of noise around 3.5 kHz that swells in over 12 ms and dies away.
void Shaker(const Voice& v, Rng& rng, TrackBuffer& out) {
  NarrowBand band;
  band.Set(3400.0 * v.brightness, 1.3);
  const int64_t n = Span(v, 0.3, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.012) * Decay(std::max(0.0, t - 0.012), 0.04);
    out.Add(v.start + i, band(rng.Noise()) * env * v.velocity * 1.2);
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

// A tom's drum head rings in a few modes above its fundamental; those and the stick's knock are what a
// small speaker plays of it.
void Tom(const Voice& v, Rng& rng, TrackBuffer& out, double base_hz) {
  Oscillator body, mode2, mode3;
  Filter stick;
  stick.Set(base_hz * 8.0 * v.brightness, 1.2);
  const int64_t n = Span(v, 1.55, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = base_hz * (1.0 + 0.5 * Decay(t, 0.04));
    const double s = body.Sine(hz) * Decay(t, 0.22) + mode2.Sine(hz * 1.59) * 0.45 * Decay(t, 0.12) +
                     mode3.Sine(hz * 2.3) * 0.5 * Decay(t, 0.09) + stick.Peak(rng.Noise()) * 0.8 * Decay(t, 0.01);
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

// A crash: a wide band of noise around 3.5 kHz with a little sizzle under a roof, and four inharmonic
// partials, swelling in over 2 ms and ringing out over a second.
void Crash(const Voice& v, Rng& rng, TrackBuffer& out) {
  NarrowBand body, sizzle, side;
  body.Set(3500.0 * v.brightness, 0.9);
  side.Set(3500.0 * v.brightness, 0.9);
  sizzle.Set(5400.0 * v.brightness, 1.2);
  Roof roof;
  roof.Set(7000.0 * v.brightness);
  Oscillator m1, m2, m3, m4;
  for (Oscillator* m : {&m1, &m2, &m3, &m4}) m->SetPhase(RandomPhase(rng));
  const int64_t n = Span(v, 2.8, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double x = rng.Noise();
    const double metal = (m1.Sine(2310.0) + m2.Sine(3417.0) + m3.Sine(2877.0) * 0.8 + m4.Sine(4203.0) * 0.4) * 0.08;
    const double env = std::min(1.0, t / 0.002) * Decay(t, 0.4);
    const double s = (body(x) * 1.2 + roof(sizzle(x)) * 0.5 + metal) * env;
    out.Add(v.start + i, s * v.velocity * 0.6, side(rng.Noise()) * env * 0.1 * v.velocity);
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
    const double s =
        (0.7 * a.Sine(2400.0) + 0.4 * b.Sine(1250.0)) * Decay(t, 0.008) + band.Peak(rng.Noise()) * Decay(t, 0.002);
    out.Add(v.start + i, s * v.velocity);
  }
}

// A finger snap: two quick bursts of a bright, narrow noise with a woody knock under them.
void Snap(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band, knock;
  band.Set(2300.0 * v.brightness, 2.5);
  knock.Set(900.0, 3.0);
  const int64_t n = Span(v, 0.25, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    double env = Decay(t, 0.018);
    if (t >= 0.006) env = std::max(env, 0.8 * Decay(t - 0.006, 0.03));
    const double x = rng.Noise();
    out.Add(v.start + i, (band.Peak(x) * 1.6 + knock.Peak(x) * 0.5 * Decay(t, 0.008)) * env *
                             std::min(1.0, t / 0.0004) * v.velocity);
  }
}

// A brush swept across the snare head: noise that swells in and dies away, no sharp attack.
void Brush(const Voice& v, Rng& rng, TrackBuffer& out) {
  NarrowBand band;
  band.Set(2800.0 * v.brightness, 0.9);
  Roof low, side;
  low.Set(6000.0 * v.brightness);
  side.Set(6000.0 * v.brightness);
  const int64_t n = Span(v, 0.6, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.025) * Decay(std::max(0.0, t - 0.025), 0.07);
    const double s = low(band(rng.Noise()));
    out.Add(v.start + i, s * env * v.velocity * 1.3, side(rng.Noise()) * env * 0.05 * v.velocity);
  }
}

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
  f2.Set(3400.0 * v.brightness, 2.0);
  const int64_t n = Span(v, 0.5, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.003) * Decay(t, 0.07);
    const double x = rng.Noise();
    out.Add(v.start + i, (f1.Peak(x) * 1.2 + f2.Peak(x) * 0.9) * env * v.velocity);
  }
}

void VoiceHat(const Voice& v, Rng& rng, TrackBuffer& out) {
  // A "ts" between the teeth: its hiss in a band around 3.5 kHz under a roof.
  NarrowBand band;
  band.Set(3600.0 * v.brightness, 1.2);
  Roof roof;
  roof.Set(6500.0 * v.brightness);
  const double held = std::max(0.03, GateSeconds(v) * 0.5);
  const int64_t n = Span(v, held + 0.18, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double env = std::min(1.0, t / 0.006) * (t < held ? 1.0 : Decay(t - held, 0.025)) * 0.6;
    out.Add(v.start + i, roof(band(rng.Noise())) * env * v.velocity * 1.5);
  }
}

// A riser: a narrow band of noise sweeping up from 300 Hz to under 4 kHz over the event, with a
// rising saw (its buzz kept under a roof) beneath it, both swelling to the top.
void Riser(const Voice& v, Rng& rng, TrackBuffer& out) {
  Filter band, side;
  Roof buzz;
  buzz.Set(3000.0 * v.brightness);
  Oscillator tone;
  const double length = std::max(0.1, GateSeconds(v));
  // It peaks on its last step and rings briefly past it, so a riser into the next pass never leaves a gap.
  const int64_t n = Span(v, length + 0.3, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double x = std::min(1.0, t / length);
    if (i % 32 == 0) {
      band.Set((300.0 + 3500.0 * x * x) * v.brightness, 3.0);
      side.Set((300.0 + 3500.0 * x * x) * v.brightness, 3.0);
    }
    const double env = x * x * (t > length ? Decay(t - length, 0.04) : 1.0);
    const double s = band.Peak(rng.Noise()) * 1.2 + buzz(tone.Saw(200.0 * std::pow(8.0, x))) * 0.15;
    out.Add(v.start + i, s * env * v.velocity, side.Peak(rng.Noise()) * env * 0.3 * v.velocity);
  }
}

void Zap(const Voice& v, Rng& rng, TrackBuffer& out) {
  Oscillator a, b;
  const int64_t n = Span(v, 1.05, out);
  for (int64_t i = 0; i < n; ++i) {
    const double t = i / kSampleRate;
    const double hz = 110.0 + 2600.0 * Decay(t, 0.05);
    const double s = (a.Sine(hz) * 0.8 + b.Sine(hz * 0.5) * 0.25) * Decay(t, 0.15);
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
    if (i % 32 == 0) band.Set(4000.0 * std::pow(0.08, x) * v.brightness, 4.0);
    const double env = SineOfPhase(0.5 * x);
    const double s = band.Peak(rng.Noise()) * env * 1.5;
    out.Add(v.start + i, s * v.velocity, s * std::cos(2.0 * kPi * x) * 0.5 * v.velocity);
  }
}

}  // namespace musicgen::recipes
