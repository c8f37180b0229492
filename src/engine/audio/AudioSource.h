// A component that plays one clip through the engine's mixer: clip, loop, mute, volume, output group,
// Play / PlayDelayed / Stop, whether it is playing and where. Disabling or destroying it stops its voice.
// Commands take effect at the frame's audio commit, so sources played in one frame are sample-locked.
// The setters reach a playing voice; fields written through reflection (BindFields, --set) apply from
// the next Play.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
  MIXSTAGE_COMPONENT(AudioSource, "AudioSource")

 public:
  // The clip; when only the designer field "clip" (a resource path) is set, it is loaded from the
  // engine's resources on first use. A clip set in code is not copied by Instantiate unless it can
  // be loaded again by its name.
  std::shared_ptr<AudioClip> clip();
  void set_clip(std::shared_ptr<AudioClip> clip);

  // Whether the clip starts over when it ends.
  bool loop() const { return loop_; }
  // Takes effect on a playing voice too (turning it off lets the current lap finish).
  void set_loop(bool loop);
  // Whether the source is muted.
  bool mute() const { return mute_; }
  // Muting silences the voice but keeps it playing; unmuting resumes where the clip has got to.
  void set_mute(bool mute);
  // The source's volume in [0, 1], before its groups'.
  float volume() const { return volume_; }
  // Clamped to [0, 1]; a playing voice glides to it within one mix block.
  void set_volume(float volume);
  // The mixer group to route to, by name; empty or unknown (warned at Play) means master.
  const std::string& output_group() const { return output_group_; }
  void set_output_group(std::string group) { output_group_ = std::move(group); }
  // Whether the source plays as soon as it is enabled.
  bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool on) { play_on_awake_ = on; }
  // Who holds the source, carried into the voice events of the plays from now on (a voice keeps the
  // owner it started with).
  const VoiceOwner& voice_owner() const { return voice_owner_; }
  void set_voice_owner(VoiceOwner owner) { voice_owner_ = std::move(owner); }

  // Restarts the clip from its beginning at this frame's commit (stopping what was playing).
  // On a disabled source or without a clip or mixer: a warning and nothing plays.
  void Play();
  // Like Play, starting exactly round(seconds x 48000) output frames after this frame's commit.
  void PlayDelayed(double seconds);
  // Like PlayDelayed, and the voice's 5 ms stop fade begins exactly round(stop_after x 48000) output
  // frames after the frame it begins on (Mixer::StopAfter), inside whichever mix block holds it.
  void PlayDelayed(double seconds, double stop_after);
  // Fades the voice out over 5 ms from this frame's commit.
  void Stop();
  // True from Play on: while a delayed start is pending and while the clip plays (muted or looping
  // too); false after Stop, once a scheduled stop has been reached or a non-looping clip has ended.
  bool IsPlaying() const;
  // The position in the clip in seconds at the mixer's play head.
  double time() const;
  // The voice playing now (or the last one); stale once it has ended.
  VoiceHandle voice() const { return voice_; }

  void Fields(FieldVisitor& visitor) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Mixer* FindMixer() const;
  // Queues a play after the delay, stopped `stop_after` seconds after it begins when that is not
  // negative (not the lifecycle Start hook).
  void Launch(double delay_seconds, double stop_after = -1);

  std::string clip_path_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1;
  std::string output_group_;
  bool play_on_awake_ = false;
  VoiceOwner voice_owner_;
  VoiceHandle voice_;
};

}  // namespace engine
