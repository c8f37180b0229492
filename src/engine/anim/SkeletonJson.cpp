// The JSON skeleton reader. It stops at the first problem and reports where it is; a problem is
// thrown as a LoadError inside this file only and always caught here.
#include "engine/anim/SkeletonJson.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <sstream>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"

namespace engine {

namespace {

// Carries one problem from the helper that finds it up to ReadSkeletonJson, which joins the source
// name, path and message into one line. It has no std::exception base, so a handler for
// std::exception alone would let it through.
struct LoadError {
  // The place in the document, built piece by piece with Member and Item, such as
  // "/bones/2/parent".
  std::string path;
  std::string message;
};

// Being [[noreturn]], it lets callers such as AsColor, AsCurve and ReadAttachment end on a call to
// it without a return value, and lets the code after a failed check rely on that check having
// passed.
[[noreturn]] void Fail(const std::string& path, std::string message) { throw LoadError{path, std::move(message)}; }

std::string Quote(std::string_view name) { return "'" + ClipForMessage(name) + "'"; }

std::string Member(const std::string& path, std::string_view key) { return path + "/" + std::string(key); }

std::string Item(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// Streams the value instead of using std::to_string, so half a second reads "0.5" and not
// "0.500000". RequirePositive borrows it for plain numbers too.
std::string Seconds(float t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

const char* TypeName(const SkeletonDocument& j) { return j.type_name(); }

void ExpectObject(const SkeletonDocument& j, const std::string& path) {
  if (!j.is_object()) Fail(path, std::string("expected an object, found ") + TypeName(j));
}

void ExpectArray(const SkeletonDocument& j, const std::string& path) {
  if (!j.is_array()) Fail(path, std::string("expected an array, found ") + TypeName(j));
}

// Rejects members the format does not know, so a misspelt field is an error instead of being ignored.
void OnlyFields(const SkeletonDocument& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == it.key();
    if (!known) Fail(Member(path, it.key()), "unknown field " + Quote(it.key()));
  }
}

// The returned reference points into `obj`, so it lives only as long as the document. A missing
// field is reported at the path of the object that lacks it, since the field has no place of its
// own.
const SkeletonDocument& Require(const SkeletonDocument& obj, std::string_view key, const std::string& path) {
  auto it = obj.find(key);
  if (it == obj.end()) Fail(path, "missing field " + Quote(key));
  return *it;
}

// The number `j` at `path`, plus `/key` when a key is given: the path is only spelt out for an error
// (a skeleton holds tens of thousands of numbers).
float AsNumber(const SkeletonDocument& j, const std::string& path, std::string_view key = {}) {
  auto where = [&] { return key.empty() ? path : Member(path, key); };
  if (!j.is_number()) Fail(where(), std::string("expected a number, found ") + TypeName(j));
  double v = j.get<double>();
  // The limit is tested on the double, before narrowing. 1e30 is well inside a float's range of
  // about 3.4e38, so the cast below cannot overflow to infinity.
  if (!std::isfinite(v) || std::abs(v) > 1e30) Fail(where(), "number out of range");
  return static_cast<float>(v);
}

// The fallback covers an absent member only. An explicit null is found by the lookup, goes to
// AsNumber and fails there as "expected a number, found null".
float Number(const SkeletonDocument& obj, std::string_view key, const std::string& path, float fallback) {
  auto it = obj.find(key);
  return it == obj.end() ? fallback : AsNumber(*it, path, key);
}

float RequireNumber(const SkeletonDocument& obj, std::string_view key, const std::string& path) {
  return AsNumber(Require(obj, key, path), path, key);
}

float RequirePositive(const SkeletonDocument& obj, std::string_view key, const std::string& path) {
  float v = RequireNumber(obj, key, path);
  // The test runs on the narrowed float, so a tiny positive double that rounds to 0 as a float is
  // refused as well.
  if (v <= 0) Fail(Member(path, key), "must be greater than 0, found " + Seconds(v));
  return v;
}

// Both bounds are inclusive, but the fallback is returned without being checked against them.
// ReadAtlas relies on this: it passes 0 with a range starting at 1, so a result of 0 can only mean
// that the field is absent.
int Integer(const SkeletonDocument& obj, std::string_view key, const std::string& path, int fallback, int lo, int hi) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  // The JSON library stores 3.0 as a floating-point number, so it is refused here even though its
  // value is whole.
  if (!it->is_number_integer()) Fail(Member(path, key), std::string("expected a whole number, found ") + TypeName(*it));
  // Reading 64 bits and comparing before the cast keeps a value such as 5000000000 from being cut
  // down to an int that happens to fit the range.
  int64_t v = it->get<int64_t>();
  if (v < lo || v > hi)
    Fail(Member(path, key),
         "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + std::to_string(v));
  return static_cast<int>(v);
}

std::string AsString(const SkeletonDocument& j, const std::string& path) {
  if (!j.is_string()) Fail(path, std::string("expected a string, found ") + TypeName(j));
  return j.get<std::string>();
}

// Names are the keys by which bones, slots, attachments, regions and animations are looked up and
// checked for duplicates, so an empty one is refused here for all of them.
std::string RequireName(const SkeletonDocument& obj, const std::string& path) {
  std::string name = AsString(Require(obj, "name", path), Member(path, "name"));
  if (name.empty()) Fail(Member(path, "name"), "must not be empty");
  return name;
}

// Returns -1 for anything that is not a hexadecimal digit, which AsColor tests before combining
// two digits into a byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with components in 0..1.
Color AsColor(const SkeletonDocument& j, const std::string& path) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The length is tested first, so s[0] is never read from an empty string. The odd lengths 7
    // and 9 also ensure that the loop below finds a full pair of digits at each step and writes at
    // most four components.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(path, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    // Starting at 1 makes alpha opaque when the text gives only three components.
    float c[4] = {1, 1, 1, 1};
    // `i` steps over digit pairs after the '#', while `k` counts components. For "#ff8000" the
    // pairs ff, 80 and 00 give 255/255 = 1, 128/255 = about 0.502 and 0, and alpha stays 1.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) Fail(path, "not a hexadecimal colour: " + Quote(s));
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
  }
  if (j.is_array()) {
    // Must come before the loop, which writes one entry of the four-element c for each array
    // element.
    if (j.size() != 3 && j.size() != 4) Fail(path, "a colour array has 3 or 4 numbers");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      c[i] = AsNumber(j[i], Item(path, i));
      if (c[i] < 0 || c[i] > 1) Fail(Item(path, i), "colour components are from 0 to 1");
    }
    return {c[0], c[1], c[2], c[3]};
  }
  Fail(path, std::string("expected a colour, found ") + TypeName(j));
}

