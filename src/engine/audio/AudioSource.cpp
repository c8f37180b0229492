// AudioSource forwards to the mixer of its engine; it keeps no audio state of its own beyond the
// voice handle, so what it reports is what the mixer will render.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"

namespace engine {

// Looks the mixer up afresh on each call rather than keeping a pointer. Null means no current
// engine or an engine without audio, so callers test the result before using it.
Mixer* AudioSource::FindMixer() const {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return nullptr;
  Audio* audio = Audio::Find(*engine);
  return audio ? &audio->mixer() : nullptr;
}

std::shared_ptr<AudioClip> AudioSource::clip() {
  // The path decides which clip is wanted: holding a clip named "audio/a" while the field says
  // "audio/b" makes the held one stale, and b is loaded here. With matching names the held clip is
  // returned without asking the resources.
  const bool stale = !clip_ || clip_->name() != clip_path_;
  if (stale && !clip_path_.empty()) {
    if (Engine* engine = Engine::TryCurrent()) {
      if (auto loaded = engine->resources().Load<AudioClip>(clip_path_)) clip_ = loaded;
    }
  }
  return clip_;
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  // Taking the clip's own name keeps clip() from finding it stale and loading over it.
  clip_path_ = clip_ ? clip_->name() : "";
}

void AudioSource::set_loop(bool loop) {
  // Stored even when there is no mixer, since Launch copies it into the next play's request.
  loop_ = loop;
  if (Mixer* mixer = FindMixer()) mixer->SetLoop(voice_, loop);
}

void AudioSource::set_mute(bool mute) {
  mute_ = mute;
  if (Mixer* mixer = FindMixer()) mixer->SetMute(voice_, mute);
}

void AudioSource::set_volume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (Mixer* mixer = FindMixer()) mixer->SetVolume(voice_, volume_);
}

void AudioSource::Play() { Launch(0); }

void AudioSource::PlayDelayed(double seconds) { Launch(seconds); }

// Launch reads a negative stop as "no stop", so -0.5 is raised to 0 and ends the voice as it
// begins instead of letting it play on.
void AudioSource::PlayDelayed(double seconds, double stop_after) { Launch(seconds, std::max(0.0, stop_after)); }

// The refusals come before anything is stopped, so a play turned down with a warning leaves the
// earlier voice running.
void AudioSource::Launch(double delay_seconds, double stop_after) {
  const std::string path = node() ? node()->Path() : std::string("?");
  if (!IsActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + path + "': cannot play a disabled audio source");
    return;
  }
  std::shared_ptr<AudioClip> source_clip = clip();
  if (!source_clip) {
    Log::Warning("AudioSource on '" + path + "': no clip to play" +
                 (clip_path_.empty() ? std::string() : " ('" + clip_path_ + "' is not a loaded clip)"));
    return;
  }
  Mixer* mixer = FindMixer();
  if (!mixer) {
    Log::Warning("AudioSource on '" + path + "': no audio output; '" + source_clip->name() + "' does not play");
    return;
  }
  // Must come before voice_ is overwritten below: that handle is this source's only hold on the
  // old voice.
  mixer->Stop(voice_);
  MixerGroup* group = nullptr;
  if (!output_group_.empty()) {
    group = mixer->FindGroup(output_group_);
    if (!group)
      Log::Warning("AudioSource on '" + path + "': no mixer group '" + output_group_ + "'; playing on master");
  }
  PlayRequest request;
  request.clip = std::move(source_clip);
  request.group = group;
  request.volume = volume_;
  request.mute = mute_;
  request.loop = loop_;
  request.delay_seconds = delay_seconds;
  request.source = path;
  request.owner = voice_owner_;
  voice_ = mixer->Play(std::move(request));
  if (stop_after >= 0) mixer->StopAfter(voice_, stop_after);
}

void AudioSource::Stop() {
  if (Mixer* mixer = FindMixer()) mixer->Stop(voice_);
  // An empty handle keeps later setters and queries from addressing the stopped voice.
  voice_ = {};
}

bool AudioSource::IsPlaying() const {
  Mixer* mixer = FindMixer();
  return mixer && mixer->IsPlaying(voice_);
}

double AudioSource::time() const {
  Mixer* mixer = FindMixer();
  return mixer ? mixer->Position(voice_) : 0.0;
}

void AudioSource::Fields(FieldVisitor& visitor) {
  // Only the path is visited, not the clip; clip() notices a changed path at its next call.
  visitor.Resource<AudioClip>("clip", clip_path_);
  visitor.Field("loop", loop_);
  visitor.Field("mute", mute_);
  visitor.Field("volume", volume_);
  visitor.Field("output_group", output_group_);
  visitor.Field("play_on_awake", play_on_awake_);
}

// Since disabling stops the voice, enabling again starts the clip over from its beginning.
void AudioSource::OnEnable() {
  if (play_on_awake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
