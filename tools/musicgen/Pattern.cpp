// Reads the designer's JSON into plain structs. Every check names the file and entry at fault, because
// a designer editing patterns by hand needs to know exactly which line to look at.
#include "musicgen/Pattern.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"

namespace musicgen {

using nlohmann::json;

namespace {

// Never returns, so the code after a failed check can rely on the checked condition without a
// branch or a fallback value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ContentError(where + ": " + what); }

// Gives a pointer into the parsed document, valid only while that document lives, or null when the
// key is absent. A key written with the value null counts as present, so it meets the callers'
// type checks instead of taking the default.
const json* Member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The fallback applies only to an absent key; a value of the wrong type is an error. Callers that
// need an int cast the result, which drops the fraction: 2.9 bars becomes 2.
double Number(const json& object, const char* key, double fallback, const std::string& where) {
  const json* value = Member(object, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) Fail(where, std::string("'") + key + "' must be a number");
  return value->get<double>();
}

// `required` guards against absence only: a present but empty string passes. An optional key that
// is absent gives an empty string.
std::string Text(const json& object, const char* key, const std::string& where, bool required) {
  const json* value = Member(object, key);
  if (value == nullptr) {
    if (required) Fail(where, std::string("missing '") + key + "'");
    return {};
  }
  if (!value->is_string()) Fail(where, std::string("'") + key + "' must be a string");
  return value->get<std::string>();
}

// Returns a reference, so the empty array for an absent key has to be static to outlive the call.
// Callers can then loop over an optional list without testing for it first.
const json& Array(const json& object, const char* key, const std::string& where) {
  static const json kEmpty = json::array();
  const json* value = Member(object, key);
  if (value == nullptr) return kEmpty;
  if (!value->is_array()) Fail(where, std::string("'") + key + "' must be an array");
  return *value;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A misspelt field would otherwise be ignored silently, and the designer would wonder why nothing changed.
void OnlyKnownFields(const json& object, const std::vector<std::string>& known, const std::string& where) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!Contains(known, it.key())) Fail(where, "unknown field '" + it.key() + "'");
  }
}

// Borrows ParsePitch by adding an octave: "A" becomes "A4", which is 69, and 69 % 12 = 9. "Cb"
// becomes 59 and gives 11, the same class as B. A name that already carries an octave turns into
// "A44" and is refused.
int PitchClass(const std::string& name) {
  const int pitch = ParsePitch(name + "4");
  return pitch < 0 ? -1 : pitch % 12;
}

// Adds to `out` without clearing it, so a later file replaces the roles it names and leaves the
// others as they were. An absent key changes nothing.
void ParseRoleLevels(const json& levels, const char* key, const std::string& where,
                     std::map<std::string, double>& out) {
  const json* roles = Member(levels, key);
  if (roles == nullptr) return;
  if (!roles->is_object()) Fail(where, std::string("'") + key + "' must map roles to levels");
  for (auto it = roles->begin(); it != roles->end(); ++it) {
    if (!it.value().is_number()) Fail(where, std::string(key) + " of '" + it.key() + "' must be a number");
    const double level = it.value().get<double>();
    if (level > 0.0 || level < -60.0)
      Fail(where, std::string(key) + " of '" + it.key() + "' must lie in [-60, 0] dBFS");
    out[it.key()] = level;
  }
}

