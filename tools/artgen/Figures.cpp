// Skeleton documents for performers, slot creatures and speakers. Numbers are rounded to 1/10000 so
// the files stay small and read the same on every run.
#include "artgen/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace artgen {

namespace {

using nlohmann::json;

// Rounding happens here, just before a number enters the json, so the arithmetic in the builders
// keeps full precision: a third is written as 0.3333.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }

Color Mix(Color a, Color b, float t) { return engine::Lerp(a, b, t); }
// The white it mixes towards carries the alpha of c, so a translucent colour gets paler without
// getting more solid. Darker does the same with black.
Color Lighter(Color c, float t) { return Mix(c, Color{1, 1, 1, c.a}, t); }
Color Darker(Color c, float t) { return Mix(c, Color{0, 0, 0, c.a}, t); }

// Fields at their default are left out: the root passes an empty parent and gets no "parent"
// entry, and a zero offset or angle is not written. The position and the angle in degrees are
// relative to the parent bone.
json Bone(const std::string& name, const std::string& parent, double x, double y, double rotation = 0) {
  json bone = {{"name", name}};
  if (!parent.empty()) bone["parent"] = parent;
  if (x != 0) bone["x"] = R(x);
  if (y != 0) bone["y"] = R(y);
  if (rotation != 0) bone["rotation"] = R(rotation);
  return bone;
}

// x and y place the centre of the shape in the space of the slot's bone. A higher segment count is
// passed for the largest ellipses, where the corners of the outline would show first.
json Ellipse(const std::string& name, double w, double h, double x, double y, Color color, int segments = 32) {
  return {{"name", name}, {"type", "ellipse"}, {"width", R(w)},        {"height", R(h)},
          {"x", R(x)},    {"y", R(y)},         {"segments", segments}, {"color", HexColor(color)}};
}

json Rect(const std::string& name, double w, double h, double x, double y, Color color, double rotation = 0) {
  json a = {{"name", name}, {"type", "rectangle"}, {"width", R(w)},           {"height", R(h)},
            {"x", R(x)},    {"y", R(y)},           {"color", HexColor(color)}};
  if (rotation != 0) a["rotation"] = R(rotation);
  return a;
}

// The radius is capped at half the shorter side, beyond which the corner arcs would overlap. An
// arm 18 high with radius 9 sits exactly at that cap, which gives it fully round ends.
json RoundRect(const std::string& name, double w, double h, double radius, double x, double y, Color color) {
  return {{"name", name},
          {"type", "roundedRectangle"},
          {"width", R(w)},
          {"height", R(h)},
          {"radius", R(std::min(radius, std::min(w, h) / 2))},
          {"x", R(x)},
          {"y", R(y)},
          {"segments", 6},
          {"color", HexColor(color)}};
}

json Polygon(const std::string& name, const std::vector<std::pair<double, double>>& points, Color color) {
  json list = json::array();
  // A brace pair of two numbers becomes a json array, so a point is stored as [x, y].
  for (auto [x, y] : points) list.push_back({R(x), R(y)});
  return {{"name", name}, {"type", "polygon"}, {"points", list}, {"color", HexColor(color)}};
}

// A slot showing its single attachment.
json Slot(const std::string& name, const std::string& bone, json attachment) {
  // The slot refers to its attachment by name, so the two must agree; reading the name from the
  // attachment itself keeps them in step. Attachment names need to differ only within one slot,
  // which is why several slots can each hold a "leaf". json::array is spelled out because braces
  // around a single json value can also be read as a copy of that value.
  std::string shown = attachment["name"];
  return {{"name", name}, {"bone", bone}, {"attachment", shown}, {"attachments", json::array({attachment})}};
}

// Keys of one timeline, kept strictly increasing inside [0, duration]: a key landing on (or before)
// the previous one replaces it, so close events never make an invalid timeline.
class Keys {
 public:
  explicit Keys(double duration) : duration_(duration) {}
  // Callers must add keys in time order, because a time earlier than the last key is not sorted in
  // but overwrites that key. Times outside the range are pulled to its ends: with a duration of 2,
  // a key at 2.3 lands on 2.
  void Add(double time, json key) {
    time = std::clamp(R(time), 0.0, R(duration_));
    key["time"] = time;
    if (!keys_.empty() && time <= last_ + 0.0005) {
      // The replacement takes over the old key's time, not its own, so the distance to the key
      // before it cannot shrink and last_ stays right without an update. A key at 0.5004 after one
      // at 0.5 is stored at 0.5 with the new value and curve.
      key["time"] = keys_.back()["time"];
      keys_.back() = key;
      return;
    }
    keys_.push_back(key);
    last_ = time;
  }
  // The -1 for an empty list lies before any clamped time, so callers can compare against it
  // without testing for emptiness first.
  double last() const { return keys_.empty() ? -1.0 : last_; }
  bool empty() const { return keys_.empty(); }
  const json& keys() const { return keys_; }

