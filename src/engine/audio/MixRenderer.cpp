// Mixing: commands split a render call into runs at their exact frames, and each voice begins at
// start_frame - run_start inside the run, so starts, stops and gain changes land on their sample. A
// scheduled stop is the voice's own: it splits only that voice's run, at stop_frame - run_start.
#include "engine/audio/MixRenderer.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// A sample as the mix adds it: 16-bit samples are scaled by 1 / 32768, exactly the value a clip
// decoded to floats would hold, so both mix to the same output.
inline float Level(float s) { return s; }
inline float Level(int16_t s) { return float(s) * (1.0f / 32768.0f); }

}  // namespace

MixRenderer::MixRenderer() {
  voices_.reserve(kCapacity);
  waiting_.reserve(4 * kCapacity);
  retired_.reserve(2 * kCapacity);
}

void MixRenderer::Receive(std::vector<MixCommand>& batch) {
  for (MixCommand& c : batch) {
    if (c.kind == MixCommand::Kind::StopAt) {
      if (Voice* v = FindVoice(c.voice); v && !v->stopping) v->stop_frame = c.stop_frame;
      continue;
    }
    if (c.kind != MixCommand::Kind::Start) {
      waiting_.push_back(std::move(c));
      continue;
    }
    if (voices_.size() >= kCapacity || !c.clip || c.clip->frames() == 0) {
      if (c.clip && c.clip->frames() > 0) ++dropped_;
      retired_.push_back(std::move(c.clip));
      continue;
    }
    Voice v;
    v.id = c.voice;
    v.data = c.clip->samples().data();
    v.pcm16 = c.clip->pcm16().data();
    v.frames = c.clip->frames();
    v.channels = c.clip->channels();
    v.clip = std::move(c.clip);
    v.start_frame = c.frame;
    v.stop_frame = c.stop_frame;
    v.loop = c.loop;
    v.gain = v.target = c.gain;
    voices_.push_back(std::move(v));
  }
  batch.clear();
}

MixRenderer::Voice* MixRenderer::FindVoice(uint64_t id) {
  for (Voice& v : voices_)
    if (v.id == id && !v.done) return &v;
  return nullptr;
}

void MixRenderer::GlideTo(Voice& v, float target, int frames) {
  v.target = target;
  v.step = (target - v.gain) / static_cast<float>(frames);
  v.ramp_left = frames;
}

void MixRenderer::BeginStop(Voice& v, int64_t frame) {
  if (v.cursor < 0 && v.start_frame >= frame) {
    v.done = true;  // a delayed start that never began: nothing to fade
    return;
  }
  v.stopping = true;
  GlideTo(v, 0, kStopRampFrames);
}

void MixRenderer::Apply(const MixCommand& c) {
  Voice* v = FindVoice(c.voice);
  if (!v) return;
  const bool begun = v->cursor >= 0;
  switch (c.kind) {
    case MixCommand::Kind::Stop: BeginStop(*v, c.frame); return;
    case MixCommand::Kind::SetGain:
      if (v->stopping) return;
      if (!begun) {
        v->gain = v->target = c.gain;
        v->ramp_left = 0;
        return;
      }
      GlideTo(*v, c.gain, kGainRampFrames);
      return;
    case MixCommand::Kind::SetLoop: v->loop = c.loop; return;
    case MixCommand::Kind::Start:
    case MixCommand::Kind::StopAt: return;
  }
}

void MixRenderer::MixAcrossStop(Voice& v, float* out, int frames, int64_t at) {
  // A stop stamped before this run (a late batch) fades from the run's first frame, as a late Stop does.
  const int before = static_cast<int>(std::max<int64_t>(0, v.stop_frame - at));
  if (before > 0) MixVoice(v, out, before, at);
  if (v.done) return;
  BeginStop(v, v.stop_frame);
  if (v.done) return;
  MixVoice(v, out + 2 * before, frames - before, at + before);
}

void MixRenderer::MixVoice(Voice& v, float* out, int frames, int64_t at) {
  int64_t i = 0;
  if (v.cursor < 0) {
    if (v.start_frame >= at + frames) return;
    i = std::max<int64_t>(0, v.start_frame - at);
    // A start that arrived late (after its frame) skips into the clip, so it stays locked to the clock.
    int64_t cursor = at + i - v.start_frame;
    if (v.loop) cursor %= v.frames;
    if (cursor >= v.frames) {
      v.done = true;
      return;
    }
    v.cursor = cursor;
  }
  while (i < frames && !v.done) {
    int64_t n = std::min<int64_t>(frames - i, v.frames - v.cursor);
    if (v.ramp_left > 0) n = std::min<int64_t>(n, v.ramp_left);
    float* dst = out + 2 * i;
    if (v.pcm16) MixFrames(v, v.pcm16 + v.cursor * v.channels, dst, n);
    else MixFrames(v, v.data + v.cursor * v.channels, dst, n);
    v.cursor += n;
    i += n;
    if (v.cursor == v.frames) {
      if (v.loop) v.cursor = 0;
      else v.done = true;
    }
    if (v.stopping && v.ramp_left == 0) v.done = true;
  }
}

template <class Sample>
void MixRenderer::MixFrames(Voice& v, const Sample* src, float* dst, int64_t n) {
  const bool stereo = v.channels == 2;
  if (v.ramp_left > 0) {
    float g = v.gain;
    const float s = v.step;
    // The ramp's last frame uses the target itself, so the new gain is exact once the ramp is over.
    const int64_t last = v.ramp_left == n ? n - 1 : -1;
    for (int64_t k = 0; k < n; ++k) {
      g = k == last ? v.target : g + s;
      dst[2 * k] += Level(src[stereo ? 2 * k : k]) * g;
      dst[2 * k + 1] += Level(src[stereo ? 2 * k + 1 : k]) * g;
    }
    v.ramp_left -= static_cast<int>(n);
    v.gain = v.ramp_left == 0 ? v.target : g;
    return;
  }
  if (v.gain == 0) return;
  const float g = v.gain;
  if (stereo) {
    for (int64_t k = 0; k < 2 * n; ++k) dst[k] += Level(src[k]) * g;
  } else {
    for (int64_t k = 0; k < n; ++k) {
      dst[2 * k] += Level(src[k]) * g;
      dst[2 * k + 1] += Level(src[k]) * g;
    }
  }
}

void MixRenderer::RemoveDone() {
  size_t kept = 0;
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].done) {
      retired_.push_back(std::move(voices_[i].clip));
      continue;
    }
    if (kept != i) voices_[kept] = std::move(voices_[i]);
    ++kept;
  }
  voices_.resize(kept);
}

void MixRenderer::Render(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  int pos = 0;
  while (pos < frames) {
    const int64_t now = clock_ + pos;
    while (waiting_head_ < waiting_.size() && waiting_[waiting_head_].frame <= now) Apply(waiting_[waiting_head_++]);
    int end = frames;
    if (waiting_head_ < waiting_.size())
      end = static_cast<int>(std::min<int64_t>(frames, waiting_[waiting_head_].frame - clock_));
    for (Voice& v : voices_) {
      if (v.done) continue;
      if (!v.stopping && v.stop_frame < now + (end - pos)) MixAcrossStop(v, out + 2 * pos, end - pos, now);
      else MixVoice(v, out + 2 * pos, end - pos, now);
    }
    pos = end;
  }
  // Moving the few waiting commands forward keeps the buffer's size bounded without allocating.
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(waiting_head_));
  waiting_head_ = 0;
  RemoveDone();
  if (limiting_) limiter_.Process(out, frames);
  clock_ += frames;
}

}  // namespace engine
