// A house advertisement is a little stage: a sky, a glow, the floor, two speakers and three singing
// performers under floating notes. The texts are not drawn here: the overlay writes them over the
// pictures at run time, so the pictures stay free of any font.
#include "artgen/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "artgen/Figures.h"
#include "engine/anim/SkeletonData.h"

namespace artgen {
namespace {

using nlohmann::json;

Color Mix(Color a, Color b, float t) { return engine::Lerp(a, b, t); }
// Replaces the alpha and does not multiply it, so the colour's own alpha is lost.
Color Alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }
const Color kWhite{1, 1, 1, 1};
const Color kPupil{0.1f, 0.1f, 0.14f, 1};

void Fill(Canvas& canvas, const engine::AttachmentData& shape) {
  canvas.FillTriangles(shape.vertices, shape.indices, shape.color);
}
// The last argument follows the radius between 24 and 96, so small circles stay round and large
// ones stay cheap: r = 5 gives 24, r = 62 gives 62, r = 200 gives 96.
void Circle(Canvas& canvas, Vec2 c, float r, Color color) {
  Fill(canvas, engine::MakeEllipse("", r * 2, r * 2, color, c, std::clamp(int(r), 24, 96)));
}
void Ellipse(Canvas& canvas, Vec2 c, float rx, float ry, Color color) {
  Fill(canvas, engine::MakeEllipse("", rx * 2, ry * 2, color, c, 48));
}
// Takes the top left corner, while the engine's shape is placed by its centre: x 0, y 82, w 640, h
// 18 becomes the centre (320, 91).
void Box(Canvas& canvas, float x, float y, float w, float h, float radius, Color color) {
  Fill(canvas, engine::MakeRoundedRectangle("", w, h, radius, color, Vec2{x + w / 2, y + h / 2}, 0, 6));
}

// A round singer: body, two eyes looking up, an open mouth.
void Performer(Canvas& canvas, Vec2 feet, float size, Color body) {
  const Vec2 c{feet.x, feet.y - size};
  Ellipse(canvas, {feet.x, feet.y}, size * 0.8f, size * 0.12f, Alpha(kPupil, 0.25f));
  Circle(canvas, c, size, body);
  Circle(canvas, {c.x - size * 0.32f, c.y - size * 0.55f}, size * 0.5f, Alpha(kWhite, 0.18f));
  for (float side : {-1.0f, 1.0f}) {
    Circle(canvas, {c.x + side * size * 0.33f, c.y - size * 0.22f}, size * 0.2f, kWhite);
    // The pupil sits 0.06 of the size above the middle of the white, which makes the eyes look up.
    Circle(canvas, {c.x + side * size * 0.33f, c.y - size * 0.28f}, size * 0.09f, kPupil);
  }
  Ellipse(canvas, {c.x, c.y + size * 0.3f}, size * 0.26f, size * 0.2f, kPupil);
}

void Speaker(Canvas& canvas, float x, float bottom, float w, float h, Color body, Color accent) {
  Box(canvas, x, bottom - h, w, h, w * 0.12f, body);
  const float r = w * 0.32f;
  // The two cones fit only if the box is tall enough. At Stage's height of 1.7 w their centres lie
  // 0.51 w and 1.22 w from the top, 0.71 w apart, and two radii take 0.64 w, so they don't touch.
  for (float at : {0.3f, 0.72f}) {
    const Vec2 c{x + w / 2, bottom - h + h * at};
    Circle(canvas, c, r, Mix(body, kWhite, 0.25f));
    Circle(canvas, c, r * 0.55f, Mix(body, accent, 0.5f));
  }
}

// `at` is the centre of the note's head. The stem starts inside the head's right edge, at 0.38 of
// the size against a half width of 0.5, so no gap shows. The flag shares the stem's left edge and
// top.
void Note(Canvas& canvas, Vec2 at, float size, Color color) {
  Ellipse(canvas, at, size * 0.5f, size * 0.36f, color);
  Box(canvas, at.x + size * 0.38f, at.y - size * 1.6f, size * 0.14f, size * 1.6f, 0, color);
  Box(canvas, at.x + size * 0.38f, at.y - size * 1.6f, size * 0.6f, size * 0.22f, size * 0.1f, color);
}

// The stage scene on a canvas of any shape: `floor` is the fraction of the height where the floor begins.
void Stage(Canvas& canvas, const ThemeArt& look, float floor, float figure) {
  const float w = float(canvas.width()), h = float(canvas.height()), y = h * floor;
  canvas.FillVerticalGradient(look.sky_top, look.sky_bottom);
  canvas.Glow({w * 0.5f, y * 0.55f}, std::max(w, h) * 0.45f, Alpha(look.glow, 0.75f));
  if (look.light) canvas.LightCone({w * 0.5f, 0}, w * 0.45f, Alpha(look.glow, 0.22f));
  Box(canvas, 0, y, w, h - y, 0, look.floor);
  Box(canvas, 0, y, w, std::max(2.0f, (h - y) * 0.08f), 0, look.floor_dark);
  // The speaker's width follows the figure but never exceeds 16% of the canvas. On the 540 wide
  // poster with figure 56 that is min(86.4, 78.4) = 78.4.
  const float sw = std::min(w * 0.16f, figure * 1.4f), sh = sw * 1.7f;
  Speaker(canvas, w * 0.04f, y + (h - y) * 0.45f, sw, sh, look.speaker_body, look.accent);
  Speaker(canvas, w * 0.96f - sw, y + (h - y) * 0.45f, sw, sh, look.speaker_body, look.accent);
  const Color bodies[] = {look.accent2, look.creature, look.accent};
  for (int i = 0; i < 3; ++i) {
    const float x = w * (0.34f + 0.16f * float(i));
    // The middle performer stands lower on the floor and is 15% larger, so it seems nearer. On the
    // poster the floor begins at y 576, which puts its feet at 768 and the others' at about 722.
    Performer(canvas, {x, y + (h - y) * (i == 1 ? 0.5f : 0.38f)}, figure * (i == 1 ? 1.15f : 1.0f), bodies[i]);
  }
  // Four evenly spaced notes alternate between two heights, 0.3 and 0.42 of the space above the
  // floor.
  for (int i = 0; i < 4; ++i)
    Note(canvas, {w * (0.2f + 0.2f * float(i)), y * (0.3f + 0.12f * float(i % 2))}, figure * 0.35f,
         Alpha(look.glyph, 0.8f));
}

Canvas Poster(const ThemeArt& look) {
  Canvas c(540, 960);
  Stage(c, look, 0.6f, 56);
  return c;
}

// The banner keeps its left side for one performer and leaves the rest quiet, under the texts.
Canvas Banner(const ThemeArt& look) {
  Canvas c(640, 100);
  c.FillVerticalGradient(look.sky_top, look.sky_bottom);
  c.Glow({60, 50}, 120, Alpha(look.glow, 0.7f));
  Box(c, 0, 82, 640, 18, 0, look.floor);
  Performer(c, {60, 90}, 34, look.creature);
  Note(c, {600, 60}, 18, Alpha(look.glyph, 0.7f));
  return c;
}

Canvas Mrec(const ThemeArt& look) {
  Canvas c(600, 500);
  Stage(c, look, 0.62f, 44);
  return c;
}

Canvas Icon(const ThemeArt& look) {
  // The scene gets a canvas of its own and is finished before the mask is applied, so the rounded
  // corners cut sky, glow and performer alike.
  Canvas c(192, 192);
  Canvas face(192, 192);
  face.FillVerticalGradient(look.sky_top, look.sky_bottom);
  face.Glow({96, 80}, 110, Alpha(look.glow, 0.8f));
  Performer(face, {96, 170}, 62, look.creature);
  Canvas mask(192, 192);
  Box(mask, 0, 0, 192, 192, 40, kWhite);
  face.MaskBy(mask);
  c.Draw(face, 0, 0);
  return c;
}

// The letter "i" is built from a dot and a bar, both centred on x 24, so this logo needs no font
// either.
Canvas AdChoices() {
  Canvas c(48, 48);
  Box(c, 0, 0, 48, 48, 10, Color{1, 1, 1, 0.92f});
  Circle(c, {24, 13}, 5, Color{0.1f, 0.55f, 0.95f, 1});
  Box(c, 19.5f, 21, 9, 19, 3, Color{0.1f, 0.55f, 0.95f, 1});
  return c;
}

}  // namespace

