// Rasterising in integers: vertices snap to a sixteenth of a pixel, so edge tests are exact and two
// triangles sharing an edge never both draw (nor both skip) a pixel on it. Each row's run of inside
// pixels is found from the three edges at once, then filled by a loop made for the triangle's kind
// (flat or textured, one colour or blended ones, tinted or not), so the common runs carry no test for
// the others. Colour and texture coordinates step linearly across each triangle in floats; a run
// starts from the same float values whatever loop fills it, so every loop gives the same pixels.
#include "engine/render/MeshLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr int kSubBits = 4;
constexpr int64_t kOne = 1 << kSubBits;  // one pixel in fixed point
constexpr int64_t kHalf = kOne / 2;

struct Fixed {
  int64_t x, y;
};

Fixed Snap(const SDL_FPoint& p) { return {std::llround(p.x * kOne), std::llround(p.y * kOne)}; }

// Twice the signed area of (a, b, p): positive when p lies on the inner side of a -> b.
int64_t Edge(const Fixed& a, const Fixed& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Of an edge and its reverse exactly one owns the pixels on it (any rule that tells a direction from
// its opposite would do); the others need a strictly positive edge value.
bool OwnsItsPixels(const Fixed& a, const Fixed& b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

uint32_t Channel(uint32_t p, int shift) { return p >> shift & 255; }

// (c * m + 127) / 255 for bytes, without a division.
uint32_t Scale(uint32_t c, uint32_t m) {
  const uint32_t t = c * m + 128;
  return (t + (t >> 8)) >> 8;
}

// Premultiplied ARGB times a premultiplied colour (each channel by its own factor).
uint32_t Modulate(uint32_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return Scale(Channel(p, 0), b) | Scale(Channel(p, 8), g) << 8 | Scale(Channel(p, 16), r) << 16 |
         Scale(Channel(p, 24), a) << 24;
}

// Premultiplied `src` over premultiplied `dst`, two channels a multiply. No channel overflows: a
// premultiplied colour never exceeds its alpha, and what is kept of dst is at most 255 - alpha.
uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t keep = 255 - (src >> 24);
  if (keep == 0 || dst == 0) return src;
  uint32_t rb = (dst & 0xFF00FF) * keep + 0x800080;
  rb = (rb + (rb >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
  uint32_t ag = (dst >> 8 & 0xFF00FF) * keep + 0x800080;
  ag = (ag + (ag >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
  return src + (rb | ag << 8);
}

#if defined(__SSE2__)
// Over for four premultiplied pixels at once, each of `under` left as it is where `leave` is set: the
// same arithmetic as Over in 16-bit lanes (no lane exceeds 16 bits). Over's shortcuts need no case
// here, as the sum gives what they give.
inline __m128i OverFour(__m128i src, __m128i dst, __m128i under, __m128i leave) {
  const __m128i zero = _mm_setzero_si128(), rounding = _mm_set1_epi16(0x80);
  // 255 - alpha in each 16-bit lane of its pixel.
  __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
  keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
  auto scale = [&](__m128i channels, __m128i by) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, by), rounding);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  const __m128i lo = scale(_mm_unpacklo_epi8(dst, zero), _mm_shuffle_epi32(keep, _MM_SHUFFLE(1, 1, 0, 0)));
  const __m128i hi = scale(_mm_unpackhi_epi8(dst, zero), _mm_shuffle_epi32(keep, _MM_SHUFFLE(3, 3, 2, 2)));
  const __m128i over = _mm_add_epi32(src, _mm_packus_epi16(lo, hi));
  return _mm_or_si128(_mm_and_si128(leave, under), _mm_andnot_si128(leave, over));
}
#endif

// Floor of n / d for d > 0, whatever n's sign.
int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return q - (n % d != 0 && n < 0 ? 1 : 0);
}

// Where one edge lets a row's run start or end, stepped down the rows without a division each. The
// edge holds x where e + a * (x - start) >= 0 (e its value at the row's start, a its step across);
// with q = floor(e / |a|) that is x >= start - q for a > 0 and x <= start + q for a < 0. A bound
// that lies outside the row (before start, when an edge lets in all of it, or so that the run ends
// before it begins) needs no case of its own. e grows by b a row, so q grows by floor(b / |a|) and
// by one more each time the remainder wraps.
struct EdgeWalk {
  int64_t a = 0, d = 1, q = 0, r = 0, bq = 0, br = 0;
  bool out = false;  // a == 0 and the row lies outside the edge

  EdgeWalk(int64_t e, int64_t step_x, int64_t step_y) : a(step_x) {
    if (a == 0) {
      out = e < 0;
      r = e;
      br = step_y;
      return;
    }
    d = a > 0 ? a : -a;
    q = FloorDiv(e, d);
    r = e - q * d;
    bq = FloorDiv(step_y, d);
    br = step_y - bq * d;
  }
  // Narrows [lo, hi] for this row (to an empty run, never past the row, however far the edge lies).
  void Clip(int start, int& lo, int& hi) const {
    if (a == 0) {
      if (out) hi = lo - 1;
    } else if (a > 0) {
      const int64_t from = start - q;
      if (from > lo) lo = from > hi ? hi + 1 : int(from);
    } else {
      const int64_t to = start + q;
      if (to < hi) hi = to < lo ? lo - 1 : int(to);
    }
  }
  void NextRow() {
    if (a == 0) {
      r += br;
      out = r < 0;
      return;
    }
    q += bq;
    r += br;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
};

// What a triangle's runs share: its picture and the steps across a row.
struct Run {
  const uint8_t* texels;
  int pitch;
  int64_t max_s, max_t;  // the last texel's 16.16 coordinates
  int64_t s_dx, t_dx;
  const float* coldx;   // b, g, r, a
  uint32_t r, g, b, a;  // a uniform colour, premultiplied (alpha straight)
};

inline uint32_t Texel(const Run& run, int64_t s, int64_t t) {
  return reinterpret_cast<const uint32_t*>(run.texels + (t >> 16) * run.pitch)[s >> 16];
}

// Fills `n` pixels of a row from `out` on: texel coordinates start at (s, t) in 16.16, vertex colours
// at pc (b, g, r, a) and step by run.coldx a pixel.
template <bool kTextured, bool kUniform, bool kPlainWhite>
void FillRun(const Run& shared, uint32_t* out, int n, int64_t s, int64_t t, const float* pc) {
  // A copy the stores into the layer cannot alias, so its fields stay in registers.
  const Run run = shared;
  // The coordinates move linearly, so when both ends lie inside the picture every pixel between does
  // and none needs clamping: the usual case, a run inside the picture it shows.
  // The ends in 128 bits: steps from a wild triangle (a vertex at infinity) must not wrap into range.
  const __int128 s_end = __int128(s) + __int128(run.s_dx) * (n - 1), t_end = __int128(t) + __int128(run.t_dx) * (n - 1);
  const bool inside = kTextured && s >= 0 && t >= 0 && s <= run.max_s && t <= run.max_t && s_end >= 0 &&
                      s_end <= run.max_s && t_end >= 0 && t_end <= run.max_t;
  int i = 0;
#if defined(__SSE2__)
  // Untinted texels four at a time: their loads do not wait on each other's branches.
  if constexpr (kTextured && kPlainWhite)
    if (inside)
      for (; i + 4 <= n; i += 4) {
        uint32_t texel[4];
        for (uint32_t& p : texel) {
          p = Texel(run, s, t);
          s += run.s_dx, t += run.t_dx;
        }
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texel));
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128());
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        auto* d = reinterpret_cast<__m128i*>(out + i);
        const __m128i under = _mm_loadu_si128(d);
        _mm_storeu_si128(d, OverFour(src, under, under, clear));
      }
#endif
  for (; i < n; ++i, s += run.s_dx, t += run.t_dx) {
    uint32_t src = 0;
    if constexpr (kTextured) {
      src = inside ? Texel(run, s, t)
                   : Texel(run, std::clamp<int64_t>(s, 0, run.max_s), std::clamp<int64_t>(t, 0, run.max_t));
      if (src == 0) continue;
    }
    uint32_t r = run.r, g = run.g, b = run.b, a = run.a;
    if constexpr (!kUniform) {
      const float* d = run.coldx;
      a = uint32_t(std::clamp(pc[3] + d[3] * float(i), 0.0f, 255.0f) + 0.5f);
      b = Scale(uint32_t(std::clamp(pc[0] + d[0] * float(i), 0.0f, 255.0f) + 0.5f), a);
      g = Scale(uint32_t(std::clamp(pc[1] + d[1] * float(i), 0.0f, 255.0f) + 0.5f), a);
      r = Scale(uint32_t(std::clamp(pc[2] + d[2] * float(i), 0.0f, 255.0f) + 0.5f), a);
    }
    if constexpr (!kTextured) src = b | g << 8 | r << 16 | a << 24;
    else if constexpr (!kPlainWhite) src = Modulate(src, r, g, b, a);
    if (src >> 24) out[i] = Over(src, out[i]);
  }
}

// A triangle's rows: where each starts from, and how its values step down and across.
struct Rows {
  int x0, x1, y0, y1;
  EdgeWalk edges[3];
  float u, udx, udy, t, tdx, tdy;  // texel coordinates at (x0, y0), in texels
  float col[4], coldy[4];          // vertex colours at (x0, y0) (b, g, r, a); across is in the Run
  uint32_t* pixels;
  int bx, by, bw;  // the layer's bounds
  int *row_lo, *row_hi;
};

// Every row of a triangle, each run filled by the loop for its kind (one loop per kind, so nothing
// of the others is asked per row or pixel).
template <bool kTextured, bool kUniform, bool kPlainWhite>
void FillRows(Rows rows, const Run& run) {
  constexpr float kFraction = 65536.0f;
  float u = rows.u, t = rows.t;
  for (int y = rows.y0; y <= rows.y1; ++y, u += rows.udy, t += rows.tdy) {
    // The part of the row inside all three edges.
    int lo = rows.x0, hi = rows.x1;
    for (EdgeWalk& e : rows.edges) {
      e.Clip(rows.x0, lo, hi);
      e.NextRow();
    }
    float pc[4] = {};
    if constexpr (!kUniform)
      for (int k = 0; k < 4; ++k) {
        pc[k] = rows.col[k] + run.coldx[k] * float(lo - rows.x0);
        rows.col[k] += rows.coldy[k];
      }
    if (lo > hi) continue;
    int64_t ps = 0, pt = 0;
    if constexpr (kTextured) {
      ps = int64_t((u + rows.udx * float(lo - rows.x0)) * kFraction);
      pt = int64_t((t + rows.tdx * float(lo - rows.x0)) * kFraction);
    }
    const int r = y - rows.by;
    FillRun<kTextured, kUniform, kPlainWhite>(run, rows.pixels + size_t(r) * size_t(rows.bw) + size_t(lo - rows.bx),
                                              hi - lo + 1, ps, pt, pc);
    rows.row_lo[r] = std::min(rows.row_lo[r], lo - rows.bx);
    rows.row_hi[r] = std::max(rows.row_hi[r], hi - rows.bx);
  }
}

}  // namespace