// Reads the name first so that every later message can quote it, then refuses unknown fields
// before using any value. The cycle length is derived last, since it depends on both tempo and
// bars.
Family ParseFamily(const json& entry, const std::string& where) {
  if (!entry.is_object()) Fail(where, "a family must be an object");
  Family family;
  family.name = Text(entry, "name", where, true);
  const std::string at = where + " '" + family.name + "'";
  OnlyKnownFields(entry,
                  {"name", "bpm", "bars", "cycle_frames", "key", "scale", "chords", "detune_cents", "brightness",
                   "echo", "tail_ms"},
                  at);
  // The fallback of 0 lies outside the accepted range, which makes 'bpm' a required field.
  family.bpm = Number(entry, "bpm", 0.0, at);
  if (family.bpm < 30.0 || family.bpm > 300.0) Fail(at, "'bpm' must be between 30 and 300");
  family.bars = static_cast<int>(Number(entry, "bars", 2, at));
  if (family.bars < 1 || family.bars > 64) Fail(at, "'bars' must be between 1 and 64");
  family.key = Text(entry, "key", at, false);
  for (const json& note : Array(entry, "scale", at)) {
    // An entry that is not a string takes the same -1 as a bad note name, so one message covers
    // both. An empty or absent scale is accepted and later switches off the scale check in
    // ValidateContent.
    const int pc = note.is_string() ? PitchClass(note.get<std::string>()) : -1;
    if (pc < 0) Fail(at, "'scale' holds a name that is not a note: " + note.dump());
    family.scale.push_back(pc);
  }
  for (const json& chord : Array(entry, "chords", at)) {
    if (!chord.is_string()) Fail(at, "'chords' must hold names");
    family.chords.push_back(chord.get<std::string>());
  }
  family.detune_cents = Number(entry, "detune_cents", 0.0, at);
  family.brightness = Number(entry, "brightness", 1.0, at);
  if (const json* echo = Member(entry, "echo")) {
    if (!echo->is_object()) Fail(at, "'echo' must be an object");
    OnlyKnownFields(*echo, {"steps", "feedback", "mix"}, at + " echo");
    family.echo_steps = static_cast<int>(Number(*echo, "steps", 0, at + " echo"));
    // Feedback and mix are clamped silently where most other ranges raise an error. Each repeat in
    // AddEcho is fed back by this factor, so the cap of 0.9 keeps the repeats dying away.
    family.echo_feedback = std::clamp(Number(*echo, "feedback", 0.0, at + " echo"), 0.0, 0.9);
    family.echo_mix = std::clamp(Number(*echo, "mix", 0.0, at + " echo"), 0.0, 1.0);
  }
  const double tail_ms = Number(entry, "tail_ms", 0.0, at);
  if (tail_ms < 0.0 || tail_ms > 100.0) Fail(at, "'tail_ms' must be between 0 and 100");
  // 48 frames make one millisecond at 48000 Hz, so a tail of 5 ms is 240 frames.
  family.tail_frames = static_cast<int64_t>(std::llround(tail_ms * 48.0));
  // The cycle must be a whole number of frames, or clips of one family would drift apart when looped.
  const double frames = family.StepFrames() * 16.0 * family.bars;
  // At 120 bpm a step is 6000 frames, so 2 bars give 6000 * 32 = 192000 and pass. At 140 bpm 2
  // bars give about 164571.43 and fail, while 7 bars give 576000 and pass. The tolerance absorbs
  // the rounding of the division by the tempo.
  if (std::fabs(frames - std::round(frames)) > 1e-6)
    Fail(at, "the tempo gives a cycle that is not a whole number of frames");
  family.cycle_frames = static_cast<int64_t>(std::llround(frames));
  // The stated value is only a cross-check on the derived one. When it is absent, the derived
  // value serves as the fallback and the comparison holds by itself.
  const double stated = Number(entry, "cycle_frames", static_cast<double>(family.cycle_frames), at);
  if (static_cast<int64_t>(stated) != family.cycle_frames) {
    Fail(at, "'cycle_frames' says " + std::to_string(static_cast<int64_t>(stated)) + " but the tempo gives " +
                 std::to_string(family.cycle_frames));
  }
  return family;
}

// Zero is a rest and a negative result marks an unknown character; ParseLane relies on the sign to
// tell them apart.
double LaneVelocity(char c) {
  switch (c) {
    case 'X': return 1.0;
    case 'x': return 0.8;
    case 'o': return 0.5;
    case '.':
    case '-': return 0.0;
    default: return -1.0;
  }
}

