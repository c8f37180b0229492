// Shapes become triangles (the skeleton library's own shape helpers) and go through the canvas; every
// scattered decoration comes from a fixed seed, so each run paints the same pixels.
#include "artgen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/SkeletonPose.h"

namespace artgen {

namespace {

constexpr float kPi = 3.14159265358979f;

Color Mix(Color a, Color b, float t) { return engine::Lerp(a, b, t); }
Color Lighter(Color c, float t) { return Mix(c, Color{1, 1, 1, c.a}, t); }
Color Darker(Color c, float t) { return Mix(c, Color{0, 0, 0, c.a}, t); }
Color WithAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// A small fixed-seed generator for scattered decorations.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(state_ >> 8) / float(1u << 24);
  }
  float Range(float low, float high) { return low + (high - low) * Next(); }

 private:
  uint32_t state_;
};

// Shape drawing in pixel space (y down) on one canvas.
class Painter {
 public:
  explicit Painter(Canvas& canvas) : canvas_(canvas) {}

  void Ellipse(Vec2 c, float rx, float ry, Color color, int segments = 64) {
    Fill(engine::MakeEllipse("", rx * 2, ry * 2, color, c, segments));
  }
  void Circle(Vec2 c, float r, Color color) { Ellipse(c, r, r, color, std::clamp(int(r * 0.8f), 24, 128)); }
  void Rect(float x, float y, float w, float h, Color color) {
    Fill(engine::MakeRectangle("", w, h, color, Vec2{x + w / 2, y + h / 2}));
  }
  void RoundRect(float x, float y, float w, float h, float r, Color color) {
    Fill(engine::MakeRoundedRectangle("", w, h, r, color, Vec2{x + w / 2, y + h / 2}, 0, 8));
  }
  void Polygon(const std::vector<Vec2>& points, Color color) {
    engine::AttachmentData shape;
    if (engine::MakePolygon("", points, color, shape)) Fill(shape);
  }
  // A band between radii r0 and r1 from angle a0 to a1 (degrees, clockwise on screen from +x).
  void Arc(Vec2 c, float r0, float r1, float a0, float a1, Color color) {
    int steps = std::max(4, int(std::fabs(a1 - a0) / 4));
    std::vector<Vec2> points;
    std::vector<int> indices;
    for (int i = 0; i <= steps; ++i) {
      float a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
      points.push_back({c.x + std::cos(a) * r0, c.y + std::sin(a) * r0});
      points.push_back({c.x + std::cos(a) * r1, c.y + std::sin(a) * r1});
      if (i > 0) {
        int k = i * 2;
        indices.insert(indices.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
      }
    }
    canvas_.FillTriangles(points, indices, color);
  }
  void Ring(Vec2 c, float r0, float r1, Color color) { Arc(c, r0, r1, 0, 360, color); }
  // A thick straight stroke with square ends.
  void Line(Vec2 a, Vec2 b, float thickness, Color color) {
    Vec2 d = b - a;
    float length = d.Length();
    if (length <= 0) return;
    Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
    canvas_.FillTriangles({a + n, b + n, b - n, a - n}, {0, 1, 2, 0, 2, 3}, color);
  }
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Color color) { canvas_.FillTriangles({a, b, c}, {0, 1, 2}, color); }

 private:
  void Fill(const engine::AttachmentData& shape) { canvas_.FillTriangles(shape.vertices, shape.indices, shape.color); }
  Canvas& canvas_;
};

// Multiplies the canvas by a soft-edged circle, so a figure drawn on it stays inside its badge.
void MaskCircle(Canvas& canvas, Vec2 centre, float radius) {
  Canvas mask(canvas.width(), canvas.height());
  Painter(mask).Circle(centre, radius, Color{1, 1, 1, 1});
  canvas.MaskBy(mask);
}

