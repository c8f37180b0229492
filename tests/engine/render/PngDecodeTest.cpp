// Pictures are checked before their pixels are trusted: the header's size is bounded before anything
// is allocated for it, and a picture counts as usable only when every pixel decodes.
#include "engine/render/PngDecode.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/RenderFixture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"

namespace engine::test {
namespace {

using Bytes = std::string;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The PNG with the header's width and height replaced (the header checksum no longer matches, which
// only a full decode would notice).
Bytes WithSize(Bytes png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = char(width >> (24 - 8 * i));
    png[20 + i] = char(height >> (24 - 8 * i));
  }
  return png;
}

class PngDecodeTest : public RenderFixture {};

TEST_F(PngDecodeTest, AHeaderIsBoundedBeforeThePixelsAreDecoded) {
  const std::string good_path = WritePng("good.png", 4, 3, kRed);
  const Bytes good = ReadBytes(good_path);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* size_error;    // "" when the header is accepted
    const char* decode_error;  // "" when the picture decodes
  };
  const Case cases[] = {
      {"a small picture", good, "", ""},
      {"sixty thousand pixels a side", WithSize(good, 60000, 60000), "claims 60000 x 60000 pixels",
       "claims 60000 x 60000"},
      {"one side too long", WithSize(good, 4, kLargestPictureSide + 1), "claims 4 x 8193 pixels", "claims 4 x 8193"},
      {"no pixels", WithSize(good, 0, 3), "claims 0 x 3 pixels", "claims 0 x 3"},
      {"cut after the header", good.substr(0, 40), "", "cannot be decoded"},
      {"cut inside the header", good.substr(0, 20), "cut short: 20 bytes, less than a PNG's header (24)",
       "cut short: 20 bytes"},
      {"cut inside the signature", good.substr(0, 5), "cut short: 5 bytes", "cut short: 5 bytes"},
      {"text", "not a picture at all, not even close", "not a PNG file", "not a PNG file"},
      {"short text", "GIF89a", "not a PNG file", "not a PNG file"},
      {"empty", "", "the file is empty", "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WritePng("case.png", 1, 1, kRed);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    std::string size_error, decode_error;
    std::optional<PictureSize> size = ReadPngSize(path, size_error);
    EXPECT_EQ(size.has_value(), *c.size_error == 0);
    EXPECT_NE(size_error.find(c.size_error), std::string::npos) << size_error;
    EXPECT_EQ(PngDecodes(path, decode_error), *c.decode_error == 0);
    EXPECT_NE(decode_error.find(c.decode_error), std::string::npos) << decode_error;
  }
  std::string error;
  EXPECT_FALSE(ReadPngSize("/nonexistent/picture.png", error));
  EXPECT_EQ(error, "no such file");
  EXPECT_FALSE(PngDecodes(std::filesystem::path(good_path).parent_path().string(), error));
  EXPECT_EQ(error, "is a folder, not a regular file");
  ASSERT_TRUE(ReadPngSize(good_path, error));
  EXPECT_EQ(ReadPngSize(good_path, error)->width, 4);
}

// Both ways to a picture, a sprite by path and a raw texture, refuse it with one line each.
TEST_F(PngDecodeTest, AnOversizedPictureIsRefusedWithOneLine) {
  const std::string path = WritePng("huge.png", 4, 4, kRed);
  const Bytes huge = WithSize(ReadBytes(path), 60000, 60000);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << huge;
  LogCapture log;
  Image* image = AddImage(canvas, {0, 0}, {200, 200}, {1, 1, 1, 1});
  image->sprite = path;
  Node* raw_node = canvas->AddChild("Raw");
  raw_node->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 200});
  raw_node->AddComponent<RawImage>()->texture = path;
  renderer.Draw();
  renderer.Draw();
  ASSERT_EQ(log.Count(LogLevel::Error), 2);
  for (const LogLine& line : log.lines())
    EXPECT_NE(line.text.find("claims 60000 x 60000 pixels"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace engine::test
