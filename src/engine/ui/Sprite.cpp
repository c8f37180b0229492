// Sprite loading: only the PNG header is read here; the renderer uploads the pixels.
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"

namespace engine {

// Turns a PNG path into a shared Sprite by checking the file's first 24 bytes. ReadPngSize does
// the checks and words the error; ReadPngSprite drops that text and keeps nothing, while
// LoadSprite logs it and stores the outcome in Resources. Both build a sprite only from a size
// that passed, so a width of 0 is free to mark a failed load.
std::optional<PictureSize> ReadPngSize(const std::string& path, std::string& error) {
  // Only a regular file of a picture's size: a FIFO or a device is refused without waiting on it.
  ReadStatus status = ReadStatus::Failed;
  std::string why;
  RegularFile file = RegularFile::Open(path, kLargestPicture, why, {}, &status);
  if (!file.is_open()) {
    if (status == ReadStatus::Missing) error = "no such file";
    else error = status == ReadStatus::Refused ? why : "cannot be read";
    return std::nullopt;
  }
  // Covers the 8-byte signature, the first chunk's length and type (4 bytes each), then width at
  // 16 and height at 20.
  std::array<unsigned char, 24> head{};
  const size_t got = file.ReadSome(0, head.data(), head.size());
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got == 0) {
    error = "the file is empty";
    return std::nullopt;
  }
  // Compares only the bytes that arrived, so a 5-byte file holding the start of a signature is
  // reported as cut short, not as another format. Zero bytes would match trivially, hence the
  // earlier test.
  const bool signed_png = std::equal(kSignature, kSignature + std::min<size_t>(got, 8), head.begin());
  if (signed_png && got < head.size()) {
    error =
        "cut short: " + std::to_string(got) + " bytes, less than a PNG's header (" + std::to_string(head.size()) + ")";
    return std::nullopt;
  }
  if (!signed_png || head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') {
    error = "not a PNG file";
    return std::nullopt;
  }
  auto be32 = [&](int at) {
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int. Bytes 0, 0, 4, 0 give 1024.
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
  };
  const uint32_t width = be32(16), height = be32(20);
  // Compared while unsigned, so a huge side is refused here and the int conversions below cannot
  // turn negative.
  if (width == 0 || height == 0 || width > uint32_t(kLargestPictureSide) || height > uint32_t(kLargestPictureSide)) {
    error = "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels (sides run from 1 to " +
            std::to_string(kLargestPictureSide) + ")";
    return std::nullopt;
  }
  return PictureSize{int(width), int(height)};
}

std::shared_ptr<Sprite> ReadPngSprite(const std::string& path) {
  std::string error;
  std::optional<PictureSize> size = ReadPngSize(path, error);
  if (!size) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->path = path;
  sprite->width = size->width;
  sprite->height = size->height;
  return sprite;
}

std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path) {
  if (path.empty()) return nullptr;
  // A width of 0 is the entry left by an earlier failure; it gives null without reading the file
  // again.
  if (auto known = resources.Load<Sprite>(path)) return known->width > 0 ? known : nullptr;
  std::string error;
  std::optional<PictureSize> size = ReadPngSize(std::string(path), error);
  if (!size) {
    Log::Error("Cannot load the sprite " + std::string(path) + ": " + error);
    // An empty entry remembers the failure, so a missing picture is reported once, not every frame.
    resources.AddAsset<Sprite>(std::string(path), std::make_shared<Sprite>());
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->path = std::string(path);
  sprite->width = size->width;
  sprite->height = size->height;
  resources.AddAsset<Sprite>(std::string(path), sprite);
  return sprite;
}

}  // namespace engine
