// The span-filled rasteriser against the per-pixel rule it replaced (MeshLayerOracle.h), to the bit:
// awkward triangles (slivers, shared edges, off the layer, smaller than a pixel, degenerate, far
// outside the picture), every kind of fill, layers reused at other sizes, and the blend into a frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MeshLayerOracle.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/MeshLayer.h"

namespace engine {
namespace {

// Texture coordinates are fractions of the picture, since the oracle multiplies them by its width
// and height. Left out, they are 0 at each corner, so every pixel reads texel (0,0). Picture gives
// that texel alpha 0, so under a textured fill such a triangle draws nothing and only the flat
// fills colour it.
SDL_Vertex V(float x, float y, SDL_Color c, float u = 0, float v = 0) { return {{x, y}, c, {u, v}}; }

// A picture with every kind of texel: opaque, translucent, fully transparent (skipped) and a colour
// at alpha 0 (drawn as nothing).
struct Picture {
  // Texels are written premultiplied, as the oracle reads them. Rows are found through the
  // surface's pitch, because a row may be longer than w * 4 bytes.
  explicit Picture(int w = 37, int h = 23)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // At x = 1, y = 0 the first sum is 37, not a multiple of 5, so alpha is 53. Red is then 53
        // * 7 / 255 = 1, green 0 and blue 53 * 5 / 255 = 1, giving 0x35010001.
        const uint32_t a = uint32_t((x * 37 + y * 11) % 5 == 0 ? 0 : (x * 53 + y * 29) % 256);
        // Scaling by a / 255 and rounding down keeps each channel at or below alpha. Over needs
        // that: it adds source and destination without a carry check between channels.
        uint32_t p = a << 24 | (a * uint32_t(x * 7 % 256) / 255) << 16 | (a * uint32_t(y * 13 % 256) / 255) << 8 |
                     (a * uint32_t((x + y) * 5 % 256) / 255);
        // Alpha 0 but not a zero word: it gets past the oracle's `src == 0` skip and is dropped
        // only by the later alpha test. It has to come after the formula above, which it
        // overrides.
        if ((x + y) % 17 == 0) p = 0x00402010;
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch)[x] = p;
      }
  }
  // The surface belongs to this object, so the raw pointers passed to draws and stored in jobs are
  // good only while the Picture lives.
  ~Picture() { SDL_FreeSurface(surface); }
  SDL_Surface* surface;
};

// Each value leads the oracle down another path: one colour, colours interpolated per pixel, bare
// texels, texels times one colour, texels times interpolated colours. Failure messages print the
// value as a number, 0 for Flat to 4 for PictureBlended.
enum class Fill { Flat, FlatBlended, Picture, PictureTinted, PictureBlended };

// The same triangles in the colours and texture coordinates a fill asks for.
std::vector<SDL_Vertex> Colour(std::vector<SDL_Vertex> v, Fill fill) {
  // These are straight colours; the rasteriser multiplies them by alpha. The last, at alpha 3,
  // brings out rounding: 200 becomes Scale(200, 3) = 2.
  static const SDL_Color kSome[] = {{255, 40, 10, 200}, {30, 250, 90, 255}, {10, 60, 240, 90}, {200, 200, 0, 3}};
  for (size_t i = 0; i < v.size(); ++i) {
    switch (fill) {
      // Premultiplied, 200, 100 and 50 at alpha 160 become 125, 63 and 31, so a pixel covered once
      // on a clear layer is 0xA07D3F1F.
      case Fill::Flat: v[i].color = {200, 100, 50, 160}; break;
      // Neighbouring vertices differ, so the corners of a triangle never all match and the
      // oracle's uniform shortcut stays off.
      case Fill::FlatBlended: v[i].color = kSome[i % 4]; break;
      // Opaque white lets the oracle skip Modulate, so texels must arrive unchanged.
      case Fill::Picture: v[i].color = {255, 255, 255, 255}; break;
      case Fill::PictureTinted: v[i].color = {230, 120, 255, 180}; break;
      // Starting one colour later puts the opaque colour on vertex 0 and the alpha 3 one on vertex
      // 2, so the tint fades strongly across the picture.
      case Fill::PictureBlended: v[i].color = kSome[(i + 1) % 4]; break;
    }
  }
  return v;
}