// The decorations behind the stage, drawn on a canvas of any size (positions are fractions).
void DrawDecor(Canvas& canvas, const ThemeArt& theme, uint32_t seed) {
  Painter p(canvas);
  float w = float(canvas.width()), h = float(canvas.height()), s = w / 1080.0f;
  Dice dice(seed);
  if (theme.decor == "sun") {
    canvas.Glow({w * 0.78f, h * 0.12f}, 360 * s, WithAlpha(theme.glow, 0.8f));
    p.Circle({w * 0.78f, h * 0.12f}, 110 * s, theme.accent);
    for (int i = 0; i < 4; ++i) {
      float cx = dice.Range(0.05f, 0.65f) * w, cy = dice.Range(0.06f, 0.3f) * h;
      for (int k = 0; k < 3; ++k)
        p.Ellipse({cx + (k - 1) * 70 * s, cy - (k == 1 ? 26 : 0) * s}, 75 * s, 48 * s, Color{1, 1, 1, 1});
    }
    // Street houses with windows.
    float x = 0;
    while (x < w) {
      float bw = dice.Range(170, 260) * s, bh = dice.Range(0.16f, 0.3f) * h;
      Color wall = Mix(theme.accent2, theme.floor, dice.Next() * 0.6f);
      p.Rect(x, h * 0.62f - bh, bw - 8 * s, bh, wall);
      p.Triangle({x - 10 * s, h * 0.62f - bh}, {x + bw + 2 * s, h * 0.62f - bh}, {x + bw / 2, h * 0.62f - bh - 60 * s},
                 Darker(wall, 0.25f));
      for (float wy = h * 0.62f - bh + 30 * s; wy < h * 0.62f - 60 * s; wy += 80 * s)
        for (float wx = x + 24 * s; wx < x + bw - 50 * s; wx += 64 * s)
          p.RoundRect(wx, wy, 36 * s, 44 * s, 6 * s, Color{0.55f, 0.85f, 1, 1});
      x += bw;
    }
  } else if (theme.decor == "moon") {
    for (int i = 0; i < 70; ++i)
      p.Circle({dice.Next() * w, dice.Next() * h * 0.45f}, dice.Range(1.5f, 4) * s,
               Color{1, 1, 1, dice.Range(0.4f, 1)});
    canvas.Glow({w * 0.22f, h * 0.1f}, 260 * s, WithAlpha(theme.glow, 0.35f));
    p.Circle({w * 0.22f, h * 0.1f}, 80 * s, Color{0.95f, 0.96f, 0.85f, 1});
    p.Circle({w * 0.22f + 34 * s, h * 0.1f - 16 * s}, 70 * s, theme.sky_top);
    float x = 0;
    while (x < w) {
      float bw = dice.Range(120, 220) * s, bh = dice.Range(0.18f, 0.4f) * h;
      p.Rect(x, h * 0.62f - bh, bw - 6 * s, bh, Darker(theme.sky_bottom, 0.45f));
      for (float wy = h * 0.62f - bh + 24 * s; wy < h * 0.62f - 40 * s; wy += 56 * s)
        for (float wx = x + 16 * s; wx < x + bw - 36 * s; wx += 40 * s)
          if (dice.Next() < 0.45f)
            p.Rect(wx, wy, 20 * s, 28 * s, WithAlpha(dice.Next() < 0.5f ? theme.accent : theme.accent2, 0.85f));
      x += bw;
    }
    // A neon sign: two beamed notes (an open arc would read as a loading spinner).
    const float sx = w * 0.55f, sy = h * 0.3f;
    p.RoundRect(sx, sy, 300 * s, 110 * s, 30 * s, WithAlpha(theme.accent2, 0.25f));
    for (float nx : {sx + 118 * s, sx + 178 * s}) {
      p.Ellipse({nx, sy + 80 * s}, 15 * s, 11 * s, theme.accent2);
      p.Line({nx + 12 * s, sy + 80 * s}, {nx + 12 * s, sy + 26 * s}, 6 * s, theme.accent2);
    }
    p.Line({sx + 127 * s, sy + 29 * s}, {sx + 193 * s, sy + 29 * s}, 12 * s, theme.accent2);
  } else if (theme.decor == "candy") {
    for (int i = 0; i < 14; ++i) {
      Color c = i % 3 == 0 ? theme.accent : i % 3 == 1 ? theme.accent2 : theme.creature;
      p.Circle({dice.Next() * w, dice.Range(0.03f, 0.55f) * h}, dice.Range(40, 110) * s, WithAlpha(c, 0.45f));
    }
    for (int i = 0; i < 3; ++i) {
      float cx = w * (0.18f + 0.32f * i), cy = h * 0.48f;
      p.Rect(cx - 8 * s, cy, 16 * s, 260 * s, Color{1, 1, 1, 1});
      p.Circle({cx, cy}, 90 * s, i % 2 ? theme.accent : theme.accent2);
      p.Arc({cx, cy}, 30 * s, 50 * s, 0, 270, Color{1, 1, 1, 0.9f});
    }
  } else if (theme.decor == "candles") {
    for (int i = 0; i < 3; ++i) {
      float cx = w * (0.2f + 0.3f * i);
      p.RoundRect(cx - 110 * s, h * 0.16f, 220 * s, h * 0.46f, 110 * s, Darker(theme.sky_top, 0.3f));
      p.RoundRect(cx - 90 * s, h * 0.19f, 180 * s, h * 0.43f, 90 * s, WithAlpha(theme.accent, 0.18f));
    }
    for (int i = 0; i < 6; ++i) {
      float cx = w * (0.1f + 0.16f * i), cy = h * (0.5f + (i % 2) * 0.04f);
      canvas.Glow({cx, cy - 40 * s}, 150 * s, WithAlpha(theme.glow, 0.5f));
      p.Rect(cx - 14 * s, cy - 30 * s, 28 * s, 110 * s, Color{0.95f, 0.9f, 0.8f, 1});
      p.Ellipse({cx, cy - 48 * s}, 10 * s, 20 * s, theme.accent2);
      p.Ellipse({cx, cy - 44 * s}, 5 * s, 10 * s, Color{1, 0.95f, 0.7f, 1});
    }
    for (int i = 0; i < 5; ++i) {
      float cx = dice.Next() * w, cy = dice.Range(0.05f, 0.3f) * h;
      p.Ellipse({cx, cy}, 26 * s, 12 * s, Color{0.1f, 0.05f, 0.15f, 0.9f});
      p.Triangle({cx - 20 * s, cy}, {cx - 60 * s, cy - 16 * s}, {cx - 40 * s, cy + 10 * s},
                 Color{0.1f, 0.05f, 0.15f, 0.9f});
      p.Triangle({cx + 20 * s, cy}, {cx + 60 * s, cy - 16 * s}, {cx + 40 * s, cy + 10 * s},
                 Color{0.1f, 0.05f, 0.15f, 0.9f});
    }
  } else if (theme.decor == "planets") {
    for (int i = 0; i < 90; ++i)
      p.Circle({dice.Next() * w, dice.Next() * h * 0.6f}, dice.Range(1.5f, 3.5f) * s,
               Color{1, 1, 1, dice.Range(0.3f, 1)});
    p.Circle({w * 0.75f, h * 0.2f}, 120 * s, Color{0.85f, 0.55f, 0.35f, 1});
    p.Ellipse({w * 0.75f, h * 0.2f}, 210 * s, 34 * s, WithAlpha(theme.accent2, 0.7f));
    p.Circle({w * 0.75f, h * 0.2f - 10 * s}, 100 * s, Color{0.9f, 0.62f, 0.4f, 1});
    // Window frame of the station, with cyan light strips.
    p.Rect(0, h * 0.04f, 50 * s, h * 0.6f, Darker(theme.floor, 0.2f));
    p.Rect(w - 50 * s, h * 0.04f, 50 * s, h * 0.6f, Darker(theme.floor, 0.2f));
    p.Rect(0, h * 0.58f, w, 40 * s, Darker(theme.floor, 0.1f));
    for (int i = 0; i < 6; ++i) p.Rect(w * (0.06f + 0.16f * i), h * 0.585f, 90 * s, 8 * s, theme.accent);
    canvas.Glow({w * 0.5f, h * 0.6f}, 500 * s, WithAlpha(theme.accent, 0.15f));
  } else {
    for (int i = 0; i < 9; ++i) {
      float cx = dice.Next() * w, tw = dice.Range(40, 90) * s;
      p.Rect(cx - tw / 2, 0, tw, h * 0.64f, Darker(theme.sky_bottom, 0.4f));
      p.Circle({cx, dice.Range(0.05f, 0.3f) * h}, dice.Range(120, 220) * s,
               WithAlpha(Darker(theme.accent, 0.55f), 0.8f));
    }
    for (int i = 0; i < 40; ++i) {
      Vec2 c{dice.Next() * w, dice.Range(0.05f, 0.75f) * h};
      canvas.Glow(c, 28 * s, WithAlpha(theme.glow, 0.7f));
      p.Circle(c, 4 * s, Color{1, 1, 0.8f, 1});
    }
  }
}

