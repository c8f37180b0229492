// What a pointer does to one control, kept the same way by every control that reacts to presses (a
// button's tint, a held button's growth, a palette cell's drag): a press the control takes is held
// until the pointer lets go or the control stops hearing it, and while it is held the pointer is over
// the control or has slid off. The control feeds it its pointer events and acts on the change each
// reports, so it says only how it looks or what it does, never when.
#pragma once

#include <cstdint>

namespace engine {

class PressBehavior {
 public:
  enum class Change : uint8_t {
    None,       // nothing the control shows changed
    Taken,      // a press was taken and is held, the pointer over the control
    Left,       // the pointer slid off while the press is held
    Returned,   // it slid back on
    Released,   // the held press ended where the pointer let go
    Cancelled,  // the control stopped hearing the pointer while a press was held
  };

  // Keeps the held state itself.
  PressBehavior() = default;
  // Keeps the held state in `held`, a flag of the control's own (one its designer fields list); it
  // must outlive this.
  explicit PressBehavior(bool& held) : held_(&held) {}
  PressBehavior(const PressBehavior&) = delete;
  PressBehavior& operator=(const PressBehavior&) = delete;

  // A press on the control, taken only when `take` (the control allows it now): Taken, else None. A
  // press replaces any still held (a lost release).
  Change Press(bool take);
  // The pointer left the control / came back over it: Left / Returned while a press is held.
  Change Exit();
  Change Enter();
  // The press ended, wherever the pointer was let go: Released when one was held.
  Change Release();
  // The control stopped hearing the pointer (disabled, deactivated): Cancelled when a press was held.
  Change Cancel();

  bool held() const { return *held_; }
  // Held, with the pointer over the control: when a pressed look shows.
  bool pressed() const { return *held_ && over_; }

 private:
  bool own_ = false;
  bool* held_ = &own_;
  bool over_ = false;
};

}  // namespace engine