// When this is false the tests pass a null picture, and the texture coordinates in the vertices go
// unused.
bool Textured(Fill fill) {
  return fill == Fill::Picture || fill == Fill::PictureTinted || fill == Fill::PictureBlended;
}

// A placeholder: Colour overwrites it in each vertex before anything is drawn.
const SDL_Color kAny{255, 255, 255, 255};

// Vertex positions are in the same frame coordinates as `bounds`, not relative to the layer's
// corner. Indices are read in threes, and the bounds may be empty.
struct Case {
  std::string name;
  SDL_Rect bounds;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

// The random pile must stay last, because the blending test fetches it with back(). The number of
// cases matters too: the reuse test steps through them by 7.
std::vector<Case> AwkwardCases() {
  // In "edges through pixel centres", 2.5 is exactly the centre of pixel 2 and 17.5 that of pixel
  // 17. The ownership rule leaves out the top and left edges and takes the bottom and right ones,
  // so columns and rows 3 to 17 are filled. The shared diagonal goes to the second triangle alone,
  // so a translucent fill does not blend twice there.
  std::vector<Case> cases = {
      {"sliver along a row",
       {0, 0, 64, 16},
       {V(0.3f, 4.4f, kAny, 0, 0), V(63.7f, 4.6f, kAny, 1, 0), V(10, 4.9f, kAny, 0.5f, 1)},
       {0, 1, 2}},
      {"sliver down a column",
       {0, 0, 16, 64},
       {V(4.5f, 0.2f, kAny, 0, 0), V(4.56f, 63, kAny, 1, 1), V(4.6f, 30, kAny, 0, 1)},
       {0, 1, 2}},
      {"long thin diagonal",
       {0, 0, 80, 80},
       {V(0, 0, kAny, 0, 0), V(79.5f, 79, kAny, 1, 1), V(79, 79.6f, kAny, 0, 1)},
       {0, 1, 2}},
      {"quad sharing a diagonal",
       {0, 0, 40, 40},
       {V(5.37f, 5, kAny, 0, 0), V(35, 7.37f, kAny, 1, 0), V(32.63f, 35, kAny, 1, 1), V(6, 30.63f, kAny, 0, 1)},
       {0, 1, 2, 0, 2, 3}},
      {"edges through pixel centres",
       {0, 0, 20, 20},
       {V(2.5f, 2.5f, kAny, 0, 0), V(17.5f, 2.5f, kAny, 1, 0), V(17.5f, 17.5f, kAny, 1, 1), V(2.5f, 17.5f, kAny, 0, 1)},
       {0, 1, 2, 2, 3, 0}},
      {"fan of shared edges",
       {0, 0, 50, 50},
       {V(25, 25, kAny, 0.5f, 0.5f), V(45, 25, kAny, 1, 0.5f), V(39, 39, kAny, 0.9f, 0.9f), V(25, 45, kAny, 0.5f, 1),
        V(11, 39, kAny, 0.1f, 0.9f), V(5, 25, kAny, 0, 0.5f)},
       {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
      {"wound the other way",
       {0, 0, 30, 30},
       {V(2.5f, 3, kAny, 0, 0), V(11, 26.6f, kAny, 0, 1), V(27, 9.2f, kAny, 1, 0)},
       {0, 1, 2}},
      {"smaller than a pixel, over a centre",
       {0, 0, 8, 8},
       {V(3.4f, 3.4f, kAny, 0, 0), V(3.7f, 3.45f, kAny, 1, 0), V(3.5f, 3.7f, kAny, 0, 1)},
       {0, 1, 2}},
      {"smaller than a pixel, missing centres",
       {0, 0, 8, 8},
       {V(3.1f, 3.1f, kAny), V(3.3f, 3.1f, kAny), V(3.2f, 3.3f, kAny)},
       {0, 1, 2}},
      {"degenerate: a line", {0, 0, 20, 20}, {V(1, 1, kAny), V(10, 10, kAny), V(19, 19, kAny)}, {0, 1, 2}},
      {"degenerate: a point",
       {0, 0, 20, 20},
       {V(5.5f, 5.5f, kAny), V(5.5f, 5.5f, kAny), V(5.5f, 5.5f, kAny)},
       {0, 1, 2}},
      {"wholly off the layer", {100, 100, 30, 30}, {V(0, 0, kAny), V(50, 0, kAny), V(0, 50, kAny)}, {0, 1, 2}},
      {"far larger than the layer",
       {10, 20, 32, 24},
       {V(-500, -400, kAny, -3, -2), V(900, -500, kAny, 4, -2), V(-500, 900, kAny, -3, 5)},
       {0, 1, 2}},
      {"partly off the left and top",
       {0, 0, 24, 24},
       {V(-7.3f, -5.1f, kAny, 0, 0), V(20.2f, -3, kAny, 1, 0), V(-2, 19.8f, kAny, 0, 1)},
       {0, 1, 2}},
      {"partly off the right and bottom",
       {0, 0, 24, 24},
       {V(6, 9, kAny, 0, 0), V(31, 12, kAny, 1, 0), V(14, 33, kAny, 0.3f, 1)},
       {0, 1, 2}},
      {"layer away from the origin",
       {300, 700, 40, 40},
       {V(301.2f, 702.7f, kAny, 0, 0), V(338.9f, 705, kAny, 1, 0.2f), V(310, 739.1f, kAny, 0.1f, 1)},
       {0, 1, 2}},
      {"negative frame positions",
       {-40, -30, 40, 40},
       {V(-39.2f, -28.6f, kAny, 0, 0), V(-2.1f, -25, kAny, 1, 0), V(-20, 8.7f, kAny, 0.5f, 1)},
       {0, 1, 2}},
      {"picture stretched past its edges",
       {0, 0, 40, 40},
       {V(1, 1, kAny, -0.6f, -0.4f), V(39, 2, kAny, 1.7f, -0.3f), V(20, 39, kAny, 0.5f, 1.9f)},
       {0, 1, 2}},
      {"picture mirrored",
       {0, 0, 40, 40},
       {V(1, 1, kAny, 1, 1), V(39, 1, kAny, 0, 1), V(39, 39, kAny, 0, 0), V(1, 39, kAny, 1, 0)},
       {0, 1, 2, 0, 2, 3}},
      {"one texel magnified",
       {0, 0, 40, 40},
       {V(0, 0, kAny, 0.5f, 0.5f), V(40, 0, kAny, 0.52f, 0.5f), V(0, 40, kAny, 0.5f, 0.53f)},
       {0, 1, 2}},
      {"picture shrunk many times",
       {0, 0, 12, 12},
       {V(0, 0, kAny, 0, 0), V(12, 0, kAny, 9, 0), V(0, 12, kAny, 0, 7)},
       {0, 1, 2}},
      {"empty layer", {5, 5, 0, 10}, {V(0, 0, kAny), V(20, 0, kAny), V(0, 20, kAny)}, {0, 1, 2}},
      {"vertices a sixteenth apart",
       {0, 0, 4, 4},
       {V(1.5f, 1.5f, kAny), V(1.5625f, 1.5f, kAny), V(1.5f, 1.5625f, kAny)},
       {0, 1, 2}},
  };
  // Many overlapping triangles at random, in both windings, some through the layer's edges.
  std::mt19937 random(7);
  // Positions reach 12 pixels past each side of the 64 x 64 layer, and texture coordinates 0.2
  // past the picture, so clipping and clamping are both exercised.
  std::uniform_real_distribution<float> at(-12.0f, 76.0f), uv(-0.2f, 1.2f);
  Case pile{"a random pile", {0, 0, 64, 64}, {}, {}};
  // Gives 40 separate triangles, three fresh vertices each.
  for (int i = 0; i < 120; ++i) {
    // C++ leaves the order of these four random draws to the compiler, so the pile may differ
    // between builds. That does no harm, as both rasterisers get the same vertices.
    pile.vertices.push_back(V(at(random), at(random), kAny, uv(random), uv(random)));
    pile.indices.push_back(i);
  }
  cases.push_back(pile);
  return cases;
}

// Meant for layers already known to differ, as it runs only when an assertion fails. An empty
// layer never enters the loop, so the width divided by below is not zero.
std::string Where(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, const SDL_Rect& bounds) {
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i]) {
      char line[120];
      // Turns the index back into a frame position: in a 40 wide layer at 300,700, index 85 is
      // column 5 of row 2, reported as 305,702.
      std::snprintf(line, sizeof line, "first difference at %d,%d: %08x, the rule gives %08x",
                    bounds.x + int(i % size_t(bounds.w)), bounds.y + int(i / size_t(bounds.w)), got[i], want[i]);
      return line;
    }
  return "sizes differ";
}

TEST(MeshLayerOracle, EveryAwkwardTriangleGivesTheRulesPixelsInEveryFill) {
  Picture picture;
  for (const Case& c : AwkwardCases())
    for (Fill fill : {Fill::Flat, Fill::FlatBlended, Fill::Picture, Fill::PictureTinted, Fill::PictureBlended}) {
      const std::vector<SDL_Vertex> v = Colour(c.vertices, fill);
      const SDL_Surface* shown = Textured(fill) ? picture.surface : nullptr;
      // The clamp matters because a negative side cast to size_t would ask for a huge buffer.
      // Zeros stand for a fully transparent layer, and an empty one must compare equal to an empty
      // vector.
      std::vector<uint32_t> want(size_t(std::max(0, c.bounds.w)) * size_t(std::max(0, c.bounds.h)), 0);
      oracle::OracleDraw(want, c.bounds, v, c.indices, shown);
      // A new layer for each pair, so a mismatch here cannot come from leftovers of an earlier
      // draw.
      MeshLayer layer;
      layer.Begin(c.bounds);
      layer.Draw(v, c.indices, shown);
      const std::vector<uint32_t> got(layer.premultiplied().begin(), layer.premultiplied().end());
      ASSERT_EQ(got, want) << c.name << ", fill " << int(fill) << ": " << Where(got, want, c.bounds);
    }
}

// As the renderer's mesh workers draw them: every case in every fill, each in a layer of its own, all
// in one batch side by side (layers reused from batch to batch) from one shared picture.
TEST(MeshLayerOracle, LayersDrawnSideBySideOnWorkersGiveTheRulesPixels) {
  Picture picture;
  struct Job {
    std::string name;
    SDL_Rect bounds;
    std::vector<SDL_Vertex> vertices;
    // Points into `cases`, which therefore has to outlive the jobs and not be resized. The
    // vertices are held by value because each fill recolours them.
    const std::vector<int>* indices;
    const SDL_Surface* picture;
  };
  const std::vector<Case> cases = AwkwardCases();
  std::vector<Job> jobs;
  for (const Case& c : cases)
    for (Fill fill : {Fill::Flat, Fill::FlatBlended, Fill::Picture, Fill::PictureTinted, Fill::PictureBlended})
      jobs.push_back({c.name + ", fill " + std::to_string(int(fill)), c.bounds, Colour(c.vertices, fill), &c.indices,
                      Textured(fill) ? picture.surface : nullptr});
  WorkerPool pool(3);
  // One layer per job, allocated before any worker starts. Adding the same shift to every j modulo
  // the size keeps the pairing one to one, so no two jobs of a batch write to the same layer.
  std::vector<MeshLayer> layers(jobs.size());
  for (int batch = 0; batch < 3; ++batch) {
    // Each batch shifts which layer a job is drawn into, so layers are drawn again at other sizes.
    const size_t shift = size_t(batch) * 7;
    // The layers are read right after this call, so it must not return before every job is done. A
    // case fills five successive jobs, so a shift of 7 always hands a layer to a different case:
    // layer 7 holds job 7 in batch 0 and job 0 in batch 1.
    pool.Run(jobs.size(), [&](size_t j) {
      MeshLayer& layer = layers[(j + shift) % layers.size()];
      layer.Begin(jobs[j].bounds);
      layer.Draw(jobs[j].vertices, *jobs[j].indices, jobs[j].picture);
    });
    for (size_t j = 0; j < jobs.size(); ++j) {
      const Job& job = jobs[j];
      std::vector<uint32_t> want(size_t(std::max(0, job.bounds.w)) * size_t(std::max(0, job.bounds.h)), 0);
      oracle::OracleDraw(want, job.bounds, job.vertices, *job.indices, job.picture);
      const MeshLayer& layer = layers[(j + shift) % layers.size()];
      const std::vector<uint32_t> got(layer.premultiplied().begin(), layer.premultiplied().end());
      ASSERT_EQ(got, want) << job.name << ", batch " << batch << ": " << Where(got, want, job.bounds);
    }
  }
}

TEST(MeshLayerOracle, ALayerDrawnAgainAtAnotherSizeHoldsNothingOfTheLast) {
  // One layer object serves every mesh of a frame: what it cleared by the last rows drawn must leave
  // no pixel behind, whether the next layer is wider, narrower, taller or empty.
  Picture picture;
  const std::vector<Case> cases = AwkwardCases();
  MeshLayer layer;
  for (size_t i = 0; i < cases.size() * 2; ++i) {
    // With 24 cases, stepping by 7 visits 0, 7, 14, 21, 4 and so on, reaching each case twice in
    // the 48 rounds and following it with a differently shaped one. A case count divisible by 7
    // would make the walk repeat a few cases and miss the rest.
    const Case& c = cases[(i * 7) % cases.size()];
    const std::vector<SDL_Vertex> v = Colour(c.vertices, Fill::PictureTinted);
    std::vector<uint32_t> want(size_t(std::max(0, c.bounds.w)) * size_t(std::max(0, c.bounds.h)), 0);
    oracle::OracleDraw(want, c.bounds, v, c.indices, picture.surface);
    layer.Begin(c.bounds);
    layer.Draw(v, c.indices, picture.surface);
    const std::vector<uint32_t> got(layer.premultiplied().begin(), layer.premultiplied().end());
    // Adding twice the case count before subtracting 1 keeps the unsigned index from wrapping when
    // i is 0.
    ASSERT_EQ(got, want) << c.name << " after " << cases[((i + cases.size() * 2 - 1) * 7) % cases.size()].name;
    // Comes after the comparison, which needs premultiplied pixels. Doing it every third round
    // makes Begin follow both finished and unfinished layers.
    if (i % 3 == 0) layer.Finish();  // finished layers are straight: cleared the same way
  }
}

TEST(MeshLayerOracle, BlendingIntoAFrameGivesTheRulesPixelsThroughAnyPart) {
  Picture picture;
  // A copy, not a reference: the vector returned by AwkwardCases is gone at the end of this
  // statement.
  const Case pile = AwkwardCases().back();
  const std::vector<SDL_Vertex> v = Colour(pile.vertices, Fill::PictureBlended);
  const SDL_Rect bounds{8, 6, 64, 64};
  std::vector<SDL_Vertex> moved = v;
  // Moves the vertices by the layer's own offset, so the pile lies in the layer as it did at the
  // origin.
  for (SDL_Vertex& p : moved) p.position.x += 8, p.position.y += 6;
  std::vector<uint32_t> layer_want(64 * 64, 0);
  oracle::OracleDraw(layer_want, bounds, moved, pile.indices, picture.surface);
  MeshLayer layer;
  layer.Begin(bounds);
  layer.Draw(moved, pile.indices, picture.surface);
  // The parts cover the whole layer, cut a strip from it, run past its corner and the frame's
  // (leaving 12 x 10 pixels), and miss it entirely, which must leave the frame unchanged.
  for (const SDL_Rect& part :
       {SDL_Rect{0, 0, 80, 80}, SDL_Rect{20, 15, 13, 40}, SDL_Rect{60, 60, 30, 30}, SDL_Rect{0, 0, 5, 5}}) {
    std::vector<uint32_t> want(80 * 80), got;
    // Frames whose top byte is unused (anything) as well as opaque ones.
    for (size_t i = 0; i < want.size(); ++i) want[i] = uint32_t(i * 2654435761u) | (i % 3 ? 0xFF000000u : 0);
    // Copied before the oracle blends into `want` in place, so both blends start from the same
    // frame.
    got = want;
    oracle::OracleBlend(layer_want, bounds, reinterpret_cast<uint8_t*>(want.data()), 80 * 4, part);
    layer.BlendOnto(reinterpret_cast<uint8_t*>(got.data()), 80 * 4, part);
    ASSERT_EQ(got, want) << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h;
  }
}

// Vertices and texture coordinates no real mesh has (infinities, NaN, a vertex millions of pixels
// away) draw whatever they draw, but never outside the layer nor from outside the picture.
TEST(MeshLayerOracle, WildTrianglesStayInsideTheLayerAndThePicture) {
  Picture picture;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Positions of 3e9 do not fit a 32-bit int, and a coordinate of 1e30 does not fit 64 bits once
  // in 16.16 fixed point. The last triangle is 0.02 pixels wide, which makes its texture steps
  // enormous.
  const std::vector<std::vector<SDL_Vertex>> kWild = {
      {V(5, 5, kAny, 0, 0), V(2e9f, 6, kAny, 1, 0), V(6, 30, kAny, 0, 1)},
      {V(-3e9f, -3e9f, kAny, 0, 0), V(3e9f, 10, kAny, 1, 0), V(10, 3e9f, kAny, 0, 1)},
      {V(5, 5, kAny, 0, 0), V(inf, 6, kAny, 1, 0), V(6, 30, kAny, 0, 1)},
      {V(5, 5, kAny, 0, 0), V(nan, 6, kAny, 1, 0), V(6, 30, kAny, 0, 1)},
      {V(1, 1, kAny, 0, 0), V(31, 2, kAny, 1e30f, 0), V(2, 31, kAny, 0, -1e30f)},
      {V(1, 1, kAny, 0, 0), V(31, 2, kAny, nan, 0), V(2, 31, kAny, 0, inf)},
      {V(1, 1, kAny, 0, 0), V(1.01f, 31, kAny, 3e9f, 0), V(1.02f, 2, kAny, 0, -3e9f)},
  };
  for (size_t i = 0; i < kWild.size(); ++i) {
    // The layer sits inside a larger buffer whose margins must stay as they are.
    MeshLayer layer;
    layer.Begin({0, 0, 32, 32});
    layer.Draw(Colour(kWild[i], Fill::PictureTinted), std::vector<int>{0, 1, 2}, picture.surface);
    EXPECT_EQ(layer.premultiplied().size(), 32u * 32u) << "case " << i;
    // The layer covers only the top left 32 x 32 of this frame while the part asked for is all of
    // it, so clipping to the layer is what protects the rest.
    std::vector<uint32_t> frame(48 * 48, 0xFF102030u);
    layer.BlendOnto(reinterpret_cast<uint8_t*>(frame.data()), 48 * 4, {0, 0, 48, 48});
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x)
        if (x >= 32 || y >= 32)
          ASSERT_EQ(frame[size_t(y * 48 + x)], 0xFF102030u) << "case " << i << " at " << x << "," << y;
  }
}

