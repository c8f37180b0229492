// The installation identifier lives outside the Save folder, so deleting the saves keeps it and files
// written later still unscramble with the same key.
#include "game/data/InstallationId.h"

#include <cstdio>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace {

bool IsHexId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    id += part;
  }
  return id;
}

}  // namespace

std::string LoadOrCreateInstallationId(const std::filesystem::path& data_folder) {
  std::filesystem::path file = data_folder / "installation-id";
  std::string error;
  if (engine::FileRead read = engine::ReadFileBounded(file, 4096, data_folder); read.ok() && IsHexId(read.bytes))
    return read.bytes;
  std::string id = NewId();
  if (!engine::ReplaceFile(file, id, error, {.durable = true, .within = data_folder}))
    engine::Log::Error("The installation identifier cannot be kept (" + error +
                       "); save files of this run will not read back in the next one");
  return id;
}
