// The game's music and sound effects: two pools of reusable channels keyed by EMusic and ESound, the
// clip tables behind the keys, and one mute switch per pool. Frame-loop thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/EngineLocal.h"
#include "framework/MonoSingleton.h"
#include "game/audio/AudioChannel.h"
#include "game/data/Enums.h"

namespace Framework {

class AudioManager : public MonoSingleton<AudioManager> {
  MIXSTAGE_COMPONENT(AudioManager, "Framework.AudioManager")
 public:
  // Every channel's plays, stops and cuts, from every manager of the current engine; the simulator
  // traces them.
  static inline engine::EngineLocal<AudioChannelEvents> OnChannelEvent;

  // Designer fields. The clip lists are given as resource paths ("audio/click"), loaded through the
  // engine's resources when bound; each clip's name (see ClipKeyName) must be a member name.
  void Fields(engine::FieldVisitor& visitor) override;
  // The clip lists set in code; the tables are built from them on the first frame. The music clips;
  // each named after an EMusic member.
  void SetMusicClips(std::vector<std::shared_ptr<engine::AudioClip>> clips) { _musicClipList = std::move(clips); }
  // The sound clips; each named after an ESound member.
  void SetSoundClips(std::vector<std::shared_ptr<engine::AudioClip>> clips) { _soundClipList = std::move(clips); }

  // Plays a sound on a free channel (made when none is free) and returns it, never null. volume is the
  // source volume; the clip starts after `delay` seconds; isLoop repeats it until stopped; isSetTimeStop
  // cuts it `delay` + `timeStop` seconds from now, and the caller then owns the channel until it stops it.
  // A key without a clip logs an error and the channel plays nothing (and frees itself after `delay`
  // when neither looping nor timed).
  AudioChannel<ESound>* PlaySound(ESound soundKey, float volume = 1, float delay = 0, bool isLoop = false,
                                  bool isSetTimeStop = false, float timeStop = 0);
  // Plays music, always looping, on a free music channel and returns it, never null.
  AudioChannel<EMusic>* PlayMusic(EMusic musicKey, float volume = 1);

  // Stops every sound channel with this key, playing or not.
  void StopSound(ESound soundKey);
  // Stops the first sound channel whose current or last playback has this key; nothing when none has.
  void StopSound(std::string_view playKey);
  // Stops every sound channel.
  void StopAllSound();
  // Stops the first music channel (in creation order) with this key, playing or not; nothing when none has.
  void StopMusic(EMusic musicKey);
  // Stops the first music channel whose current or last playback has this key.
  void StopMusic(std::string_view playKey);
  // True when a sound channel with this key is taken (a timed play past its limit still counts).
  bool IsSoundPlaying(ESound soundKey) const;

  // The mute switches. Setting a new value mutes or unmutes every channel of the pool without stopping
  // it; later plays start with the switch as their mute flag.
  bool IsMuteMusic() const { return _isMuteMusic; }
  // Mutes or unmutes the music pool.
  void SetIsMuteMusic(bool mute);
  // The sound-effect switch.
  bool IsMuteSound() const { return _isMuteSound; }
  // Mutes or unmutes the sound pool.
  void SetIsMuteSound(bool mute);

  // The first channel of the pool neither taken nor borrowed, in creation order; a new one when none is.
  AudioChannel<EMusic>* GetFreeMusicChannel();
  AudioChannel<ESound>* GetFreeSoundChannel();
  // Adds a source to this node, routed to the pool's mixer group, and appends its channel to the pool.
  // Growing past the pool's maximum logs an error; the channel is made and used anyway.
  AudioChannel<EMusic>* CreateNewMusicChannel();
  AudioChannel<ESound>* CreateNewSoundChannel();
  // The clip of a key from the tables, or null (before the first frame the tables are empty).
  std::shared_ptr<engine::AudioClip> GetMusicAudioClip(EMusic musicKey) const;
  std::shared_ptr<engine::AudioClip> GetSoundAudioClip(ESound soundKey) const;

  // A free channel marked borrowed, for a caller that plays on it directly with the channel's Play.
  AudioChannel<EMusic>* BorrowMusicChannel();
  AudioChannel<ESound>* BorrowSoundChannel();
  // Ends the loan; the channel is not stopped.
  void ReturnMusicChannel(AudioChannel<EMusic>* channel);
  void ReturnSoundChannel(AudioChannel<ESound>* channel);

  // Every channel made so far, in creation order.
  const std::vector<std::unique_ptr<AudioChannel<EMusic>>>& music_channels() const { return _musicChannels; }
  const std::vector<std::unique_ptr<AudioChannel<ESound>>>& sound_channels() const { return _soundChannels; }

 protected:
  // Builds the clip tables, before the first update (unless a play earlier in the frame of the
  // manager's creation needed them already).
  void Start() override;
  // Channels die with the manager: their timers must not outlive them.
  void OnDestroy() override;

 private:
  void BuildClipTables();
  // Builds the tables once: the home scene's first screen plays its music as the scene is created.
  void EnsureClipTables();
  bool _clipTablesBuilt = false;
  engine::AudioSource* AddSource(const std::string& group);

  std::string _musicAudioMixerGroup = "Music";
  std::string _soundAudioMixerGroup = "Sound";
  std::vector<std::shared_ptr<engine::AudioClip>> _musicClipList;
  std::vector<std::shared_ptr<engine::AudioClip>> _soundClipList;
  int _maxMusicChannel = 1;
  int _maxSoundChannel = 50;
  std::vector<std::unique_ptr<AudioChannel<EMusic>>> _musicChannels;
  std::vector<std::unique_ptr<AudioChannel<ESound>>> _soundChannels;
  std::map<EMusic, std::shared_ptr<engine::AudioClip>> _musicClipDic;
  std::map<ESound, std::shared_ptr<engine::AudioClip>> _soundClipDic;
  bool _isMuteMusic = false;
  bool _isMuteSound = false;
};

}  // namespace Framework
