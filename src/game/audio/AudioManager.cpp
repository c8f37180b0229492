// Channel pools, clip tables and mute switches of the audio manager.
#include "game/audio/AudioManager.h"

#include <optional>
#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Resources.h"

namespace Framework {
namespace {

using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

// A clip list as designer data: a JSON array of resource paths, each loaded through the engine's
// resources (a WAV file under the content folder once the clip loader is installed).
class ClipListField final : public engine::JsonField {
 public:
  // Keeps a reference to the manager's list, so Set changes that list directly; the adapter must
  // not outlive it.
  ClipListField(ClipList& clips, std::string_view what) : clips_(clips), what_(what) {}

  engine::Json Get() const override {
    engine::Json paths = engine::Json::array();
    // An entry without a clip is written as null, so the other entries keep their positions.
    for (const auto& clip : clips_) paths.push_back(clip ? engine::Json(clip->name()) : engine::Json());
    return paths;
  }

  // Throws nlohmann::json::exception for anything but an array of texts. A path that loads nothing is
  // logged and left out, and then named in a thrown std::invalid_argument (so a scene file that
  // lists it is refused) after the others are kept.
  void Set(const engine::Json& value) override {
    // The conversion comes first: if it throws, the manager's list is still untouched.
    const auto paths = value.get<std::vector<std::string>>();
    engine::Engine* engine = engine::Engine::TryCurrent();
    ClipList loaded;
    std::string missing;
    for (const std::string& path : paths) {
      // Without a current engine nothing can be loaded, so each path then counts as missing.
      std::shared_ptr<engine::AudioClip> clip = engine ? engine->resources().Load<engine::AudioClip>(path) : nullptr;
      if (!clip) {
        engine::Log::Error("AudioManager: no audio clip at '" + path + "' for the list of " + std::string(what_) +
                           " clips; it is left out.");
        // Collects the missing paths, quoted and separated by commas, so that one exception names
        // them all.
        missing += (missing.empty() ? "'" : ", '") + engine::ClipForMessage(path) + "'";
        continue;
      }
      loaded.push_back(std::move(clip));
    }
    // The old list is replaced as a whole, never appended to, and before the throw below, so the
    // clips that did load stay usable.
    clips_ = std::move(loaded);
    if (!missing.empty()) throw std::invalid_argument("missing resource " + missing);
  }

 private:
  ClipList& clips_;
  std::string_view what_;
};

// Maps each clip to the member named exactly like it. Returns nothing, after logging why, when a clip
// is missing, not named after a member, or named like an earlier one.
template <class Key>
std::optional<std::map<Key, std::shared_ptr<engine::AudioClip>>> BuildTable(
    const ClipList& clips, std::optional<Key> (*from_name)(std::string_view), std::string_view what,
    std::string_view enum_name) {
  // The table is built aside and returned only when complete, so a single bad entry rejects the
  // whole list and no caller sees half a table.
  std::map<Key, std::shared_ptr<engine::AudioClip>> table;
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto& clip = clips[i];
    if (!clip) {
      engine::Log::Error("AudioManager: entry " + std::to_string(i) + " of the list of " + std::string(what) +
                         " clips has no clip.");
      return std::nullopt;
    }
    const std::string name(ClipKeyName(*clip));
    const std::optional<Key> key = from_name(name);
    if (!key) {
      engine::Log::Error("AudioManager: the " + std::string(what) + " clip '" + name +
                         "' is not named exactly after a member of " + std::string(enum_name) + ".");
      return std::nullopt;
    }
    // emplace keeps the first clip and reports false when the key is already present, which is how
    // a duplicate is noticed.
    if (!table.emplace(*key, clip).second) {
      engine::Log::Error("AudioManager: the " + std::string(what) + " clip '" + name +
                         "' appears twice in the list of " + std::string(what) + " clips.");
      return std::nullopt;
    }
  }
  return table;
}

// Scans in creation order, so the lowest free index is reused first. A channel must be neither
// playing nor borrowed: a borrowed one stays reserved even while it is silent.
template <class Channel>
Channel* FirstFree(const std::vector<std::unique_ptr<Channel>>& pool) {
  for (const auto& channel : pool)
    if (!channel->IsPlay && !channel->IsBorrow) return channel.get();
  return nullptr;
}

}  // namespace

