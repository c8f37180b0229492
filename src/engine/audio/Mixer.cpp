// The frame-loop side of the mixer (voice table, commit, events) and the mailbox to its render side.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Stands for "no end" or "no scheduled stop". Being larger than any reachable frame, it passes
// through std::min and the < tests without a special case.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Room reserved up front, not a limit: push_back can still grow past it. Commit and Render swap
// these buffers among themselves, so all three get the same reservation.
constexpr size_t kMailboxCapacity = 1024;

// round(seconds x 48000) for a non-negative duration, saturating instead of overflowing: a duration
// past some ten million years is taken as never.
int64_t FramesIn(double seconds) {
  const double frames = std::round(seconds * Mixer::kSampleRate);
  // The bound is tested before the cast because converting a double too large for int64_t is
  // undefined. 0.5 s gives 24000 frames.
  return frames < 0x1p62 ? static_cast<int64_t>(frames) : kNever / 2;
}

// The test subtracts from kNever because a + b could overflow before it was compared. It needs b
// >= 0, which durations and clip lengths satisfy.
int64_t SaturatingAdd(int64_t a, int64_t b) { return a > kNever - b ? kNever : a + b; }
}  // namespace

std::string_view VoiceEventKindName(VoiceEventKind kind) {
  switch (kind) {
    case VoiceEventKind::Start: return "start";
    case VoiceEventKind::Stop: return "stop";
    case VoiceEventKind::End: return "end";
    case VoiceEventKind::Change: return "change";
  }
  return "start";
}

void MixerGroup::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
void MixerGroup::SetMute(bool mute) { mute_ = mute; }

// Multiplies the volumes from this group up to the root: 0.5 inside 0.8 under a master at 1 gives
// 0.4. A mute at any level makes the result exactly 0.
float MixerGroup::EffectiveGain() const {
  float gain = 1;
  for (const MixerGroup* g = this; g; g = g->parent_) {
    if (g->mute_) return 0;
    gain *= g->volume_;
  }
  return gain;
}

Mixer::Mixer() {
  // Must be the first group, since master() returns groups_.front(); its null parent ends the walk
  // in EffectiveGain. Groups are held by pointer so their addresses survive growth of the vector,
  // as requests and child groups keep raw pointers.
  groups_.push_back(std::unique_ptr<MixerGroup>(new MixerGroup("Master", nullptr)));
  outgoing_.reserve(kMailboxCapacity);
  mailbox_.reserve(kMailboxCapacity);
  incoming_.reserve(kMailboxCapacity);
  // returned_, to_free_ and the renderer's retired list trade buffers by swapping, so each needs
  // the room the retired list was given, or the render thread could receive a small one and
  // allocate.
  returned_.reserve(2 * MixRenderer::kCapacity);
  to_free_.reserve(2 * MixRenderer::kCapacity);
  due_stops_.reserve(kMaxVoices);
}

Mixer::~Mixer() = default;

MixerGroup* Mixer::CreateGroup(const std::string& name, MixerGroup* parent) {
  if (MixerGroup* existing = FindGroup(name)) return existing;
  groups_.push_back(std::unique_ptr<MixerGroup>(new MixerGroup(name, parent ? parent : &master())));
  return groups_.back().get();
}

MixerGroup* Mixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

// Slot 2 with generation 3 becomes 0x0000000200000003. A command still waiting for a slot's
// earlier voice therefore cannot match the voice that reuses the slot.
uint64_t Mixer::VoiceId(uint32_t slot) const { return (static_cast<uint64_t>(slot) << 32) | slots_[slot].generation; }

Mixer::Slot* Mixer::Find(VoiceHandle voice) {
  if (!voice.valid() || voice.slot >= slots_.size()) return nullptr;
  Slot& s = slots_[voice.slot];
  // The generation alone is not enough: Release leaves it unchanged and only Play advances it, so
  // a freed slot still matches its last handle.
  return (s.in_use && s.generation == voice.generation) ? &s : nullptr;
}

const Mixer::Slot* Mixer::Find(VoiceHandle voice) const { return const_cast<Mixer*>(this)->Find(voice); }

float Mixer::GainOf(const Slot& s) const {
  return s.request.mute ? 0.0f : s.request.volume * s.request.group->EffectiveGain();
}

int Mixer::active_voices() const { return live_voices_; }