// A lane is one hit sound's row of grid steps: "x...o..." (spaces and bars only group the steps).
// Returns the number of steps the lane holds.
int ParseLane(const std::string& sound, const json& lane, Track& track, const std::string& where) {
  if (!lane.is_string()) Fail(where, "the lane must be a string of steps");
  int step = 0;
  for (char c : lane.get<std::string>()) {
    // Separators are skipped before the step is counted: "x... |o..." puts hits on steps 0 and 4
    // and returns 8.
    if (c == ' ' || c == '|') continue;
    const double velocity = LaneVelocity(c);
    if (velocity < 0.0) Fail(where, std::string("unknown step mark '") + c + "' (use X x o . -)");
    if (velocity > 0.0) {
      // Length stays at its default of one step and `is_note` stays false, which sends the event
      // to RenderHit.
      Event event;
      event.step = step;
      event.sound = sound;
      event.velocity = velocity;
      track.events.push_back(event);
    }
    ++step;
  }
  return step;
}

// `hits` decides how the third item is read: a sound name for the kit, a pitch for the other
// instruments. For a note, [4, 2, "A4", 0.7] starts on step 4, lasts 2 steps and has pitch 69. The
// start step is not compared with the grid here; ParseTrack does that for the whole track.
void ParseEvent(const json& entry, bool hits, Track& track, const std::string& where) {
  if (!entry.is_array() || entry.size() < 3 || entry.size() > 5) {
    Fail(where, "an event is [step, length, pitch or sound, velocity?, vowel?]");
  }
  if (!entry[0].is_number_integer() || !entry[1].is_number_integer()) Fail(where, "step and length must be integers");
  if (!entry[2].is_string()) Fail(where, "the third item must be a pitch like \"A4\" or a sound name");
  Event event;
  event.step = entry[0].get<int>();
  event.length = entry[1].get<int>();
  const std::string what = entry[2].get<std::string>();
  if (hits) {
    if (!Contains(HitSounds(), what)) Fail(where, "unknown hit sound '" + what + "'");
    event.sound = what;
  } else {
    event.pitch = ParsePitch(what);
    if (event.pitch < 0) Fail(where, "'" + what + "' is not a pitch (write it like A4, C#3 or Bb2)");
    event.is_note = true;
  }
  if (entry.size() >= 4) {
    if (!entry[3].is_number()) Fail(where, "velocity must be a number");
    event.velocity = entry[3].get<double>();
  }
  // Items are positional, so an event with a vowel must also state its velocity.
  if (entry.size() == 5) {
    if (!entry[4].is_string()) Fail(where, "the vowel must be a string");
    event.vowel = entry[4].get<std::string>();
    static const std::vector<std::string> kVowels = {"a", "e", "i", "o", "u"};
    if (!Contains(kVowels, event.vowel)) Fail(where, "unknown vowel '" + event.vowel + "' (use a e i o u)");
  }
  // Checked after the optional items are read, so the default velocity of 1.0 goes through the
  // same test. Zero is refused: in an event list a rest is simply left out.
  if (event.velocity <= 0.0 || event.velocity > 1.0) Fail(where, "velocity must be in (0, 1]");
  if (event.length < 1) Fail(where, "length must be at least one step");
  track.events.push_back(event);
}