void AudioManager::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_musicAudioMixerGroup", _musicAudioMixerGroup);
  visitor.Field("_soundAudioMixerGroup", _soundAudioMixerGroup);
  // The lists hold loaded clips while the data holds resource paths, so they pass through an
  // adapter instead of a plain Field.
  ClipListField music(_musicClipList, "music");
  visitor.VisitJson("_musicClipList", music);
  ClipListField sound(_soundClipList, "sound");
  visitor.VisitJson("_soundClipList", sound);
  visitor.Field("_maxMusicChannel", _maxMusicChannel);
  visitor.Field("_maxSoundChannel", _maxSoundChannel);
}

void AudioManager::Start() { EnsureClipTables(); }

// Runs from Start and again from each play, so a sound requested before this component's first
// frame still finds its clip.
void AudioManager::EnsureClipTables() {
  if (_clipTablesBuilt) return;
  // Set before building, so a broken list is logged once and not again at each play. Lists changed
  // after this point no longer reach the tables.
  _clipTablesBuilt = true;
  BuildClipTables();
}

void AudioManager::OnDestroy() {
  // The timers' callbacks point into the channels, so none may fire once the manager is being torn
  // down.
  for (auto& channel : _musicChannels) channel->_autoStopTween.Kill();
  for (auto& channel : _soundChannels) channel->_autoStopTween.Kill();
}

void AudioManager::BuildClipTables() {
  // A broken music list leaves the sound table empty too: designers see one error and fix the data.
  auto music = BuildTable<EMusic>(_musicClipList, &MusicFromName, "music", "EMusic");
  if (!music) return;
  // Stored before the sound list is examined, so a broken sound list still leaves the music
  // playable.
  _musicClipDic = std::move(*music);
  auto sound = BuildTable<ESound>(_soundClipList, &SoundFromName, "sound", "ESound");
  if (!sound) return;
  _soundClipDic = std::move(*sound);
}

AudioChannel<ESound>* AudioManager::PlaySound(ESound soundKey, float volume, float delay, bool isLoop,
                                              bool isSetTimeStop, float timeStop) {
  EnsureClipTables();
  AudioChannel<ESound>* channel = GetFreeSoundChannel();
  std::shared_ptr<engine::AudioClip> clip = GetSoundAudioClip(soundKey);
  // A missing clip is logged but still played as silence, so the caller gets a valid channel. With
  // a delay of 0.5 and neither loop nor time limit, that channel is freed after 0.5 seconds.
  if (!clip)
    engine::Log::Error("Sound clip '" + std::string(NameOf(soundKey)) + "' is not found in the list of sound clips.");
  // The current mute switch is passed in, because the channel sets its source's mute flag anew at
  // each play.
  channel->Play(soundKey, std::move(clip), volume, _isMuteSound, isLoop, isSetTimeStop, timeStop, delay);
  return channel;
}

AudioChannel<EMusic>* AudioManager::PlayMusic(EMusic musicKey, float volume) {
  EnsureClipTables();
  AudioChannel<EMusic>* channel = GetFreeMusicChannel();
  std::shared_ptr<engine::AudioClip> clip = GetMusicAudioClip(musicKey);
  if (!clip)
    engine::Log::Error("Music clip '" + std::string(NameOf(musicKey)) + "' is not found in the list of music clips.");
  // Music loops and has no time limit, so no timer is armed: the channel stays taken until
  // something stops it.
  channel->Play(musicKey, std::move(clip), volume, _isMuteMusic, true, false, 0, 0);
  return channel;
}

// Stops all channels with this key, since one sound may overlap itself. Idle channels keep their
// last key and are stopped again too, which raises their Generation but reports no event.
void AudioManager::StopSound(ESound soundKey) {
  for (auto& channel : _soundChannels)
    if (channel->AudioKey == soundKey) channel->Stop();
}

// Play keys may repeat, so the search ends at the first match in creation order.
void AudioManager::StopSound(std::string_view playKey) {
  for (auto& channel : _soundChannels) {
    if (channel->PlayKey != playKey) continue;
    channel->Stop();
    return;
  }
}

// Borrowed channels are stopped as well, but stay borrowed; their holders can notice it by the
// changed Generation.
void AudioManager::StopAllSound() {
  for (auto& channel : _soundChannels) channel->Stop();
}

void AudioManager::StopMusic(EMusic musicKey) {
  for (auto& channel : _musicChannels) {
    if (channel->AudioKey != musicKey) continue;
    channel->Stop();
    return;
  }
}

void AudioManager::StopMusic(std::string_view playKey) {
  for (auto& channel : _musicChannels) {
    if (channel->PlayKey != playKey) continue;
    channel->Stop();
    return;
  }
}

bool AudioManager::IsSoundPlaying(ESound soundKey) const {
  // The key alone is not enough, as it outlives the playback. A sound still waiting for its delay,
  // muted, or cut at its time limit counts as playing until its channel is stopped.
  for (const auto& channel : _soundChannels)
    if (channel->AudioKey == soundKey && channel->IsPlay) return true;
  return false;
}