std::vector<HouseAdTheme> ReadHouseAdThemes(const std::string& catalogue_text, const std::string& catalogue_file) {
  // The `false` turns parser exceptions off: bad JSON comes back as a discarded value and is
  // reported below as an ArtError naming the catalogue.
  json doc = json::parse(catalogue_text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("Thumbs") || !doc["Thumbs"].is_array())
    throw ArtError(catalogue_file + ": needs a 'Thumbs' list");
  std::vector<HouseAdTheme> themes;
  for (const json& card : doc["Thumbs"]) {
    if (!card.is_object() || !card.contains("Theme") || !card["Theme"].is_string())
      throw ArtError(catalogue_file + ": a card without its 'Theme'");
    // A card without "Name" uses its theme id as the title, so the texts are never left without
    // one.
    themes.push_back({card["Theme"].get<std::string>(), card.value("Name", card["Theme"].get<std::string>())});
  }
  return themes;
}

// Only builds the pictures and the list in memory; GenerateContent writes them. The paths in the
// list must equal those paired with the pictures, so both are made from the same `folder`. With no
// themes the list is empty and only the logo is drawn.
HouseAds DrawHouseAds(const ArtData& art, const std::vector<HouseAdTheme>& themes) {
  HouseAds out;
  json list = json::array();
  for (const HouseAdTheme& t : themes) {
    const ThemeArt& look = art.Theme(t.theme);
    const std::string folder = "ads/" + t.theme + "/";
    out.pictures.emplace_back(folder + "poster.png", Poster(look));
    out.pictures.emplace_back(folder + "banner.png", Banner(look));
    out.pictures.emplace_back(folder + "mrec.png", Mrec(look));
    out.pictures.emplace_back(folder + "icon.png", Icon(look));
    list.push_back({{"id", t.theme},
                    {"headline", "MixStage: " + t.title},
                    {"body", "Drop sounds on the " + t.title + " stage and mix your own band."},
                    {"call_to_action", "Play now"},
                    {"advertiser", "MixStage"},
                    {"color", HexColor(look.button)},
                    {"poster", folder + "poster.png"},
                    {"banner", folder + "banner.png"},
                    {"mrec", folder + "mrec.png"},
                    {"icon", folder + "icon.png"}});
  }
  // Added once after the loop, because all creatives share this logo.
  out.pictures.emplace_back("ads/ad_choices.png", AdChoices());
  json doc = {{"about", "The house advertisements of the simulated ad networks, one per theme (written by artgen)."},
              {"creatives", list},
              {"ad_choices", "ads/ad_choices.png"}};
  out.list_json = doc.dump(1) + "\n";
  return out;
}

}  // namespace artgen