// The stage floor from `top` down: planks in the theme's floor colours.
void DrawFloor(Canvas& canvas, const ThemeArt& theme, float top) {
  Painter p(canvas);
  float w = float(canvas.width()), h = float(canvas.height()), s = w / 1080.0f;
  p.Rect(0, top, w, h - top, theme.floor);
  for (float y = top + 60 * s; y < h; y += 90 * s) p.Rect(0, y, w, 6 * s, theme.floor_dark);
  p.Rect(0, top, w, 14 * s, Lighter(theme.floor, 0.2f));
}

// Lights from above when the theme's stage light is on; a dark vignette when it is off.
void DrawLighting(Canvas& canvas, const ThemeArt& theme) {
  float w = float(canvas.width()), h = float(canvas.height());
  if (theme.light) {
    canvas.LightCone({w * 0.25f, 0}, w * 0.35f, WithAlpha(theme.glow, 0.16f));
    canvas.LightCone({w * 0.75f, 0}, w * 0.35f, WithAlpha(theme.glow, 0.16f));
    return;
  }
  Painter p(canvas);
  p.Rect(0, 0, w, h, Color{0, 0, 0, 0.28f});
  canvas.Glow({w * 0.5f, h * 0.62f}, w * 0.6f, WithAlpha(theme.glow, 0.12f));
}

// The stage's background: the cones of a lit stage are the stage's own light node (on and off with
// the theme), so only an unlit theme's darkness is painted in.
Canvas Background(const ThemeArt& theme, int width, int height, uint32_t seed) {
  Canvas canvas(width, height);
  canvas.FillVerticalGradient(theme.sky_top, theme.sky_bottom);
  DrawDecor(canvas, theme, seed);
  DrawFloor(canvas, theme, height * 0.62f);
  if (!theme.light) DrawLighting(canvas, theme);
  return canvas;
}

// The outline every control wears: a near-black rim outside a white one, so its edge stands out from
// whatever lies behind, a bright sky or a dark hall.
void Outline(Painter& p, Vec2 c, float outer, float rim, float ring) {
  p.Circle(c, outer, Color{0.08f, 0.07f, 0.1f, 1});
  p.Circle(c, outer - rim, Color{1, 1, 1, 1});
  p.Circle(c, outer - rim - ring, Color{0.08f, 0.07f, 0.1f, 1});
}

// A round button: the outline, the face with its shade and a highlight, ready for a glyph.
void ButtonBase(Painter& p, float size, Color face) {
  Vec2 c{size / 2, size / 2};
  Outline(p, c, size * 0.49f, size * 0.035f, size * 0.035f);
  p.Circle(c, size * 0.40f, Darker(face, 0.15f));
  p.Circle({c.x, c.y - size * 0.02f}, size * 0.37f, face);
  p.Ellipse({c.x, c.y - size * 0.2f}, size * 0.23f, size * 0.09f, Color{1, 1, 1, 0.25f});
}

