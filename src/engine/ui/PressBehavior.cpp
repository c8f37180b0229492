// The press state machine: held from a taken press to its release or cancel, over or off meanwhile.
#include "engine/ui/PressBehavior.h"

namespace engine {

PressBehavior::Change PressBehavior::Press(bool take) {
  *held_ = take;
  over_ = take;
  return take ? Change::Taken : Change::None;
}

PressBehavior::Change PressBehavior::Exit() {
  if (!*held_) return Change::None;
  over_ = false;
  return Change::Left;
}

PressBehavior::Change PressBehavior::Enter() {
  if (!*held_) return Change::None;
  over_ = true;
  return Change::Returned;
}

PressBehavior::Change PressBehavior::Release() {
  const bool was_held = *held_;
  *held_ = over_ = false;
  return was_held ? Change::Released : Change::None;
}

PressBehavior::Change PressBehavior::Cancel() {
  const bool was_held = *held_;
  *held_ = over_ = false;
  return was_held ? Change::Cancelled : Change::None;
}

}  // namespace engine
