// Clip rendering. Tracks are rendered one after another and summed in a fixed order, so the result is
// the same on every run.
#include "musicgen/Render.h"

#include <algorithm>
#include <cmath>

#include "musicgen/Instruments.h"

namespace musicgen {

namespace {

// How long a looping clip's tails may ring past its end before they wrap onto its start.
constexpr double kLoopTailSeconds = 4.0;
constexpr int64_t kFadeFrames = 240;  // 5 ms

// A ping-pong echo: the first repeat on the left, the next on the right, each a little darker.
void AddEcho(const std::vector<float>& send, const Family& family, double amount, Stereo& mix) {
  const int64_t delay = StepFrame(family, family.echo_steps);
  const int64_t frames = mix.Frames();
  if (delay <= 0 || amount <= 0.0) return;
  std::vector<float> line_left(static_cast<size_t>(frames), 0.0f), line_right(static_cast<size_t>(frames), 0.0f);
  Filter dark_left, dark_right;
  dark_left.Set(3500.0 * family.brightness, 0.6);
  dark_right.Set(3500.0 * family.brightness, 0.6);
  const double feedback = family.echo_feedback;
  for (int64_t i = 0; i < frames; ++i) {
    const size_t at = static_cast<size_t>(i);
    const double from_left = i >= delay ? line_left[at - static_cast<size_t>(delay)] : 0.0;
    const double from_right = i >= delay ? line_right[at - static_cast<size_t>(delay)] : 0.0;
    line_left[at] = static_cast<float>(send[at] * amount + feedback * dark_right.Low(from_right));
    line_right[at] = static_cast<float>(feedback * dark_left.Low(from_left));
    mix.left[at] += static_cast<float>(from_left);
    mix.right[at] += static_cast<float>(from_right);
  }
}

void AddTrack(const TrackBuffer& dry, const Track& track, const Family& family, Stereo& mix) {
  // Equal-power pan scaled so a centred track keeps its level.
  const double angle = (track.pan + 1.0) * kPi * 0.25;
  const double to_left = std::cos(angle) * std::sqrt(2.0) * track.gain;
  const double to_right = std::sin(angle) * std::sqrt(2.0) * track.gain;
  for (int64_t i = 0; i < dry.Frames(); ++i) {
    const size_t at = static_cast<size_t>(i);
    const double mid = dry.mid[at];
    const double side = dry.side[at] * track.gain;
    mix.left[at] += static_cast<float>(mid * to_left + side);
    mix.right[at] += static_cast<float>(mid * to_right - side);
  }
  if (family.echo_steps > 0 && family.echo_mix > 0.0 && track.echo > 0.0) {
    std::vector<float> send(dry.mid.size());
    for (size_t i = 0; i < send.size(); ++i) send[i] = static_cast<float>(dry.mid[i] * track.gain);
    AddEcho(send, family, family.echo_mix * track.echo, mix);
  }
}

void RemoveDc(std::vector<float>& samples) {
  double last_in = 0.0, last_out = 0.0;
  for (float& sample : samples) {
    const double out = sample - last_in + 0.9993 * last_out;
    last_in = sample;
    last_out = out;
    sample = static_cast<float>(out);
  }
}

// Fades `fade` frames to exact silence and leaves the last `silent` frames silent.
void FadeTail(std::vector<float>& samples, int64_t fade, int64_t silent) {
  const int64_t frames = static_cast<int64_t>(samples.size());
  silent = std::min<int64_t>(silent, frames / 4);
  fade = std::min<int64_t>(fade, frames / 4);
  const int64_t end = frames - silent;
  for (int64_t i = 0; i < fade; ++i) {
    // Reaches exactly zero on the fade's last frame.
    const double x = static_cast<double>(fade - 1 - i) / static_cast<double>(fade);
    const double gain = 0.5 - 0.5 * std::cos(kPi * x);
    samples[static_cast<size_t>(end - fade + i)] *= static_cast<float>(gain);
  }
  std::fill(samples.begin() + end, samples.end(), 0.0f);
}

void WrapTail(std::vector<float>& samples, int64_t frames) {
  for (size_t i = static_cast<size_t>(frames); i < samples.size(); ++i) {
    samples[i % static_cast<size_t>(frames)] += samples[i];
  }
  samples.resize(static_cast<size_t>(frames));
}

}  // namespace

int64_t StepFrame(const Family& family, int step) {
  return static_cast<int64_t>(std::llround(family.StepFrames() * step));
}

int64_t TailFrames(const Clip& clip, const Family& family) {
  return clip.loop || clip.seconds > 0.0 ? 0 : family.tail_frames;
}

int64_t ClipFrames(const Clip& clip, const Family& family) {
  if (clip.seconds > 0.0) return static_cast<int64_t>(std::llround(clip.seconds * kSampleRate));
  return StepFrame(family, (clip.bars > 0 ? clip.bars : family.bars) * 16);
}

Stereo RenderClip(const Clip& clip, const Family& family) {
  const int64_t frames = ClipFrames(clip, family);
  const int64_t tail = TailFrames(clip, family);
  const int64_t buffer = frames + tail + (clip.loop ? static_cast<int64_t>(kLoopTailSeconds * kSampleRate) : 0);
  Stereo mix;
  mix.left.assign(static_cast<size_t>(buffer), 0.0f);
  mix.right.assign(static_cast<size_t>(buffer), 0.0f);
  const uint64_t seed = HashName(clip.name.c_str());
  for (size_t t = 0; t < clip.tracks.size(); ++t) {
    const Track& track = clip.tracks[t];
    Rng rng(seed + 0x1000193ull * (t + 1));
    TrackBuffer dry(buffer);
    for (const Event& event : track.events) {
      Voice voice;
      voice.start = StepFrame(family, event.step);
      voice.gate = StepFrame(family, event.step + event.length) - voice.start;
      voice.hz = event.is_note ? MidiToHz(event.pitch) : 0.0;
      voice.velocity = event.velocity;
      voice.vowel = event.vowel;
      voice.brightness = family.brightness * track.bright;
      voice.detune_cents = family.detune_cents;
      if (event.is_note) {
        RenderNote(track.instrument, voice, rng, dry);
      } else {
        RenderHit(event.sound, voice, rng, dry);
      }
    }
    AddTrack(dry, track, family, mix);
  }
  if (clip.loop) {
    WrapTail(mix.left, frames);
    WrapTail(mix.right, frames);
  }
  RemoveDc(mix.left);
  RemoveDc(mix.right);
  if (!clip.loop) {
    // A tail rings on unchanged for its first half, which is what covers a late pass, then fades out
    // and ends in silence long enough for the codec's last block to settle to nothing (its noise would
    // otherwise end the clip on a step).
    const int64_t fade = tail > 0 ? tail / 4 : kFadeFrames;
    const int64_t silent = tail / 4;
    FadeTail(mix.left, fade, silent);
    FadeTail(mix.right, fade, silent);
  }
  return mix;
}

}  // namespace musicgen