// A kept layer is the mesh's only while every byte it was drawn from is the same.
TEST(KeptMeshLayers, ALayerIsKeptOnlyForTheSameMeshInTheSamePlace) {
  // Both pictures hold identical texels, being built by the same formula, so swapping them changes
  // only which surface is passed. A layer must be redrawn even then.
  Picture picture, other;
  const std::vector<DrawVertex> mesh = {{{1, 1}, {255, 255, 255, 255}, {0, 0}},
                                        {{30, 2}, {255, 255, 255, 255}, {1, 0}},
                                        {{15, 28}, {255, 255, 255, 255}, {0.5f, 1}}};
  const std::vector<int> triangle = {0, 1, 2};
  const PixelBox bounds{0, 0, 32, 32};
  // `apply` edits copies of the inputs to For, and `kept` says whether the layer should survive
  // the edit.
  struct Change {
    const char* name;
    std::function<void(std::vector<DrawVertex>&, std::vector<int>&, PixelBox&, TextureRef&, const SDL_Surface*&,
                       size_t&)>
        apply;
    bool kept;
  };
  // Each entry alters one input, with "nothing" as the control. nextafter moves a vertex by the
  // smallest float step above 30, so a comparison with any tolerance would fail.
  const Change kChanges[] = {
      {"nothing", [](auto&, auto&, auto&, auto&, auto&, auto&) {}, true},
      {"a vertex a hair away",
       [](auto& v, auto&, auto&, auto&, auto&, auto&) { v[1].position.x = std::nextafter(30.0f, 31.0f); }, false},
      {"a vertex's alpha", [](auto& v, auto&, auto&, auto&, auto&, auto&) { v[2].color.a = 254; }, false},
      {"a texture coordinate", [](auto& v, auto&, auto&, auto&, auto&, auto&) { v[0].tex_coord.y = 0.01f; }, false},
      {"the winding",
       [](auto&, auto& i, auto&, auto&, auto&, auto&) {
         // The same triangle wound backwards, which the oracle would draw identically; it still
         // counts as a change.
         i = {0, 2, 1};
       },
       false},
      {"one more triangle", [](auto&, auto& i, auto&, auto&, auto&, auto&) { i = {0, 1, 2, 0, 1, 2}; }, false},
      {"the bounds", [](auto&, auto&, auto& b, auto&, auto&, auto&) { b.w = 31; }, false},
      {"the texture", [](auto&, auto&, auto&, auto& t, auto&, auto&) { t = TextureRef{9}; }, false},
      {"the picture's pixels", [&](auto&, auto&, auto&, auto&, auto& p, auto&) { p = other.surface; }, false},
      {"another slot", [](auto&, auto&, auto&, auto&, auto&, auto& s) { s = 1; }, false},
  };
  for (const Change& change : kChanges) {
    // A new store for each change, so slot 0 holds only the unchanged mesh when the edited one is
    // asked for.
    KeptMeshLayers kept;
    bool fresh = false;
    kept.For(0, TextureRef{3}, picture.surface, mesh, triangle, bounds, fresh);
    EXPECT_TRUE(fresh) << "a new slot holds nothing";
    std::vector<DrawVertex> v = mesh;
    std::vector<int> i = triangle;
    PixelBox b = bounds;
    TextureRef t{3};
    const SDL_Surface* p = picture.surface;
    size_t slot = 0;
    change.apply(v, i, b, t, p, slot);
    kept.For(slot, t, p, v, i, b, fresh);
    // `fresh` is set by For: true when the layer has to be drawn, false when the kept one still
    // matches.
    EXPECT_EQ(!fresh, change.kept) << change.name;
    // Whatever came of it, the layer is now known to hold the changed mesh.
    kept.For(slot, t, p, v, i, b, fresh);
    EXPECT_FALSE(fresh) << change.name << ", asked again";
  }
  KeptMeshLayers kept;
  bool fresh = false;
  kept.For(0, TextureRef{3}, picture.surface, mesh, triangle, bounds, fresh);
  kept.For(1, TextureRef{3}, picture.surface, mesh, triangle, bounds, fresh);
  // The argument is how many slots to keep, not an index: Keep(1) retains slot 0 and lets slot 1
  // go.
  kept.Keep(1);
  kept.For(1, TextureRef{3}, picture.surface, mesh, triangle, bounds, fresh);
  EXPECT_TRUE(fresh) << "let go of by Keep";
  // Asked last, so it also shows that filling slot 1 again leaves slot 0 alone.
  kept.For(0, TextureRef{3}, picture.surface, mesh, triangle, bounds, fresh);
  EXPECT_FALSE(fresh) << "kept by Keep";
}

}  // namespace
}  // namespace engine