Color OptionalColor(const SkeletonDocument& obj, const std::string& path) {
  auto it = obj.find("color");
  return it == obj.end() ? Color{} : AsColor(*it, Member(path, "color"));
}

Vec2 AsPoint(const SkeletonDocument& j, const std::string& path) {
  if (!j.is_array() || j.size() != 2) Fail(path, "expected a point [x, y]");
  return {AsNumber(j[0], Item(path, 0)), AsNumber(j[1], Item(path, 1))};
}

// Returns nullopt for an unknown name instead of failing, so that OptionalCurve can try the name
// without building an error path and AsCurve can word the error.
std::optional<Curve> NamedCurve(const std::string& name) {
  if (name == "linear") return Curve::Linear();
  if (name == "stepped") return Curve::Stepped();
  if (name == "easeIn") return Curve::Bezier(0.42f, 0, 1, 1);
  if (name == "easeOut") return Curve::Bezier(0, 0, 0.58f, 1);
  if (name == "easeInOut") return Curve::Bezier(0.42f, 0, 0.58f, 1);
  return std::nullopt;
}

Curve AsCurve(const SkeletonDocument& j, const std::string& path) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (std::optional<Curve> named = NamedCurve(s)) return *named;
    Fail(path, "unknown curve " + Quote(s) + " (linear, stepped, easeIn, easeOut, easeInOut or [x1, y1, x2, y2])");
  }
  if (!j.is_array() || j.size() != 4) Fail(path, "expected a curve name or [x1, y1, x2, y2]");
  float v[4];
  for (size_t i = 0; i < 4; ++i) v[i] = AsNumber(j[i], Item(path, i));
  // Only the x handles are limited. On a cubic from (0, 0) to (1, 1), x handles within 0 to 1 keep
  // x from running backwards, so each time has one value. The y handles may leave that range,
  // which lets a curve overshoot.
  if (v[0] < 0 || v[0] > 1) Fail(Item(path, 0), "a bezier's x1 is from 0 to 1");
  if (v[2] < 0 || v[2] > 1) Fail(Item(path, 2), "a bezier's x2 is from 0 to 1");
  return Curve::Bezier(v[0], v[1], v[2], v[3]);
}

