// Triangle coverage with a 4x4 sample grid per pixel, accumulated per shape then blended once.
#include "artgen/Raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace artgen {

namespace {

// Samples along each side of a pixel. 4x4 gives 16 samples, one for each bit of the uint16_t masks
// below, so a larger value needs a wider mask type and another full-mask value than 0xFFFF.
constexpr int kSamples = 4;

// Cross product of a->b and a->(x, y): its sign tells the side of the line, and 0 means on it.
// With a = (0, 0), b = (4, 0) and the point (0, 3) it gives 12, so with y down positive is below
// an edge that runs right.
float Edge(Vec2 a, Vec2 b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }

}  // namespace

// A size below 1 becomes 1, so the buffer is never empty. Its length is computed from width_ and
// height_, which must therefore stay declared before pixels_. Every pixel starts fully clear.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(size_t(width_) * height_ * 4, 0.0f) {}

// Source-over blending of a premultiplied colour, with coverage scaling all four channels alike.
// Opaque white at coverage 0.5 on a clear pixel leaves 0.5 in each channel, and a second pass
// leaves 0.75. There is no bounds check here, so callers clip x and y first.
void Canvas::Blend(int x, int y, Color c, float coverage) {
  float* p = &pixels_[(size_t(y) * width_ + x) * 4];
  float keep = 1.0f - c.a * coverage;
  p[0] = c.r * coverage + p[0] * keep;
  p[1] = c.g * coverage + p[1] * keep;
  p[2] = c.b * coverage + p[2] * keep;
  p[3] = c.a * coverage + p[3] * keep;
}

// Works in two passes: the triangles mark samples in a mask over the shape's bounding box, then
// each touched pixel is blended once. Indices must be valid for `points`; triangles may wind
// either way.
void Canvas::FillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices, Color color) {
  if (points.empty() || indices.size() < 3) return;
  float min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (Vec2 p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // Clipping the box to the canvas is what keeps the later Blend calls in bounds.
  int x0 = std::max(0, int(std::floor(min_x))), x1 = std::min(width_ - 1, int(std::ceil(max_x)));
  int y0 = std::max(0, int(std::floor(min_y))), y1 = std::min(height_ - 1, int(std::ceil(max_y)));
  if (x0 > x1 || y0 > y1) return;
  int box_w = x1 - x0 + 1;
  // Each sample counts once per shape, even where two triangles of the fan share an edge.
  std::vector<uint16_t> seen(size_t(box_w) * (y1 - y0 + 1), 0);
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    Vec2 a = points[indices[t]], b = points[indices[t + 1]], c = points[indices[t + 2]];
    // Gives every triangle the same winding, so that inside means Edge >= 0 for all three edges.
    if (Edge(a, b, c.x, c.y) < 0) std::swap(b, c);
    // A triangle without area has no inside, yet three equal points would give 0 in every edge
    // test and pass as covered.
    if (Edge(a, b, c.x, c.y) == 0) continue;
    const Vec2 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    int tx0 = std::max(x0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int tx1 = std::min(x1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int ty0 = std::max(y0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int ty1 = std::min(y1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = ty0; y <= ty1; ++y) {
      for (int x = tx0; x <= tx1; ++x) {
        size_t cell = size_t(y - y0) * box_w + (x - x0);
        if (seen[cell] == 0xFFFF) continue;
        // A pixel whose corners are all inside every edge is covered whole; one whose corners are all
        // outside one edge is skipped; only pixels on an edge are sampled.
        bool inside = true, outside = false;
        // Edge is linear in x and y, so its lowest and highest values over a pixel are found at
        // the corners.
        for (const auto& edge : edges) {
          float e00 = Edge(edge[0], edge[1], float(x), float(y)), e10 = Edge(edge[0], edge[1], float(x + 1), float(y));
          float e01 = Edge(edge[0], edge[1], float(x), float(y + 1)),
                e11 = Edge(edge[0], edge[1], float(x + 1), float(y + 1));
          float low = std::min({e00, e10, e01, e11}), high = std::max({e00, e10, e01, e11});
          if (high < 0) outside = true;
          if (low < 0) inside = false;
        }
        if (outside) continue;
        if (inside) {
          seen[cell] = 0xFFFF;
          continue;
        }
        // Starts from the bits that earlier triangles of this shape set, so the mask grows into
        // their union.
        uint16_t mask = seen[cell];
        for (int sy = 0; sy < kSamples; ++sy) {
          // Samples sit at the centres of the grid cells: 0.125, 0.375, 0.625 and 0.875 into the
          // pixel.
          float py = y + (sy + 0.5f) / kSamples;
          for (int sx = 0; sx < kSamples; ++sx) {
            int bit = sy * kSamples + sx;
            if (mask & (1u << bit)) continue;
            float px = x + (sx + 0.5f) / kSamples;
            // A sample exactly on an edge counts as inside, so triangles sharing that edge leave
            // no gap between them.
            if (Edge(a, b, px, py) >= 0 && Edge(b, c, px, py) >= 0 && Edge(c, a, px, py) >= 0)
              mask |= uint16_t(1u << bit);
          }
        }
        seen[cell] = mask;
      }
    }
  }
  Color pre{color.r * color.a, color.g * color.a, color.b * color.a, color.a};
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      uint16_t mask = seen[size_t(y - y0) * box_w + (x - x0)];
      if (!mask) continue;
      // The share of samples hit is the coverage: 8 bits of 16 blend at 0.5.
      Blend(x, y, pre, float(__builtin_popcount(mask)) / (kSamples * kSamples));
    }
  }
}

void Canvas::FillVerticalGradient(Color top, Color bottom) {
  for (int y = 0; y < height_; ++y) {
    // A canvas one row high takes `top`, as height_ - 1 would divide by zero. The colours are
    // mixed straight and premultiplied afterwards.
    Color c = engine::Lerp(top, bottom, height_ > 1 ? float(y) / (height_ - 1) : 0.0f);
    for (int x = 0; x < width_; ++x) {
      float* p = &pixels_[(size_t(y) * width_ + x) * 4];
      p[0] = c.r * c.a;
      p[1] = c.g * c.a;
      p[2] = c.b * c.a;
      p[3] = c.a;
    }
  }
}

void Canvas::Glow(Vec2 centre, float radius, Color color) {
  if (radius <= 0) return;
  int x0 = std::max(0, int(centre.x - radius)), x1 = std::min(width_ - 1, int(centre.x + radius));
  int y0 = std::max(0, int(centre.y - radius)), y1 = std::min(height_ - 1, int(centre.y + radius));
  Color pre{color.r * color.a, color.g * color.a, color.b * color.a, color.a};
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1.0f) continue;
      // The squared fall-off gives 0.25 at half the radius and flattens out towards the rim, so no
      // edge shows there.
      float fall = (1.0f - d) * (1.0f - d);
      Blend(x, y, pre, fall);
    }
  }
}