 private:
  double duration_;
  // Matches the time of the final entry in keys_ once there is one.
  double last_ = -1;
  json keys_ = json::array();
};

// The curve of a key shapes the stretch from it to the next key, not the way into it. In the
// timelines below a hold therefore starts with "linear" and the move that leaves the hold starts
// with an ease.
json Rotate(double value, const char* curve = "linear") { return {{"value", R(value)}, {"curve", curve}}; }
json Move(double x, double y, const char* curve = "linear") { return {{"x", R(x)}, {"y", R(y)}, {"curve", curve}}; }
json Scale(double x, double y, const char* curve = "linear") { return {{"x", R(x)}, {"y", R(y)}, {"curve", curve}}; }

// Onsets of the events, one per distinct time (a kick and a snare on one step are one hit).
std::vector<VerseEvent> DistinctOnsets(const std::vector<VerseEvent>& events) {
  // Expects events sorted by onset, since each one is compared only with the latest kept onset.
  std::vector<VerseEvent> out;
  for (const VerseEvent& e : events) {
    if (!out.empty() && e.onset - out.back().onset < 0.001) {
      // The merged hit keeps the first onset but the strongest velocity and the longest length.
      // Velocities 0.6 and 0.9 on the same step give one hit of 0.9, whichever came first.
      out.back().velocity = std::max(out.back().velocity, e.velocity);
      out.back().length = std::max(out.back().length, e.length);
      continue;
    }
    out.push_back(e);
  }
  return out;
}

// The drummer's arm: wound up just before each hit, down on it, back to rest after.
json HitTimeline(const std::vector<VerseEvent>& hits, double duration) {
  Keys keys(duration);
  // Degrees on top of the arm bone's own angle, so 0 is the resting pose, a positive value lifts
  // the stick and a negative one brings it down.
  constexpr double kRest = 0, kUp = 32, kDown = -28;
  // At rest until the first wind-up (a timeline holds its first key before it).
  if (!hits.empty() && hits.front().onset >= 0.0005) keys.Add(0, Rotate(kRest));
  for (size_t i = 0; i < hits.size(); ++i) {
    double t = hits[i].onset;
    // The first hit has no predecessor, so its room is measured from the start of the cycle.
    double before = i == 0 ? t : t - hits[i - 1].onset;
    // Room until the next hit, or until the end of the cycle for the last one.
    double after = (i + 1 < hits.size() ? hits[i + 1].onset : duration) - t;
    // The lead times shrink with the gap so that dense hits keep their keys in order. For hits 0.1
    // s apart the arm is back at rest 0.04 after the first, up at 0.055, still up at 0.08 and down
    // at 0.1. This works because the 0.4 used for the return and the 0.45 used here add up to less
    // than 1.
    double up = std::min(0.09, before * 0.45), windup = std::min(0.03, before * 0.2);
    // There is no time before a hit on the downbeat, so its wind-up is dropped here and placed at
    // the end of the cycle instead.
    if (i == 0 && t < 0.0005) up = windup = 0;
    // Rest holds until a short lift into the wind-up, never over the previous hit's keys.
    if (up > 0 && t - up - 0.08 > keys.last() + 0.001) keys.Add(t - up - 0.08, Rotate(kRest, "easeOut"));
    if (up > 0) keys.Add(t - up, Rotate(kUp, "easeOut"));
    // A second key at the same angle keeps the arm raised until just before the strike, which
    // makes the downstroke fast.
    if (windup > 0) keys.Add(t - windup, Rotate(kUp));
    // Even a very soft hit moves the arm visibly: velocity 0 goes to -16.8 degrees, 0.5 to -22.4
    // and 1 to the full -28.
    keys.Add(t, Rotate(kDown * (0.6 + 0.4 * hits[i].velocity), "easeOut"));
    keys.Add(t + std::min(0.14, after * 0.4), Rotate(kRest));
  }
  // A hit on the downbeat is wound up at the end of the cycle, so the loop lands on it.
  if (!hits.empty() && hits.front().onset < 0.0005 && keys.last() < duration - 0.06) {
    // Two equal keys hold the arm up to the very end; the first key of the next round is the
    // strike at time 0. If the last hit's return already reaches into the final 0.06 s, this is
    // left out.
    keys.Add(duration - 0.06, Rotate(kUp));
    keys.Add(duration, Rotate(kUp));
  }
  // A part without hits still gets one key, so the timeline is not an empty list.
  if (keys.empty()) keys.Add(0, Rotate(kRest));
  return keys.keys();
}

// The mouth opens on each note and closes at its end (or where the next note starts).
json MouthTimeline(const std::vector<VerseEvent>& notes, double duration, double closed, double open) {
  Keys keys(duration);
  keys.Add(0, Scale(1, closed));
  for (size_t i = 0; i < notes.size(); ++i) {
    double t = notes[i].onset;
    // A note is cut off where the next begins, so overlapping notes cannot produce keys that run
    // backwards.
    double end = std::min(t + notes[i].length, i + 1 < notes.size() ? notes[i + 1].onset : duration);
    // Keeps the fractions below positive for a note of zero length.
    double len = std::max(end - t, 0.002);
    // Velocity decides how much of the way from closed to open is used. With closed 0.2, open 1
    // and velocity 0.5 the mouth reaches 0.84.
    double wide = closed + (open - closed) * (0.6 + 0.4 * notes[i].velocity);
    // When notes touch, this lands on the closing key of the previous note and replaces it. The
    // value is the same, but the curve of the new opening takes over.
    keys.Add(t, Scale(1, closed, "easeOut"));
    keys.Add(t + std::min(0.05, len * 0.3), Scale(1, wide));
    // The mouth sags to 85 percent over the note before it shuts. Opening and closing take at most
    // 30 percent of the length each, so the keys stay in order: a note of 0.1 s is open at 0.03,
    // starts to close at 0.07 and is shut at 0.1.
    keys.Add(end - std::min(0.06, len * 0.3), Scale(1, wide * 0.85, "easeIn"));
    keys.Add(end, Scale(1, closed));
  }
  return keys.keys();
}

// A body moving by (dx, dy) or turning by `turn` on each event and back; `sign` alternates per event.
json PulseMoveTimeline(const std::vector<VerseEvent>& events, double duration, double dy, double attack) {
  // This one moves vertically, in the direction given by the sign of dy, and does not alternate.
  // The alternating turn is done by PulseTurnTimeline.
  Keys keys(duration);
  keys.Add(0, Move(0, 0));
  for (size_t i = 0; i < events.size(); ++i) {
    double t = events[i].onset;
    // Very short events are stretched to 0.15 s so the movement can be seen, but not past the next
    // onset or the end of the cycle.
    double end = std::min(t + std::max(events[i].length, 0.15), i + 1 < events.size() ? events[i + 1].onset : duration);
    double len = std::max(end - t, 0.002);
    keys.Add(t, Move(0, 0, "easeOut"));
    // The attack is capped at 40 percent of the time available, and the rest of it is the way
    // back. An isolated event of 0.1 s is stretched to 0.15, so an attack of 0.07 becomes 0.06.
    // With dy -12 and velocity 0.5 the peak is -9.6.
    keys.Add(t + std::min(attack, len * 0.4), Move(0, dy * (0.6 + 0.4 * events[i].velocity), "easeInOut"));
    keys.Add(end, Move(0, 0));
  }
  return keys.keys();
}

// Rocks between two sides, one event each way, and returns to upright after each. Unlike the
// vertical pulse it ignores velocity, so loud and soft notes turn equally far.
json PulseTurnTimeline(const std::vector<VerseEvent>& events, double duration, double turn, double attack) {
  Keys keys(duration);
  keys.Add(0, Rotate(0));
  for (size_t i = 0; i < events.size(); ++i) {
    double t = events[i].onset;
    double end = std::min(t + std::max(events[i].length, 0.15), i + 1 < events.size() ? events[i + 1].onset : duration);
    double len = std::max(end - t, 0.002);
    // The side follows the index in the list, which is why the callers pass merged onsets: the
    // notes of a chord would otherwise count as several events and upset the alternation.
    double sign = i % 2 == 0 ? 1.0 : -1.0;
    keys.Add(t, Rotate(0, "easeOut"));
    // For a harmony note of 0.4 s an attack of 0.3 is cut to 0.18, leaving more than half of the
    // note for the way back.
    keys.Add(t + std::min(attack, len * 0.45), Rotate(sign * turn, "easeInOut"));
    keys.Add(end, Rotate(0));
  }
  return keys.keys();
}

// Breathing on the beat: a small squash on every beat, back by the half beat.
json BreathTimeline(double duration, int beats, double amount) {
  Keys keys(duration);
  // The number of beats must be above zero, as it is the divisor here.
  double beat = duration / beats;
  for (int i = 0; i < beats; ++i) {
    // Width grows by as much as height shrinks, so the body seems to keep its volume. An amount of
    // 0.03 gives 1.03 by 0.97.
    keys.Add(i * beat, Scale(1 + amount, 1 - amount, "easeOut"));
    keys.Add(i * beat + beat * 0.5, Scale(1, 1, "easeInOut"));
  }
  // Repeats the pose of the key at time 0, so the loop has no jump. Two beats over 2 s give keys
  // at 0, 0.5, 1, 1.5 and 2.
  keys.Add(duration, Scale(1 + amount, 1 - amount));
  return keys.keys();
}

// A blink at `at` seconds.
json BlinkTimeline(double duration, double at) {
  Keys keys(duration);
  keys.Add(0, Scale(1, 1));
  // Holds the eye open until the blink; without this key it would slowly close all the way from
  // time 0. The whole blink needs 0.14 s after this point, or its last keys are clamped together
  // at the end.
  keys.Add(at, Scale(1, 1));
  keys.Add(at + 0.06, Scale(1, 0.1));
  keys.Add(at + 0.14, Scale(1, 1));
  return keys.keys();
}

// In the standby picture a colour becomes the standby grey, scaled by its own brightness, so light
// and dark parts can still be told apart. Black gives a factor of 0.55 and white gives 1; a red of
// 0.9, 0.2, 0.25 gives about 0.74. Alpha is kept, so glows and glass stay translucent.
Color Muted(Color c, const PerformerLook& look) {
  if (!look.standby) return c;
  float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  float k = 0.55f + 0.45f * luma;
  return Color{look.standby_grey.r * k, look.standby_grey.g * k, look.standby_grey.b * k, c.a};
}

const Color kInk{0.12f, 0.1f, 0.14f, 1};
const Color kWhite{1, 1, 1, 1};

// Adds the props that hang on the "prop" bone, near the top of the body. "rays", "saucer" and
// "monitor" match no branch here, because they need a different place in the drawing order and
// PerformerSkeleton adds them itself.
void AddProp(const PerformerLook& look, json& slots, Color body) {
  const RoleShape& s = look.shape;
  auto C = [&](Color c) { return Muted(c, look); };
  if (look.prop == "hat") {
    // The hat stays dark in any theme, and the band picks up the costume's trim, so a dressed
    // performer still matches the others.
    Color hat{0.13f, 0.13f, 0.18f, 1}, band = look.dressed ? look.costume.trim : Color{0.9f, 0.2f, 0.25f, 1};
    slots.push_back(Slot("hat_brim", "prop", Ellipse("brim", s.width * 0.95, 16, 0, -4, C(hat))));
    slots.push_back(Slot("hat_top", "prop", RoundRect("top", s.width * 0.55, 52, 6, 0, 22, C(hat))));
    slots.push_back(Slot("hat_band", "prop", Rect("band", s.width * 0.55, 9, 0, 4, C(band))));
  } else if (look.prop == "leaves") {
    Color leaf{0.25f, 0.72f, 0.28f, 1}, leaf2{0.18f, 0.55f, 0.22f, 1};
    // Slots are drawn in list order, so the darker leaf goes in first and forms the background for
    // the lighter ones.
    slots.push_back(Slot("leaf_back", "prop", Ellipse("leaf", s.width * 1.1, 58, 0, 18, C(leaf2))));
    slots.push_back(Slot("leaf_left", "prop", Ellipse("leaf", s.width * 0.6, 48, -s.width * 0.28, 28, C(leaf))));
    slots.push_back(Slot("leaf_right", "prop", Ellipse("leaf", s.width * 0.6, 48, s.width * 0.28, 30, C(leaf))));
    slots.push_back(Slot("leaf_top", "prop", Ellipse("leaf", s.width * 0.5, 44, 0, 48, C(Lighter(leaf, 0.15f)))));
  } else if (look.prop == "antenna") {
    slots.push_back(Slot("antenna_stick", "prop", Rect("stick", 6, 40, 0, 18, C(Darker(body, 0.35f)))));
    slots.push_back(Slot("antenna_ball", "prop", Ellipse("ball", 18, 18, 0, 42, C(Color{1, 0.3f, 0.3f, 1}))));
  } else if (look.prop == "pin") {
    slots.push_back(Slot("pin_needle", "prop", Rect("needle", 5, 22, 0, 8, C(Color{0.75f, 0.78f, 0.82f, 1}))));
    slots.push_back(Slot("pin_head", "prop", Ellipse("head", 40, 36, 0, 34, C(Lighter(body, 0.25f)))));
    slots.push_back(Slot("pin_shine", "prop", Ellipse("shine", 10, 8, -8, 42, C(Color{1, 1, 1, 0.8f}))));
  }
}

// Props that sit on the head leave no room for the theme's headwear.
bool HeadIsTaken(const PerformerLook& look) {
  // "rays" and "saucer" are missing on purpose from the list: they surround the body and leave the
  // head free for a cap or a bow. A new prop that uses the head has to be added here, or the
  // headwear is drawn over it.
  return look.prop == "hat" || look.prop == "leaves" || look.prop == "antenna" || look.prop == "pin" ||
         look.prop == "monitor";
}

// A silhouette feature, drawn behind the body so it grows out of the head: it keeps performers of one
// theme (and near-twins like the two greens) apart at a glance.
void AddFeature(const PerformerLook& look, json& slots, Color body) {
  const RoleShape& s = look.shape;
  auto C = [&](Color c) { return Muted(c, look); };
  // The "body" bone sits at the centre of the body, so half the height is its upper edge. The
  // shapes below start a little under that edge, where the body drawn later covers their base.
  const double w = s.width, top = s.height / 2;
  Color inner = Lighter(body, 0.35f), dark = Darker(body, 0.18f);
  if (look.feature == "ears") {
    // One pass per side, with -1 for left and 1 for right, mirrors the x offsets.
    for (double side : {-1.0, 1.0}) {
      slots.push_back(
          Slot(side < 0 ? "ear_l" : "ear_r", "body", Ellipse("ear", 34, 34, side * w * 0.32, top - 6, C(dark))));
      // Follows its outer ear in the list and therefore lies on top of it.
      slots.push_back(Slot(side < 0 ? "ear_in_l" : "ear_in_r", "body",
                           Ellipse("inner", 18, 18, side * w * 0.32, top - 4, C(inner))));
    }
  } else if (look.feature == "cat") {
    for (double side : {-1.0, 1.0})
      slots.push_back(
          Slot(side < 0 ? "ear_l" : "ear_r", "body",
               Polygon("ear", {{side * w * 0.42, top - 22}, {side * w * 0.12, top - 8}, {side * w * 0.34, top + 26}},
                       C(dark))));
  } else if (look.feature == "bunny") {
    for (double side : {-1.0, 1.0}) {
      slots.push_back(
          Slot(side < 0 ? "ear_l" : "ear_r", "body", Ellipse("ear", 24, 70, side * w * 0.24, top + 24, C(body))));
      slots.push_back(Slot(side < 0 ? "ear_in_l" : "ear_in_r", "body",
                           Ellipse("inner", 11, 50, side * w * 0.24, top + 22, C(Color{1, 0.7f, 0.8f, 1}))));
    }
  } else if (look.feature == "horns") {
    for (double side : {-1.0, 1.0})
      slots.push_back(
          Slot(side < 0 ? "horn_l" : "horn_r", "body",
               Polygon("horn", {{side * w * 0.36, top - 14}, {side * w * 0.16, top - 8}, {side * w * 0.36, top + 22}},
                       C(Color{0.96f, 0.9f, 0.72f, 1}))));
  } else if (look.feature == "fin") {
    slots.push_back(
        Slot("fin", "body",
             Polygon("fin", {{-w * 0.22, top - 10}, {w * 0.2, top - 10}, {w * 0.04, top + 40}, {-w * 0.12, top + 30}},
                     C(dark))));
  } else if (look.feature == "tuft") {
    // The loop runs from -1 to 1 while the slot names count from 0 to 2. Bases are 16 apart and
    // tips 22, so the tufts fan outwards, and the middle one rises 34 over the edge against 24 for
    // its neighbours.
    for (int i = -1; i <= 1; ++i)
      slots.push_back(
          Slot("tuft" + std::to_string(i + 1), "body",
               Polygon("tuft", {{i * 16.0 - 9, top - 8}, {i * 16.0 + 9, top - 8}, {i * 22.0, top + (i == 0 ? 34 : 24)}},
                       C(Lighter(body, 0.2f)))));
  } else if (look.feature == "puff") {
    // A cloud of hair (or candy floss) piled on the head: three overlapping rounds.
    const Color puff = Lighter(body, 0.22f);
    slots.push_back(Slot("puff_l", "body", Ellipse("puff", w * 0.46, 52, -w * 0.24, top + 4, C(puff))));
    slots.push_back(Slot("puff_r", "body", Ellipse("puff", w * 0.46, 52, w * 0.24, top + 4, C(puff))));
    // Added after the side rounds so that it overlaps both.
    slots.push_back(Slot("puff_c", "body", Ellipse("puff", w * 0.56, 64, 0, top + 20, C(puff))));
  } else if (look.feature == "spikes") {
    // Five spikes named 0 to 4, lower towards the sides: the tips stand 18, 14 and 10 above the
    // edge from the middle outwards.
    for (int i = -2; i <= 2; ++i)
      slots.push_back(Slot("spike" + std::to_string(i + 2), "body",
                           Polygon("spike",
                                   {{i * w * 0.14 - 11, top - 10},
                                    {i * w * 0.14 + 11, top - 10},
                                    {i * w * 0.14, top + 18 - std::abs(i) * 4}},
                                   C(dark))));
  }
}

// The theme's outfit, worn on the body below the face.
void AddOutfit(const PerformerLook& look, json& slots) {
  // An undressed performer gets nothing here. The caller runs this after the body and belly and
  // before the face, so clothes cover the first two and stay behind the eyes and mouth.
  if (!look.dressed) return;
  const RoleShape& s = look.shape;
  auto C = [&](Color c) { return Muted(c, look); };
  // Offsets are fractions of the body size, so an outfit fits any role. Negative y values put it
  // on the lower half.
  const double w = s.width, h = s.height;
  const Color trim = look.costume.trim;
  const std::string& outfit = look.costume.outfit;
  if (outfit == "neckerchief") {
    slots.push_back(
        Slot("scarf", "body", Polygon("scarf", {{-w * 0.3, -h * 0.04}, {w * 0.3, -h * 0.04}, {0, -h * 0.3}}, C(trim))));
    slots.push_back(Slot("scarf_knot", "body", Ellipse("knot", 16, 12, 0, -h * 0.06, C(Darker(trim, 0.2f)))));
  } else if (outfit == "vest") {
    for (double side : {-1.0, 1.0})
      slots.push_back(Slot(side < 0 ? "vest_l" : "vest_r", "body",
                           Rect("strap", 11, h * 0.36, side * w * 0.22, -h * 0.24, C(trim))));
    slots.push_back(
        Slot("vest_band", "body", Rect("band", w * 0.58, 9, 0, -h * 0.3, C(Color{0.88f, 0.92f, 0.95f, 1}))));
  } else if (outfit == "sprinkles") {
    const Color candy[4] = {trim, Color{0.55f, 0.85f, 1, 1}, Color{1, 0.9f, 0.4f, 1}, Color{0.6f, 0.95f, 0.7f, 1}};
    // Each row holds x as a fraction of the width, y as a fraction of the height and a turn in
    // degrees. On a body of 100 by 100 the first sprinkle lies at (-25, -18), turned by 30. The
    // fixed table gives the same picture on every run.
    const double at[7][3] = {{-0.25, -0.18, 30}, {0.05, -0.3, -40}, {0.26, -0.14, 70}, {-0.1, -0.38, 10},
                             {0.2, -0.36, -15},  {-0.3, -0.32, 55}, {0.0, -0.16, -70}};
    for (int i = 0; i < 7; ++i)
      slots.push_back(Slot("sprinkle" + std::to_string(i), "body",
                           Rect("sprinkle", 14, 5, at[i][0] * w, at[i][1] * h, C(candy[i % 4]), at[i][2])));
  } else if (outfit == "sheet") {
    // A ghost's sheet over the lower body, its hem in scallops.
    std::vector<std::pair<double, double>> points = {{-w * 0.5, -h * 0.08}, {w * 0.5, -h * 0.08}};
    // The first two points run along the top from left to right, so the hem has to run back from
    // right to left to keep the outline from crossing itself. Nine points in steps of an eighth of
    // the width alternate between 2 below the body's lower edge and 12 above it.
    for (int i = 0; i <= 8; ++i) points.push_back({w * 0.5 - i * w / 8, -h * 0.5 + (i % 2 ? 12 : -2)});
    slots.push_back(Slot("sheet", "body", Polygon("sheet", points, C(Color{0.93f, 0.9f, 1, 0.78f}))));
  } else if (outfit == "belt") {
    slots.push_back(
        Slot("belt", "body", RoundRect("belt", w * 0.8, 18, 6, 0, -h * 0.28, C(Color{0.33f, 0.37f, 0.43f, 1}))));
    for (int i = -1; i <= 1; ++i)
      slots.push_back(Slot("belt_light" + std::to_string(i + 1), "body",
                           Ellipse("light", 9, 9, i * 18.0, -h * 0.28, C(i == 1 ? Color{1, 0.3f, 0.3f, 1} : trim))));
  } else if (outfit == "leaves") {
    // i % 2 is -1 or 1 for the odd positions on either side, and both count as true, so leaves 1
    // and 3 take the trim colour and 0, 2 and 4 the darker shade. Each step from the middle hangs
    // 3 lower, which bends the row into an arc.
    for (int i = -2; i <= 2; ++i) {
      const double x = i * w * 0.14, y = -h * 0.06 - std::abs(i) * 3;
      slots.push_back(Slot(
          "leaf" + std::to_string(i + 2), "body",
          Polygon("leaf", {{x - 14, y}, {x, y + 8}, {x + 14, y}, {x, y - 14}}, C(i % 2 ? trim : Darker(trim, 0.35f)))));
    }
  }
}

// The theme's headwear, for performers whose head is free.
void AddHeadwear(const PerformerLook& look, json& slots) {
  // Besides undressed performers this skips those whose prop already uses the head, so the two do
  // not overlap.
  if (!look.dressed || HeadIsTaken(look)) return;
  const RoleShape& s = look.shape;
  auto C = [&](Color c) { return Muted(c, look); };
  const double w = s.width, h = s.height;
  const Color trim = look.costume.trim;
  const std::string& headwear = look.costume.headwear;
  if (headwear == "cap") {
    slots.push_back(Slot("cap", "prop", RoundRect("cap", w * 0.56, 30, 14, 0, 10, C(trim))));
    slots.push_back(Slot("cap_brim", "prop", Ellipse("brim", w * 0.42, 11, w * 0.2, -2, C(Darker(trim, 0.2f)))));
  } else if (headwear == "headlamp") {
    slots.push_back(
        Slot("lamp_band", "prop", RoundRect("band", w * 0.66, 10, 5, 0, -12, C(Color{0.2f, 0.22f, 0.3f, 1}))));
    // The translucent glow goes in before the lamp, so it shines around the lamp and does not tint
    // it.
    slots.push_back(Slot("lamp_glow", "prop", Ellipse("glow", 46, 40, 0, -12, C(Color{1, 0.97f, 0.7f, 0.35f}))));
    slots.push_back(Slot("lamp", "prop", Ellipse("lamp", 22, 18, 0, -12, C(Color{1, 0.97f, 0.7f, 1}))));
  } else if (headwear == "bow") {
    slots.push_back(Slot("bow_l", "prop", Polygon("wing", {{-30, 26}, {-30, -6}, {0, 10}}, C(trim))));
    slots.push_back(Slot("bow_r", "prop", Polygon("wing", {{30, -6}, {30, 26}, {0, 10}}, C(trim))));
    slots.push_back(Slot("bow_knot", "prop", Ellipse("knot", 14, 14, 0, 10, C(Darker(trim, 0.2f)))));
  } else if (headwear == "candle") {
    slots.push_back(Slot("candle_glow", "prop", Ellipse("glow", 44, 52, 0, 40, C(Color{1, 0.75f, 0.3f, 0.3f}))));
    slots.push_back(Slot("candle", "prop", RoundRect("wax", 16, 32, 3, 0, 12, C(Color{0.97f, 0.94f, 0.85f, 1}))));
    slots.push_back(Slot("flame", "prop", Polygon("flame", {{-6, 30}, {6, 30}, {0, 48}}, C(trim))));
  } else if (headwear == "helmet") {
    // A glass dome over the whole head: the face shows through it.
    slots.push_back(
        Slot("helmet", "body", Ellipse("glass", w * 1.12, h * 1.04, 0, h * 0.06, C(Color{0.75f, 0.96f, 1, 0.2f}), 48)));
    slots.push_back(Slot("helmet_shine", "body",
                         Ellipse("shine", w * 0.18, h * 0.1, -w * 0.26, h * 0.36, C(Color{1, 1, 1, 0.6f}))));
    // The helmet hangs on the "body" bone, unlike the other headwear, because it is sized and
    // placed by the whole body.
    slots.push_back(Slot("helmet_ring", "body", RoundRect("ring", w * 0.9, 12, 6, 0, -h * 0.36, C(trim))));
  } else if (headwear == "mushroom") {
    slots.push_back(Slot("cap", "prop", Ellipse("cap", w * 0.66, 34, 0, 10, C(Color{0.85f, 0.28f, 0.23f, 1}))));
    // The middle dot sits 6 higher than the outer two, following the curve of the cap.
    for (int i = -1; i <= 1; ++i)
      slots.push_back(Slot("cap_dot" + std::to_string(i + 1), "prop",
                           Ellipse("dot", 10, 8, i * w * 0.17, 14 + (i == 0 ? 6 : 0), C(Color{1, 0.97f, 0.9f, 1}))));
  }
}

}  // namespace

