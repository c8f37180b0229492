/*
 * Draws the app shell's pictures entirely from code. Small helpers turn boxes, circles, polygons
 * and bars into engine shapes and fill them on a Canvas; the larger functions stack those fills
 * into backdrops, panels, buttons and icons. Later fills cover earlier ones, so the order of calls
 * within a picture is its layering. ShellPictures runs the drawing functions with fixed sizes and
 * colours and returns the named canvases, leaving encoding and writing to its caller. Nothing is
 * shared between pictures but the constants.
 */
#include "artgen/ShellArt.h"

#include <cmath>

#include "engine/anim/SkeletonData.h"

namespace artgen {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kInk{0.16f, 0.09f, 0.27f, 1};
const Color kGold{1, 0.8f, 0.26f, 1};
const Color kSilver{0.62f, 0.6f, 0.72f, 1};
constexpr float kPi = 3.14159265f;

// Replaces the alpha rather than scaling it, so the colour's own alpha is lost.
Color Alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// Each call is one blend. Triangles within a shape never double up, but two translucent shapes
// that overlap do.
void Fill(Canvas& canvas, const engine::AttachmentData& shape) {
  canvas.FillTriangles(shape.vertices, shape.indices, shape.color);
}
// (x, y) is the top-left corner, while the engine shape is placed by its centre, hence the half
// sizes.
void Box(Canvas& canvas, float x, float y, float w, float h, float radius, Color color) {
  Fill(canvas, engine::MakeRoundedRectangle("", w, h, radius, color, Vec2{x + w / 2, y + h / 2}, 0, 8));
}
void Circle(Canvas& canvas, Vec2 c, float r, Color color) {
  Fill(canvas, engine::MakeEllipse("", r * 2, r * 2, color, c, 64));
}
// When MakePolygon rejects the points, nothing is drawn and no error is raised.
void Polygon(Canvas& canvas, const std::vector<Vec2>& points, Color color) {
  engine::AttachmentData shape;
  if (engine::MakePolygon("", points, color, shape)) Fill(canvas, shape);
}
// A bar from a to b, `width` thick.
void Bar(Canvas& canvas, Vec2 a, Vec2 b, float width, Color color) {
  // The points a and b must differ, since their distance is a divisor. n is half the width at
  // right angles to the bar: from (0, 0) to (10, 0) at width 4 it is (0, 2), giving corners at y =
  // 2 and y = -2. The ends are cut square at a and b.
  const Vec2 d = b - a;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  const Vec2 n{-d.y / length * width / 2, d.x / length * width / 2};
  Polygon(canvas, {a + n, b + n, b - n, a - n}, color);
}

Picture Make(const char* name, Canvas canvas) { return Picture{std::string("art/ui/") + name, std::move(canvas)}; }

// A soft backdrop: a vertical gradient with a few glows and floating notes.
Canvas Backdrop(int w, int h, Color top, Color bottom, Color glow) {
  Canvas c(w, h);
  // Has to come first, because it replaces every pixel instead of blending.
  c.FillVerticalGradient(top, bottom);
  c.Glow({w * 0.5f, h * 0.3f}, w * 0.7f, Alpha(glow, 0.35f));
  c.Glow({w * 0.1f, h * 0.85f}, w * 0.4f, Alpha(glow, 0.18f));
  c.Glow({w * 0.9f, h * 0.7f}, w * 0.35f, Alpha(glow, 0.15f));
  // Note positions are fractions of the width and height, so they spread alike at any size.
  const Vec2 notes[] = {{0.14f, 0.12f}, {0.82f, 0.2f}, {0.2f, 0.6f}, {0.86f, 0.52f}, {0.5f, 0.92f}};
  for (Vec2 at : notes) {
    const Vec2 p{at.x * w, at.y * h};
    const float s = w * 0.03f;
    Fill(c, engine::MakeEllipse("", s * 1.3f, s, Alpha(kWhite, 0.12f), p, 32));
    // The stem overlaps the note's head, so that small patch is slightly brighter: two layers at
    // 0.12 make about 0.23.
    Bar(c, {p.x + s * 0.6f, p.y}, {p.x + s * 0.6f, p.y - s * 2.6f}, s * 0.22f, Alpha(kWhite, 0.12f));
  }
  return c;
}

// A rounded panel with a darker rim and a lighter top band.
Canvas Panel(int w, int h, float radius, Color body, Color rim) {
  Canvas c(w, h);
  Box(c, 0, 0, float(w), float(h), radius, rim);
  // The body is inset by 8 pixels on each side, and what stays visible of the box below is the
  // rim. An 820x900 panel gets an 804x884 body. The insets are fixed, so a panel must be well over
  // 40 pixels wide.
  Box(c, 8, 8, w - 16.0f, h - 16.0f, radius - 6, body);
  Box(c, 20, 14, w - 40.0f, h * 0.16f, radius * 0.6f, Alpha(kWhite, 0.08f));
  return c;
}

// A pill-shaped button with a shadow under it.
Canvas Pill(int w, int h, Color body) {
  Canvas c(w, h);
  // Shadow and body are the same size, the shadow 8 pixels lower, so only its lower edge shows. At
  // height 120 both are 112 high with radius 56, which makes the ends half circles.
  Box(c, 0, 8, float(w), h - 8.0f, (h - 8) / 2.0f, Alpha(kInk, 0.45f));
  Box(c, 0, 0, float(w), h - 8.0f, (h - 8) / 2.0f, body);
  Box(c, h * 0.3f, 8, w - h * 0.6f, (h - 8) * 0.3f, (h - 8) * 0.15f, Alpha(kWhite, 0.3f));
  return c;
}

// A round button with a cross.
Canvas CloseButton(int size) {
  Canvas c(size, size);
  const Vec2 centre{size / 2.0f, size / 2.0f};
  Circle(c, centre, size * 0.48f, kWhite);
  // The smaller disc leaves a white ring 0.06 of the size wide, 7.2 pixels at size 120.
  Circle(c, centre, size * 0.42f, Color{0.94f, 0.33f, 0.42f, 1});
  const float r = size * 0.18f;
  Bar(c, centre + Vec2{-r, -r}, centre + Vec2{r, r}, size * 0.1f, kWhite);
  Bar(c, centre + Vec2{-r, r}, centre + Vec2{r, -r}, size * 0.1f, kWhite);
  return c;
}

// A five-pointed star.
Canvas Star(int size, Color body) {
  Canvas c(size, size);
  std::vector<Vec2> outer, inner;
  // The centre lies below the middle because a five-pointed star reaches less far down than up. At
  // 0.53 the star spans about 0.05 to 0.92 of the height.
  const Vec2 centre{size / 2.0f, size * 0.53f};
  std::vector<Vec2> points;
  for (int i = 0; i < 10; ++i) {
    // Even points are tips and odd ones the notches between them, 36 degrees apart. The first
    // angle is -90 degrees, which is straight up with y down.
    const float r = (i % 2 == 0 ? 0.48f : 0.21f) * size;
    const float a = -kPi / 2 + i * kPi / 5;
    points.push_back(centre + Vec2{std::cos(a) * r, std::sin(a) * r});
  }
  Polygon(c, points, Alpha(kInk, 0.5f));
  // Shrinks the same outline around the centre, so the dark star drawn before remains as a border.
  for (Vec2& p : points) p = centre + (p - centre) * 0.86f;
  Polygon(c, points, body);
  return c;
}

// The switches' round icons: a speaker, a note or a phone, struck through when off.
enum class Glyph { Sound, Music, Vibrate };
Canvas SwitchIcon(int size, Glyph glyph, bool on) {
  Canvas c(size, size);
  const float s = float(size);
  const Vec2 m{s / 2, s / 2};
  Circle(c, m, s * 0.48f, on ? Color{0.35f, 0.82f, 0.5f, 1} : Color{0.55f, 0.52f, 0.62f, 1});
  switch (glyph) {
    case Glyph::Sound:
      Box(c, s * 0.24f, s * 0.4f, s * 0.14f, s * 0.2f, s * 0.03f, kWhite);
      // The cone starts at 0.36, inside the box that ends at 0.38, so no gap opens between them.
      Polygon(c, {{s * 0.36f, s * 0.4f}, {s * 0.52f, s * 0.26f}, {s * 0.52f, s * 0.74f}, {s * 0.36f, s * 0.6f}},
              kWhite);
      if (on)
        for (float r : {0.12f, 0.2f}) {
          for (int i = 0; i < 6; ++i) {
            // Six short bars approximate each sound wave, running from -0.7 to 0.68 radians, about
            // 40 degrees either side of pointing right.
            const float a0 = -0.7f + i * 0.23f, a1 = a0 + 0.23f;
            Bar(c, m + Vec2{s * 0.06f + std::cos(a0) * s * r, std::sin(a0) * s * r},
                m + Vec2{s * 0.06f + std::cos(a1) * s * r, std::sin(a1) * s * r}, s * 0.04f, kWhite);
          }
        }
      break;
    case Glyph::Music:
      Fill(c, engine::MakeEllipse("", s * 0.2f, s * 0.15f, kWhite, {s * 0.4f, s * 0.66f}, 32));
      Bar(c, {s * 0.49f, s * 0.66f}, {s * 0.49f, s * 0.26f}, s * 0.06f, kWhite);
      Polygon(c, {{s * 0.46f, s * 0.24f}, {s * 0.68f, s * 0.32f}, {s * 0.68f, s * 0.42f}, {s * 0.46f, s * 0.34f}},
              kWhite);
      break;
    case Glyph::Vibrate:
      Box(c, s * 0.37f, s * 0.24f, s * 0.26f, s * 0.52f, s * 0.05f, kWhite);
      Box(c, s * 0.41f, s * 0.3f, s * 0.18f, s * 0.36f, s * 0.02f, Alpha(kInk, 0.6f));
      if (on)
        for (float side : {-1.0f, 1.0f}) {
          Bar(c, {m.x + side * s * 0.2f, s * 0.36f}, {m.x + side * s * 0.2f, s * 0.64f}, s * 0.04f, kWhite);
          Bar(c, {m.x + side * s * 0.27f, s * 0.42f}, {m.x + side * s * 0.27f, s * 0.58f}, s * 0.04f, kWhite);
        }
      break;
  }
  // Drawn last so that the stroke crosses the finished glyph.
  if (!on) Bar(c, {s * 0.22f, s * 0.22f}, {s * 0.78f, s * 0.78f}, s * 0.08f, Color{0.94f, 0.33f, 0.42f, 1});
  return c;
}

// A wireless sign with a cross: the no-connection picture.
Canvas NoWifi(int size) {
  Canvas c(size, size);
  const float s = float(size);
  const Vec2 base{s / 2, s * 0.78f};
  for (float r : {0.18f, 0.34f, 0.5f})
    for (int i = 0; i < 10; ++i) {
      // Ten bars per arc run from -0.78 pi to -0.22 pi, about 101 degrees centred on straight up.
      const float a0 = -kPi * 0.78f + i * kPi * 0.056f, a1 = a0 + kPi * 0.056f;
      Bar(c, base + Vec2{std::cos(a0) * s * r * 0.9f, std::sin(a0) * s * r * 0.9f},
          base + Vec2{std::cos(a1) * s * r * 0.9f, std::sin(a1) * s * r * 0.9f}, s * 0.06f, Alpha(kWhite, 0.85f));
    }
  Circle(c, base, s * 0.05f, kWhite);
  Bar(c, {s * 0.2f, s * 0.15f}, {s * 0.8f, s * 0.85f}, s * 0.07f, Color{0.94f, 0.33f, 0.42f, 1});
  return c;
}

}  // namespace

