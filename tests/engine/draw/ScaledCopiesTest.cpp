// Which copies of pictures at their drawn size are made and kept: one once a size holds for a second
// frame, none for sizes that change every frame or need no scaling, kept while drawn, let go after
// two seconds unused, and a copy that cannot be made is not asked for again.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/draw/ScaledCopies.h"

namespace engine {
namespace {

// Copies get refs from 100 on; `fail` makes none.
class FakeMaker final : public ScaledCopies::Maker {
 public:
  TextureRef MakeCopy(TextureRef, const PixelBox&, int w, int h) override {
    made.push_back({w, h});
    if (fail) return {};
    const TextureRef copy{next_++};
    live.insert(copy.id);
    return copy;
  }
  void FreeCopy(TextureRef copy) override { EXPECT_EQ(live.erase(copy.id), 1u) << "a copy let go twice"; }
  bool fail = false;
  std::vector<std::pair<int, int>> made;
  std::set<uint32_t> live;

 private:
  uint32_t next_ = 100;
};

constexpr TextureRef kPicture{7};
constexpr PixelBox kWhole{0, 0, 200, 100};

TEST(ScaledCopies, ASteadySizeGetsOneCopyFromItsSecondFrame) {
  FakeMaker maker;
  ScaledCopies copies(maker);
  copies.BeginFrame();
  EXPECT_FALSE(copies.Get(kPicture, kWhole, 50, 25));
  EXPECT_FALSE(copies.Get(kPicture, kWhole, 50, 25)) << "twice in one frame is still one frame";
  copies.BeginFrame();
  const TextureRef copy = copies.Get(kPicture, kWhole, 50, 25);
  EXPECT_TRUE(copy);
  copies.BeginFrame();
  EXPECT_EQ(copies.Get(kPicture, kWhole, 50, 25), copy);
  EXPECT_EQ(maker.made.size(), 1u);
  // Its own size needs no copy; nor does a picture that is none.
  copies.BeginFrame();
  EXPECT_FALSE(copies.Get(kPicture, kWhole, 200, 100));
  EXPECT_FALSE(copies.Get(TextureRef{}, kWhole, 50, 25));
  EXPECT_EQ(maker.made.size(), 1u);
}

TEST(ScaledCopies, ASizeThatChangesEveryFrameMakesNone) {
  FakeMaker maker;
  ScaledCopies copies(maker);
  for (int f = 0; f < 10; ++f) {
    copies.BeginFrame();
    EXPECT_FALSE(copies.Get(kPicture, kWhole, 50 + f, 25));
  }
  EXPECT_TRUE(maker.made.empty());
}

TEST(ScaledCopies, ACopyUnusedForTwoSecondsIsLetGoAndAFailureIsNotAskedAgain) {
  FakeMaker maker;
  {
    ScaledCopies copies(maker);
    for (int f = 0; f < 2; ++f) {
      copies.BeginFrame();
      copies.Get(kPicture, kWhole, 50, 25);
      copies.Get(kPicture, kWhole, 60, 30);
    }
    EXPECT_EQ(maker.live.size(), 2u);
    // Only one size goes on being drawn.
    for (int f = 0; f < 200; ++f) {
      copies.BeginFrame();
      copies.Get(kPicture, kWhole, 50, 25);
    }
    EXPECT_EQ(maker.live.size(), 1u);

    maker.fail = true;
    for (int f = 0; f < 5; ++f) {
      copies.BeginFrame();
      EXPECT_FALSE(copies.Get(kPicture, kWhole, 70, 35));
    }
    EXPECT_EQ(maker.made.size(), 3u);
  }
  EXPECT_TRUE(maker.live.empty()) << "copies are let go with the cache";
}

TEST(ScaledCopies, ForgettingAPictureLetsGoOfItsCopiesOnly) {
  FakeMaker maker;
  ScaledCopies copies(maker);
  constexpr TextureRef kOther{8}, kBefore{6};
  for (int f = 0; f < 2; ++f) {
    copies.BeginFrame();
    for (TextureRef picture : {kBefore, kPicture, kOther}) {
      copies.Get(picture, kWhole, 50, 25);
      copies.Get(picture, kWhole, 60, 30);
    }
  }
  ASSERT_EQ(maker.live.size(), 6u);
  copies.Forget(kPicture);
  EXPECT_EQ(maker.live.size(), 4u);
  // The others' copies are still the ones made; the forgotten picture's ref gets a new copy once its
  // size holds again.
  copies.BeginFrame();
  for (TextureRef picture : {kBefore, kOther}) EXPECT_TRUE(copies.Get(picture, kWhole, 50, 25));
  EXPECT_FALSE(copies.Get(kPicture, kWhole, 50, 25));
  EXPECT_EQ(maker.made.size(), 6u);
}

}  // namespace
}  // namespace engine
