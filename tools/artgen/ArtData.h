// The designer's art data (content/art/*.json): theme colours and stage numbers, performer colours,
// props and body shapes per role, and picture sizes. Loading checks every field it reads.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/Math.h"

namespace artgen {

using engine::Color;

// A problem in the art data; the message names the file, the entry and the field.
class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One theme's look: stage colours, whether the stage light is on, the speaker's tempo, its decoration.
struct ThemeArt {
  std::string theme;
  std::string decor;  // "sun", "moon", "candy", "candles", "planets" or "fireflies"
  Color sky_top, sky_bottom, floor, floor_dark, accent, accent2, glow;
  Color creature, creature_accent, speaker_body, button, glyph;
  bool light = true;
  double speaker_bpm = 100;
};

// Body numbers of one role: size in skeleton units, round or boxy, mouth size.
struct RoleShape {
  bool round = true;
  double width = 120, height = 140;
  double mouth_width = 30, mouth_height = 14;
  double arm_length = 40;
};

// How one theme dresses its cast: body colours pulled towards `tint`, something on the head (for those
// whose head is free) and an outfit, in the theme's `trim` colour.
struct Costume {
  Color tint;
  double tint_amount = 0;  // 0 keeps each performer's own colour, 1 is the tint alone
  Color trim;
  std::string headwear;                         // "cap", "headlamp", "bow", "candle", "helmet" or "mushroom"
  std::string outfit;                           // "neckerchief", "vest", "sprinkles", "sheet", "belt" or "leaves"
  std::map<std::string, std::string> features;  // art name -> the feature it wears in this theme instead of its own
};

// A performer's own outline where its role's would make it a near-twin of another.
struct BodyOverride {
  bool has_shape = false, round = true;
  double width = 0, height = 0;  // 0 keeps the role's
};

// Picture sizes in pixels.
struct Sizes {
  int icon = 160;
  int figure_width = 260;
  int figure_height = 320;
  int figure_floor = 24;  // skeleton units between the figure's feet and the picture's bottom edge
  // Pixels per skeleton unit of the muted figure: the stage's skeleton scale over 100, so the picture's
  // native size is the live figure's size. figure_width, _height and _floor are in skeleton units.
  double figure_scale = 0.8;
  double atlas_scale = 1.25;  // texels per skeleton unit of the painted skeletons' atlases
  int button = 160;
  int slot_button = 96;       // a slot control's whole picture (its touch target)
  int slot_button_disc = 96;  // the round button drawn in its middle
  int marker = 48;
};

// Everything read from content/art.
struct ArtData {
  std::map<std::string, ThemeArt> themes;
  std::map<std::string, Color> colors;       // art name -> body colour
  std::map<std::string, std::string> props;  // art name -> prop ("hat", "leaves", ...); absent: none
  std::map<std::string, RoleShape> roles;
  std::map<std::string, Costume> costumes;      // theme -> its cast's costume
  std::map<std::string, BodyOverride> bodies;   // art name -> its own outline
  std::map<std::string, std::string> features;  // art name -> ears, cat, bunny, horns, fin, tuft, spikes or puff
  Color standby_grey;
  Sizes sizes;

  // The theme's look; throws ArtError when the theme has none.
  const ThemeArt& Theme(const std::string& theme) const;
  // The body shape of a role; throws ArtError when the role has none.
  const RoleShape& Role(const std::string& role) const;
  // The body colour of an art name; throws ArtError when it has none.
  Color ColorOf(const std::string& name) const;
  // The prop of an art name, "" when it carries none.
  std::string PropOf(const std::string& name) const;
  // The role's shape with the art name's own outline applied.
  RoleShape ShapeOf(const std::string& name, const std::string& role) const;
  // The silhouette feature of an art name, "" when it has none.
  // The feature a performer wears in a theme: its costume's choice, else its own ("" for none).
  std::string FeatureOf(const std::string& name, const std::string& theme) const;
  // The theme's costume; throws ArtError when the theme has none.
  const Costume& CostumeOf(const std::string& theme) const;
};

// Parses themes.json text into `art`; `file` names it in errors.
void ParseThemes(const std::string& text, const std::string& file, ArtData& art);
// Parses performers.json text into `art`; `file` names it in errors.
void ParsePerformers(const std::string& text, const std::string& file, ArtData& art);
// Reads themes.json and performers.json from `folder`.
ArtData LoadArtData(const std::string& folder);

// "#rrggbb" or "#rrggbbaa" as a colour; false when the text is not one.
bool ParseHexColor(const std::string& text, Color& out);

}  // namespace artgen