VoiceHandle Mixer::Play(PlayRequest request) {
  if (!request.clip || request.clip->frames() == 0) {
    Log::Warning("Mixer: '" + request.source + "' asked to play " + (request.clip ? "an empty clip" : "no clip"));
    return {};
  }
  if (active_voices() >= kMaxVoices) {
    Log::Warning("Mixer: all " + std::to_string(kMaxVoices) + " voices are in use; '" + request.clip->name() +
                 "' does not play");
    return {};
  }
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // Advancing here, on reuse, is what makes old handles stale. A new slot's first voice gets
  // generation 1.
  if (++s.generation == 0) s.generation = 1;  // 0 names no voice
  s.in_use = true;
  ++live_voices_;
  // Release clears only the request, so what the slot's previous voice left in these fields has to
  // be reset here.
  s.committed = false;
  s.start_reported = false;
  s.stop_after = -1;
  s.stop_changed = false;
  s.stop_frame = kNever;
  request.volume = std::clamp(request.volume, 0.0f, 1.0f);
  // With 0.0 as the first argument, std::max also turns a NaN delay into 0.
  request.delay_seconds = std::max(0.0, request.delay_seconds);
  if (!request.group) request.group = &master();
  s.request = std::move(request);
  return {index, s.generation};
}

// Clears the request, so events that need its clip or names must be built before this call. The
// slot must be an element of slots_, because its index comes from its address.
void Mixer::Release(Slot& s) {
  s.in_use = false;
  --live_voices_;
  s.request = PlayRequest{};
  free_slots_.push_back(static_cast<uint32_t>(&s - slots_.data()));
}

bool Mixer::Stop(VoiceHandle voice) {
  Slot* s = Find(voice);
  if (!s) return false;
  // A voice that was never committed is unknown to the render side, so releasing its slot is
  // enough: no command and no events.
  if (s->committed) {
    MixCommand c;
    c.kind = MixCommand::Kind::Stop;
    c.voice = VoiceId(voice.slot);
    outgoing_.push_back(std::move(c));
    VoiceEvent e{VoiceEventKind::Stop, s->request.source, s->request.clip->name(), s->request.group->name(), 0,
                 s->request.volume,    s->request.mute,   s->request.loop,         s->request.owner};
    // The start details are copied because the slot may hold another voice by the time Commit
    // decides whether this stop is reported. Commit also fills in the event's frame.
    stop_events_.push_back({std::move(e), s->start_frame, s->start_reported});
  }
  Release(*s);
  return true;
}

void Mixer::StopAll() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].in_use) Stop({i, slots_[i].generation});
}

bool Mixer::StopAfter(VoiceHandle voice, double seconds) {
  Slot* s = Find(voice);
  if (!s) return false;
  s->stop_after = seconds > 0 ? seconds : 0;  // NaN fails the comparison too
  // Before the start is committed, Commit reads stop_after while building the Start command; only
  // a committed voice needs a separate StopAt.
  s->stop_changed = s->committed;
  s->stop_order = ++stops_scheduled_;
  return true;
}

bool Mixer::SetVolume(VoiceHandle voice, float volume) {
  Slot* s = Find(voice);
  if (!s) return false;
  // Only the request changes here. Commit compares it with what was last sent, so several changes
  // in one frame become one command, and a change undone before the commit sends nothing.
  s->request.volume = std::clamp(volume, 0.0f, 1.0f);
  return true;
}

bool Mixer::SetMute(VoiceHandle voice, bool mute) {
  Slot* s = Find(voice);
  if (!s) return false;
  s->request.mute = mute;
  return true;
}

bool Mixer::SetLoop(VoiceHandle voice, bool loop) {
  Slot* s = Find(voice);
  if (!s) return false;
  s->request.loop = loop;
  return true;
}

bool Mixer::IsPlaying(VoiceHandle voice) const {
  const Slot* s = Find(voice);
  if (!s) return false;
  return !s->committed || play_head() < SilentFrom(*s);
}

double Mixer::Position(VoiceHandle voice) const {
  const Slot* s = Find(voice);
  if (!s || !s->committed) return 0;
  const int64_t head = std::min(play_head(), SilentFrom(*s));
  if (head <= s->start_frame) return 0;
  const int64_t length = s->request.clip->frames();
  const int64_t elapsed = head - s->start_frame;
  // For a 1000-frame loop started at 500, a head at 2700 gives 2200 % 1000 = 200. At the end of a
  // non-looping clip the remainder would fall back to 0, so the full length is used.
  const int64_t position = head == s->end_frame ? length : elapsed % length;
  return static_cast<double>(position) / kSampleRate;
}

void Mixer::Raise(VoiceEventKind kind, const Slot& s, int64_t frame) {
  events_.push_back({kind, s.request.source, s.request.clip->name(), s.request.group->name(), frame, s.request.volume,
                     s.request.mute, s.request.loop, s.request.owner});
}

void Mixer::LoadQueuedClips() {
  for (Slot& s : slots_)
    if (s.in_use && !s.committed) s.request.clip->Load();
}

