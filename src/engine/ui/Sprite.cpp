// Sprite loading: only the PNG header is read here; the renderer uploads the pixels.
#include "engine/ui/Sprite.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {

std::shared_ptr<Sprite> ReadPngSprite(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  if (in.gcount() != std::streamsize(head.size())) return nullptr;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != kSignature[i]) return nullptr;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return nullptr;
  auto be32 = [&](int at) {
    return int(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]);
  };
  auto sprite = std::make_shared<Sprite>();
  sprite->path = path;
  sprite->width = be32(16);
  sprite->height = be32(20);
  if (sprite->width <= 0 || sprite->height <= 0) return nullptr;
  return sprite;
}

std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path) {
  if (path.empty()) return nullptr;
  if (auto known = resources.Load<Sprite>(path)) return known->width > 0 ? known : nullptr;
  auto sprite = ReadPngSprite(std::string(path));
  if (!sprite) {
    Log::Error("Sprite not found or not a PNG: " + std::string(path));
    // An empty entry remembers the failure, so a missing picture is reported once, not every frame.
    resources.AddAsset<Sprite>(std::string(path), std::make_shared<Sprite>());
    return nullptr;
  }
  resources.AddAsset<Sprite>(std::string(path), sprite);
  return sprite;
}

}  // namespace engine
