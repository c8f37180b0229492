// The mixer: voices, mixer groups and one absolute 64-bit output-frame clock at 48 kHz stereo.
//
// Every command issued during a frame (play, stop, volume, mute, loop) is queued and stamped with the
// same output frame when the frame's audio commit runs (Commit), so sources started in one frame begin
// on the same sample and a delayed start begins exactly round(delay * 48000) frames after that frame.
// A scheduled stop (StopAfter) is counted from the voice's start frame in the same way and applied by
// the render side inside the mix block that holds it, so a timed sound ends on its exact sample
// whatever the frame rate.
//
// Threads: the frame-loop thread owns the voice table, groups, queued commands and events, and calls
// everything except Render. The rendering thread (the SDL callback, or the frame loop itself for the
// offline back-end) calls only Render, which owns the render side (sample positions, gains, limiter).
// The two meet in a mutex-guarded mailbox (commands one way, finished clips the other) and two atomic
// counters; Render only ever try-locks, so the callback never waits for the frame loop.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixCommand.h"
#include "engine/audio/MixRenderer.h"
#include "engine/audio/MixerGroup.h"
#include "engine/core/Event.h"

namespace engine {

// Names one voice. The generation changes whenever a slot is reused, so a stale handle never
// reaches the voice that took its place; a default handle names no voice.
struct VoiceHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool valid() const { return generation != 0; }
  friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

// Who holds a source that several callers take turns on (a pooled channel): its index among the
// holder's sources and the key of the use that started the voice. Unset: index -1, key "".
struct VoiceOwner {
  int index = -1;
  std::string key;
};

// What to play and how.
struct PlayRequest {
  std::shared_ptr<const AudioClip> clip;
  MixerGroup* group = nullptr;  // null: the master group
  float volume = 1;             // clamped to [0, 1]
  bool mute = false;
  bool loop = false;
  double delay_seconds = 0;  // counted from this frame's commit; negative counts as 0
  std::string source;        // who asked (a node path), reported in voice events
  VoiceOwner owner;          // who holds the source, reported in voice events
};

enum class VoiceEventKind { Start, Stop, End, Change };

// A play, stop, natural end or volume / mute change, with the output frame it happened on.
struct VoiceEvent {
  VoiceEventKind kind = VoiceEventKind::Start;
  std::string source;
  std::string clip;
  std::string group;
  int64_t frame = 0;
  float volume = 1;
  bool mute = false;
  bool loop = false;
  VoiceOwner owner;  // as the play request gave it
};

std::string_view VoiceEventKindName(VoiceEventKind kind);

class Mixer {
 public:
  // The output format: 48 kHz, interleaved stereo float.
  static constexpr int kSampleRate = kAudioSampleRate;
  static constexpr int kChannels = 2;
  // At most this many voices play at once; Play beyond it logs a warning and returns no voice.
  static constexpr int kMaxVoices = 128;
  // Frames a volume or mute change glides over, and a stop fades over (5 ms).
  static constexpr int kGainRampFrames = MixRenderer::kGainRampFrames;
  static constexpr int kStopRampFrames = MixRenderer::kStopRampFrames;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // --- frame-loop thread ---

  // Queues a voice to start at this frame's commit (plus the delay). Returns no voice and logs a
  // warning when the clip is missing or empty or every voice is in use.
  VoiceHandle Play(PlayRequest request);
  // Queues a fade to silence over 5 ms from this frame's commit; the handle is dead from now on.
  // A voice whose start is still queued or pending never sounds. False for a stale handle.
  bool Stop(VoiceHandle voice);
  // Stops every voice.
  void StopAll();
  // Schedules the voice's stop `seconds` after the frame it begins on: the 5 ms fade starts exactly
  // round(seconds x 48000) output frames after its start, inside whatever mix block holds that frame,
  // so it does not depend on when frames commit. Works before and after the start is committed; a
  // later call replaces the earlier one; a stop on or before the start frame means the voice never
  // sounds; negative or NaN seconds count as 0. The voice raises its Stop event (stamped with that
  // frame) at the first commit that reaches it, or after rendering past it, and its handle is dead
  // from then on. False for a stale handle.
  bool StopAfter(VoiceHandle voice, double seconds);
  // Queue changes of a playing voice, applied at this frame's commit; false for a stale handle.
  bool SetVolume(VoiceHandle voice, float volume);
  bool SetMute(VoiceHandle voice, bool mute);
  bool SetLoop(VoiceHandle voice, bool loop);
  // True while the handle names a live voice: from Play, through a pending delay, while the clip
  // plays (looping or muted too) and until Stop, a scheduled stop's frame or the end of a
  // non-looping clip.
  bool IsPlaying(VoiceHandle voice) const;
  // The voice's position in its clip in seconds at the play head; 0 before it begins or when stale.
  double Position(VoiceHandle voice) const;
  // Voices with live handles (playing or pending).
  int active_voices() const;

  // The master group; every other group feeds into it.
  MixerGroup& master() { return *groups_.front(); }
  // Makes a group under `parent` (null: master). An existing name returns that group unchanged.
  MixerGroup* CreateGroup(const std::string& name, MixerGroup* parent = nullptr);
  // The group of that name, or null.
  MixerGroup* FindGroup(std::string_view name) const;