Canvas Button(const ThemeArt& theme, int size, const std::string& glyph) {
  Canvas canvas(size, size);
  Painter p(canvas);
  float s = float(size), u = s / 160.0f;
  Vec2 c{s / 2, s / 2 - 3 * u};
  Color face = glyph == "remove" ? Color{0.9f, 0.25f, 0.28f, 1} : glyph == "solo" ? theme.accent : theme.button;
  ButtonBase(p, s, face);
  // On the accent-coloured solo face the theme's glyph colour may vanish, so it gets a dark glyph.
  Color g = glyph == "solo" ? Darker(face, 0.65f) : theme.glyph;
  if (glyph == "home") {
    p.Triangle({c.x - 44 * u, c.y - 4 * u}, {c.x + 44 * u, c.y - 4 * u}, {c.x, c.y - 44 * u}, g);
    p.Rect(c.x - 30 * u, c.y - 6 * u, 60 * u, 46 * u, g);
    p.RoundRect(c.x - 10 * u, c.y + 12 * u, 20 * u, 28 * u, 4 * u, face);
  } else if (glyph == "tutorial") {
    p.Arc({c.x, c.y - 14 * u}, 16 * u, 28 * u, 160, 400, g);
    p.Line({c.x + 16 * u, c.y - 4 * u}, {c.x, c.y + 12 * u}, 12 * u, g);
    p.Rect(c.x - 6 * u, c.y + 8 * u, 12 * u, 14 * u, g);
    p.Circle({c.x, c.y + 36 * u}, 8 * u, g);
  } else if (glyph == "setting") {
    for (int i = 0; i < 8; ++i) {
      float a = i * kPi / 4;
      Vec2 d{std::cos(a), std::sin(a)};
      p.Line(c + d * (20 * u), c + d * (46 * u), 18 * u, g);
    }
    p.Circle(c, 34 * u, g);
    p.Circle(c, 14 * u, face);
  } else if (glyph == "reset") {
    p.Arc(c, 26 * u, 38 * u, -60, 230, g);
    Vec2 tip{c.x + std::cos(-60 * kPi / 180) * 32 * u, c.y + std::sin(-60 * kPi / 180) * 32 * u};
    p.Triangle({tip.x - 22 * u, tip.y - 14 * u}, {tip.x + 14 * u, tip.y - 22 * u}, {tip.x + 6 * u, tip.y + 18 * u}, g);
  } else if (glyph == "mute" || glyph == "unmute") {
    p.Rect(c.x - 40 * u, c.y - 14 * u, 22 * u, 28 * u, g);
    p.Polygon({{c.x - 22 * u, c.y - 14 * u},
               {c.x + 2 * u, c.y - 36 * u},
               {c.x + 2 * u, c.y + 36 * u},
               {c.x - 22 * u, c.y + 14 * u}},
              g);
    if (glyph == "mute") {
      p.Line({c.x + 14 * u, c.y - 18 * u}, {c.x + 46 * u, c.y + 18 * u}, 10 * u, Color{0.95f, 0.3f, 0.3f, 1});
      p.Line({c.x + 14 * u, c.y + 18 * u}, {c.x + 46 * u, c.y - 18 * u}, 10 * u, Color{0.95f, 0.3f, 0.3f, 1});
    } else {
      p.Arc({c.x + 2 * u, c.y}, 16 * u, 24 * u, -50, 50, g);
      p.Arc({c.x + 2 * u, c.y}, 32 * u, 40 * u, -50, 50, g);
    }
  } else if (glyph == "solo") {
    p.Arc({c.x, c.y + 4 * u}, 34 * u, 44 * u, 180, 360, g);
    p.RoundRect(c.x - 50 * u, c.y, 22 * u, 40 * u, 8 * u, g);
    p.RoundRect(c.x + 28 * u, c.y, 22 * u, 40 * u, 8 * u, g);
  } else if (glyph == "remove") {
    p.Line({c.x - 30 * u, c.y - 30 * u}, {c.x + 30 * u, c.y + 30 * u}, 20 * u, Color{1, 1, 1, 1});
    p.Line({c.x - 30 * u, c.y + 30 * u}, {c.x + 30 * u, c.y - 30 * u}, 20 * u, Color{1, 1, 1, 1});
  }
  return canvas;
}

// A control's "on" state: a thick ring around its button (drawn over it, the button's face showing
// through the middle) and a badge at its top-right: red with a slashed speaker for mute, white with a
// star for solo, so the state reads at a glance and never melts into the button's own colour.
Canvas Marker(const ThemeArt& theme, int size, bool solo) {
  Canvas canvas(size, size);
  Painter p(canvas);
  const float s = float(size), u = s / 96.0f;
  const Vec2 c{s / 2, s / 2};
  const Color ring = solo ? Color{1, 1, 1, 1} : Color{0.92f, 0.22f, 0.25f, 1};
  const Color ink{0.08f, 0.07f, 0.1f, 1};
  // Outlined like every control: ink outside a white rim, then the ring's own colour.
  p.Ring(c, 36.5f * u, 47.5f * u, ink);
  p.Ring(c, 38.5f * u, 45.5f * u, Color{1, 1, 1, 1});
  if (!solo) p.Ring(c, 40.5f * u, 43.5f * u, ring);
  const Vec2 b{c.x + 30 * u, c.y - 30 * u};
  p.Circle(b, 17 * u, ink);
  p.Circle(b, 15 * u, Color{1, 1, 1, 1});
  p.Circle(b, 13 * u, solo ? Color{1, 1, 1, 1} : ring);
  if (solo) {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
      float a = -kPi / 2 + i * kPi / 5, r = (i % 2 ? 4.5f : 11) * u;
      star.push_back({b.x + std::cos(a) * r, b.y + std::sin(a) * r});
    }
    p.Polygon(star, Darker(theme.accent, 0.55f));
  } else {
    Color g{1, 1, 1, 1};
    p.Rect(b.x - 9 * u, b.y - 3.5f * u, 5 * u, 7 * u, g);
    p.Polygon({{b.x - 4 * u, b.y - 3.5f * u},
               {b.x + 3 * u, b.y - 9 * u},
               {b.x + 3 * u, b.y + 9 * u},
               {b.x - 4 * u, b.y + 3.5f * u}},
              g);
    p.Line({b.x - 10 * u, b.y + 9 * u}, {b.x + 10 * u, b.y - 9 * u}, 3 * u, g);
  }
  return canvas;
}

// A locked palette cell's icon dimmed, only within its circle.
Canvas LockDim(int size) {
  Canvas canvas(size, size);
  Painter(canvas).Circle({size / 2.0f, size / 2.0f}, size * 0.485f, Color{0.04f, 0.04f, 0.08f, 0.5f});
  return canvas;
}