void Mixer::Commit(int64_t frame) {
  LoadQueuedClips();  // nothing left to do when the frame's commit has done it already
  frame = std::max(frame, commit_frame_);
  commit_frame_ = frame;
  // Only Stop queues commands between commits, so nothing else is stamped here. Since commit
  // frames never decrease, the renderer's waiting list stays in frame order, which it relies on by
  // checking only the head.
  for (MixCommand& c : outgoing_) c.frame = frame;  // the stops issued this frame
  // A delayed voice stopped before this commit sounded only if it began before it (the render side
  // drops the rest silently), so only then does it get its start and stop events.
  for (PendingStop& stop : stop_events_) {
    // With a commit at 4000, a delayed start at 5000 is skipped, while one at 3900 gets its Start
    // at 3900 and its Stop at 4000. A voice whose Start was already raised gets its Stop
    // regardless.
    if (!stop.start_reported && stop.start_frame >= frame) continue;
    if (!stop.start_reported) {
      VoiceEvent start = stop.event;
      start.kind = VoiceEventKind::Start;
      start.frame = stop.start_frame;
      events_.push_back(std::move(start));
    }
    stop.event.frame = frame;
    events_.push_back(std::move(stop.event));
  }
  stop_events_.clear();
  // Scheduled stops this commit reaches come next, as stops called this frame would.
  RetireScheduledStops(frame);

  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.in_use) continue;
    const float gain = GainOf(s);
    const int64_t length = s.request.clip->frames();
    if (!s.committed) {
      s.committed = true;
      s.start_frame = SaturatingAdd(frame, FramesIn(s.request.delay_seconds));
      s.end_frame = s.request.loop ? kNever : SaturatingAdd(s.start_frame, length);
      s.stop_frame = s.stop_after < 0 ? kNever : SaturatingAdd(s.start_frame, FramesIn(s.stop_after));
      s.stop_changed = false;
      earliest_stop_ = std::min(earliest_stop_, s.stop_frame);
      MixCommand c;
      c.kind = MixCommand::Kind::Start;
      c.voice = VoiceId(i);
      c.frame = s.start_frame;
      c.gain = gain;
      c.loop = s.request.loop;
      c.clip = s.request.clip;
      // Counts starts, not clips, since several voices may share one. The count lasts until
      // Collect gets the reference back, so Holds stays true while a stopped voice is still
      // fading.
      ++sent_[c.clip.get()];
      c.stop_frame = s.stop_frame;
      outgoing_.push_back(std::move(c));
    } else {
      if (s.stop_changed) {
        // The render side may already be past the frame asked for: no earlier than this commit, as a Stop.
        s.stop_changed = false;
        // A start at 48000 with 0.5 s gives 72000; if this commit is at 80000, the stop moves to
        // 80000.
        s.stop_frame = std::max(frame, SaturatingAdd(s.start_frame, FramesIn(s.stop_after)));
        earliest_stop_ = std::min(earliest_stop_, s.stop_frame);
        MixCommand c;
        c.kind = MixCommand::Kind::StopAt;
        c.voice = VoiceId(i);
        c.frame = frame;
        c.stop_frame = s.stop_frame;
        outgoing_.push_back(std::move(c));
      }
      // The gain includes the groups, so a group's volume or mute change reaches its voices
      // through this comparison.
      if (gain != s.sent_gain)
        outgoing_.push_back({MixCommand::Kind::SetGain, VoiceId(i), frame, gain, false, nullptr});
      if (s.request.loop != s.sent_loop) {
        outgoing_.push_back({MixCommand::Kind::SetLoop, VoiceId(i), frame, 0, s.request.loop, nullptr});
        // Turning looping off lets the lap in progress finish (a lap starting on this frame plays whole).
        const int64_t laps = frame <= s.start_frame ? 1 : (frame - s.start_frame) / length + 1;
        // Start 1000, length 400, commit 1900: 900 / 400 + 1 = 3 laps, so the end is 2200. A
        // commit at exactly 1800 also gives 2200.
        s.end_frame = s.request.loop ? kNever : s.start_frame + laps * length;
        earliest_stop_ = std::min(earliest_stop_, s.stop_frame);  // a stop past the old end may count now
      }
      // Compares the voice's own volume and mute, so group and loop changes raise no Change event.
      if (s.start_reported && (s.request.volume != s.sent_volume || s.request.mute != s.sent_mute))
        Raise(VoiceEventKind::Change, s, frame);
    }
    s.sent_gain = gain;
    s.sent_loop = s.request.loop;
    s.sent_volume = s.request.volume;
    s.sent_mute = s.request.mute;
    // A delayed voice stays unreported until a later commit reaches its start; a stop on or before
    // the start frame keeps it silent here.
    if (!s.start_reported && s.start_frame <= frame && s.start_frame < s.stop_frame) {
      s.start_reported = true;
      Raise(VoiceEventKind::Start, s, s.start_frame);
    }
  }
  // Stops that fall within this commit of voices that began in it.
  RetireScheduledStops(frame);

  {
    std::lock_guard lock(mailbox_mutex_);
    // An empty mailbox means the render side took the last batch, so a swap is enough. Otherwise
    // the commands are appended, keeping a voice's Start ahead of its later commands.
    if (mailbox_.empty()) {
      mailbox_.swap(outgoing_);
    } else {
      for (MixCommand& c : outgoing_) mailbox_.push_back(std::move(c));
    }
  }
  outgoing_.clear();
  RaiseEvents();
}