// Writes #rrggbbaa with alpha included even when it is opaque. Components are clamped before
// rounding, which keeps each at two digits and the text at nine characters, within the buffer. A
// value of 0.5 becomes 127.5, is rounded to 128 and is written as 80.
std::string HexColor(Color c) {
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return text;
}

// Turns the note events of one verse into bone timelines. Breathing and blinking are the same for
// all roles; the role then decides which bones answer the notes and how. The bone names must match
// those made in PerformerSkeleton.
json VerseAnimation(const std::string& name, const PerformerLook& look, const std::vector<VerseEvent>& events,
                    double duration) {
  json bones = json::object();
  std::vector<VerseEvent> onsets = DistinctOnsets(events);
  // The cycle is divided into eight breaths whatever its length in seconds. This sets "scale" on
  // the body, while the branches below set "translate" or "rotate" on it, so they add to the
  // breathing and do not overwrite it.
  bones["body"]["scale"] = BreathTimeline(duration, 8, look.role == "beats" ? 0.035 : 0.02);
  // Both eyes get the same moment, so they blink together, a little over a third into the cycle.
  bones["eye_l"]["scale"] = BlinkTimeline(duration, duration * 0.37);
  bones["eye_r"]["scale"] = BlinkTimeline(duration, duration * 0.37);
  // Scale of the mouth between notes, used by the two roles whose mouth moves: a voice nearly
  // shuts it, while a melody rests at 0.7 and opens beyond the drawn size, up to 1.5.
  double closed = look.role == "voices" ? 0.2 : 0.7;
  if (look.role == "beats") {
    bones["arm_r"]["rotate"] = HitTimeline(onsets, duration);
  } else if (look.role == "bass") {
    // A negative distance makes the bass dip on a note; the fallback branch uses a positive one
    // and rises.
    bones["body"]["translate"] = PulseMoveTimeline(onsets, duration, -12, 0.07);
  } else if (look.role == "voices") {
    bones["mouth"]["scale"] = MouthTimeline(onsets, duration, closed, 1.0);
    bones["body"]["rotate"] = PulseTurnTimeline(onsets, duration, 3, 0.1);
  } else if (look.role == "melody") {
    bones["body"]["rotate"] = PulseTurnTimeline(onsets, duration, 7, 0.1);
    bones["mouth"]["scale"] = MouthTimeline(onsets, duration, closed, 1.5);
  } else if (look.role == "harmony") {
    // Body and arm use the same onsets, so they swing to the same side together. The slower attack
    // suits long chords, though short ones still cut it down.
    bones["body"]["rotate"] = PulseTurnTimeline(onsets, duration, 5, 0.3);
    bones["arm_l"]["rotate"] = PulseTurnTimeline(onsets, duration, 18, 0.2);
  } else {
    bones["body"]["translate"] = PulseMoveTimeline(onsets, duration, 16, 0.25);
  }
  return {{"name", name}, {"duration", duration}, {"bones", bones}};
}

