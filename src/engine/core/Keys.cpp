/*
 * Maps Key values to text and back: keys before the letters use a table indexed by enum value,
 * letters an offset from Key::A.
 */
#include "engine/core/Keys.h"

#include <array>

namespace engine {
namespace {

// Must follow the order of Key from None to Space, since the index is the enum value.
constexpr std::array<std::string_view, 11> kNamed = {"",      "Left",   "Right",  "Up",        "Down", "Tab",
                                                     "Enter", "Escape", "Delete", "Backspace", "Space"};
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::string_view KeyName(Key key) {
  const size_t k = size_t(key);
  if (k < kNamed.size()) return kNamed[k];
  const size_t letter = k - size_t(Key::A);
  return letter < kLetters.size() ? kLetters.substr(letter, 1) : std::string_view();
}

std::optional<Key> KeyFromName(std::string_view name) {
  // Starts past None, so empty text finds no key.
  for (size_t k = 1; k < kNamed.size(); ++k)
    if (kNamed[k] == name) return Key(k);
  if (name.size() == 1)
    if (size_t letter = kLetters.find(name[0]); letter != std::string_view::npos) return Key(size_t(Key::A) + letter);
  return std::nullopt;
}

}  // namespace engine