Track ParseTrack(const json& entry, int grid_steps, const std::string& where) {
  if (!entry.is_object()) Fail(where, "a track must be an object");
  OnlyKnownFields(entry, {"instrument", "pan", "gain", "echo", "bright", "hits", "events"}, where);
  Track track;
  track.instrument = Text(entry, "instrument", where, true);
  // "kit" is not among the note instruments, so it needs its own exemption from the name check
  // below. The flag also decides whether lanes are allowed and how ParseEvent reads the third
  // item.
  const bool hits = track.instrument == "kit";
  if (!hits && !Contains(NoteInstruments(), track.instrument))
    Fail(where, "unknown instrument '" + track.instrument + "'");
  track.pan = std::clamp(Number(entry, "pan", 0.0, where), -1.0, 1.0);
  track.gain = Number(entry, "gain", 1.0, where);
  track.echo = Number(entry, "echo", 1.0, where);
  track.bright = Number(entry, "bright", 1.0, where);
  if (track.gain <= 0.0 || track.gain > 4.0) Fail(where, "'gain' must be in (0, 4]");
  if (track.bright <= 0.0 || track.bright > 4.0) Fail(where, "'bright' must be in (0, 4]");
  if (const json* lanes = Member(entry, "hits")) {
    if (!hits) Fail(where, "'hits' lanes need the instrument 'kit'");
    if (!lanes->is_object()) Fail(where, "'hits' must map sound names to lanes");
    // The JSON library keeps object keys sorted, so lanes are visited by sound name and their
    // order in the file has no effect.
    for (auto it = lanes->begin(); it != lanes->end(); ++it) {
      const std::string at = where + " lane '" + it.key() + "'";
      if (!Contains(HitSounds(), it.key())) Fail(at, "unknown hit sound");
      const int length = ParseLane(it.key(), it.value(), track, at);
      // A lane must spell out its whole grid, rests included: 2 bars need 32 marks. A short lane
      // is refused, not padded.
      if (length != grid_steps) {
        Fail(at, "has " + std::to_string(length) + " steps but the grid has " + std::to_string(grid_steps));
      }
    }
  }
  const json& events = Array(entry, "events", where);
  for (size_t i = 0; i < events.size(); ++i) {
    ParseEvent(events[i], hits, track, where + " event " + std::to_string(i));
  }
  // Only the start is bounded. A note on the last step may be longer than what is left of the
  // grid.
  for (const Event& event : track.events) {
    if (event.step < 0 || event.step >= grid_steps) {
      Fail(where, "an event starts on step " + std::to_string(event.step) + ", outside the grid of " +
                      std::to_string(grid_steps) + " steps");
    }
  }
  // RenderClip passes one random generator through a track's events in this order, so the order
  // can affect the sound. The stable sort keeps events on the same step in the order they were
  // added, lanes before listed events.
  std::stable_sort(track.events.begin(), track.events.end(),
                   [](const Event& a, const Event& b) { return a.step < b.step; });
  return track;
}

}  // namespace

// The pointer leads into the `families` vector, so adding a family can invalidate it. When two
// families share a name, the first one parsed is found.
const Family* Content::FindFamily(const std::string& name) const {
  for (const Family& family : families) {
    if (family.name == name) return &family;
  }
  return nullptr;
}

// ParseTrack accepts a name on this list and RenderClip hands it on to RenderNote unchanged, so
// the list and the synthesiser have to agree.
const std::vector<std::string>& NoteInstruments() {
  static const std::vector<std::string> kNames = {"sub",     "bass",  "pad", "pluck", "organ",   "lead",   "bell",
                                                  "whistle", "chime", "ooh", "ah",    "vocoder", "talkbox"};
  return kNames;
}

const std::vector<std::string>& HitSounds() {
  static const std::vector<std::string> kNames = {"kick",   "snare", "hat",    "openhat", "shaker", "clap", "tomlo",
                                                  "tommid", "tomhi", "rim",    "crash",   "tick",   "boom", "snap",
                                                  "brush",  "vkick", "vsnare", "vhat",    "riser",  "zap",  "sweep"};
  return kNames;
}

// Takes a capital letter, one optional accidental and one octave digit. "C#3" is (3 + 1) * 12 + 1
// = 49 and "Bb2" is (2 + 1) * 12 + 10 = 46.
int ParsePitch(const std::string& text) {
  if (text.size() < 2) return -1;
  // Semitones above C, indexed by the letter's distance from 'A', because octaves start at C and
  // not at A.
  static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = text[0];
  if (letter < 'A' || letter > 'G') return -1;
  int pc = kLetters[letter - 'A'];
  size_t pos = 1;
  if (text[pos] == '#') {
    ++pc;
    ++pos;
  } else if (text[pos] == 'b') {
    --pc;
    ++pos;
  }
  // Exactly one character must be left. The length test comes first so that "A#" stops there,
  // before the digit is looked at; "A10" fails it too.
  if (pos + 1 != text.size() || text[pos] < '0' || text[pos] > '8') return -1;
  const int octave = text[pos] - '0';
  const int midi = (octave + 1) * 12 + pc;
  // An accidental can push the outermost octaves over the edge: "Cb0" gives 11 and "B#8" gives
  // 120, and both are refused.
  return midi < 12 || midi > 119 ? -1 : midi;
}

