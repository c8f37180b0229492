// What a slot asks of the stage that holds it: the solo, the mute fan-out over every slot, and the
// word that its release has finished. The slot knows the stage through this alone.
#pragma once

class MidiController;

class SlotOwner {
 public:
  // The soloed sound's index; -1 without a solo.
  virtual int SoloSound() const = 0;
  virtual void SetSoloSound(int index) = 0;
  // The first slot whose last sound is the solo; null without a solo or such a slot.
  virtual MidiController* GetSoloMidi() = 0;
  // HandleMute / HandleUnMute on every slot in order.
  virtual void MuteAllMidi() = 0;
  virtual void UnMuteAllMidi() = 0;
  // A slot has released the performer of sound `index` and stands empty and settled again: the
  // palette cell may be freed and the play loop checked.
  virtual void OnSlotReleased(int index) = 0;

 protected:
  ~SlotOwner() = default;
};
