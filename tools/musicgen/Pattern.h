// The designer's music data: families (tempo, key, chords, room), level rules and the clips' patterns
// of hit and note events on a 16th-note grid, loaded from the JSON files in content/music.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace musicgen {

// A problem in the designer's data; the message names the file and the entry.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One tempo, key and room shared by every clip of the family, so any mix of them agrees.
struct Family {
  std::string name;
  double bpm = 120.0;
  int bars = 2;
  int64_t cycle_frames = 0;  // one clip's length: `bars` bars of four beats
  std::string key;
  std::vector<int> scale;           // allowed pitch classes (0 = C)
  std::vector<std::string> chords;  // the progression, informative for the designer
  double detune_cents = 0.0;        // extra spread of detuned voices
  double brightness = 1.0;          // scales filter cutoffs
  int echo_steps = 0;               // echo delay in 16th notes; 0 turns the echo off
  double echo_feedback = 0.0;
  double echo_mix = 0.0;
  // How far a verse rings past its cycle: the stage starts the next pass a frame late, and the
  // continuation of the last notes fills that frame instead of a hole of silence.
  int64_t tail_frames = 0;

  // Frames in one 16th note.
  double StepFrames() const { return 48000.0 * 60.0 / bpm / 4.0; }
};

// A hit (a drum or effect sound) or a note (a pitch) starting on a grid step.
struct Event {
  int step = 0;
  int length = 1;  // in steps
  bool is_note = false;
  int pitch = 0;          // MIDI note number, notes only
  std::string sound;      // hit sound name, hits only
  double velocity = 1.0;  // 0..1
  std::string vowel;      // voices only: the vowel this note sings
};

// One instrument's part of a clip.
struct Track {
  std::string instrument;
  double pan = 0.0;     // -1 left .. 1 right
  double gain = 1.0;    // balance between the tracks of one clip
  double echo = 1.0;    // send to the family's echo, scaled by the family's mix
  double bright = 1.0;  // scales this track's filter cutoffs
  std::vector<Event> events;
};

// One sound clip named exactly as the game knows it.
struct Clip {
  std::string name;
  std::string family;
  std::string role;
  std::string file;           // the JSON file it came from, for messages
  int bars = 0;               // 0: the family's bars
  double seconds = 0.0;       // a fixed length overriding bars (the button click)
  bool loop = false;          // tails wrap around to the start, for music that loops on its own
  double rms_dbfs = 0.0;      // the level it is normalised to; 0: its role's
  double ceiling_dbfs = 0.0;  // its peak limit; 0: its role's or the global one
  std::vector<Track> tracks;
};

// Level rules applied to every clip.
struct Levels {
  double ceiling_dbfs = -8.5;
  std::map<std::string, double> role_rms_dbfs;
  // Lower peak ceilings per role: transient-heavy parts are limited harder so a stage of them can sum.
  std::map<std::string, double> role_ceiling_dbfs;
  int loudest_count = 7;  // how many clips of a family the stage can play at once
  // How high the loudest clips of a family may sum (full-scale units) before the game's master limiter,
  // which holds the stage at -1 dBFS; above this it would audibly duck the whole band.
  double mix_peak_max = 1.0;
};

// Everything loaded from the content folder.
struct Content {
  std::vector<Family> families;
  Levels levels;
  std::vector<Clip> clips;

  // The family called `name`, or null.
  const Family* FindFamily(const std::string& name) const;
};

// Names of the note instruments and of the hit sounds the synthesiser knows.
const std::vector<std::string>& NoteInstruments();
const std::vector<std::string>& HitSounds();

// MIDI note number of a name like "A4", "C#3" or "Bb2"; -1 when it is not a pitch.
int ParsePitch(const std::string& text);

// Parses one JSON document into `content`; `file` names it in error messages.
void ParseContent(const std::string& text, const std::string& file, Content& content);

// Loads every *.json file of `folder` (in name order) and checks clips against their families.
Content LoadContent(const std::string& folder);

// Checks cross-references once every file is parsed: families exist, notes lie in the family's scale.
void ValidateContent(const Content& content);

}  // namespace musicgen