Curve OptionalCurve(const SkeletonDocument& obj, const std::string& path) {
  auto it = obj.find("curve");
  if (it == obj.end()) return Curve::Linear();
  // A named curve, on nearly every key, needs no path spelt out for an error.
  if (it->is_string())
    if (std::optional<Curve> named = NamedCurve(it->get_ref<const std::string&>())) return *named;
  // Reached by arrays, by wrong types and by strings NamedCurve did not know. AsCurve looks an
  // unknown name up once more and then reports it with the path.
  return AsCurve(*it, Member(path, "curve"));
}

// --- bones ---

struct RawBone {
  // A bone as read from the file, with its parent still a name. The file may list a child before
  // its parent, so the name can't be turned into an index until the whole list is read.
  BoneData data;
  std::string parent_name;
};

// Works in four passes: read every bone, turn parent names into file indices, refuse cycles, then
// write the bones to `out` with parents first. `out.bones` must be empty on entry, because its
// size serves both as the next index and as the end test of the last pass.
void ReadBones(const SkeletonDocument& list, const std::string& path, SkeletonData& out) {
  ExpectArray(list, path);
  if (list.empty()) Fail(path, "a skeleton needs at least one bone");
  std::vector<RawBone> raw;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = Item(path, i);
    const SkeletonDocument& b = list[i];
    ExpectObject(b, at);
    OnlyFields(b, at, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length"});
    RawBone r;
    r.data.name = RequireName(b, at);
    // Unique names are what make the parent search below, and later lookups by bone name,
    // unambiguous.
    for (const RawBone& other : raw)
      if (other.data.name == r.data.name) Fail(Member(at, "name"), "duplicate bone " + Quote(r.data.name));
    // An absent parent, a null one and an empty string all leave parent_name empty, which makes
    // the bone a root. Several roots are allowed.
    if (auto it = b.find("parent"); it != b.end() && !it->is_null())
      r.parent_name = AsString(*it, Member(at, "parent"));
    r.data.x = Number(b, "x", at, 0);
    r.data.y = Number(b, "y", at, 0);
    r.data.rotation = Number(b, "rotation", at, 0);
    r.data.scale_x = Number(b, "scaleX", at, 1);
    r.data.scale_y = Number(b, "scaleY", at, 1);
    r.data.length = Number(b, "length", at, 0);
    raw.push_back(std::move(r));
  }
  // Resolve parents by file index, then check for cycles by walking up at most n steps.
  std::vector<int> parent(raw.size(), -1);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].parent_name.empty()) continue;
    // Stays -1 if no bone matches. As names are unique, at most one iteration of the search can
    // set it.
    int p = -1;
    for (size_t k = 0; k < raw.size(); ++k)
      if (raw[k].data.name == raw[i].parent_name) p = static_cast<int>(k);
    if (p < 0) Fail(Member(Item(path, i), "parent"), "unknown bone " + Quote(raw[i].parent_name));
    // The cycle check below would catch this too, but this gives the simpler case its own message.
    if (p == static_cast<int>(i)) Fail(Member(Item(path, i), "parent"), "a bone cannot be its own parent");
    parent[i] = p;
  }
  // Follows each bone up to its root. The bone named in the error is the first in file order whose
  // chain never ends, which may be one hanging off the cycle and not part of it.
  for (size_t i = 0; i < raw.size(); ++i) {
    int at = static_cast<int>(i);
    for (size_t steps = 0; at >= 0; ++steps) {
      // Without a cycle, a chain visits each bone at most once, so the count can't exceed the
      // number of bones. With two bones that are each other's parent, the walk goes 0, 1, 0, 1 and
      // fails when steps reaches 3, which is more than 2.
      if (steps > raw.size())
        Fail(Member(Item(path, i), "parent"), "parent cycle through bone " + Quote(raw[i].data.name));
      at = parent[at];
    }
  }
  // Order bones so parents come first, keeping file order otherwise; posing relies on it.
  std::vector<int> new_index(raw.size(), -1);
  // Each pass places the bones whose parent is already placed, and repeats until none are left.
  // For a file listing hand (child of arm), arm (child of root), root, the first pass places root,
  // the second arm and the third hand. Every pass places at least one bone only because cycles
  // were refused above; with a cycle this loop would never end.
  while (out.bones.size() < raw.size()) {
    for (size_t i = 0; i < raw.size(); ++i) {
      // Skips bones already placed and those still waiting for a parent. The test for parent[i] >=
      // 0 has to come first, as a root's -1 must not be used as an index.
      if (new_index[i] >= 0 || (parent[i] >= 0 && new_index[parent[i]] < 0)) continue;
      new_index[i] = static_cast<int>(out.bones.size());
      BoneData b = raw[i].data;
      // Translates the parent from its file index to its index in `out.bones`, which may differ
      // after reordering. The parent's new index is always lower than the bone's own.
      b.parent = parent[i] < 0 ? -1 : new_index[parent[i]];
      out.bones.push_back(std::move(b));
    }
  }
}

