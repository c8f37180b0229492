// Reading content/art: each field is checked for presence and type, with "<file>: <entry>: <problem>".
#include "artgen/ArtData.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/JsonRead.h"

namespace artgen {

namespace {

using nlohmann::json;

// Messages are built here as "where: problem", so callers pass the file and entry as `where` and
// just the fault as `problem`. Since it is marked noreturn and throws, the checks below can use a
// value straight after the test that guards it, with no else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) { throw ArtError(where + ": " + problem); }

// Returns a reference into `object`, not a copy, so the parsed document must outlive the result.
// The object test comes before the lookup so that an entry of the wrong kind, such as a number in
// a list of themes, is reported with its place in the file. The typed readers below go through
// here, which makes a field they read mandatory unless the caller tests for its presence first.
const json& Field(const json& object, const char* name, const std::string& where) {
  if (!object.is_object()) Fail(where, "must be an object");
  auto it = object.find(name);
  if (it == object.end()) Fail(where, std::string("missing field '") + name + "'");
  return *it;
}

// Turns a misspelt field name into an error instead of leaving it silently unread. A field added
// to the format must also be added to the `allowed` set at the call, or files that use it are
// rejected.
void OnlyFields(const json& object, const std::set<std::string>& allowed, const std::string& where) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!allowed.count(it.key())) Fail(where, "unknown field '" + it.key() + "'");
}

