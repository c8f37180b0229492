// The installation identifier lives outside the Save folder, so deleting the saves keeps it and files
// written later still unscramble with the same key.
#include "game/data/InstallationId.h"

#include <cstdio>
#include <random>

#include "engine/core/Log.h"
#include "game/data/SaveFile.h"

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
  if (auto bytes = ReadWholeFile(file, error)) {
    std::string text(bytes->begin(), bytes->end());
    if (IsHexId(text)) return text;
  }
  std::string id = NewId();
  std::span<const uint8_t> content(reinterpret_cast<const uint8_t*>(id.data()), id.size());
  if (!WriteFileAtomically(file, content, error))
    engine::Log::Error("The installation identifier cannot be kept (" + error + "); save files of this run will not read back in the next one");
  return id;
}