// Strength falls as a parabola across the cone and drops to 40 % along its axis at the bottom.
// Halfway down a cone with half_width 40, the half width is 20 pixels: the axis gets 0.7, and a
// point 10 pixels aside gets 0.75 * 0.7 = 0.525.
void Canvas::LightCone(Vec2 apex, float half_width, Color color) {
  Color pre{color.r * color.a, color.g * color.a, color.b * color.a, color.a};
  float span = std::max(1.0f, height_ - apex.y);
  for (int y = std::max(0, int(apex.y)); y < height_; ++y) {
    float along = (y + 0.5f - apex.y) / span;
    // The minimum of one pixel keeps the division below valid at the apex, where the cone has no
    // width.
    float half = std::max(1.0f, half_width * along);
    for (int x = 0; x < width_; ++x) {
      float across = std::fabs(x + 0.5f - apex.x) / half;
      if (across >= 1.0f) continue;
      float strength = (1.0f - across * across) * (1.0f - 0.6f * along);
      Blend(x, y, pre, strength);
    }
  }
}

void Canvas::MaskBy(const Canvas& mask) {
  // Canvases of different sizes leave this one unchanged, with no error reported.
  if (mask.width_ != width_ || mask.height_ != height_) return;
  for (size_t i = 0; i < size_t(width_) * height_; ++i) {
    float keep = mask.pixels_[i * 4 + 3];
    for (int k = 0; k < 4; ++k) pixels_[i * 4 + k] *= keep;
  }
}

// The offset may be negative or run past the far edges, as each target pixel is clipped on its
// own. Source pixels are premultiplied already, so they go to Blend as they are.
void Canvas::Draw(const Canvas& other, int ox, int oy) {
  for (int y = 0; y < other.height_; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= height_) continue;
    for (int x = 0; x < other.width_; ++x) {
      int tx = ox + x;
      if (tx < 0 || tx >= width_) continue;
      const float* s = &other.pixels_[(size_t(y) * other.width_ + x) * 4];
      if (s[3] <= 0) continue;
      Blend(tx, ty, Color{s[0], s[1], s[2], s[3]}, 1.0f);
    }
  }
}

// Divides the colour by alpha to undo the premultiplying: a stored red of 0.25 at alpha 0.5 is a
// straight 0.5 and becomes byte 128. Skipping pixels whose alpha rounds to 0 also keeps that
// division away from zero.
std::vector<uint8_t> Canvas::ToRgba8() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 4);
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < size_t(width_) * height_; ++i) {
    const float* p = &pixels_[i * 4];
    float a = std::clamp(p[3], 0.0f, 1.0f);
    uint8_t alpha = byte(a);
    // Fully clear pixels carry no colour, so the bytes never depend on rounding noise.
    if (alpha == 0) {
      out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
      continue;
    }
    out[i * 4] = byte(p[0] / a);
    out[i * 4 + 1] = byte(p[1] / a);
    out[i * 4 + 2] = byte(p[2] / a);
    out[i * 4 + 3] = alpha;
  }
  return out;
}

namespace {

// libpng reports a failure by jumping back to the setjmp in WriteRows, which holds nothing with a
// destructor.
struct PngError {
  char message[200] = "";
};

// libpng requires that an error handler doesn't return, hence the jump. The message is copied into
// the caller's PngError first, cut to fit, because WritePng reads it after the jump.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Rows go unfiltered: our pictures are flat colour with soft edges, which deflate packs about as small
// without the filters, and the game decodes them two to three times as fast (the full-screen pictures
// are most of its first frame).
bool WriteRows(FILE* out, int width, int height, const uint8_t* rgba, PngError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either creation call; png_destroy_write_struct accepts a null png.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error.message, sizeof error.message, "out of memory");
    return false;
  }
  // Returns 0 when first called and non-zero when OnPngError jumps back, so errors from the calls
  // below end up here. png and info are set before this point and not changed after it, so they
  // keep their values across the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + size_t(y) * size_t(width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba) {
  // The sign checks come first, so a negative size is never converted to a huge size_t.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4)
    return file + ": pixel buffer does not match the picture size";
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return file + ": cannot write PNG: cannot open the file";
  PngError error;
  const bool written = WriteRows(out, width, height, rgba.data(), error);
  // Closing flushes buffered data, so a full disk may show up only here. The file is closed on
  // failure too, and a libpng error is reported ahead of a close error.
  const bool closed = std::fclose(out) == 0;
  if (!written) return file + ": cannot write PNG: " + error.message;
  if (!closed) return file + ": cannot write PNG: the file could not be completed";
  return "";
}

}  // namespace artgen
