// The enumerations that name themes, sound clips and music clips. Member names are part of the data
// contract: audio clips and catalogue entries are matched to members by name.
#pragma once

#include <optional>
#include <span>
#include <string_view>

enum class ThemeEnum : int { none = 0, Theme1 = 1, Theme2 = 2, Theme3 = 3, Theme4 = 4, Theme5 = 5, Theme6 = 6 };

enum class EMusic : int { None = 0, bgm = 1 };

enum class ESound : int {
  None = 0,
  click = 1,
  blue1 = 2,
  blue2 = 3,
  Brown = 4,
  Green = 5,
  Grey1 = 6,
  Grey2 = 7,
  Hat1 = 8,
  Hat2 = 9,
  mint1 = 10,
  mint2 = 11,
  Navi1 = 12,
  Navi2 = 13,
  Orange = 14,
  Pc1 = 15,
  Pc2 = 16,
  Pin = 17,
  Pink1 = 18,
  Pink2 = 19,
  Purple1 = 20,
  Purple2 = 21,
  Red = 22,
  robot = 23,
  Sun = 24,
  sun2 = 25,
  Tree1 = 26,
  Tree2 = 27,
  UFO = 28,
  White = 29,
  Yellow1 = 30,
  Yellow2 = 31,
  H_Blue1 = 32,
  H_Blue2 = 33,
  H_Brown = 34,
  H_Green = 35,
  H_Grey1 = 36,
  H_Grey2 = 37,
  H_Hat1 = 38,
  H_Hat2 = 39,
  H_Mint1 = 40,
  H_Mint2 = 41,
  H_Navi0 = 42,
  H_Navi2 = 43,
  H_Orange = 44,
  H_Pc1 = 45,
  H_Pc2 = 46,
  H_Pin = 47,
  H_Pink1 = 48,
  H_Pink2 = 49,
  H_Purple1 = 50,
  H_Purple2 = 51,
  H_Red = 52,
  H_Robot = 53,
  H_Sun1 = 54,
  H_Sun2 = 55,
  H_Tree1 = 56,
  H_Tree2 = 57,
  H_UFO = 58,
  H_White1 = 59,
  H_White2 = 60,
  H_Yellow1 = 61,
  H_Yellow2 = 62
};

// Every member of each enumeration, in value order.
std::span<const std::string_view> ThemeNames();
std::span<const std::string_view> SoundNames();
std::span<const std::string_view> MusicNames();

// The member's name ("Theme3", "H_Navi0", "bgm"); "" for a value outside the enumeration.
std::string_view NameOf(ThemeEnum value);
std::string_view NameOf(ESound value);
std::string_view NameOf(EMusic value);

// The member with exactly this name, or nothing.
std::optional<ThemeEnum> ThemeFromName(std::string_view name);
std::optional<ESound> SoundFromName(std::string_view name);
std::optional<EMusic> MusicFromName(std::string_view name);

// The member whose name equals this one ignoring letter case ("h_blue1" gives H_Blue1), or nothing.
std::optional<ESound> SoundFromNameIgnoreCase(std::string_view name);
