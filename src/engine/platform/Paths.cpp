// Picking and creating the persistent data folder.
#include "engine/platform/Paths.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

Paths::Paths(std::string data_dir_override) {
  if (!data_dir_override.empty()) {
    dir_ = data_dir_override;
  } else if (const char* env = std::getenv("MIXSTAGE_DATA_DIR"); env && *env) {
    dir_ = env;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir_ = std::filesystem::path(xdg) / "mixstage";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir_ = std::filesystem::path(home) / ".local" / "share" / "mixstage";
  } else {
    // No home at all (a bare service account): keep data beside the working folder.
    std::error_code ec;
    dir_ = std::filesystem::current_path(ec) / "mixstage-data";
  }
}

const std::filesystem::path& Paths::persistent_data() const {
  if (!created_) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) Log::Error("Cannot create the data folder " + dir_.string() + ": " + ec.message());
    created_ = true;
  }
  return dir_;
}

}  // namespace engine