// Adds to what earlier files left in `content`, so it can be called once per file. A throw may
// leave part of the file already added; LoadContent then lets the exception discard the whole
// result.
void ParseContent(const std::string& text, const std::string& file, Content& content) {
  std::string why;
  std::optional<json> read = engine::ParseJsonBounded<json>(text, why);
  if (!read) throw ContentError(file + ": " + why);
  const json& root = *read;
  if (!root.is_object()) Fail(file, "the top level must be an object");
  OnlyKnownFields(root, {"about", "families", "levels", "clips"}, file);

  const json& families = Array(root, "families", file);
  for (size_t i = 0; i < families.size(); ++i) {
    content.families.push_back(ParseFamily(families[i], file + ": family " + std::to_string(i)));
  }
  if (const json* levels = Member(root, "levels")) {
    const std::string at = file + ": levels";
    if (!levels->is_object()) Fail(at, "must be an object");
    OnlyKnownFields(*levels, {"ceiling_dbfs", "role_ceiling_dbfs", "loudest_count", "rms_dbfs", "mix_peak_max"}, at);
    // The current value is the fallback, so a file that states only some level fields keeps the
    // rest from earlier files or the defaults.
    content.levels.ceiling_dbfs = Number(*levels, "ceiling_dbfs", content.levels.ceiling_dbfs, at);
    content.levels.loudest_count = static_cast<int>(Number(*levels, "loudest_count", content.levels.loudest_count, at));
    if (content.levels.loudest_count < 1 || content.levels.loudest_count > 16)
      Fail(at, "'loudest_count' must be between 1 and 16");
    content.levels.mix_peak_max = Number(*levels, "mix_peak_max", content.levels.mix_peak_max, at);
    if (content.levels.mix_peak_max <= 0.0 || content.levels.mix_peak_max > 4.0)
      Fail(at, "'mix_peak_max' must be in (0, 4]");
    ParseRoleLevels(*levels, "rms_dbfs", at, content.levels.role_rms_dbfs);
    ParseRoleLevels(*levels, "role_ceiling_dbfs", at, content.levels.role_ceiling_dbfs);
    // Goes over the merged map, so lowering the global ceiling in this file also tests role
    // ceilings set by earlier ones. With -8.5 as the global ceiling, a role at -6 is refused and
    // one at -12 passes.
    for (const auto& [role, ceiling] : content.levels.role_ceiling_dbfs) {
      if (ceiling > content.levels.ceiling_dbfs) Fail(at, "the ceiling of '" + role + "' lies above 'ceiling_dbfs'");
    }
  }

  const json& clips = Array(root, "clips", file);
  for (size_t i = 0; i < clips.size(); ++i) {
    std::string where = file + ": clip " + std::to_string(i);
    const json& entry = clips[i];
    if (!entry.is_object()) Fail(where, "a clip must be an object");
    Clip clip;
    clip.file = file;
    clip.name = Text(entry, "name", where, true);
    where = file + ": clip '" + clip.name + "'";
    OnlyKnownFields(entry, {"name", "family", "role", "bars", "seconds", "loop", "rms_dbfs", "ceiling_dbfs", "tracks"},
                    where);
    clip.family = Text(entry, "family", where, true);
    clip.role = Text(entry, "role", where, true);
    clip.bars = static_cast<int>(Number(entry, "bars", 0, where));
    clip.seconds = Number(entry, "seconds", 0.0, where);
    // Zero doubles as "not stated" for both levels, so an explicit 0 reads the same as leaving the
    // field out.
    clip.rms_dbfs = Number(entry, "rms_dbfs", 0.0, where);
    clip.ceiling_dbfs = Number(entry, "ceiling_dbfs", 0.0, where);
    if (clip.rms_dbfs > 0.0 || clip.rms_dbfs < -60.0) Fail(where, "'rms_dbfs' must lie in [-60, 0]");
    if (clip.ceiling_dbfs > 0.0 || clip.ceiling_dbfs < -60.0) Fail(where, "'ceiling_dbfs' must lie in [-60, 0]");
    if (const json* loop = Member(entry, "loop")) {
      if (!loop->is_boolean()) Fail(where, "'loop' must be true or false");
      clip.loop = loop->get<bool>();
    }
    // Zero has to pass here because it means the clip names no bars of its own.
    if (clip.bars < 0 || clip.bars > 64) Fail(where, "'bars' must be between 1 and 64");
    if (clip.seconds < 0.0 || clip.seconds > 60.0) Fail(where, "'seconds' must be between 0 and 60");
    // Steps are checked against the clip's own grid; the family's bars apply when the clip names none.
    // Families therefore come first: from an earlier file or the top of this one.
    const Family* family = content.FindFamily(clip.family);
    if (family == nullptr) Fail(where, "unknown family '" + clip.family + "' (define families before clips)");
    // A clip without bars in a family of 2 bars gets a grid of 32 steps. A fixed length in seconds
    // does not alter this grid.
    const int bars = clip.bars > 0 ? clip.bars : family->bars;
    const json& tracks = Array(entry, "tracks", where);
    if (tracks.empty()) Fail(where, "needs at least one track");
    for (size_t t = 0; t < tracks.size(); ++t) {
      clip.tracks.push_back(ParseTrack(tracks[t], bars * 16, where + " track " + std::to_string(t)));
    }
    content.clips.push_back(std::move(clip));
  }
}