// Builds the bones, then the slots from back to front, then the animations. The order in which
// slots are pushed is the drawing order, so moving a push changes what covers what.
json PerformerSkeleton(const PerformerLook& look, const std::vector<VerseEvent>& verse1,
                       const std::vector<VerseEvent>& verse2, double cycle_seconds) {
  const RoleShape& s = look.shape;
  auto C = [&](Color c) { return Muted(c, look); };
  // The costume tint changes the base colour before limbs, belly and feature shades are derived
  // from it, so they all follow the theme.
  Color body = look.dressed ? Mix(look.body, look.costume.tint, float(look.costume.tint_amount)) : look.body;
  double w = s.width, h = s.height;
  // Height of the body's lower edge over the ground; the effects role hovers higher than the rest.
  double lift = look.role == "effects" ? 34 : 14;
  json bones = json::array();
  bones.push_back(Bone("root", "", 0, 0));
  // Placed at the centre of the body, so a height of 100 with a lift of 14 puts the bone at 64 and
  // the lower edge at 14.
  bones.push_back(Bone("body", "root", 0, lift + h / 2));
  bones.push_back(Bone("face", "body", 0, h * 0.1));
  bones.push_back(Bone("eye_l", "face", -w * 0.18, h * 0.08));
  bones.push_back(Bone("eye_r", "face", w * 0.18, h * 0.08));
  bones.push_back(Bone("mouth", "face", 0, -h * 0.12));
  // Arms are drawn along the bone's positive x axis, so 215 degrees makes this one point down and
  // to the left.
  bones.push_back(Bone("arm_l", "body", -w * 0.42, -h * 0.08, 215));
  // A drummer's right arm rests over its drum, so a hit brings the stick down on the drum head.
  bones.push_back(Bone("arm_r", "body", w * 0.42, -h * 0.08, look.role == "beats" ? -20 : -35));
  bones.push_back(Bone("prop", "body", 0, h / 2 - 6));

  json slots = json::array();
  // Attached to the root, so the shadow stays on the ground while the body moves. It skips the
  // muting and looks the same in the standby picture.
  slots.push_back(Slot("shadow", "root", Ellipse("shadow", w * 0.95, 16, 0, 4, Color{0, 0, 0, 0.25f})));
  if (look.prop == "rays") {
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 24; ++i) {
      // 24 points at 15 degrees each, alternately far out and further in, make a star of 12 tips.
      // The larger side of the body sets the radius, so with 0.82 of it the tips clear the
      // outline.
      double angle = i * 3.14159265358979 / 12;
      double radius = (i % 2 == 0 ? 0.82 : 0.6) * std::max(w, h);
      star.push_back({std::cos(angle) * radius, std::sin(angle) * radius});
    }
    slots.push_back(Slot("rays", "body", Polygon("rays", star, C(Lighter(body, 0.35f)))));
  }
  Color limb = Darker(body, 0.18f);
  // The feet belong to the root as well and stay planted while the body breathes, turns or dips.
  slots.push_back(Slot("foot_l", "root", Ellipse("foot", w * 0.3, 20, -w * 0.2, lift - 2, C(limb))));
  slots.push_back(Slot("foot_r", "root", Ellipse("foot", w * 0.3, 20, w * 0.2, lift - 2, C(limb))));
  // Shifted by half its length so that the shoulder end lies on the bone and the arm swings from
  // there. The left arm is added before the body and passes behind it.
  slots.push_back(Slot("arm_l", "arm_l", RoundRect("arm", s.arm_length, 18, 9, s.arm_length / 2, 0, C(limb))));
  // Must come before the body, which hides the base of the ears, horns or spikes.
  AddFeature(look, slots, body);
  if (s.round) slots.push_back(Slot("body", "body", Ellipse("body", w, h, 0, 0, C(body), 48)));
  else slots.push_back(Slot("body", "body", RoundRect("body", w, h, std::min(w, h) * 0.3, 0, 0, C(body))));
  slots.push_back(Slot("belly", "body", Ellipse("belly", w * 0.58, h * 0.4, 0, -h * 0.2, C(Lighter(body, 0.35f)))));
  AddOutfit(look, slots);
  bool monitor = look.prop == "monitor";
  if (monitor) {
    // Frame and screen follow the body but precede the eyes and mouth, so the face appears on the
    // screen. Being on the "face" bone, they move with it.
    slots.push_back(Slot("monitor", "face",
                         RoundRect("frame", w * 1.05, h * 0.62, 10, 0, h * 0.02, C(Color{0.82f, 0.8f, 0.74f, 1}))));
    slots.push_back(Slot("screen", "face",
                         RoundRect("screen", w * 0.86, h * 0.46, 6, 0, h * 0.03, C(Color{0.1f, 0.22f, 0.2f, 1}))));
  }
  // The eyes show "open" while playing and "closed" in the muted picture.
  for (const char* side : {"eye_l", "eye_r"}) {
    // Not passed through the muting: this picture is shown when the performer is not on standby,
    // where muting changes nothing anyway.
    json open = Ellipse("open", 24, 28, 0, 0, monitor ? Color{0.5f, 1, 0.7f, 1} : kWhite);
    json closed = Rect("closed", 22, 5, 0, -2, C(kInk));
    // The slot carries both pictures under fixed names, so an eye can be switched by name without
    // another skeleton.
    slots.push_back({{"name", side},
                     {"bone", side},
                     {"attachment", look.standby ? "closed" : "open"},
                     {"attachments", json::array({open, closed})}});
    json pupil = Ellipse("pupil", 11, 14, 2, -2, monitor ? Color{0.05f, 0.3f, 0.15f, 1} : kInk);
    // Index 4 of "eye_l" or "eye_r" is the side letter, which gives "pupil_l" or "pupil_r". The
    // pupil shares the eye's bone, so a blink squashes both together.
    json slot = {{"name", std::string("pupil") + (side[4] == 'l' ? "_l" : "_r")},
                 {"bone", side},
                 {"attachments", json::array({pupil})}};
    // Without an "attachment" entry the slot starts empty, so no pupil shows on a closed eye. The
    // picture itself stays in the document.
    if (!look.standby) slot["attachment"] = "pupil";
    slots.push_back(slot);
  }
  Color mouth_color = monitor ? Color{0.5f, 1, 0.7f, 1} : Color{0.45f, 0.08f, 0.12f, 1};
  // A monitor face speaks with a small screen mouth; the big one would cover its eyes.
  double mouth_scale = monitor ? 0.55 : 1.0;
  slots.push_back(
      Slot("mouth", "mouth",
           Ellipse("mouth", s.mouth_width * mouth_scale, s.mouth_height * mouth_scale, 0, 0, C(mouth_color))));
  // On the mouth's bone, so it opens and shuts with the mouth. Its lower edge is at 0.425 of the
  // mouth height below the centre, inside the mouth's own 0.5. The small screen mouth gets none.
  if (look.role == "voices" && !monitor)
    slots.push_back(Slot("tongue", "mouth",
                         Ellipse("tongue", s.mouth_width * 0.5, s.mouth_height * 0.35, 0, -s.mouth_height * 0.25,
                                 C(Color{1, 0.45f, 0.5f, 1}))));
  slots.push_back(
      Slot("cheek_l", "face", Ellipse("cheek", 16, 9, -w * 0.3, -h * 0.05, C(Color{1, 0.45f, 0.5f, 0.45f}))));
  slots.push_back(
      Slot("cheek_r", "face", Ellipse("cheek", 16, 9, w * 0.3, -h * 0.05, C(Color{1, 0.45f, 0.5f, 0.45f}))));
  if (look.role == "beats") {
    // The shell is 44 high and centred at 22, so the drum stands on the ground at 0 with its head
    // at 44. It hangs on the root and stays still when the drummer breathes.
    bones.push_back(Bone("drum", "root", w * 0.5 + 22, 22));
    slots.push_back(Slot("drum", "drum", RoundRect("shell", 56, 44, 6, 0, 0, C(Color{0.85f, 0.2f, 0.22f, 1}))));
    slots.push_back(Slot("drum_head", "drum", Ellipse("head", 60, 14, 0, 22, C(Color{0.96f, 0.94f, 0.88f, 1}))));
    // The stick is 34 long and centred 12 beyond the hand, so it begins 5 inside the arm. The arm
    // is added next and covers that end, as if gripping it.
    slots.push_back(
        Slot("stick_r", "arm_r", Rect("stick", 34, 5, s.arm_length + 12, 0, C(Color{0.85f, 0.65f, 0.4f, 1}))));
  }
  // Added after the body, face and drum, so this arm passes in front of them, unlike the left one.
  slots.push_back(Slot("arm_r", "arm_r", RoundRect("arm", s.arm_length, 18, 9, s.arm_length / 2, 0, C(limb))));
  if (look.prop == "saucer") {
    // Drawn late so that it covers the lower body and the performer seems to sit in it.
    slots.push_back(
        Slot("saucer", "body", Ellipse("saucer", w * 1.7, h * 0.36, 0, -h * 0.28, C(Color{0.7f, 0.74f, 0.8f, 1}), 48)));
    slots.push_back(
        Slot("saucer_rim", "body", Ellipse("rim", w * 1.3, h * 0.12, 0, -h * 0.36, C(Color{0.4f, 0.44f, 0.52f, 1}))));
    for (int i = 0; i < 5; ++i)
      slots.push_back(Slot("saucer_light" + std::to_string(i), "body",
                           Ellipse("light", 12, 12, (i - 2) * w * 0.3, -h * 0.26, C(Color{1, 0.95f, 0.4f, 1}))));
  }
  // Props and headwear come last and lie over the rest; the helmet depends on this, since the face
  // has to show through its glass.
  AddProp(look, slots, body);
  AddHeadwear(look, slots);

  json animations = json::array();
  // Both verses share one cycle length, so either can play over the same loop.
  animations.push_back(VerseAnimation("Sound_1", look, verse1, cycle_seconds));
  animations.push_back(VerseAnimation("Sound_2", look, verse2, cycle_seconds));
  double idle = 2.4;
  // In these nested braces a list made up of pairs that start with a string becomes a json object,
  // so the double braces around "scale" matter: they make an object with one entry.
  animations.push_back({{"name", "idle"},
                        {"duration", idle},
                        {"bones",
                         {{"body", {{"scale", BreathTimeline(idle, 2, 0.02)}}},
                          {"eye_l", {{"scale", BlinkTimeline(idle, 1.6)}}},
                          {"eye_r", {{"scale", BlinkTimeline(idle, 1.6)}}}}}});
  return {{"name", look.name}, {"bones", bones}, {"slots", slots}, {"animations", animations}};
}