// --- slots and attachments ---

// --- the atlas ---

void ReadAtlas(const SkeletonDocument& atlas, const std::string& path, SkeletonData& out) {
  ExpectObject(atlas, path);
  OnlyFields(atlas, path, {"path", "width", "height", "regions"});
  AtlasData& a = out.atlas;
  a.path = AsString(Require(atlas, "path", path), Member(path, "path"));
  if (a.path.empty()) Fail(Member(path, "path"), "must not be empty");
  // A 0 here means the field is absent, since a 0 written in the file fails the range. The tests
  // below turn that into a missing-field error, and they must run before the regions use width and
  // height as bounds.
  a.width = Integer(atlas, "width", path, 0, 1, 16384);
  a.height = Integer(atlas, "height", path, 0, 1, 16384);
  if (a.width == 0) Fail(path, "missing field 'width'");
  if (a.height == 0) Fail(path, "missing field 'height'");
  const SkeletonDocument& list = Require(atlas, "regions", path);
  const std::string list_at = Member(path, "regions");
  ExpectArray(list, list_at);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = Item(list_at, i);
    ExpectObject(list[i], at);
    OnlyFields(list[i], at, {"name", "x", "y", "width", "height"});
    AtlasRegion r;
    r.name = RequireName(list[i], at);
    if (a.Find(r.name)) Fail(Member(at, "name"), "duplicate region " + Quote(r.name));
    r.x = Integer(list[i], "x", at, 0, 0, a.width - 1);
    r.y = Integer(list[i], "y", at, 0, 0, a.height - 1);
    // The upper bound is the room left of the atlas edge: in an atlas 256 wide, a region at x =
    // 200 may be 1 to 56 wide. So x has to be read before width, and y before height.
    r.width = Integer(list[i], "width", at, 0, 1, a.width - r.x);
    r.height = Integer(list[i], "height", at, 0, 1, a.height - r.y);
    // Only an absent size gets here as 0; a written one outside the atlas has already failed in
    // Integer.
    if (r.width == 0 || r.height == 0) Fail(at, "a region needs a width and a height inside the atlas");
    a.regions.push_back(std::move(r));
  }
}