void Mixer::RetireScheduledStops(int64_t frame) {
  // Cheap exit for the usual commit. The bound may be too early, which costs one scan, but must
  // never be too late, or a stop would be missed.
  if (frame < earliest_stop_) return;
  due_stops_.clear();
  earliest_stop_ = kNever;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.in_use || !s.committed) continue;
    // A stop on the very frame the clip ends is not taken here; Collect reports that voice with
    // End instead.
    if (s.stop_frame <= frame && s.stop_frame < s.end_frame) due_stops_.push_back(i);
    else if (s.stop_frame < s.end_frame) earliest_stop_ = std::min(earliest_stop_, s.stop_frame);
  }
  if (due_stops_.empty()) return;
  // The scan found them in slot order, which says nothing about the order the stops were scheduled
  // in.
  std::sort(due_stops_.begin(), due_stops_.end(),
            [this](uint32_t a, uint32_t b) { return slots_[a].stop_order < slots_[b].stop_order; });
  for (uint32_t i : due_stops_) {
    Slot& s = slots_[i];
    // A stop on or before the start frame cut the voice before it sounded (the render side drops it).
    if (s.start_reported || s.start_frame < s.stop_frame) {
      if (!s.start_reported) Raise(VoiceEventKind::Start, s, s.start_frame);
      Raise(VoiceEventKind::Stop, s, s.stop_frame);
    }
    Release(s);
  }
}

void Mixer::Collect() {
  const int64_t head = play_head();
  // The render side can run past the last commit (a stalled frame loop), past a scheduled stop too.
  RetireScheduledStops(head);
  for (Slot& s : slots_) {
    if (!s.in_use || !s.committed || s.end_frame > head) continue;
    // A voice can begin and end between two commits; its Start is raised here so that it still
    // precedes the End.
    if (!s.start_reported) Raise(VoiceEventKind::Start, s, s.start_frame);
    Raise(VoiceEventKind::End, s, s.end_frame);
    Release(s);
  }
  {
    std::lock_guard lock(mailbox_mutex_);
    // Leaves returned_ empty, which Render waits for before handing over more clips.
    returned_.swap(to_free_);
  }
  for (const auto& clip : to_free_) {
    auto it = sent_.find(clip.get());
    // Entries go before the references are dropped: a leftover key could match a new clip
    // allocated at the same address.
    if (it != sent_.end() && --it->second == 0) sent_.erase(it);
  }
  to_free_.clear();  // the clips' last references may go here, on the frame-loop thread
  const int64_t dropped = dropped_.load(std::memory_order_acquire);
  if (dropped > dropped_reported_) {
    Log::Warning("Mixer: " + std::to_string(dropped - dropped_reported_) +
                 " voices could not start because the render side was full");
    dropped_reported_ = dropped;
  }
  RaiseEvents();
}

bool Mixer::Holds(const AudioClip& clip) const {
  // Covers clips the render side may still read after their slot was released; the loop below adds
  // voices not yet committed.
  if (sent_.count(&clip)) return true;
  for (const Slot& s : slots_)
    if (s.in_use && s.request.clip.get() == &clip) return true;
  return false;
}

void Mixer::RaiseEvents() {
  if (events_.empty()) return;
  std::vector<VoiceEvent> events;
  // A handler may call the mixer and cause more events to be queued; iterating a local list keeps
  // this loop valid.
  events.swap(events_);
  for (const VoiceEvent& e : events) on_voice_event.Raise(e);
}

void Mixer::Render(float* out, int frames) {
  // If the lock is taken, commands and finished clips simply wait for the next call.
  if (mailbox_mutex_.try_lock()) {
    if (!mailbox_.empty()) mailbox_.swap(incoming_);
    // Swapping only into an empty list keeps clip references from coming back to this thread;
    // until Collect empties it, they gather in the renderer.
    if (returned_.empty()) returned_.swap(renderer_.retired());
    mailbox_mutex_.unlock();
  }
  renderer_.Receive(incoming_);
  renderer_.Render(out, frames);
  dropped_.store(renderer_.dropped(), std::memory_order_release);
  rendered_.store(renderer_.clock(), std::memory_order_release);
}

}  // namespace engine