  // Reads or decodes the clips of the voices queued since the last commit, on this thread: the audio
  // thread never waits for a file or a decoder, and a voice stopped before its commit never costs its
  // clip's decoding. The frame's commit calls it before it picks the output frame, so the time it
  // takes cannot make a start late.
  void LoadQueuedClips();
  // Stamps every queued command with `frame` (delayed starts with frame + delay), hands them to the
  // render side and raises start, stop and change events. Frames never go backwards: an earlier
  // frame than the last commit is taken as the last commit.
  void Commit(int64_t frame);
  // After rendering: retires voices whose clip has ended (raising End events), frees the clips the
  // render side is done with, and warns about starts the render side had to drop.
  void Collect();
  // Whether a voice, playing or queued, holds the clip, or the render side may still read it: only a
  // clip this is false for may give its samples back (AudioClip::Unload). Frame-loop thread.
  bool Holds(const AudioClip& clip) const;
  // The output frame of the last commit.
  int64_t commit_frame() const { return commit_frame_; }
  // The output frame rendered so far (what the render side has produced).
  int64_t play_head() const { return rendered_.load(std::memory_order_acquire); }

  // Raised on the frame-loop thread at the end of Commit and Collect; a handler may call the mixer.
  Event<const VoiceEvent&> on_voice_event;

  // --- rendering thread ---

  // Renders the next `frames` frames as interleaved stereo float into `out` (2 * frames floats).
  void Render(float* out, int frames);
  // Switches the master limiter off (or on again): the voices' plain sum comes out, beyond [-1, 1]
  // where it goes there. The game never does; it is there to measure the mix without the limiter.
  void set_limiting(bool on) { renderer_.set_limiting(on); }

 private:
  // The frame-loop side's record of one voice.
  struct Slot {
    uint32_t generation = 0;
    bool in_use = false;
    bool committed = false;       // its start has been sent to the render side
    bool start_reported = false;  // its Start event has been raised
    PlayRequest request;
    int64_t start_frame = 0;
    int64_t end_frame = 0;      // where a non-looping clip ends; INT64_MAX while looping
    double stop_after = -1;     // seconds from the start to a scheduled stop; negative: none
    bool stop_changed = false;  // scheduled after the start was committed: the render side must hear of it
    int64_t stop_frame = 0;     // once committed: the scheduled stop's frame; INT64_MAX when none
    uint64_t stop_order = 0;    // when the stop was scheduled, so stops due together report in that order
    float sent_gain = 0;
    bool sent_loop = false;
    bool sent_mute = false;
    float sent_volume = 0;
  };

  Slot* Find(VoiceHandle voice);
  const Slot* Find(VoiceHandle voice) const;
  uint64_t VoiceId(uint32_t slot) const;
  float GainOf(const Slot& s) const;
  // The frame the slot's sound ends on: its clip's end or its scheduled stop, whichever comes first.
  int64_t SilentFrom(const Slot& s) const { return std::min(s.end_frame, s.stop_frame); }
  // Retires every committed voice whose scheduled stop frame is at or before `frame` and before its
  // clip's end, raising Stop events in the order the stops were scheduled.
  void RetireScheduledStops(int64_t frame);
  void Raise(VoiceEventKind kind, const Slot& s, int64_t frame);
  void Release(Slot& s);
  void RaiseEvents();

  // Frame-loop thread.
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<std::unique_ptr<MixerGroup>> groups_;
  std::vector<MixCommand> outgoing_;
  std::vector<std::shared_ptr<const AudioClip>> to_free_;
  // Clips handed to the render side in starts, by how many starts not yet returned from it.
  std::map<const AudioClip*, int> sent_;
  int64_t commit_frame_ = 0;
  int64_t dropped_reported_ = 0;
  uint64_t stops_scheduled_ = 0;
  int live_voices_ = 0;  // slots in use, so a play need not count them
  // No committed voice has a scheduled stop before this frame (it may be earlier than the earliest
  // there is, never later), so commits before it need not look for one.
  int64_t earliest_stop_ = std::numeric_limits<int64_t>::max();
  std::vector<uint32_t> due_stops_;  // scratch of RetireScheduledStops
  struct PendingStop {
    VoiceEvent event;
    int64_t start_frame;
    bool start_reported;
  };
  std::vector<PendingStop> stop_events_;  // stops issued this frame, raised with the commit's frame
  std::vector<VoiceEvent> events_;        // waiting to be raised once the voice table is consistent

  // Shared, under mailbox_mutex_.
  std::mutex mailbox_mutex_;
  std::vector<MixCommand> mailbox_;
  std::vector<std::shared_ptr<const AudioClip>> returned_;

  // Render thread.
  MixRenderer renderer_;
  std::vector<MixCommand> incoming_;

  // Written by the render thread, read by the frame-loop thread.
  std::atomic<int64_t> rendered_{0};
  std::atomic<int64_t> dropped_{0};
};

}  // namespace engine