Color ColorField(const json& object, const char* name, const std::string& where) {
  const json& value = Field(object, name, where);
  Color color;
  // The string test must come first: get<std::string>() throws the JSON library's own exception on
  // another type, which would lose the `where` text.
  if (!value.is_string() || !ParseHexColor(value.get<std::string>(), color))
    Fail(where, std::string("'") + name + "' must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
  return color;
}

double NumberField(const json& object, const char* name, const std::string& where, double low, double high) {
  const json& value = Field(object, name, where);
  if (!value.is_number()) Fail(where, std::string("'") + name + "' must be a number");
  double number = value.get<double>();
  // Both limits are inclusive: with 30 .. 300, a value of 30 passes and 29.9 fails.
  if (number < low || number > high)
    Fail(where, std::string("'") + name + "' is " + std::to_string(number) + ", outside " + std::to_string(low) +
                    " .. " + std::to_string(high));
  return number;
}

std::string StringField(const json& object, const char* name, const std::string& where) {
  const json& value = Field(object, name, where);
  if (!value.is_string()) Fail(where, std::string("'") + name + "' must be a string");
  return value.get<std::string>();
}

// A silhouette feature's name.
std::string FeatureField(const json& value, const std::string& where) {
  // The names are repeated in the message below, so a new feature has to be added in both places.
  static const std::set<std::string> kFeatures = {"ears", "cat", "bunny", "horns", "fin", "tuft", "spikes", "puff"};
  if (!value.is_string() || !kFeatures.count(value.get<std::string>()))
    Fail(where, "must be one of ears, cat, bunny, horns, fin, tuft, spikes, puff");
  return value.get<std::string>();
}

// A syntax problem has no entry to name yet, so the message carries the file and the parser's
// reason. The tree is moved out of the optional to avoid copying it.
json Parse(const std::string& text, const std::string& file) {
  std::string why;
  std::optional<json> read = engine::ParseJsonBounded<json>(text, why);
  if (!read) Fail(file, why);
  return std::move(*read);
}

// Opened in binary so the parser gets the file's bytes without newline translation. An empty file
// gives an empty string, which is left for the parser to judge.
std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ArtError(file + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::set<std::string> kDecors = {"sun", "moon", "candy", "candles", "planets", "fireflies"};

}  // namespace

// Works on pairs of hex digits after the '#', in either case. `out` is written only once the whole
// text has been accepted, so a failed call leaves the caller's colour as it was.
bool ParseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Alpha starts at 1, so the six-digit form is opaque. "#ff8000" fills three parts, 255/255 = 1,
  // 128/255 = about 0.502 and 0, and leaves the fourth alone; a nine-character text replaces it
  // too.
  float parts[4] = {1, 1, 1, 1};
  // The size check above leaves 6 or 8 digits, so `k` stays inside the text and `part` ends at 2
  // or 3.
  for (size_t i = 1, part = 0; i < text.size(); i += 2, ++part) {
    int value = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = text[k];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    parts[part] = value / 255.0f;
  }
  out = Color{parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// Adds to whatever `art` already holds. Each theme is stored after its own checks pass, so when a
// later entry throws, the earlier ones stay in `art`.
void ParseThemes(const std::string& text, const std::string& file, ArtData& art) {
  json document = Parse(text, file);
  const json& themes = Field(document, "themes", file);
  if (!themes.is_array()) Fail(file, "'themes' must be a list");
  for (size_t i = 0; i < themes.size(); ++i) {
    std::string where = file + ": themes[" + std::to_string(i) + "]";
    const json& entry = themes[i];
    ThemeArt theme;
    // Read before the other fields so that later messages can name the theme as well as its index,
    // for example "themes[2] (name)". It also proves the entry is an object before OnlyFields
    // walks its keys.
    theme.theme = StringField(entry, "theme", where);
    where += " (" + theme.theme + ")";
    // "mood" is accepted here but not stored in ThemeArt.
    OnlyFields(entry,
               {"theme", "mood", "decor", "sky_top", "sky_bottom", "floor", "floor_dark", "accent", "accent2", "glow",
                "creature", "creature_accent", "speaker_body", "button", "glyph", "light", "speaker_bpm"},
               where);
    theme.decor = StringField(entry, "decor", where);
    if (!kDecors.count(theme.decor)) Fail(where, "unknown decor '" + theme.decor + "'");
    theme.sky_top = ColorField(entry, "sky_top", where);
    theme.sky_bottom = ColorField(entry, "sky_bottom", where);
    theme.floor = ColorField(entry, "floor", where);
    theme.floor_dark = ColorField(entry, "floor_dark", where);
    theme.accent = ColorField(entry, "accent", where);
    theme.accent2 = ColorField(entry, "accent2", where);
    theme.glow = ColorField(entry, "glow", where);
    theme.creature = ColorField(entry, "creature", where);
    theme.creature_accent = ColorField(entry, "creature_accent", where);
    theme.speaker_body = ColorField(entry, "speaker_body", where);
    theme.button = ColorField(entry, "button", where);
    theme.glyph = ColorField(entry, "glyph", where);
    const json& light = Field(entry, "light", where);
    if (!light.is_boolean()) Fail(where, "'light' must be true or false");
    theme.light = light.get<bool>();
    theme.speaker_bpm = NumberField(entry, "speaker_bpm", where, 30, 300);
    // Without this test the assignment below would replace the earlier entry silently. It also
    // rejects a theme already in `art` from a previous call.
    if (art.themes.count(theme.theme)) Fail(where, "theme listed twice");
    art.themes[theme.theme] = theme;
  }
}

// Reads the sections in a fixed order and throws at the first problem. "colors", "props", "roles",
// "costumes", "standby_grey" and "sizes" are required; "bodies" and "features" may be left out.
// "about" is allowed but not read.
void ParsePerformers(const std::string& text, const std::string& file, ArtData& art) {
  json document = Parse(text, file);
  OnlyFields(document, {"about", "colors", "props", "roles", "costumes", "bodies", "features", "standby_grey", "sizes"},
             file);
  const json& colors = Field(document, "colors", file);
  if (!colors.is_object()) Fail(file, "'colors' must map art names to colours");
  // The keys are art names chosen by the designer, so they are not checked against a list; only
  // the values are.
  for (auto it = colors.begin(); it != colors.end(); ++it)
    art.colors[it.key()] = ColorField(colors, it.key().c_str(), file + ": colors");
  const json& props = Field(document, "props", file);
  if (!props.is_object()) Fail(file, "'props' must map art names to props");
  static const std::set<std::string> kProps = {"hat", "leaves", "rays", "saucer", "antenna", "monitor", "pin"};
  for (auto it = props.begin(); it != props.end(); ++it) {
    if (!it->is_string() || !kProps.count(it->get<std::string>()))
      Fail(file + ": props: " + it.key(), "must be one of hat, leaves, rays, saucer, antenna, monitor, pin");
    art.props[it.key()] = it->get<std::string>();
  }
  const json& roles = Field(document, "roles", file);
  if (!roles.is_object()) Fail(file, "'roles' must map role names to body shapes");
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    std::string where = file + ": roles: " + it.key();
    OnlyFields(*it, {"shape", "width", "height", "mouth_width", "mouth_height", "arm_length"}, where);
    RoleShape shape;
    std::string kind = StringField(*it, "shape", where);
    if (kind != "round" && kind != "boxy") Fail(where, "'shape' must be \"round\" or \"boxy\"");
    shape.round = kind == "round";
    // Width and height come first because they set the upper limits for the mouth below. A role
    // 120 wide and 140 high allows a mouth up to 96 wide and 70 high.
    shape.width = NumberField(*it, "width", where, 40, 220);
    shape.height = NumberField(*it, "height", where, 40, 240);
    shape.mouth_width = NumberField(*it, "mouth_width", where, 4, shape.width * 0.8);
    shape.mouth_height = NumberField(*it, "mouth_height", where, 2, shape.height * 0.5);
    shape.arm_length = NumberField(*it, "arm_length", where, 10, 120);
    art.roles[it.key()] = shape;
  }
  const json& costumes = Field(document, "costumes", file);
  if (!costumes.is_object()) Fail(file, "'costumes' must map themes to costumes");
  static const std::set<std::string> kHeadwear = {"cap", "headlamp", "bow", "candle", "helmet", "mushroom"};
  static const std::set<std::string> kOutfits = {"neckerchief", "vest", "sprinkles", "sheet", "belt", "leaves"};
  for (auto it = costumes.begin(); it != costumes.end(); ++it) {
    std::string where = file + ": costumes: " + it.key();
    OnlyFields(*it, {"about", "tint", "tint_amount", "trim", "headwear", "outfit", "features"}, where);
    Costume costume;
    costume.tint = ColorField(*it, "tint", where);
    costume.tint_amount = NumberField(*it, "tint_amount", where, 0, 1);
    costume.trim = ColorField(*it, "trim", where);
    costume.headwear = StringField(*it, "headwear", where);
    if (!kHeadwear.count(costume.headwear))
      Fail(where, "'headwear' must be one of cap, headlamp, bow, candle, helmet, mushroom");
    costume.outfit = StringField(*it, "outfit", where);
    if (!kOutfits.count(costume.outfit))
      Fail(where, "'outfit' must be one of neckerchief, vest, sprinkles, sheet, belt, leaves");
    // An absent "features" leaves the map empty, and FeatureOf then falls back to the performer's
    // own feature.
    if (auto features = it->find("features"); features != it->end()) {
      if (!features->is_object()) Fail(where, "'features' must map art names to features");
      for (auto feature = features->begin(); feature != features->end(); ++feature)
        costume.features[feature.key()] = FeatureField(*feature, where + ": features: " + feature.key());
    }
    art.costumes[it.key()] = costume;
  }
  if (auto it = document.find("bodies"); it != document.end()) {
    if (!it->is_object()) Fail(file, "'bodies' must map art names to outlines");
    for (auto body = it->begin(); body != it->end(); ++body) {
      std::string where = file + ": bodies: " + body.key();
      OnlyFields(*body, {"shape", "width", "height"}, where);
      // Starts with has_shape false and both sizes 0, which ShapeOf takes as "keep the role's".
      // The smallest size accepted from the file is 40, so a real value can't be mistaken for that
      // mark.
      BodyOverride outline;
      if (body->contains("shape")) {
        std::string kind = StringField(*body, "shape", where);
        if (kind != "round" && kind != "boxy") Fail(where, "'shape' must be \"round\" or \"boxy\"");
        outline.has_shape = true;
        outline.round = kind == "round";
      }
      if (body->contains("width")) outline.width = NumberField(*body, "width", where, 40, 220);
      if (body->contains("height")) outline.height = NumberField(*body, "height", where, 40, 240);
      art.bodies[body.key()] = outline;
    }
  }
  if (auto it = document.find("features"); it != document.end()) {
    if (!it->is_object()) Fail(file, "'features' must map art names to features");
    for (auto feature = it->begin(); feature != it->end(); ++feature)
      art.features[feature.key()] = FeatureField(*feature, file + ": features: " + feature.key());
  }
  art.standby_grey = ColorField(document, "standby_grey", file);
  const json& sizes = Field(document, "sizes", file);
  std::string where = file + ": sizes";
  OnlyFields(sizes,
             {"icon", "figure_width", "figure_height", "figure_floor", "figure_scale", "atlas_scale", "button",
              "slot_button", "slot_button_disc", "marker"},
             where);
  // Whole-pixel sizes are range-checked as doubles and then cut towards zero, so 160.9 is stored
  // as 160. The scales further down keep their fraction.
  art.sizes.icon = int(NumberField(sizes, "icon", where, 16, 1024));
  art.sizes.figure_width = int(NumberField(sizes, "figure_width", where, 64, 1024));
  art.sizes.figure_height = int(NumberField(sizes, "figure_height", where, 64, 1024));
  art.sizes.figure_floor = int(NumberField(sizes, "figure_floor", where, 0, 200));
  art.sizes.figure_scale = NumberField(sizes, "figure_scale", where, 0.25, 4);
  art.sizes.atlas_scale = NumberField(sizes, "atlas_scale", where, 0.25, 4);
  art.sizes.button = int(NumberField(sizes, "button", where, 16, 512));
  art.sizes.slot_button = int(NumberField(sizes, "slot_button", where, 16, 512));
  // Must follow slot_button, whose stored value is the upper limit here, so the disc always fits
  // its picture: with slot_button at 96, a disc of 96 passes and 97 is an error.
  art.sizes.slot_button_disc = int(NumberField(sizes, "slot_button_disc", where, 16, art.sizes.slot_button));
  art.sizes.marker = int(NumberField(sizes, "marker", where, 8, 256));
}

// Builds into a local ArtData, so an error in either file throws and the caller never gets a
// half-filled one.
ArtData LoadArtData(const std::string& folder) {
  ArtData art;
  ParseThemes(ReadText(folder + "/themes.json"), folder + "/themes.json", art);
  ParsePerformers(ReadText(folder + "/performers.json"), folder + "/performers.json", art);
  return art;
}

// The reference points into the map and lasts as long as this ArtData and its entry do. The path
// in the message is fixed text, whatever folder was loaded.
const ThemeArt& ArtData::Theme(const std::string& theme) const {
  auto it = themes.find(theme);
  if (it == themes.end()) throw ArtError("content/art/themes.json: no entry for theme '" + theme + "'");
  return it->second;
}

const RoleShape& ArtData::Role(const std::string& role) const {
  auto it = roles.find(role);
  if (it == roles.end()) throw ArtError("content/art/performers.json: roles: no body shape for role '" + role + "'");
  return it->second;
}

Color ArtData::ColorOf(const std::string& name) const {
  auto it = colors.find(name);
  if (it == colors.end()) throw ArtError("content/art/performers.json: colors: no colour for performer '" + name + "'");
  return it->second;
}

// The role must exist even when the art name overrides the whole outline, since Role throws first.
// Overrides apply field by field to a copy: a 120 by 140 role with an override of width 90 alone
// gives 90 by 140. Mouth and arm numbers remain the role's, and the stored role is not changed.
RoleShape ArtData::ShapeOf(const std::string& name, const std::string& role) const {
  RoleShape shape = Role(role);
  auto it = bodies.find(name);
  if (it == bodies.end()) return shape;
  if (it->second.has_shape) shape.round = it->second.round;
  if (it->second.width > 0) shape.width = it->second.width;
  if (it->second.height > 0) shape.height = it->second.height;
  return shape;
}

// A theme without a costume is not an error here, unlike in CostumeOf; the lookup moves on to the
// performer's own feature. A costume entry replaces that feature rather than adding to it.
std::string ArtData::FeatureOf(const std::string& name, const std::string& theme) const {
  if (auto costume = costumes.find(theme); costume != costumes.end())
    if (auto own = costume->second.features.find(name); own != costume->second.features.end()) return own->second;
  auto it = features.find(name);
  return it == features.end() ? "" : it->second;
}

const Costume& ArtData::CostumeOf(const std::string& theme) const {
  auto it = costumes.find(theme);
  if (it == costumes.end())
    throw ArtError("content/art/performers.json: costumes: no costume for theme '" + theme + "'");
  return it->second;
}

// Having no prop is a normal case, so a missing name gives "" where ColorOf would throw. The
// parser accepts only listed prop names, so "" can't be a stored prop.
std::string ArtData::PropOf(const std::string& name) const {
  auto it = props.find(name);
  return it == props.end() ? "" : it->second;
}

}  // namespace artgen