// Builds the creature for a slot at one fixed size, with only its colours taken from the theme,
// plus one calm idle and eight livelier ones. The animations move bones by name, so a renamed bone
// must be changed in them too.
json SlotIdleSkeleton(const ThemeArt& theme) {
  Color body = theme.creature, accent = theme.creature_accent;
  double w = 110, h = 96;
  // The pupils have their own bones here, unlike a performer's, so they can slide while the white
  // of the eye stays put. As children of the eye bones they still follow a blink.
  json bones = json::array({Bone("root", "", 0, 0), Bone("body", "root", 0, 10 + h / 2), Bone("face", "body", 0, 6),
                            Bone("eye_l", "face", -22, 8), Bone("eye_r", "face", 22, 8), Bone("pupil_l", "eye_l", 0, 0),
                            Bone("pupil_r", "eye_r", 0, 0), Bone("mouth", "face", 0, -18),
                            Bone("arm_l", "body", -w * 0.45, -10, 200), Bone("arm_r", "body", w * 0.45, -10, -20),
                            Bone("ear_l", "body", -30, h * 0.42, 20), Bone("ear_r", "body", 30, h * 0.42, -20)});
  json slots = json::array();
  slots.push_back(Slot("shadow", "root", Ellipse("shadow", w * 0.9, 14, 0, 4, Color{0, 0, 0, 0.25f})));
  // The ear is 40 high and centred 14 up, so its bone sits 6 above the lower end and it flaps from
  // its base. The body, added later, hides that end.
  slots.push_back(Slot("ear_l", "ear_l", Ellipse("ear", 22, 40, 0, 14, accent)));
  slots.push_back(Slot("ear_r", "ear_r", Ellipse("ear", 22, 40, 0, 14, accent)));
  slots.push_back(Slot("foot_l", "root", Ellipse("foot", 30, 16, -24, 10, Darker(body, 0.2f))));
  slots.push_back(Slot("foot_r", "root", Ellipse("foot", 30, 16, 24, 10, Darker(body, 0.2f))));
  slots.push_back(Slot("arm_l", "arm_l", RoundRect("arm", 34, 14, 7, 17, 0, Darker(body, 0.15f))));
  slots.push_back(Slot("arm_r", "arm_r", RoundRect("arm", 34, 14, 7, 17, 0, Darker(body, 0.15f))));
  slots.push_back(Slot("body", "body", Ellipse("body", w, h, 0, 0, body, 48)));
  slots.push_back(Slot("belly", "body", Ellipse("belly", w * 0.55, h * 0.38, 0, -h * 0.22, Lighter(body, 0.4f))));
  slots.push_back(Slot("eye_l", "eye_l", Ellipse("eye", 24, 28, 0, 0, kWhite)));
  slots.push_back(Slot("eye_r", "eye_r", Ellipse("eye", 24, 28, 0, 0, kWhite)));
  slots.push_back(Slot("pupil_l", "pupil_l", Ellipse("pupil", 12, 15, 2, -2, kInk)));
  slots.push_back(Slot("pupil_r", "pupil_r", Ellipse("pupil", 12, 15, 2, -2, kInk)));
  slots.push_back(Slot("mouth", "mouth", Ellipse("mouth", 22, 10, 0, 0, Color{0.45f, 0.08f, 0.12f, 1})));
  slots.push_back(Slot("cheek_l", "face", Ellipse("cheek", 14, 8, -36, -10, Color{1, 0.45f, 0.5f, 0.5f})));
  slots.push_back(Slot("cheek_r", "face", Ellipse("cheek", 14, 8, 36, -10, Color{1, 0.45f, 0.5f, 0.5f})));

  auto anim = [](const std::string& name, double duration, json bones) {
    return json{{"name", name}, {"duration", duration}, {"bones", bones}};
  };
  // Feeds a literal list through Keys, so the entries must be in time order. Each list below has a
  // key at 0 and one at its full duration.
  auto keys = [](std::vector<std::pair<double, json>> list, double duration) {
    Keys k(duration);
    for (auto& [t, key] : list) k.Add(t, key);
    return k.keys();
  };
  json animations = json::array();
  animations.push_back(anim("idle", 2.0, {{"body", {{"scale", BreathTimeline(2.0, 2, 0.03)}}}}));
  // Blink twice.
  json blink = keys({{0, Scale(1, 1)},
                     {0.6, Scale(1, 1)},
                     {0.68, Scale(1, 0.1)},
                     {0.78, Scale(1, 1)},
                     {1.0, Scale(1, 1)},
                     {1.08, Scale(1, 0.1)},
                     {1.18, Scale(1, 1)},
                     {2.0, Scale(1, 1)}},
                    2.0);
  // One timeline serves both eyes, which keeps the blinks in step.
  animations.push_back(anim("idle_1", 2.0, {{"eye_l", {{"scale", blink}}}, {"eye_r", {{"scale", blink}}}}));
  // Look left, then right, then back.
  json look = keys({{0, Move(0, 0, "easeInOut")},
                    {0.4, Move(-6, 1, "linear")},
                    {1.2, Move(-6, 1, "easeInOut")},
                    {1.6, Move(6, 1, "linear")},
                    {2.4, Move(6, 1, "easeInOut")},
                    {2.8, Move(0, 0)},
                    {3.0, Move(0, 0)}},
                   3.0);
  // Uses the same times as the look, so the head tilts while the pupils travel and holds while
  // they rest.
  json lean = keys({{0, Rotate(0, "easeInOut")},
                    {0.4, Rotate(6)},
                    {1.2, Rotate(6, "easeInOut")},
                    {1.6, Rotate(-6)},
                    {2.4, Rotate(-6, "easeInOut")},
                    {2.8, Rotate(0)},
                    {3.0, Rotate(0)}},
                   3.0);
  animations.push_back(
      anim("idle_2", 3.0,
           {{"pupil_l", {{"translate", look}}}, {"pupil_r", {{"translate", look}}}, {"face", {{"rotate", lean}}}}));
  // Two hops with a squash on landing.
  json hop = keys({{0, Move(0, 0, "easeOut")},
                   {0.3, Move(0, 46, "easeIn")},
                   {0.6, Move(0, 0, "easeOut")},
                   {0.9, Move(0, 30, "easeIn")},
                   {1.15, Move(0, 0)},
                   {1.6, Move(0, 0)}},
                  1.6);
  // Timed against the hop: the landings at 0.6 and 1.15 are followed by the squashes at 0.62 and
  // 1.2, and the body stretches on the way up. Moving a landing means moving its squash as well.
  json squash = keys({{0, Scale(1.15, 0.85, "easeOut")},
                      {0.15, Scale(0.92, 1.1)},
                      {0.55, Scale(1, 1)},
                      {0.62, Scale(1.15, 0.85, "easeOut")},
                      {0.75, Scale(0.95, 1.06)},
                      {1.15, Scale(1, 1)},
                      {1.2, Scale(1.1, 0.9, "easeOut")},
                      {1.4, Scale(1, 1)},
                      {1.6, Scale(1, 1)}},
                     1.6);
  animations.push_back(anim("idle_3", 1.6, {{"body", {{"translate", hop}, {"scale", squash}}}}));
  // Wave with the right arm.
  json wave = keys({{0, Rotate(0, "easeOut")},
                    {0.3, Rotate(120, "easeInOut")},
                    {0.6, Rotate(85, "easeInOut")},
                    {0.9, Rotate(120, "easeInOut")},
                    {1.2, Rotate(85, "easeInOut")},
                    {1.5, Rotate(120, "easeIn")},
                    {2.0, Rotate(0)},
                    {2.4, Rotate(0)}},
                   2.4);
  // The arm rests at -20 degrees, so the wave swings it between 100 and 65.
  animations.push_back(anim("idle_4", 2.4, {{"arm_r", {{"rotate", wave}}}}));
  // Wiggle side to side.
  json wiggle = keys({{0, Rotate(0, "easeInOut")},
                      {0.25, Rotate(12, "easeInOut")},
                      {0.75, Rotate(-12, "easeInOut")},
                      {1.25, Rotate(12, "easeInOut")},
                      {1.75, Rotate(0)},
                      {2.0, Rotate(0)}},
                     2.0);
  animations.push_back(anim("idle_5", 2.0, {{"body", {{"rotate", wiggle}}}}));
  // Nod twice.
  json nod = keys({{0, Move(0, 0, "easeInOut")},
                   {0.3, Move(0, -8, "easeInOut")},
                   {0.6, Move(0, 2, "easeInOut")},
                   {0.9, Move(0, -8, "easeInOut")},
                   {1.2, Move(0, 0)},
                   {2.0, Move(0, 0)}},
                  2.0);
  // The nod moves the whole face down and up; eyes and mouth follow as its children.
  animations.push_back(anim("idle_6", 2.0, {{"face", {{"translate", nod}}}}));
  // Dozes off, then wakes with a start.
  json doze = keys({{0, Scale(1, 1, "easeInOut")},
                    {0.8, Scale(1, 0.25)},
                    {2.2, Scale(1, 0.25, "easeOut")},
                    {2.35, Scale(1.15, 1.2, "easeInOut")},
                    {2.7, Scale(1, 1)},
                    {3.0, Scale(1, 1)}},
                   3.0);
  // Shares its times with the closing eyes, so the body sinks as they shut and jumps up at 2.35 as
  // they open wide.
  json sag = keys({{0, Move(0, 0, "easeInOut")},
                   {0.8, Move(0, -6)},
                   {2.2, Move(0, -6, "easeOut")},
                   {2.35, Move(0, 4, "easeInOut")},
                   {2.7, Move(0, 0)},
                   {3.0, Move(0, 0)}},
                  3.0);
  animations.push_back(anim(
      "idle_7", 3.0, {{"eye_l", {{"scale", doze}}}, {"eye_r", {{"scale", doze}}}, {"body", {{"translate", sag}}}}));
  // Ears flap while both arms cheer.
  json flap = keys({{0, Rotate(0, "easeInOut")},
                    {0.2, Rotate(-25, "easeInOut")},
                    {0.4, Rotate(10, "easeInOut")},
                    {0.6, Rotate(-25, "easeInOut")},
                    {0.8, Rotate(0)},
                    {2.0, Rotate(0)}},
                   2.0);
  json cheer_r = keys({{0, Rotate(0, "easeOut")},
                       {0.3, Rotate(100, "easeInOut")},
                       {1.4, Rotate(100, "easeIn")},
                       {1.8, Rotate(0)},
                       {2.0, Rotate(0)}},
                      2.0);
  // The opposite sign mirrors the right arm: from rests of 200 and -20 degrees the arms reach 100
  // and 80, ten degrees either side of straight up.
  json cheer_l = keys({{0, Rotate(0, "easeOut")},
                       {0.3, Rotate(-100, "easeInOut")},
                       {1.4, Rotate(-100, "easeIn")},
                       {1.8, Rotate(0)},
                       {2.0, Rotate(0)}},
                      2.0);
  // Opens and closes at the same times as the arms rise and fall, so the cheer reads as one
  // gesture.
  json mouth = keys({{0, Scale(1, 1, "easeOut")},
                     {0.3, Scale(1.2, 2.4)},
                     {1.4, Scale(1.2, 2.4, "easeIn")},
                     {1.8, Scale(1, 1)},
                     {2.0, Scale(1, 1)}},
                    2.0);
  animations.push_back(anim("idle_8", 2.0,
                            {{"ear_l", {{"rotate", flap}}},
                             {"ear_r", {{"rotate", flap}}},
                             {"arm_r", {{"rotate", cheer_r}}},
                             {"arm_l", {{"rotate", cheer_l}}},
                             {"mouth", {{"scale", mouth}}}}));
  return {{"name", "slot_idle"}, {"bones", bones}, {"slots", slots}, {"animations", animations}};
}