void MeshLayer::Begin(const SDL_Rect& bounds) {
  // Only what the last layer drew is cleared: the rest is transparent already, whatever shape it had.
  const size_t old_w = size_t(std::max(0, bounds_.w));
  for (size_t r = 0; r < row_lo_.size(); ++r)
    if (row_lo_[r] <= row_hi_[r])
      std::fill(pixels_.begin() + std::ptrdiff_t(r * old_w + size_t(row_lo_[r])),
                pixels_.begin() + std::ptrdiff_t(r * old_w + size_t(row_hi_[r]) + 1), 0u);
  bounds_ = bounds;
  const int w = std::max(0, bounds.w), h = std::max(0, bounds.h);
  pixels_.resize(size_t(w) * size_t(h), 0);
  row_lo_.assign(size_t(h), w);
  row_hi_.assign(size_t(h), -1);
}

void MeshLayer::Draw(std::span<const SDL_Vertex> vertices, std::span<const int> indices, const SDL_Surface* picture) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3)
    DrawTriangle(vertices[size_t(indices[i])], vertices[size_t(indices[i + 1])], vertices[size_t(indices[i + 2])],
                 picture);
}

void MeshLayer::DrawTriangle(const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
                             const SDL_Surface* picture) {
  const SDL_Vertex* v[3] = {&va, &vb, &vc};
  Fixed p[3] = {Snap(va.position), Snap(vb.position), Snap(vc.position)};
  int64_t area = Edge(p[0], p[1], p[2].x, p[2].y);
  if (area == 0) return;
  if (area < 0) {  // one winding for all, so "inside" is the positive side of every edge
    std::swap(p[1], p[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  // Pixels whose centres may be inside, within the layer.
  const int64_t min_x = std::min({p[0].x, p[1].x, p[2].x}), max_x = std::max({p[0].x, p[1].x, p[2].x});
  const int64_t min_y = std::min({p[0].y, p[1].y, p[2].y}), max_y = std::max({p[0].y, p[1].y, p[2].y});
  const int x0 = std::max<int>(bounds_.x, int((min_x - kHalf) >> kSubBits)),
            x1 = std::min<int>(bounds_.x + bounds_.w - 1, int((max_x + kHalf) >> kSubBits));
  const int y0 = std::max<int>(bounds_.y, int((min_y - kHalf) >> kSubBits)),
            y1 = std::min<int>(bounds_.y + bounds_.h - 1, int((max_y + kHalf) >> kSubBits));
  if (x0 > x1 || y0 > y1) return;

  // Edge k faces vertex k: its value over the area is vertex k's weight.
  const Fixed* from[3] = {&p[1], &p[2], &p[0]};
  const Fixed* to[3] = {&p[2], &p[0], &p[1]};
  int64_t row[3], step_x[3], step_y[3];
  const int64_t cx = int64_t(x0) * kOne + kHalf, cy = int64_t(y0) * kOne + kHalf;
  for (int k = 0; k < 3; ++k) {
    row[k] = Edge(*from[k], *to[k], cx, cy) - (OwnsItsPixels(*from[k], *to[k]) ? 0 : 1);
    step_x[k] = -(to[k]->y - from[k]->y) * kOne;
    step_y[k] = (to[k]->x - from[k]->x) * kOne;
  }
  // Attributes as planes over the weights: value = a0 * w0 + a1 * w1 + a2 * w2, w = edge / area.
  const float inv = 1.0f / float(area);
  auto plane = [&](float a0, float a1, float a2, float& at, float& dx, float& dy) {
    // Weights at the first pixel centre, and their steps.
    float w[3], wx[3], wy[3];
    for (int k = 0; k < 3; ++k) {
      w[k] = float(row[k] + (OwnsItsPixels(*from[k], *to[k]) ? 0 : 1)) * inv;
      wx[k] = float(step_x[k]) * inv;
      wy[k] = float(step_y[k]) * inv;
    }
    at = a0 * w[0] + a1 * w[1] + a2 * w[2];
    dx = a0 * wx[0] + a1 * wx[1] + a2 * wx[2];
    dy = a0 * wy[0] + a1 * wy[1] + a2 * wy[2];
  };
  const bool textured = picture != nullptr;
  float u = 0, udx = 0, udy = 0, t = 0, tdx = 0, tdy = 0;
  if (textured) {
    plane(v[0]->tex_coord.x * float(picture->w), v[1]->tex_coord.x * float(picture->w),
          v[2]->tex_coord.x * float(picture->w), u, udx, udy);
    plane(v[0]->tex_coord.y * float(picture->h), v[1]->tex_coord.y * float(picture->h),
          v[2]->tex_coord.y * float(picture->h), t, tdx, tdy);
  }
  const SDL_Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
  const bool uniform = std::memcmp(&c0, &c1, sizeof c0) == 0 && std::memcmp(&c0, &c2, sizeof c0) == 0;
  float col[4], coldx[4], coldy[4];
  const Uint8 SDL_Color::*channel[4] = {&SDL_Color::b, &SDL_Color::g, &SDL_Color::r, &SDL_Color::a};
  for (int k = 0; k < 4; ++k)
    plane(float(c0.*channel[k]), float(c1.*channel[k]), float(c2.*channel[k]), col[k], coldx[k], coldy[k]);

  const bool plain_white = uniform && c0.r == 255 && c0.g == 255 && c0.b == 255 && c0.a == 255;
  // A uniform colour, premultiplied once for the whole triangle.
  const uint32_t fixed_r = Scale(c0.r, c0.a), fixed_g = Scale(c0.g, c0.a), fixed_b = Scale(c0.b, c0.a);
  // Texel coordinates step in 16.16 fixed point; each pixel takes the texel its centre falls in.
  constexpr float kFraction = 65536.0f;
  const int64_t max_s = textured ? (int64_t(picture->w) << 16) - 1 : 0,
                max_t = textured ? (int64_t(picture->h) << 16) - 1 : 0;
  const auto* texels = textured ? static_cast<const uint8_t*>(picture->pixels) : nullptr;
  const int pitch = textured ? picture->pitch : 0;
  const int64_t s_dx = int64_t(udx * kFraction), t_dx = int64_t(tdx * kFraction);
  const Run run{texels, pitch, max_s, max_t, s_dx, t_dx, coldx, fixed_r, fixed_g, fixed_b, uint32_t(c0.a)};
  Rows rows{x0,
            x1,
            y0,
            y1,
            {{row[0], step_x[0], step_y[0]}, {row[1], step_x[1], step_y[1]}, {row[2], step_x[2], step_y[2]}},
            u,
            udx,
            udy,
            t,
            tdx,
            tdy,
            {col[0], col[1], col[2], col[3]},
            {coldy[0], coldy[1], coldy[2], coldy[3]},
            pixels_.data(),
            bounds_.x,
            bounds_.y,
            bounds_.w,
            row_lo_.data(),
            row_hi_.data()};
  if (!textured) uniform ? FillRows<false, true, false>(rows, run) : FillRows<false, false, false>(rows, run);
  else if (uniform) plain_white ? FillRows<true, true, true>(rows, run) : FillRows<true, true, false>(rows, run);
  else FillRows<true, false, false>(rows, run);
}

namespace {

// One row of a premultiplied layer over opaque frame pixels.
void BlendRow(const uint32_t* src, uint32_t* dst, int n) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF) continue;  // a gap in the layer
    // The frame is opaque (or its top byte unused, and kept where nothing is drawn over it).
    auto* d = reinterpret_cast<__m128i*>(dst + x);
    const __m128i under = _mm_loadu_si128(d);
    _mm_storeu_si128(d, OverFour(s, _mm_or_si128(under, _mm_set1_epi32(int(0xFF000000u))), under,
                                 _mm_cmpeq_epi32(s, _mm_setzero_si128())));
  }
#endif
  for (; x < n; ++x) {
    const uint32_t s = src[x];
    if (s == 0) continue;
    // The frame is opaque (or its top byte unused), so it is its own premultiplied form.
    dst[x] = s >> 24 == 255 ? s : Over(s, dst[x] | 0xFF000000);
  }
}

}  // namespace

