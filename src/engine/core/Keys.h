// Keys of a keyboard, as the window (or the simulator) reports them to the input queue: the few the
// engine names, whatever the platform's own codes are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : uint8_t {
  None,
  Left,
  Right,
  Up,
  Down,
  Tab,
  Enter,
  Escape,
  Delete,
  Backspace,
  Space,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
};

// One key going down. Releases are not reported: nothing in the game holds a key.
struct KeyEvent {
  Key key = Key::None;
  bool shift = false;   // a Shift key was held
  bool repeat = false;  // the key is held and the system repeats it
};

// "Left", "Enter", "M"; "" for None.
std::string_view KeyName(Key key);
// The key of a name KeyName gives (exact case); nothing for any other text.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