// Reads the fields shared by the types first, then branches on the type. The check for unknown
// fields waits for the branch because each type allows a different set: "radius", for instance, is
// an error on a rectangle.
AttachmentData ReadAttachment(const SkeletonDocument& a, const std::string& at, const AtlasData& atlas) {
  ExpectObject(a, at);
  std::string name = RequireName(a, at);
  std::string type = AsString(Require(a, "type", at), Member(at, "type"));
  Color color = OptionalColor(a, at);
  // Read before the type is known, so a malformed x is reported for any type. A polygon takes no
  // offset, and its field list refuses x and y.
  Vec2 offset(Number(a, "x", at, 0), Number(a, "y", at, 0));
  if (type == "rectangle") {
    OnlyFields(a, at, {"name", "type", "color", "width", "height", "x", "y", "rotation"});
    return MakeRectangle(name, RequirePositive(a, "width", at), RequirePositive(a, "height", at), color, offset,
                         Number(a, "rotation", at, 0));
  }
  if (type == "ellipse") {
    OnlyFields(a, at, {"name", "type", "color", "width", "height", "x", "y", "segments"});
    return MakeEllipse(name, RequirePositive(a, "width", at), RequirePositive(a, "height", at), color, offset,
                       Integer(a, "segments", at, 24, 3, 256));
  }
  if (type == "roundedRectangle") {
    OnlyFields(a, at, {"name", "type", "color", "width", "height", "radius", "x", "y", "rotation", "segments"});
    float w = RequirePositive(a, "width", at), h = RequirePositive(a, "height", at);
    // Not RequirePositive, because a radius of 0 is allowed. The largest is half the shorter side:
    // for 40 by 20 that is 10, where the two corners on a short side meet.
    float r = RequireNumber(a, "radius", at);
    if (r < 0 || r > std::min(w, h) / 2) Fail(Member(at, "radius"), "must be from 0 to half the shorter side");
    return MakeRoundedRectangle(name, w, h, r, color, offset, Number(a, "rotation", at, 0),
                                Integer(a, "segments", at, 4, 1, 64));
  }
  if (type == "polygon") {
    OnlyFields(a, at, {"name", "type", "color", "points"});
    const SkeletonDocument& list = Require(a, "points", at);
    std::string points_at = Member(at, "points");
    ExpectArray(list, points_at);
    if (list.size() < 3) Fail(points_at, "a polygon needs at least 3 points");
    std::vector<Vec2> points;
    for (size_t i = 0; i < list.size(); ++i) points.push_back(AsPoint(list[i], Item(points_at, i)));
    AttachmentData out;
    // MakePolygon reports failure through its result, so `out` is returned only when it succeeds.
    if (!MakePolygon(name, points, color, out))
      Fail(points_at, "the points do not outline a simple polygon (crossing edges or no area)");
    return out;
  }
  if (type == "sprite") {
    OnlyFields(a, at, {"name", "type", "color", "path", "width", "height", "x", "y", "rotation"});
    std::string sprite = AsString(Require(a, "path", at), Member(at, "path"));
    if (sprite.empty()) Fail(Member(at, "path"), "must not be empty");
    return MakeSprite(name, sprite, RequirePositive(a, "width", at), RequirePositive(a, "height", at), offset,
                      Number(a, "rotation", at, 0), color);
  }
  if (type == "region") {
    OnlyFields(a, at, {"name", "type", "color", "region", "width", "height", "x", "y", "rotation"});
    std::string region = AsString(Require(a, "region", at), Member(at, "region"));
    // ReadAtlas refuses an empty path, so an empty one here means the document has no atlas.
    // Testing it first gives a clearer message than "unknown region".
    if (atlas.path.empty()) Fail(Member(at, "region"), "a region attachment needs the skeleton's 'atlas'");
    const AtlasRegion* found = atlas.Find(region);
    if (!found) Fail(Member(at, "region"), "unknown region " + Quote(region));
    return MakeRegion(name, atlas, *found, RequirePositive(a, "width", at), RequirePositive(a, "height", at), offset,
                      Number(a, "rotation", at, 0), color);
  }
  Fail(Member(at, "type"),
       "unknown attachment type " + Quote(type) + " (rectangle, ellipse, polygon, roundedRectangle, sprite or region)");
}