// The badge on a locked cell: rounded, a padlock and a play mark (an advertisement unlocks it),
// outlined like every control.
Canvas LockedBadge(const ThemeArt& theme) {
  constexpr int kWidth = 136, kHeight = 64;
  Canvas canvas(kWidth, kHeight);
  Painter p(canvas);
  const float w = 124, h = 52, x = 6, y = 6;
  const Color ink{0.08f, 0.07f, 0.1f, 1};
  p.RoundRect(x - 5, y - 5, w + 10, h + 10, (h + 10) / 2, ink);
  p.RoundRect(x - 2, y - 2, w + 4, h + 4, (h + 4) / 2, Color{1, 1, 1, 1});
  p.RoundRect(x, y, w, h, h / 2, Darker(theme.accent, 0.1f));
  // The padlock: a shackle over a body with a keyhole.
  const Vec2 lock{x + 34, y + h / 2 + 4};
  p.Arc({lock.x, lock.y - 8}, 7, 12, 180, 360, ink);
  p.RoundRect(lock.x - 15, lock.y - 8, 30, 22, 4, ink);
  p.Circle({lock.x, lock.y + 2}, 3.5f, Lighter(theme.accent, 0.3f));
  // The play mark: a white disc with a dark triangle.
  const Vec2 play{x + w - 32, y + h / 2};
  p.Circle(play, 17, ink);
  p.Circle(play, 14.5f, Color{1, 1, 1, 1});
  p.Triangle({play.x - 5, play.y - 8}, {play.x - 5, play.y + 8}, {play.x + 9, play.y}, ink);
  return canvas;
}

// The track under the cycle indicator's fill: a faint full ring, dark with light edges, so even a
// sliver of fill reads as part of a circle, over clouds as over a night sky.
Canvas CycleTrack(const ThemeArt& theme) {
  Canvas canvas(200, 200);
  Painter p(canvas);
  p.Ring({100, 100}, 78, 96, Color{0.05f, 0.05f, 0.08f, 0.45f});
  p.Ring({100, 100}, 77, 79, WithAlpha(Lighter(theme.accent, 0.6f), 0.55f));
  p.Ring({100, 100}, 95, 97, WithAlpha(Lighter(theme.accent, 0.6f), 0.55f));
  return canvas;
}

// The stage pieces are drawn at one pixel per canvas unit, each for its place on the 1080 x 1920
// stage: the back riser under the back row (its deck top at y = 305, its face down to the floor line
// at -230: the back row stands high enough for the front row's tall performers to stand clear of its
// controls), the front deck under the front row (-230 to -520, footlights on its lip) and the desk the
// palette rests on (-520 to the bottom), one pad under each of its cells.
constexpr float kRiserHeight = 535, kRiserDeck = 80;
constexpr float kDeckHeight = 290, kDeckLip = 60;
constexpr float kDeskHeight = 440;

Canvas StageBack(const ThemeArt& theme) {
  Canvas canvas(1080, int(kRiserHeight));
  Painter p(canvas);
  const Color deck = Lighter(theme.floor, 0.12f), face = Darker(theme.floor, 0.28f);
  // The deck the back row stands on, its planks running across.
  p.RoundRect(0, 0, 1080, kRiserDeck + 30, 14, deck);
  for (float y = 22; y < kRiserDeck; y += 26) p.Rect(0, y, 1080, 3, WithAlpha(theme.floor_dark, 0.55f));
  // The lip, then the face down to the floor, in panels with a darker seam between them.
  p.Rect(0, kRiserDeck, 1080, 16, Lighter(theme.floor_dark, 0.2f));
  p.Rect(0, kRiserDeck + 16, 1080, kRiserHeight - kRiserDeck - 16, face);
  constexpr int kPanelRows = 2;
  const float panel_height = (kRiserHeight - kRiserDeck - 56) / kPanelRows - 18;
  for (int row = 0; row < kPanelRows; ++row)
    for (int i = 0; i < 6; ++i) {
      const float x = 18 + i * 177.0f, y = kRiserDeck + 40 + row * (panel_height + 18);
      p.RoundRect(x, y, 160, panel_height, 12, Darker(face, 0.18f));
      p.RoundRect(x + 8, y + 8, 144, panel_height - 16, 8, Lighter(face, 0.06f));
    }
  // The riser's shadow on the floor at its foot.
  p.Rect(0, kRiserHeight - 10, 1080, 10, Color{0, 0, 0, 0.25f});
  return canvas;
}

Canvas StageFront(const ThemeArt& theme) {
  Canvas canvas(1080, int(kDeckHeight));
  Painter p(canvas);
  const float deck_bottom = kDeckHeight - kDeckLip;
  p.Rect(0, 0, 1080, deck_bottom, Lighter(theme.floor, 0.04f));
  for (float y = 34; y < deck_bottom; y += 46) p.Rect(0, y, 1080, 4, WithAlpha(theme.floor_dark, 0.6f));
  // Plank ends, staggered row by row.
  for (int row = 0; row * 46 < deck_bottom; ++row)
    for (float x = (row % 2) * 135.0f + 70; x < 1080; x += 270)
      p.Rect(x, row * 46.0f + 4, 4, 30, WithAlpha(theme.floor_dark, 0.35f));
  // The lip towards the audience with its footlights, lit or dimmed with the theme's light.
  p.Rect(0, deck_bottom, 1080, kDeckLip, Darker(theme.floor, 0.3f));
  p.Rect(0, deck_bottom, 1080, 10, Lighter(theme.floor_dark, 0.25f));
  for (int i = 0; i < 9; ++i) {
    const Vec2 c{60.0f + i * 120, deck_bottom + 34};
    if (theme.light) canvas.Glow(c, 54, WithAlpha(theme.glow, 0.55f));
    p.Ellipse(c, 24, 11, Color{0.08f, 0.07f, 0.1f, 1});
    p.Ellipse(c, 18, 7, theme.light ? theme.glow : Darker(theme.glow, 0.55f));
  }
  return canvas;
}

