// Finding the UI font in the browser: the page packs the desktop's faces under /fonts (there is no
// fontconfig to ask), the rounded one first.
#include <filesystem>

#include "engine/render/FontCache.h"

namespace engine {

std::string FindUiFont(const std::string& override_path) {
  if (!override_path.empty()) return std::filesystem::exists(override_path) ? override_path : "";
  for (const char* packed : {"/fonts/Comfortaa-Bold.ttf", "/fonts/DejaVuSans.ttf"})
    if (std::filesystem::exists(packed)) return packed;
  return "";
}

}  // namespace engine
