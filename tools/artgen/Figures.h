// The skeletons the generator writes, as documents in our skeleton JSON format: performers whose
// verse animations follow their verse events, the slots' idle creatures and the stage speakers.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "artgen/ArtData.h"
#include "artgen/Verse.h"

namespace artgen {

// Who a performer is: its art name, role, look, and whether it is drawn muted (grey, eyes closed).
struct PerformerLook {
  std::string name;
  std::string role;
  Color body;
  std::string prop;  // "" for none
  RoleShape shape;
  bool standby = false;
  Color standby_grey;
  std::string feature;   // a silhouette feature on the head ("" for none): ears, cat, bunny, ..., puff
  bool dressed = false;  // wears `costume`
  Costume costume;
};

// A performer with "Sound_1" and "Sound_2" (one cycle each, moving on `verse1` and `verse2`) and "idle".
nlohmann::json PerformerSkeleton(const PerformerLook& look, const std::vector<VerseEvent>& verse1,
                                 const std::vector<VerseEvent>& verse2, double cycle_seconds);

// The verse animation alone (for tests and reuse): named `name`, one cycle long.
nlohmann::json VerseAnimation(const std::string& name, const PerformerLook& look, const std::vector<VerseEvent>& events,
                              double cycle_seconds);

// A slot's idle creature in the theme's colours, with "idle" and "idle_1" ... "idle_8".
nlohmann::json SlotIdleSkeleton(const ThemeArt& theme);

// Every speaker's "Play" pumps kSpeakerBeats beats at kSpeakerBaseBpm; the stage plays it at the
// theme's speaker_bpm through the speakers' time scale (speaker_bpm / kSpeakerBaseBpm).
inline constexpr int kSpeakerBeats = 8;
inline constexpr double kSpeakerBaseBpm = 100;

// A speaker in the theme's colours with "Idle" and "Play"; in "Play" the cones pump on every beat.
nlohmann::json SpeakerSkeleton(const ThemeArt& theme);

// Colour as "#rrggbbaa", as the skeleton format reads it.
std::string HexColor(Color color);

}  // namespace artgen