Canvas Table(const ThemeArt& theme) {
  Canvas canvas(1080, int(kDeskHeight));
  Painter p(canvas);
  const Color body = Darker(theme.speaker_body, 0.1f), pad = Lighter(theme.speaker_body, 0.14f);
  p.RoundRect(0, 0, 1080, kDeskHeight + 40, 26, body);
  p.RoundRect(0, 0, 1080, 18, 9, Lighter(theme.speaker_body, 0.3f));
  // A row of lights along the rim, in the theme's two accents.
  for (int i = 0; i < 24; ++i) p.Circle({30.0f + i * 44.3f, 9}, 4, i % 2 ? theme.accent : theme.accent2);
  // One rounded pad under each palette cell (five to a row, two rows), rimmed in the accent.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i) {
      const float x = 140.0f + i * 200 - 92, y = 90.0f + row * 190 - 92;
      p.RoundRect(x - 3, y - 3, 190, 190, 34, WithAlpha(theme.accent, 0.55f));
      p.RoundRect(x, y, 184, 184, 32, pad);
    }
  // Knobs in the margins.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 3; ++k) {
      const Vec2 c{side ? 1062.0f : 18.0f, 90.0f + k * 95};
      p.Circle(c, 11, Color{0.08f, 0.07f, 0.1f, 1});
      p.Circle(c, 8, Lighter(theme.speaker_body, 0.45f));
    }
  return canvas;
}

// One cone of stage light from above; the stage hangs two of them, shown only where the theme's
// light is on.
Canvas Light(const ThemeArt& theme) {
  Canvas canvas(540, 1200);
  canvas.LightCone({270, 0}, 260, WithAlpha(theme.glow, 0.2f));
  canvas.Glow({270, 10}, 80, WithAlpha(theme.glow, 0.8f));
  return canvas;
}