std::vector<Picture> ShellPictures() {
  std::vector<Picture> out;
  out.push_back(
      Make("loading_bg.png", Backdrop(540, 960, Color{0.2f, 0.1f, 0.38f, 1}, Color{0.08f, 0.05f, 0.18f, 1}, kGold)));
  out.push_back(Make("home_bg.png", Backdrop(540, 960, Color{0.22f, 0.14f, 0.42f, 1}, Color{0.1f, 0.07f, 0.22f, 1},
                                             Color{0.5f, 0.7f, 1, 1})));
  out.push_back(Make("card.png", Panel(440, 420, 48, Color{0.3f, 0.2f, 0.52f, 1}, Color{0.14f, 0.08f, 0.28f, 1})));
  out.push_back(Make("panel.png", Panel(820, 900, 64, Color{0.26f, 0.16f, 0.46f, 1}, kGold)));
  out.push_back(Make("bar_back.png", Panel(760, 64, 32, Color{0.07f, 0.04f, 0.14f, 1}, Color{0.4f, 0.3f, 0.6f, 1})));
  {
    // 744x48 is the size of the body inside bar_back.png, which is 760x64 less 8 pixels on each
    // side. The two sizes must change together.
    Canvas fill(744, 48);
    Box(fill, 0, 0, 744, 48, 24, kGold);
    Box(fill, 16, 6, 712, 12, 6, Alpha(kWhite, 0.35f));
    out.push_back(Make("bar_fill.png", std::move(fill)));
  }
  out.push_back(Make("button.png", Pill(460, 120, kGold)));
  out.push_back(Make("button_quiet.png", Pill(460, 120, Color{0.45f, 0.4f, 0.6f, 1})));
  out.push_back(Make("close.png", CloseButton(120)));
  out.push_back(Make("star_gold.png", Star(130, kGold)));
  out.push_back(Make("star_silver.png", Star(130, kSilver)));
  // Only the first pair spells out its type; the others take it from there.
  for (auto [glyph, name] : {std::pair{Glyph::Sound, "sound"}, {Glyph::Music, "music"}, {Glyph::Vibrate, "vibrate"}}) {
    // The temporary string lives until the whole statement ends, and Make copies the name before
    // that.
    out.push_back(Make((std::string(name) + "_on.png").c_str(), SwitchIcon(120, glyph, true)));
    out.push_back(Make((std::string(name) + "_off.png").c_str(), SwitchIcon(120, glyph, false)));
  }
  out.push_back(Make("no_wifi.png", NoWifi(200)));
  return out;
}

}  // namespace artgen
