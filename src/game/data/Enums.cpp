/*
 * Converts between enumerators and their names through three tables in which the position of a
 * name is the numeric value of its member. Going from value to name is a bounds-checked index, and
 * going from name to value is a linear scan whose position is cast back to the enumeration. The
 * public functions only pick the table for their type, so a new member needs its name at the
 * matching position here.
 */
#include "game/data/Enums.h"

#include <array>
#include <cctype>

namespace {

constexpr std::array<std::string_view, 7> kThemes = {"none",   "Theme1", "Theme2", "Theme3",
                                                     "Theme4", "Theme5", "Theme6"};
constexpr std::array<std::string_view, 2> kMusic = {"None", "bgm"};
// Order must follow ESound exactly: "H_Blue1" sits at position 32 because H_Blue1 is 32. A list
// shorter than the declared size still compiles and leaves empty names at the end.
constexpr std::array<std::string_view, 63> kSounds = {
    "None",    "click",   "blue1",   "blue2",   "Brown",   "Green",     "Grey1",     "Grey2",     "Hat1",
    "Hat2",    "mint1",   "mint2",   "Navi1",   "Navi2",   "Orange",    "Pc1",       "Pc2",       "Pin",
    "Pink1",   "Pink2",   "Purple1", "Purple2", "Red",     "robot",     "Sun",       "sun2",      "Tree1",
    "Tree2",   "UFO",     "White",   "Yellow1", "Yellow2", "H_Blue1",   "H_Blue2",   "H_Brown",   "H_Green",
    "H_Grey1", "H_Grey2", "H_Hat1",  "H_Hat2",  "H_Mint1", "H_Mint2",   "H_Navi0",   "H_Navi2",   "H_Orange",
    "H_Pc1",   "H_Pc2",   "H_Pin",   "H_Pink1", "H_Pink2", "H_Purple1", "H_Purple2", "H_Red",     "H_Robot",
    "H_Sun1",  "H_Sun2",  "H_Tree1", "H_Tree2", "H_UFO",   "H_White1",  "H_White2",  "H_Yellow1", "H_Yellow2"};

template <class E, size_t N>
std::string_view Name(const std::array<std::string_view, N>& names, E value) {
  int i = static_cast<int>(value);
  // The signed check also covers values cast from arbitrary integers: a ThemeEnum holding 7 or -1
  // gives an empty view.
  return (i >= 0 && i < int(N)) ? names[i] : std::string_view();
}

template <class E, size_t N>
std::optional<E> Find(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char is required because std::tolower is undefined for negative values
  // other than EOF.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::span<const std::string_view> ThemeNames() { return kThemes; }
std::span<const std::string_view> SoundNames() { return kSounds; }
std::span<const std::string_view> MusicNames() { return kMusic; }

std::string_view NameOf(ThemeEnum value) { return Name(kThemes, value); }
std::string_view NameOf(ESound value) { return Name(kSounds, value); }
std::string_view NameOf(EMusic value) { return Name(kMusic, value); }

std::optional<ThemeEnum> ThemeFromName(std::string_view name) { return Find<ThemeEnum>(kThemes, name); }
std::optional<ESound> SoundFromName(std::string_view name) { return Find<ESound>(kSounds, name); }
std::optional<EMusic> MusicFromName(std::string_view name) { return Find<EMusic>(kMusic, name); }

// No two sound names differ only in case, so the first match is the sole one: "SUN2" gives sun2,
// 25.
std::optional<ESound> SoundFromNameIgnoreCase(std::string_view name) {
  for (size_t i = 0; i < kSounds.size(); ++i)
    if (EqualsIgnoreCase(kSounds[i], name)) return static_cast<ESound>(i);
  return std::nullopt;
}