// The theme's decoration over the back of the stage (the 1080 x 430 band from y = 655, under the
// native card, down to the riser's deck), switched on by the theme's event: bunting on the street, neon tubes for the night
// shift, balloons for candy, candles and cobwebs in the haunted hall, status lights and masts on the
// station, vines and fireflies in the forest.
Canvas Decoration(const ThemeArt& theme, uint32_t seed) {
  constexpr float kHeight = 430;
  Canvas canvas(1080, int(kHeight));
  Painter p(canvas);
  Dice dice(seed + 7);
  const Color ink{0.08f, 0.07f, 0.1f, 1};
  // The point of a string hanging from (0, top) to (1080, top), sagging by `sag` in its middle.
  auto hang = [](float x, float top, float sag) { return top + sag * (1 - std::pow((x - 540) / 540, 2.0f)); };
  if (theme.decor == "sun") {
    const Color flags[] = {theme.accent, theme.accent2, Color{1, 1, 1, 1}, Color{0.25f, 0.65f, 0.95f, 1}};
    for (float x = 0; x < 1080; x += 6) p.Circle({x, hang(x, 20, 90)}, 2.5f, ink);
    for (int i = 0; i < 15; ++i) {
      const float x = 36 + i * 72.0f, y = hang(x, 20, 90);
      p.Triangle({x - 26, y}, {x + 26, y}, {x, y + 58}, ink);
      p.Triangle({x - 22, y + 3}, {x + 22, y + 3}, {x, y + 51}, flags[i % 4]);
    }
  } else if (theme.decor == "moon") {
    for (int tube = 0; tube < 2; ++tube) {
      const Color c = tube ? theme.accent2 : theme.accent;
      const float base = 40 + tube * 44.0f;
      std::vector<Vec2> wave;
      for (float x = 20; x <= 1060; x += 8) wave.push_back({x, base + std::sin(x / 1080 * 6 * kPi + tube * kPi) * 16});
      for (const Vec2& at : wave) canvas.Glow(at, 18, WithAlpha(c, 0.18f));
      for (size_t i = 1; i < wave.size(); ++i) p.Line(wave[i - 1], wave[i], 7, c);
      for (size_t i = 1; i < wave.size(); ++i) p.Line(wave[i - 1], wave[i], 2.5f, Color{1, 1, 1, 0.8f});
    }
  } else if (theme.decor == "candy") {
    const Color colours[] = {theme.accent, theme.accent2, theme.creature, theme.creature_accent};
    for (int side = 0; side < 2; ++side)
      for (int b = 0; b < 3; ++b) {
        const float cx = side ? 1000.0f - b * 40 : 80.0f + b * 40, cy = 120.0f + b * 70 + (b == 1 ? -40 : 0);
        p.Line({cx, cy + 60}, {side ? 1010.0f : 70.0f, kHeight - 20}, 3, Color{1, 1, 1, 0.9f});
        p.Ellipse({cx, cy}, 52, 62, ink);
        p.Ellipse({cx, cy}, 47, 57, colours[(b + side) % 4]);
        p.Ellipse({cx - 16, cy - 22}, 12, 18, Color{1, 1, 1, 0.45f});
        p.Triangle({cx - 9, cy + 64}, {cx + 9, cy + 64}, {cx, cy + 52}, colours[(b + side) % 4]);
      }
    for (int i = 0; i < 18; ++i) {
      const float x = 190 + i * 41.0f;
      p.Circle({x, hang(x, 30, 60)}, 17, ink);
      p.Circle({x, hang(x, 30, 60)}, 14, colours[i % 4]);
    }
  } else if (theme.decor == "candles") {
    // Cobwebs in the top corners.
    for (int side = 0; side < 2; ++side) {
      const Vec2 corner{side ? 1080.0f : 0.0f, 0};
      const float from = side ? 90.0f : 0.0f;  // the quarter that opens into the picture
      for (int k = 0; k < 5; ++k) {
        const float a = (from + k * 22.5f) * kPi / 180;
        p.Line(corner, corner + Vec2{std::cos(a), std::sin(a)} * 210, 2, Color{0.85f, 0.85f, 0.95f, 0.6f});
      }
      for (int r = 1; r <= 3; ++r)
        p.Arc(corner, r * 60.0f - 1.5f, r * 60.0f + 1.5f, from, from + 90, Color{0.85f, 0.85f, 0.95f, 0.5f});
    }
    // Candles on the riser between the slots.
    for (float x : {40.0f, 270.0f, 540.0f, 810.0f, 1040.0f}) {
      const float foot = kHeight - 25, top = foot - 80 + dice.Range(-14, 10);
      canvas.Glow({x, top - 26}, 90, WithAlpha(theme.glow, 0.55f));
      p.RoundRect(x - 15, top, 30, foot - top, 6, ink);
      p.RoundRect(x - 12, top + 3, 24, foot - top - 3, 5, Color{0.95f, 0.9f, 0.8f, 1});
      p.Ellipse({x, top - 16}, 9, 18, theme.accent2);
      p.Ellipse({x, top - 12}, 4, 9, Color{1, 0.95f, 0.7f, 1});
    }
  } else if (theme.decor == "planets") {
    // A rail of status lights and two masts with warning lights at the sides.
    p.RoundRect(10, 24, 1060, 20, 10, Darker(theme.floor, 0.2f));
    for (int i = 0; i < 26; ++i) {
      const Vec2 c{30.0f + i * 40.8f, 34};
      const Color light = i % 5 == 2 ? theme.accent2 : theme.accent;
      canvas.Glow(c, 16, WithAlpha(light, 0.6f));
      p.Circle(c, 5, light);
    }
    for (int side = 0; side < 2; ++side) {
      const float x = side ? 1040.0f : 40.0f;
      p.Rect(x - 7, 60, 14, kHeight - 70, ink);
      p.Rect(x - 4, 60, 8, kHeight - 70, Lighter(theme.floor, 0.1f));
      for (float y = 110; y < kHeight - 10; y += 90) p.Line({x - 18, y}, {x + 18, y + 40}, 4, ink);
      canvas.Glow({x, 56}, 40, Color{1, 0.2f, 0.2f, 0.7f});
      p.Circle({x, 56}, 9, Color{1, 0.3f, 0.3f, 1});
    }
  } else {
    // Vines hanging across the top, leaves along them, and fireflies.
    for (int vine = 0; vine < 2; ++vine) {
      const float top = 10 + vine * 24.0f, sag = 80 - vine * 30.0f;
      for (float x = 0; x < 1080; x += 5) p.Circle({x, hang(x, top, sag)}, 3.5f, Darker(theme.accent, 0.45f));
      for (int i = 0; i < 22; ++i) {
        const float x = 20 + i * 49.0f + vine * 24, y = hang(x, top, sag);
        const float dy = (i % 2 ? 1 : -1) * 10;
        p.Ellipse({x, y + dy + 8}, 15, 9, ink);
        p.Ellipse({x, y + dy + 8}, 12, 6.5f, i % 3 ? theme.accent : Lighter(theme.accent, 0.3f));
      }
    }
    for (int i = 0; i < 16; ++i) {
      const Vec2 c{dice.Range(30, 1050), dice.Range(150, kHeight - 50)};
      canvas.Glow(c, 24, WithAlpha(theme.glow, 0.75f));
      p.Circle(c, 4, Color{1, 1, 0.8f, 1});
    }
  }
  return canvas;
}

Canvas SlotHighlight(const ThemeArt& theme) {
  Canvas canvas(220, 220);
  Painter p(canvas);
  canvas.Glow({110, 110}, 110, WithAlpha(theme.accent, 0.55f));
  p.Ring({110, 110}, 82, 92, theme.accent);
  p.Ring({110, 110}, 92, 96, Color{1, 1, 1, 0.7f});
  return canvas;
}

Canvas CycleRing(const ThemeArt& theme) {
  Canvas canvas(200, 200);
  Painter p(canvas);
  p.Ring({100, 100}, 78, 96, Color{0, 0, 0, 0.35f});
  p.Ring({100, 100}, 82, 92, WithAlpha(theme.accent, 0.9f));
  for (int i = 0; i < 8; ++i) {
    float a = -kPi / 2 + i * kPi / 4;
    Vec2 d{std::cos(a), std::sin(a)};
    p.Line(Vec2{100, 100} + d * 70, Vec2{100, 100} + d * (i % 4 == 0 ? 98.0f : 94.0f), i % 4 == 0 ? 6.0f : 3.0f,
           Color{1, 1, 1, 0.9f});
  }
  return canvas;
}