void MeshLayer::BlendOnto(uint8_t* frame, int pitch, const SDL_Rect& part) const {
  SDL_Rect area;
  if (!SDL_IntersectRect(&part, &bounds_, &area)) return;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const size_t r = size_t(y - bounds_.y);
    const int from = std::max(area.x, bounds_.x + row_lo_[r]),
              to = std::min(area.x + area.w, bounds_.x + row_hi_[r] + 1);
    if (from >= to) continue;
    BlendRow(pixels_.data() + r * size_t(bounds_.w) + size_t(from - bounds_.x),
             reinterpret_cast<uint32_t*>(frame + ptrdiff_t(y) * pitch) + from, to - from);
  }
}

const uint32_t* MeshLayer::Finish() {
  // 255 / alpha in 16.16, so undoing the premultiplication is a multiply, not three divisions.
  static const auto kUnpremultiply = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a) table[a] = (255u * 65536u + a / 2) / a;
    return table;
  }();
  for (uint32_t& p : pixels_) {
    const uint32_t a = p >> 24;
    if (a == 0 || a == 255) continue;
    const uint32_t k = kUnpremultiply[a];
    auto straight = [k](uint32_t c) { return std::min<uint32_t>(255, (c * k + 32768) >> 16); };
    p = a << 24 | straight(Channel(p, 16)) << 16 | straight(Channel(p, 8)) << 8 | straight(Channel(p, 0));
  }
  return pixels_.data();
}