// Needs the bones and the atlas to be in `out` already, since bone names and region names are
// resolved here. Slots keep their file order.
void ReadSlots(const SkeletonDocument& list, const std::string& path, SkeletonData& out) {
  ExpectArray(list, path);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = Item(path, i);
    const SkeletonDocument& s = list[i];
    ExpectObject(s, at);
    OnlyFields(s, at, {"name", "bone", "color", "attachment", "attachments"});
    SlotData slot;
    slot.name = RequireName(s, at);
    // Compares with the slots already added, as the current one is appended only at the end of the
    // loop.
    if (out.FindSlot(slot.name) >= 0) Fail(Member(at, "name"), "duplicate slot " + Quote(slot.name));
    std::string bone = AsString(Require(s, "bone", at), Member(at, "bone"));
    // The index refers to the reordered `out.bones`, not to the bone's position in the file.
    slot.bone = out.FindBone(bone);
    if (slot.bone < 0) Fail(Member(at, "bone"), "unknown bone " + Quote(bone));
    slot.color = OptionalColor(s, at);
    if (auto it = s.find("attachments"); it != s.end()) {
      std::string list_at = Member(at, "attachments");
      ExpectArray(*it, list_at);
      for (size_t k = 0; k < it->size(); ++k) {
        AttachmentData a = ReadAttachment((*it)[k], Item(list_at, k), out.atlas);
        // Names have to be unique only within one slot, because they are looked up in that slot
        // alone. Two slots may each have an attachment of the same name.
        if (slot.FindAttachment(a.name) >= 0)
          Fail(Member(Item(list_at, k), "name"), "duplicate attachment " + Quote(a.name));
        slot.attachments.push_back(std::move(a));
      }
    }
    // Runs after the list is read, whatever the order of the fields in the file, because the name
    // is resolved to an index in slot.attachments. When it is absent or null, slot.attachment
    // keeps its default.
    if (auto it = s.find("attachment"); it != s.end() && !it->is_null()) {
      std::string shown = AsString(*it, Member(at, "attachment"));
      slot.attachment = slot.FindAttachment(shown);
      if (slot.attachment < 0)
        Fail(Member(at, "attachment"), "unknown attachment " + Quote(shown) + " in slot " + Quote(slot.name));
    }
    out.slots.push_back(std::move(slot));
  }
}

// --- animations ---

// Reads the keys of one timeline; `read` fills a key's value from its object. Checks time order.
template <class Key, class ReadValue>
std::vector<Key> ReadKeys(const SkeletonDocument& list, const std::string& path, float& last_time, ReadValue read) {
  ExpectArray(list, path);
  if (list.empty()) Fail(path, "a timeline needs at least one key");
  std::vector<Key> keys;
  std::string at;  // one buffer for every key's path: there are thousands of keys
  for (size_t i = 0; i < list.size(); ++i) {
    at.assign(path).append("/").append(std::to_string(i));
    const SkeletonDocument& k = list[i];
    ExpectObject(k, at);
    Key key;
    key.time = RequireNumber(k, "time", at);
    if (key.time < 0) Fail(Member(at, "time"), "must not be negative");
    // Times are compared as floats, so two that differ in the file but round to the same float
    // count as equal. Together with the next test this makes times strictly increasing: 0, 0.5,
    // 0.5 fails here, while 0, 0.5, 0.2 fails below.
    if (!keys.empty() && key.time == keys.back().time)
      Fail(Member(at, "time"), "two keys at " + Seconds(key.time) + " s");
    if (!keys.empty() && key.time < keys.back().time)
      Fail(Member(at, "time"),
           "keys out of order: " + Seconds(key.time) + " s comes after " + Seconds(keys.back().time) + " s");
    // The callback also checks for unknown fields, because the allowed set differs between
    // timelines. The path it receives is the shared buffer, overwritten for the next key, so it
    // must not keep a reference to it.
    read(k, at, key);
    // Shared by all timelines of an animation, so it ends up as the latest key time in any of
    // them. ReadAnimations uses it for the duration.
    last_time = std::max(last_time, key.time);
    keys.push_back(key);
  }
  return keys;
}

// The object's members are bone names, each resolved against the finished bone list. The JSON
// library's default object type sorts its members, so the timelines are added in name order and
// not in file order.
void ReadBoneTimelines(const SkeletonDocument& obj, const std::string& path, const SkeletonData& data,
                       AnimationData& anim, float& last_time) {
  ExpectObject(obj, path);
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    std::string at = Member(path, it.key());
    BoneTimelines t;
    t.bone = data.FindBone(it.key());
    if (t.bone < 0) Fail(at, "unknown bone " + Quote(it.key()));
    ExpectObject(*it, at);
    OnlyFields(*it, at, {"rotate", "translate", "scale"});
    if (auto r = it->find("rotate"); r != it->end()) {
      t.rotate = ReadKeys<FloatKey>(*r, Member(at, "rotate"), last_time,
                                    [](const SkeletonDocument& k, const std::string& p, FloatKey& key) {
                                      OnlyFields(k, p, {"time", "value", "curve"});
                                      key.value = RequireNumber(k, "value", p);
                                      key.curve = OptionalCurve(k, p);
                                    });
    }
    for (const char* kind : {"translate", "scale"}) {
      auto v = it->find(kind);
      if (v == it->end()) continue;
      // An axis left out of a key gets the value that changes nothing: 1 for scale, 0 for
      // translation. A key with only "x": 2 becomes (2, 1) as a scale and (2, 0) as a translation.
      float fallback = std::string_view(kind) == "scale" ? 1.0f : 0.0f;
      auto keys = ReadKeys<Vec2Key>(*v, Member(at, kind), last_time,
                                    [fallback](const SkeletonDocument& k, const std::string& p, Vec2Key& key) {
                                      OnlyFields(k, p, {"time", "x", "y", "curve"});
                                      key.value = Vec2(Number(k, "x", p, fallback), Number(k, "y", p, fallback));
                                      key.curve = OptionalCurve(k, p);
                                    });
      (std::string_view(kind) == "scale" ? t.scale : t.translate) = std::move(keys);
    }
    anim.bones.push_back(std::move(t));
  }
}