void AudioManager::SetIsMuteMusic(bool mute) {
  // An unchanged switch returns early, which leaves alone any mute flag set directly on a single
  // channel.
  if (mute == _isMuteMusic) return;
  _isMuteMusic = mute;
  for (auto& channel : _musicChannels) channel->SetIsMute(mute);
}

void AudioManager::SetIsMuteSound(bool mute) {
  if (mute == _isMuteSound) return;
  _isMuteSound = mute;
  for (auto& channel : _soundChannels) channel->SetIsMute(mute);
}

// Never returns null: when no channel is free, the pool grows by one.
AudioChannel<EMusic>* AudioManager::GetFreeMusicChannel() {
  if (auto* channel = FirstFree(_musicChannels)) return channel;
  return CreateNewMusicChannel();
}

AudioChannel<ESound>* AudioManager::GetFreeSoundChannel() {
  if (auto* channel = FirstFree(_soundChannels)) return channel;
  return CreateNewSoundChannel();
}

engine::AudioSource* AudioManager::AddSource(const std::string& group) {
  // The group is made on demand so routing works without a mixer set up by hand.
  if (engine::Audio* audio = engine::Audio::Find(engine()); audio && !group.empty()) audio->mixer().CreateGroup(group);
  // Each channel gets a source of its own on the manager's node, so overlapping playbacks do not
  // share volume, mute or clip.
  auto* source = node()->AddComponent<engine::AudioSource>();
  source->set_output_group(group);
  return source;
}

AudioChannel<EMusic>* AudioManager::CreateNewMusicChannel() {
  // The size before the push becomes the channel's index: 0 for the first, 1 for the second.
  // Channels are never removed here, so an index keeps naming the same one.
  const int index = static_cast<int>(_musicChannels.size());
  _musicChannels.push_back(
      std::make_unique<AudioChannel<EMusic>>(AddSource(_musicAudioMixerGroup), index, &OnChannelEvent.get()));
  // The maximum is a warning level, not a cap. With a maximum of 2, the third channel logs the
  // error and is still returned.
  if (static_cast<int>(_musicChannels.size()) > _maxMusicChannel)
    engine::Log::Error("Maximum music channels reached. Please decrease the number of music channels.");
  return _musicChannels.back().get();
}

AudioChannel<ESound>* AudioManager::CreateNewSoundChannel() {
  const int index = static_cast<int>(_soundChannels.size());
  _soundChannels.push_back(
      std::make_unique<AudioChannel<ESound>>(AddSource(_soundAudioMixerGroup), index, &OnChannelEvent.get()));
  if (static_cast<int>(_soundChannels.size()) > _maxSoundChannel)
    engine::Log::Error("Maximum sound channels reached. Please decrease the number of sound channels.");
  // The pool owns the channel through a unique_ptr, so the returned pointer stays valid when the
  // vector grows.
  return _soundChannels.back().get();
}

std::shared_ptr<engine::AudioClip> AudioManager::GetMusicAudioClip(EMusic musicKey) const {
  // Looks only at the finished table, so EnsureClipTables has to run first; a key without a clip
  // gives null.
  auto found = _musicClipDic.find(musicKey);
  return found == _musicClipDic.end() ? nullptr : found->second;
}

std::shared_ptr<engine::AudioClip> AudioManager::GetSoundAudioClip(ESound soundKey) const {
  auto found = _soundClipDic.find(soundKey);
  return found == _soundClipDic.end() ? nullptr : found->second;
}

AudioChannel<EMusic>* AudioManager::BorrowMusicChannel() {
  AudioChannel<EMusic>* channel = GetFreeMusicChannel();
  // Borrowing only reserves the channel and starts nothing. The flag keeps it from other plays
  // until it is returned, even between the holder's own playbacks.
  channel->IsBorrow = true;
  return channel;
}

AudioChannel<ESound>* AudioManager::BorrowSoundChannel() {
  AudioChannel<ESound>* channel = GetFreeSoundChannel();
  channel->IsBorrow = true;
  return channel;
}

void AudioManager::ReturnMusicChannel(AudioChannel<EMusic>* channel) {
  // Returning does not stop the sound: a channel still playing remains taken through IsPlay and
  // becomes free when that playback is stopped. Null is accepted and ignored.
  if (channel) channel->IsBorrow = false;
}

void AudioManager::ReturnSoundChannel(AudioChannel<ESound>* channel) {
  if (channel) channel->IsBorrow = false;
}

}  // namespace Framework
