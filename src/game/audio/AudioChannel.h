// One pooled audio channel: an audio source lent to a caller for one playback at a time, with the
// play key that names that playback and the real-time timer that ends it. A timed playback's sound is
// cut by the mixer on its exact output sample; the timer only marks the cut for the channel's
// observers, on the frame it comes due. Frame-loop thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/tween/TweenManager.h"
#include "game/data/Enums.h"

namespace Framework {

// A fresh play key: a number in [0, 2147483646] from the engine-wide generator (so a seeded run
// repeats its keys), in lowercase hexadecimal without leading zeros. Keys may repeat.
std::string NewPlayKey();

// What happened to a channel: a playback began, was stopped (the channel is free again), or a timed
// playback reached its limit (the sound is cut, the holder still has the channel).
enum class AudioChannelEventKind { Play, Stop, Cut };

// "play", "stop" or "cut".
std::string_view AudioChannelEventKindName(AudioChannelEventKind kind);

// One channel change, for observers such as the simulator's trace. The views live only during the raise.
struct AudioChannelEvent {
  AudioChannelEventKind kind = AudioChannelEventKind::Play;
  bool music = false;         // music pool, else sound pool
  std::string_view key;       // the member name of the channel's key ("click", "bgm")
  int channel = -1;           // the channel's index in its pool (creation order)
  float volume = 1;           // the source's volume at the time
  bool mute = false;          // the source's mute flag at the time
  bool loop = false;          // whether the playback repeats
  double delay = 0;           // seconds before the clip starts (plays only)
  std::string_view play_key;  // the playback's key
};

// The observer list channels report to.
using AudioChannelEvents = engine::Event<const AudioChannelEvent&>;

// The name a clip is matched to a key by: its name after the last "/" and without a ".wav" or ".ogg"
// ending, so a clip loaded from the resource path "audio/click" is "click". Letter case is kept.
std::string_view ClipKeyName(const engine::AudioClip& clip);

template <class T>
class AudioChannel {
 public:
  // Wraps a source; `index` and `events` (may be null) only serve reporting. The channel must not
  // outlive the engine whose tweens time it.
  explicit AudioChannel(engine::AudioSource* source, int index = -1, const AudioChannelEvents* events = nullptr)
      : Source(source), index_(index), events_(events) {}
  // Cancels a pending timer: it would call back into this channel.
  ~AudioChannel() { _autoStopTween.Kill(); }
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;

  // Key of the current or last playback; a new one is drawn at every Play.
  std::string PlayKey;
  // Key of the clip last started here.
  T AudioKey{};
  // Taken by a playback: set by Play, cleared only by Stop.
  bool IsPlay = false;
  // The channel's own output; a holder may set its volume directly.
  engine::Handle<engine::AudioSource> Source;
  // Lent out: never handed to a play while set.
  bool IsBorrow = false;
  // Counts the channel's playbacks and stops: a holder that remembers it at its play still owns the
  // channel exactly while it reads the same, so a stop by someone else (StopAllSound, a key's stop)
  // and the next caller's play are both seen, even when a play key repeats.
  uint64_t Generation = 0;
  // The last armed auto-stop timer (inactive once it fired or was cancelled).
  engine::TweenHandle _autoStopTween;

  // The mute flag of the source; muting keeps the playback running silently.
  bool IsMute() const { return Source && Source->mute(); }
  // Sets the source's mute flag (a no-op once the source is gone).
  void SetIsMute(bool mute) {
    if (Source) Source->set_mute(mute);
  }

  // Starts `clip` after `delay` seconds and marks the channel taken. A timed play (isSetTimeStop) has
  // its source stopped `delay` + `stopAfter` seconds from now but stays taken until Stop; a looping play
  // runs until Stop; any other play frees the channel `delay` + the clip's length from now, or after
  // `delay` alone when there is no clip. A timer still pending from an earlier playback is cancelled,
  // so it cannot cut this one.
  void Play(T audioKey, std::shared_ptr<engine::AudioClip> clip, float volume, bool isMute, bool isLoop,
            bool isSetTimeStop, float stopAfter, float delay) {
    PlayKey = NewPlayKey();
    ++Generation;
    IsPlay = true;
    AudioKey = audioKey;
    _autoStopTween.Kill();
    // The mixer counts a negative delay as none; the timers must agree (NaN counts as 0 too).
    const double start_delay = std::max(0.0, double(delay));
    const double limit = std::max(0.0, double(stopAfter));
    const double length = clip ? clip->length_seconds() : 0.0;
    if (engine::AudioSource* source = Source.get()) {
      const bool has_clip = clip != nullptr;
      source->set_clip(std::move(clip));
      source->set_loop(isLoop);
      source->set_mute(isMute);
      source->set_volume(volume);
      source->set_voice_owner({index_, PlayKey});
      // Without a clip there is nothing to start; what played before must still end.
      if (!has_clip) source->Stop();
      else if (isSetTimeStop) source->PlayDelayed(start_delay, limit);
      else source->PlayDelayed(start_delay);
    }
    Report(AudioChannelEventKind::Play, isLoop, start_delay);
    if (isSetTimeStop) {
      _autoStopTween = Timer(start_delay + limit, [this] { Cut(); });
    } else if (!isLoop) {
      _autoStopTween = Timer(start_delay + length, [this] { Stop(); });
    }
  }

  // Frees the channel: not taken, source stopped, pending timer cancelled.
  void Stop() {
    const bool was_playing = IsPlay;
    IsPlay = false;
    ++Generation;
    if (engine::AudioSource* source = Source.get()) source->Stop();
    _autoStopTween.Kill();
    if (was_playing) Report(AudioChannelEventKind::Stop, false, 0);
  }

 private:
  // A timed play's limit: the mixer silences the voice on the limit's own sample (stopping it here
  // would land on a frame boundary, early or late); the channel stays with its holder.
  void Cut() { Report(AudioChannelEventKind::Cut, false, 0); }

  // A one-shot real-time timer owned by the source, so it dies with it.
  engine::TweenHandle Timer(double seconds, std::function<void()> callback) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return {};
    return engine->tweens().DelayedCall(seconds, std::move(callback), /*realtime=*/true, Source.get());
  }

  void Report(AudioChannelEventKind kind, bool loop, double delay) const {
    if (!events_ || events_->size() == 0) return;
    AudioChannelEvent event;
    event.kind = kind;
    event.music = std::is_same_v<T, EMusic>;
    event.key = NameOf(AudioKey);
    event.channel = index_;
    event.volume = Source ? Source->volume() : 0.0f;
    event.mute = IsMute();
    event.loop = loop;
    event.delay = delay;
    event.play_key = PlayKey;
    events_->Raise(event);
  }

  int index_;
  const AudioChannelEvents* events_;
};

}  // namespace Framework
