// Finding the UI font on the desktop: fontconfig's answer for our faces, else Debian's DejaVu Sans.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <filesystem>

#include "engine/render/FontCache.h"

namespace engine {

namespace {

// The file fontconfig has for `family` (with a style, "Comfortaa:bold"), only when the match really
// is that family: fontconfig answers every request with something.
std::string MatchFamily(FcConfig* config, const std::string& request) {
  const std::string family = request.substr(0, request.find(':'));
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    FcChar8* matched = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch && matched &&
        strcasecmp(reinterpret_cast<const char*>(matched), family.c_str()) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return !found.empty() && std::filesystem::exists(found) ? found : "";
}

}  // namespace

std::string FindUiFont(const std::string& override_path) {
  if (!override_path.empty()) return std::filesystem::exists(override_path) ? override_path : "";
  std::string found;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    // A friendly rounded face first, DejaVu where it is not installed.
    for (const char* request : {"Comfortaa:bold", "DejaVu Sans"}) {
      found = MatchFamily(config, request);
      if (!found.empty()) break;
    }
    FcConfigDestroy(config);
  }
  if (!found.empty()) return found;
  const char* debian = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return std::filesystem::exists(debian) ? debian : "";
}

}  // namespace engine