// Runs after all files are merged because a role's level may come from a file later than the clip
// that uses it. Clip names must be unique across all files, not just within one.
void ValidateContent(const Content& content) {
  std::map<std::string, std::string> seen;
  for (const Clip& clip : content.clips) {
    const std::string where = clip.file + ": clip '" + clip.name + "'";
    if (!seen.emplace(clip.name, clip.file).second) Fail(where, "is defined twice");
    if (clip.ceiling_dbfs != 0.0 && clip.ceiling_dbfs > content.levels.ceiling_dbfs)
      Fail(where, "'ceiling_dbfs' lies above the global ceiling");
    const Family* family = content.FindFamily(clip.family);
    if (family == nullptr) Fail(where, "unknown family '" + clip.family + "'");
    // A clip that sets its own level does not need its role to have one.
    if (clip.rms_dbfs == 0.0 && content.levels.role_rms_dbfs.count(clip.role) == 0) {
      Fail(where, "role '" + clip.role + "' has no level in 'levels.rms_dbfs'");
    }
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
      for (const Event& event : clip.tracks[t].events) {
        if (!event.is_note || family->scale.empty()) continue;
        // Comparing pitch classes makes the octave irrelevant: A4 is 69 and A3 is 57, and both
        // give 9.
        if (std::find(family->scale.begin(), family->scale.end(), event.pitch % 12) == family->scale.end()) {
          Fail(where + " track " + std::to_string(t),
               "a note on step " + std::to_string(event.step) + " lies outside the " + family->key + " scale");
        }
      }
    }
  }
}

// Any fault in any file throws, so the caller gets either fully checked content or none.
Content LoadContent(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw ContentError(folder + ": not a folder");
  std::vector<fs::path> files;
  // If the folder cannot be opened, the iterator starts at its end and the loop body never runs.
  // The error therefore has to be tested before the empty list, or the folder would be reported as
  // holding no patterns.
  for (const auto& item : fs::directory_iterator(folder, error)) {
    if (item.path().extension() == ".json") files.push_back(item.path());
  }
  if (error) throw ContentError(folder + ": cannot list the folder (" + error.message() + ")");
  // Directory order is unspecified. Sorting fixes which families are known when a file's clips are
  // parsed and which file's levels win.
  std::sort(files.begin(), files.end());
  if (files.empty()) throw ContentError(folder + ": holds no .json pattern files");
  Content content;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    ParseContent(text.str(), path.filename().string(), content);
  }
  ValidateContent(content);
  return content;
}

}  // namespace musicgen
