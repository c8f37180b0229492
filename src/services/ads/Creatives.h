// The house advertisements the simulated networks serve: one per theme of the game, with its texts
// and the pictures the art generator drew (poster, banner, MREC, icon), listed in ads/creatives.json
// of the content folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace services {

struct Creative {
  std::string id;  // the theme it advertises
  std::string headline, body, call_to_action, advertiser;
  engine::Color color{0.2f, 0.2f, 0.3f, 1};  // drawn where a picture is missing
  // Picture files (absolute); empty when the creative has none of that shape.
  std::string poster, banner, mrec, icon;
};

struct CreativeBook {
  std::vector<Creative> creatives;  // never empty
  std::string ad_choices;           // the small ad-choices logo
};

// Reads `<content>/ads/creatives.json`. A missing or broken list gives one plain creative without
// pictures and a line in `errors`.
CreativeBook LoadCreatives(const std::filesystem::path& content_folder, std::vector<std::string>& errors);

}  // namespace services