// Kept vertices are compared as bytes, which needs a vertex without padding.
static_assert(sizeof(DrawVertex) == 2 * sizeof(Vec2) + sizeof(Rgba8));

MeshLayer& KeptMeshLayers::For(size_t slot, TextureRef texture, const SDL_Surface* picture,
                               std::span<const DrawVertex> vertices, std::span<const int> indices,
                               const PixelBox& bounds, bool& fresh) {
  if (slot >= kept_.size()) kept_.resize(slot + 1);
  Kept& k = kept_[slot];
  // DrawVertex has no padding (floats and bytes in fours), so its bytes are its value.
  fresh = !k.valid || k.texture != texture || k.picture != picture || k.bounds != bounds ||
          k.vertices.size() != vertices.size() || k.indices.size() != indices.size() ||
          std::memcmp(k.vertices.data(), vertices.data(), vertices.size_bytes()) != 0 ||
          std::memcmp(k.indices.data(), indices.data(), indices.size_bytes()) != 0;
  if (fresh) {
    k.valid = true;
    k.texture = texture;
    k.picture = picture;
    k.bounds = bounds;
    k.vertices.assign(vertices.begin(), vertices.end());
    k.indices.assign(indices.begin(), indices.end());
  }
  return k.layer;
}

void KeptMeshLayers::Reserve(size_t count) {
  if (kept_.size() < count) kept_.resize(count);
}

void KeptMeshLayers::Keep(size_t count) {
  if (kept_.size() > count) kept_.resize(count);
}

}  // namespace engine