Canvas Thumb(const ThemeArt& theme, const engine::SkeletonData& creature, uint32_t seed) {
  Canvas scene = Background(theme, 400, 400, seed);
  if (theme.light) DrawLighting(scene, theme);
  DrawSkeleton(scene, creature, "", 0, {200, 340}, 1.6f);
  // A band in the theme's colour along the bottom, under the card's title.
  Painter(scene).Rect(0, 352, 400, 48, theme.accent);
  // The scene inside a rounded card.
  Canvas card(400, 400);
  Painter(card).RoundRect(0, 0, 400, 400, 40, Color{1, 1, 1, 1});
  scene.MaskBy(card);
  return scene;
}

}  // namespace

void DrawSkeleton(Canvas& canvas, const engine::SkeletonData& data, const std::string& animation, float time,
                  Vec2 origin, float scale) {
  // The pose wants shared data; the caller owns `data` and outlives this pose, so nothing is freed here.
  auto shared = std::shared_ptr<const engine::SkeletonData>(&data, [](const engine::SkeletonData*) {});
  engine::SkeletonPose pose(shared);
  pose.Pose(animation.empty() ? nullptr : data.FindAnimation(animation), time);
  float k = scale / engine::kWorldUnitsPerSkeletonUnit;
  std::vector<engine::MeshBatch> batches;
  pose.AppendMesh(batches);
  std::vector<Vec2> points;
  std::vector<int> indices;
  for (const engine::MeshBatch& batch : batches) {
    points.clear();
    for (const engine::MeshVertex& v : batch.vertices)
      points.push_back({origin.x + v.position.x * k, origin.y - v.position.y * k});
    // Runs of triangles of one colour are one shape, blended once.
    size_t start = 0;
    while (start + 2 < batch.indices.size()) {
      Color color = batch.vertices[batch.indices[start]].color;
      size_t end = start;
      indices.clear();
      while (end + 2 < batch.indices.size() && batch.vertices[batch.indices[end]].color == color) {
        indices.insert(indices.end(), {batch.indices[end], batch.indices[end + 1], batch.indices[end + 2]});
        end += 3;
      }
      canvas.FillTriangles(points, indices, color);
      start = end;
    }
  }
}

Canvas PerformerIcon(const engine::SkeletonData& figure, Color badge, int size) {
  float s = float(size);
  Canvas canvas(size, size);
  Painter p(canvas);
  p.Circle({s / 2, s / 2}, s * 0.48f, Darker(badge, 0.4f));
  p.Circle({s / 2, s / 2}, s * 0.44f, Lighter(badge, 0.55f));
  Canvas figure_layer(size, size);
  int body = figure.FindBone("body");
  float centre_y = body >= 0 ? figure.bones[body].y : 80.0f;
  // The body's centre at the badge's centre, a little low so the head and prop show.
  float scale = s / 230.0f;
  DrawSkeleton(figure_layer, figure, "", 0, {s / 2, s * 0.56f + centre_y * scale}, scale);
  MaskCircle(figure_layer, {s / 2, s / 2}, s * 0.44f);
  canvas.Draw(figure_layer, 0, 0);
  p.Ring({s / 2, s / 2}, s * 0.44f, s * 0.48f, Darker(badge, 0.4f));
  return canvas;
}

std::vector<uint8_t> UsedIcon(const std::vector<uint8_t>& icon) {
  std::vector<uint8_t> out = icon;
  for (size_t i = 3; i < out.size(); i += 4) out[i] = uint8_t((out[i] * 2 + 2) / 5);
  return out;
}

Canvas StandbyFigure(const engine::SkeletonData& figure, const Sizes& sizes) {
  const float k = float(sizes.figure_scale);
  const int width = int(std::lround(sizes.figure_width * k)), height = int(std::lround(sizes.figure_height * k));
  Canvas canvas(width, height);
  DrawSkeleton(canvas, figure, "", 0, {width / 2.0f, float(height) - float(sizes.figure_floor) * k}, k);
  return canvas;
}

std::vector<Picture> StagePictures(const ThemeArt& theme, const Sizes& sizes, const engine::SkeletonData& creature) {
  uint32_t seed = 0;
  for (char c : theme.theme) seed = seed * 31 + uint8_t(c);
  std::vector<Picture> out;
  out.push_back({"bg.png", Background(theme, 1080, 1920, seed)});
  out.push_back({"thumb.png", Thumb(theme, creature, seed)});
  for (const char* glyph : {"home", "tutorial", "setting", "reset"})
    out.push_back({std::string("btn_") + glyph + ".png", Button(theme, sizes.button, glyph)});
  out.push_back({"table.png", Table(theme)});
  out.push_back({"stage1.png", StageFront(theme)});
  out.push_back({"stage2.png", StageBack(theme)});
  out.push_back({"light.png", Light(theme)});
  out.push_back({"decor.png", Decoration(theme, seed)});
  out.push_back({"slot_highlight.png", SlotHighlight(theme)});
  // A slot's button sits in a larger clear square: the picture fills the touch target, the button
  // itself is drawn smaller inside it.
  for (const char* glyph : {"mute", "unmute", "solo", "remove"}) {
    Canvas target(sizes.slot_button, sizes.slot_button);
    const int margin = (sizes.slot_button - sizes.slot_button_disc) / 2;
    target.Draw(Button(theme, sizes.slot_button_disc, glyph), margin, margin);
    out.push_back({std::string("btn_") + glyph + ".png", target});
  }
  out.push_back({"marker_mute.png", Marker(theme, sizes.marker, false)});
  out.push_back({"marker_solo.png", Marker(theme, sizes.marker, true)});
  out.push_back({"cycle.png", CycleRing(theme)});
  out.push_back({"cycle_track.png", CycleTrack(theme)});
  out.push_back({"lock_dim.png", LockDim(sizes.icon)});
  out.push_back({"badge_locked.png", LockedBadge(theme)});
  return out;
}

}  // namespace artgen
