// The house advertisements the game's simulated ad networks serve: for each theme a poster (the
// full-screen creative), a banner, an MREC and an icon, drawn in the theme's colours, plus the small
// ad-choices logo and the list (ads/creatives.json) that names them with their texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "artgen/ArtData.h"
#include "artgen/Raster.h"

namespace artgen {

// One theme to advertise: its look and its card's title.
struct HouseAdTheme {
  std::string theme;
  std::string title;
};

struct HouseAds {
  std::vector<std::pair<std::string, Canvas>> pictures;  // path under the output folder, picture
  std::string list_json;                                 // ads/creatives.json
};

// The themes' card titles from the catalogue's text, in card order; throws ArtError (naming `file`)
// when it has no cards.
std::vector<HouseAdTheme> ReadHouseAdThemes(const std::string& catalogue_text, const std::string& file);

// Draws every picture and writes the list. Throws ArtError for a theme without a look.
HouseAds DrawHouseAds(const ArtData& art, const std::vector<HouseAdTheme>& themes);

}  // namespace artgen