// Builds the loudspeaker: a cabinet with two drivers on bones of their own, so each can pulse
// around its centre while the cabinet moves separately.
json SpeakerSkeleton(const ThemeArt& theme) {
  Color box = theme.speaker_body, trim = Lighter(theme.speaker_body, 0.18f);
  Color ring{0.08f, 0.08f, 0.1f, 1}, cone{0.28f, 0.28f, 0.32f, 1};
  json bones = json::array({Bone("root", "", 0, 0), Bone("cabinet", "root", 0, 120), Bone("woofer", "cabinet", 0, -38),
                            Bone("tweeter", "cabinet", 0, 64)});
  json slots = json::array();
  slots.push_back(Slot("shadow", "root", Ellipse("shadow", 170, 18, 0, 4, Color{0, 0, 0, 0.3f})));
  slots.push_back(Slot("cabinet", "cabinet", RoundRect("box", 160, 236, 14, 0, 0, box)));
  slots.push_back(Slot("trim", "cabinet", RoundRect("trim", 144, 220, 10, 0, 0, trim)));
  slots.push_back(Slot("panel", "cabinet", RoundRect("panel", 136, 212, 8, 0, 0, box)));
  // Ring, cone and cap share a centre and get smaller, so the order from large to small keeps all
  // three visible.
  slots.push_back(Slot("woofer_ring", "woofer", Ellipse("ring", 120, 120, 0, 0, ring, 48)));
  slots.push_back(Slot("woofer_cone", "woofer", Ellipse("cone", 98, 98, 0, 0, cone, 48)));
  slots.push_back(Slot("woofer_cap", "woofer", Ellipse("cap", 34, 34, 0, 0, theme.accent)));
  slots.push_back(Slot("tweeter_ring", "tweeter", Ellipse("ring", 60, 60, 0, 0, ring)));
  slots.push_back(Slot("tweeter_cone", "tweeter", Ellipse("cone", 46, 46, 0, 0, cone)));
  slots.push_back(Slot("tweeter_cap", "tweeter", Ellipse("cap", 16, 16, 0, 0, theme.accent2)));
  slots.push_back(Slot("led", "cabinet", Ellipse("led", 10, 10, 54, 100, theme.accent)));

  // Seconds per beat at the base tempo; the Play cycle is a whole number of these.
  const double beat = 60.0 / kSpeakerBaseBpm;
  const int beats = kSpeakerBeats;
  const double cycle_seconds = beats * beat;
  // One list per bone, because Keys needs ascending times and the three pulse at different moments
  // within a beat.
  Keys woofer(cycle_seconds), tweeter(cycle_seconds), cabinet(cycle_seconds);
  for (int i = 0; i < beats; ++i) {
    double t = i * beat;
    // The cone jumps out on the beat and is back at its normal size after 0.45 of it, so it rests
    // before the next kick.
    woofer.Add(t, Scale(1.16, 1.16, "easeOut"));
    woofer.Add(t + beat * 0.45, Scale(1, 1));
    cabinet.Add(t, Scale(1.03, 0.97, "easeOut"));
    cabinet.Add(t + beat * 0.3, Scale(1, 1));
    // The tweeter pulses twice per beat, with keys at 0, 0.2, 0.5 and 0.7 of it.
    for (int half = 0; half < 2; ++half) {
      tweeter.Add(t + half * beat / 2, Scale(1.12, 1.12, "easeOut"));
      tweeter.Add(t + half * beat / 2 + beat * 0.2, Scale(1, 1));
    }
  }
  // Ends on the pose of the first key, so the woofer swells into the downbeat as the loop
  // restarts.
  woofer.Add(cycle_seconds, Scale(1.16, 1.16));
  json animations = json::array();
  // Even when silent the woofer moves by one percent, once a second.
  animations.push_back(
      {{"name", "Idle"}, {"duration", 2.0}, {"bones", {{"woofer", {{"scale", BreathTimeline(2.0, 2, 0.01)}}}}}});
  animations.push_back({{"name", "Play"},
                        {"duration", cycle_seconds},
                        {"bones",
                         {{"woofer", {{"scale", woofer.keys()}}},
                          {"tweeter", {{"scale", tweeter.keys()}}},
                          {"cabinet", {{"scale", cabinet.keys()}}}}}});
  return {{"name", "speaker"}, {"bones", bones}, {"slots", slots}, {"animations", animations}};
}

}  // namespace artgen