// Built like ReadBoneTimelines, but attachment keys are resolved against the slot they belong to,
// so ReadSlots must have finished first.
void ReadSlotTimelines(const SkeletonDocument& obj, const std::string& path, const SkeletonData& data,
                       AnimationData& anim, float& last_time) {
  ExpectObject(obj, path);
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    std::string at = Member(path, it.key());
    SlotTimelines t;
    t.slot = data.FindSlot(it.key());
    if (t.slot < 0) Fail(at, "unknown slot " + Quote(it.key()));
    // Captured by reference in the attachment callback below. That is sound because `data` is not
    // changed here and ReadKeys calls the callback only before it returns.
    const SlotData& slot = data.slots[t.slot];
    ExpectObject(*it, at);
    OnlyFields(*it, at, {"color", "attachment"});
    if (auto c = it->find("color"); c != it->end()) {
      t.color = ReadKeys<ColorKey>(*c, Member(at, "color"), last_time,
                                   [](const SkeletonDocument& k, const std::string& p, ColorKey& key) {
                                     OnlyFields(k, p, {"time", "color", "curve"});
                                     // Unlike the x and y of a bone key, the colour has no
                                     // fallback: a colour key without one is an error.
                                     key.value = AsColor(Require(k, "color", p), Member(p, "color"));
                                     key.curve = OptionalCurve(k, p);
                                   });
    }
    if (auto a = it->find("attachment"); a != it->end()) {
      t.attachment = ReadKeys<AttachmentKey>(
          *a, Member(at, "attachment"), last_time,
          [&slot](const SkeletonDocument& k, const std::string& p, AttachmentKey& key) {
            // No "curve" is accepted here: an attachment key holds an index, and there is nothing
            // to blend between two of them.
            OnlyFields(k, p, {"time", "name"});
            const SkeletonDocument& name = Require(k, "name", p);
            // A null name is valid and leaves key.attachment at its default, but the field itself
            // must be present.
            if (name.is_null()) return;
            std::string shown = AsString(name, Member(p, "name"));
            key.attachment = slot.FindAttachment(shown);
            if (key.attachment < 0)
              Fail(Member(p, "name"), "unknown attachment " + Quote(shown) + " in slot " + Quote(slot.name));
          });
    }
    anim.slots.push_back(std::move(t));
  }
}

void ReadAnimations(const SkeletonDocument& list, const std::string& path, SkeletonData& out) {
  ExpectArray(list, path);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = Item(path, i);
    const SkeletonDocument& a = list[i];
    ExpectObject(a, at);
    OnlyFields(a, at, {"name", "duration", "bones", "slots"});
    AnimationData anim;
    anim.name = RequireName(a, at);
    if (out.FindAnimation(anim.name)) Fail(Member(at, "name"), "duplicate animation " + Quote(anim.name));
    // Reset for each animation, then raised by both timeline readers. It stays 0 when the
    // animation has no timelines.
    float last_time = 0;
    if (auto b = a.find("bones"); b != a.end()) ReadBoneTimelines(*b, Member(at, "bones"), out, anim, last_time);
    if (auto s = a.find("slots"); s != a.end()) ReadSlotTimelines(*s, Member(at, "slots"), out, anim, last_time);
    anim.duration = last_time;
    // A written duration may run past the last key but not end before it. With the last key at 1.2
    // s, a duration of 2 is accepted and 1 is refused; with none written, the animation lasts 1.2
    // s.
    if (a.contains("duration")) {
      anim.duration = RequireNumber(a, "duration", at);
      if (anim.duration < 0) Fail(Member(at, "duration"), "must not be negative");
      if (last_time > anim.duration)
        Fail(Member(at, "duration"),
             "a key at " + Seconds(last_time) + " s lies past the duration of " + Seconds(anim.duration) + " s");
    }
    out.animations.push_back(std::move(anim));
  }
}

