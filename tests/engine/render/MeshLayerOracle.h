// The per-pixel triangle rule MeshLayer drew with before its rows were filled span by span, kept
// verbatim as the oracle the faster form must match to the bit: premultiplied pixels in a layer over
// `bounds_`, one triangle at a time.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::oracle {

constexpr int kSubBits = 4;
constexpr int64_t kOne = 1 << kSubBits;  // one pixel in fixed point
constexpr int64_t kHalf = kOne / 2;

struct Fixed {
  int64_t x, y;
};

inline Fixed Snap(const SDL_FPoint& p) { return {std::llround(p.x * kOne), std::llround(p.y * kOne)}; }

// Twice the signed area of (a, b, p): positive when p lies on the inner side of a -> b.
inline int64_t Edge(const Fixed& a, const Fixed& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Of an edge and its reverse exactly one owns the pixels on it (any rule that tells a direction from
// its opposite would do); the others need a strictly positive edge value.
inline bool OwnsItsPixels(const Fixed& a, const Fixed& b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

inline uint32_t Channel(uint32_t p, int shift) { return p >> shift & 255; }

// (c * m + 127) / 255 for bytes, without a division.
inline uint32_t Scale(uint32_t c, uint32_t m) {
  const uint32_t t = c * m + 128;
  return (t + (t >> 8)) >> 8;
}

// Premultiplied ARGB times a premultiplied colour (each channel by its own factor).
inline uint32_t Modulate(uint32_t p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return Scale(Channel(p, 0), b) | Scale(Channel(p, 8), g) << 8 | Scale(Channel(p, 16), r) << 16 |
         Scale(Channel(p, 24), a) << 24;
}

// Premultiplied `src` over premultiplied `dst`, two channels a multiply. No channel overflows: a
// premultiplied colour never exceeds its alpha, and what is kept of dst is at most 255 - alpha.
inline uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t keep = 255 - (src >> 24);
  if (keep == 0 || dst == 0) return src;
  uint32_t rb = (dst & 0xFF00FF) * keep + 0x800080;
  rb = (rb + (rb >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
  uint32_t ag = (dst >> 8 & 0xFF00FF) * keep + 0x800080;
  ag = (ag + (ag >> 8 & 0xFF00FF)) >> 8 & 0xFF00FF;
  return src + (rb | ag << 8);
}

// Narrows [lo, hi] to the x where one edge's e + step * (x - start) >= 0 (e is its value at start).
inline void Span(int64_t e, int64_t step, int start, int& lo, int& hi) {
  if (step == 0) {
    if (e < 0) hi = lo - 1;
    return;
  }
  if (step > 0) {
    if (e < 0) lo = int(std::max<int64_t>(lo, start + (-e + step - 1) / step));
  } else {
    if (e < 0) {
      hi = lo - 1;
      return;
    }
    hi = int(std::min<int64_t>(hi, start + e / -step));
  }
}

inline void OracleTriangle(std::vector<uint32_t>& pixels_, const SDL_Rect& bounds_, const SDL_Vertex& va,
                           const SDL_Vertex& vb, const SDL_Vertex& vc, const SDL_Surface* picture) {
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
  for (int y = y0; y <= y1; ++y, u += udy, t += tdy) {
    // The part of the row inside all three edges.
    int lo = x0, hi = x1;
    for (int k = 0; k < 3 && lo <= hi; ++k) Span(row[k], step_x[k], x0, lo, hi);
    for (int k = 0; k < 3; ++k) row[k] += step_y[k];
    float pc[4];
    for (int k = 0; k < 4; ++k) {
      pc[k] = col[k] + coldx[k] * float(lo - x0);
      col[k] += coldy[k];
    }
    if (lo > hi) continue;
    int64_t ps = int64_t((u + udx * float(lo - x0)) * kFraction), pt = int64_t((t + tdx * float(lo - x0)) * kFraction);
    uint32_t* out = pixels_.data() + size_t(y - bounds_.y) * size_t(bounds_.w) + size_t(lo - bounds_.x);
    for (int x = lo; x <= hi; ++x, ++out, ps += s_dx, pt += t_dx) {
      uint32_t src;
      if (textured) {
        const int64_t cs = std::clamp<int64_t>(ps, 0, max_s), ct = std::clamp<int64_t>(pt, 0, max_t);
        src = reinterpret_cast<const uint32_t*>(texels + (ct >> 16) * pitch)[cs >> 16];
        if (src == 0) continue;
      }
      uint32_t r = fixed_r, g = fixed_g, b = fixed_b, a = c0.a;
      if (!uniform) {
        a = uint32_t(std::clamp(pc[3] + coldx[3] * float(x - lo), 0.0f, 255.0f) + 0.5f);
        b = Scale(uint32_t(std::clamp(pc[0] + coldx[0] * float(x - lo), 0.0f, 255.0f) + 0.5f), a);
        g = Scale(uint32_t(std::clamp(pc[1] + coldx[1] * float(x - lo), 0.0f, 255.0f) + 0.5f), a);
        r = Scale(uint32_t(std::clamp(pc[2] + coldx[2] * float(x - lo), 0.0f, 255.0f) + 0.5f), a);
      }
      if (!textured) src = b | g << 8 | r << 16 | a << 24;
      else if (!plain_white) src = Modulate(src, r, g, b, a);
      if (src >> 24) *out = Over(src, *out);
    }
  }
}

// Triangles as MeshLayer::Draw takes them.
inline void OracleDraw(std::vector<uint32_t>& pixels, const SDL_Rect& bounds, const std::vector<SDL_Vertex>& v,
                       const std::vector<int>& indices, const SDL_Surface* picture) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3)
    OracleTriangle(pixels, bounds, v[size_t(indices[i])], v[size_t(indices[i + 1])], v[size_t(indices[i + 2])],
                   picture);
}

// The blend of a premultiplied layer over an opaque frame within `part`, as MeshLayer::BlendOnto did.
inline void OracleBlend(const std::vector<uint32_t>& pixels_, const SDL_Rect& bounds_, uint8_t* frame, int pitch,
                        const SDL_Rect& part) {
  SDL_Rect area;
  if (!SDL_IntersectRect(&part, &bounds_, &area)) return;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const uint32_t* src = pixels_.data() + size_t(y - bounds_.y) * size_t(bounds_.w) + size_t(area.x - bounds_.x);
    auto* dst = reinterpret_cast<uint32_t*>(frame + ptrdiff_t(y) * pitch) + area.x;
    for (int x = 0; x < area.w; ++x) {
      const uint32_t s = src[x];
      if (s == 0) continue;
      dst[x] = s >> 24 == 255 ? s : Over(s, dst[x] | 0xFF000000);
    }
  }
}

}  // namespace engine::oracle
