// A named mixer group: a volume and mute applied to every voice routed to it and to its child groups.
// Groups are made and owned by the Mixer; frame-loop thread only.
#pragma once

#include <string>

namespace engine {

class Mixer;

class MixerGroup {
 public:
  // The name sources route by.
  const std::string& name() const { return name_; }
  // The group this one feeds into; null only for the master group.
  MixerGroup* parent() const { return parent_; }
  // The group's own volume, before its parents'.
  float volume() const { return volume_; }
  // Sets the group's volume, clamped to [0, 1]; playing voices follow at the next commit.
  void SetVolume(float volume);
  // Whether the group itself is muted.
  bool mute() const { return mute_; }
  // Mutes the group; its voices keep playing silently (their position keeps advancing).
  void SetMute(bool mute);
  // The gain this group and all its parents apply together (0 when any of them is muted).
  float EffectiveGain() const;

 private:
  friend class Mixer;
  MixerGroup(std::string name, MixerGroup* parent) : name_(std::move(name)), parent_(parent) {}

  std::string name_;
  MixerGroup* parent_;
  float volume_ = 1;
  bool mute_ = false;
};

}  // namespace engine
