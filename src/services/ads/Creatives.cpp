// The creatives list, read like every outside document: bounded, each problem one line.
#include "services/ads/Creatives.h"

#include "engine/core/JsonRead.h"
#include "engine/platform/Files.h"

namespace services {
namespace {

using Json = nlohmann::json;

// Turns the JSON list of house advertisements into a CreativeBook. LoadCreatives reads the file
// within a size limit, parses it, checks its shape and builds each creative on top of Plain.
// Trouble with the document, or an entry that is not an object, gives up the whole list for one
// plain creative; a picture that leads outside the folder costs only that picture. Either way a
// line goes into `errors`.
constexpr const char* kListFile = "ads/creatives.json";

Creative Plain() {
  Creative c;
  c.id = "house";
  c.headline = "MixStage";
  c.body = "Mix your own band";
  c.call_to_action = "Play";
  c.advertiser = "MixStage";
  return c;
}

// Splits "#RRGGBB" into channels by shifting: "#3366CC" gives 0x33, 0x66 and 0xCC, that is 0.2,
// 0.4 and 0.8, with alpha fixed at 1. Six digits at most reach stoul, so the number fits an
// unsigned long.
engine::Color ParseHex(const std::string& hex, engine::Color fallback) {
  if (hex.size() != 7 || hex[0] != '#') return fallback;
  try {
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return {float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f, 1};
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

CreativeBook LoadCreatives(const std::filesystem::path& content_folder, std::vector<std::string>& errors) {
  CreativeBook book;
  const std::filesystem::path file = content_folder / kListFile;
  auto fallback = [&](const std::string& why) {
    errors.push_back(file.string() + ": " + why + "; the advertisements show plain creatives");
    // Assigning the list, not appending, throws away the creatives already read, so a bad third
    // entry also drops the first two.
    book.creatives = {Plain()};
    return book;
  };
  const engine::FileRead read = engine::ReadFileBounded(file, engine::kLargestSettings, content_folder);
  if (!read.ok()) {
    if (read.missing()) return fallback("cannot be read");
    // The reader's message goes in as it stands, without the file name that `fallback` puts in
    // front.
    errors.push_back(read.error + "; the advertisements show plain creatives");
    book.creatives = {Plain()};
    return book;
  }
  std::string error;
  std::optional<Json> doc = engine::ParseJsonBounded<Json>(read.bytes, error);
  if (!doc) return fallback(error);
  if (!doc->is_object() || !doc->contains("creatives") || !(*doc)["creatives"].is_array() ||
      (*doc)["creatives"].empty())
    return fallback("needs a non-empty \"creatives\" list");
  // A picture is drawn only from inside the content folder; one that leads elsewhere is left out.
  auto inside = [&](const std::string& name) -> std::string {
    const std::filesystem::path picture = content_folder / name;
    if (std::string why = content_folder.empty() ? "" : engine::LeavesFolder(picture, content_folder); !why.empty()) {
      errors.push_back(file.string() + ": " + why + "; the picture is left out");
      return "";
    }
    return picture.string();
  };
  auto path = [&](const Json& entry, const char* field) -> std::string {
    if (!entry.contains(field) || !entry[field].is_string() || entry[field].get<std::string>().empty()) return "";
    return inside(entry[field].get<std::string>());
  };
  for (size_t i = 0; i < (*doc)["creatives"].size(); ++i) {
    const Json& entry = (*doc)["creatives"][i];
    if (!entry.is_object()) return fallback("creatives[" + std::to_string(i) + "] must be an object");
    // Starting from Plain means a text that is missing or not a string keeps the house wording,
    // and an entry without an id is called "house".
    Creative c = Plain();
    for (auto [field, target] :
         {std::pair{"id", &c.id}, std::pair{"headline", &c.headline}, std::pair{"body", &c.body},
          std::pair{"call_to_action", &c.call_to_action}, std::pair{"advertiser", &c.advertiser}})
      if (entry.contains(field) && entry[field].is_string()) *target = entry[field].get<std::string>();
    c.color = ParseHex(entry.value("color", std::string()), c.color);
    c.poster = path(entry, "poster");
    c.banner = path(entry, "banner");
    c.mrec = path(entry, "mrec");
    c.icon = path(entry, "icon");
    book.creatives.push_back(std::move(c));
  }
  // Read last, so a list that fell back to the plain creative has no logo.
  if (doc->contains("ad_choices") && (*doc)["ad_choices"].is_string())
    book.ad_choices = inside((*doc)["ad_choices"].get<std::string>());
  return book;
}

}  // namespace services