// The order of the sections matters: slots look up bones and atlas regions, and animations look up
// bones, slots and attachments. It is fixed here, whatever the order in the document. If a section
// fails, the exception discards the partly filled data, so callers never see it.
std::shared_ptr<SkeletonData> ReadDocument(const SkeletonDocument& doc, std::string_view source) {
  // Empty, not "/", because Member adds its own slash: an unknown top-level field "foo" is
  // reported at "/foo" and not "//foo".
  const std::string root;
  if (!doc.is_object()) Fail("/", std::string("expected an object, found ") + TypeName(doc));
  OnlyFields(doc, root, {"name", "atlas", "bones", "slots", "animations"});
  auto data = std::make_shared<SkeletonData>();
  // The source name stands in until the document gives its own.
  data->name = std::string(source);
  if (auto it = doc.find("name"); it != doc.end()) data->name = AsString(*it, "/name");
  if (auto it = doc.find("atlas"); it != doc.end()) ReadAtlas(*it, "/atlas", *data);
  ReadBones(Require(doc, "bones", "/"), "/bones", *data);
  if (auto it = doc.find("slots"); it != doc.end()) ReadSlots(*it, "/slots", *data);
  if (auto it = doc.find("animations"); it != doc.end()) ReadAnimations(*it, "/animations", *data);
  return data;
}

}  // namespace

// Turns exceptions into results: on success the error is empty, on failure the data is null.
SkeletonLoadResult ReadSkeletonJson(const SkeletonDocument& document, std::string_view source) {
  try {
    return {ReadDocument(document, source), ""};
  } catch (const LoadError& e) {
    return {nullptr, std::string(source) + ": " + (e.path.empty() ? "/" : e.path) + ": " + e.message};
  } catch (const std::exception& e) {
    // Covers what the helpers don't raise themselves, such as an exception from the JSON library.
    // No place in the document is known then, so the line has only the source and the text.
    return {nullptr, std::string(source) + ": " + e.what()};
  }
}

SkeletonLoadResult ParseSkeletonJson(std::string_view text, std::string_view source) {
  std::string error;
  std::optional<SkeletonDocument> doc = ParseJsonBounded<SkeletonDocument>(text, error);
  // A syntax error ends here, before any skeleton rules are checked.
  if (!doc) return {nullptr, std::string(source) + ": " + error};
  return ReadSkeletonJson(*doc, source);
}

SkeletonLoadResult LoadSkeletonFile(const std::filesystem::path& file, const std::filesystem::path& within) {
  FileRead read = ReadFileBounded(file, kLargestContentJson, within);
  // A missing file and a failed read share one message that names the file. Any other refusal is
  // passed on in the words of ReadFileBounded.
  if (read.missing() || read.status == ReadStatus::Failed) return {nullptr, file.string() + ": cannot open the file"};
  if (!read.ok()) return {nullptr, read.error};
  return ParseSkeletonJson(read.bytes, file.string());
}

// A failed load adds nothing to `resources`, so the next call for the same path reads the file and
// logs the error again.
std::shared_ptr<const SkeletonData> LoadSkeletonAsset(Resources& resources, std::string_view path) {
  if (auto known = resources.Load<const SkeletonData>(path)) return known;
  SkeletonLoadResult result = LoadSkeletonFile(std::filesystem::path(path));
  if (!result.ok()) {
    Log::Error("Skeleton data not loaded: " + result.error);
    return nullptr;
  }
  // Stored under the path exactly as given, the same key that the lookup at the top uses.
  AddSkeletonAsset(resources, std::string(path), result.data);
  return result.data;
}

void AddSkeletonAsset(Resources& resources, std::string path, std::shared_ptr<const SkeletonData> data) {
  // Resources keeps assets as non-const pointers; every reader gets them back as const.
  resources.AddAsset<SkeletonData>(std::move(path), std::const_pointer_cast<SkeletonData>(std::move(data)));
}

}  // namespace engine
