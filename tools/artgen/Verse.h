// The verse events that drive the performers' animations, read from the same patterns the music
// synthesiser renders, so what a performer does always matches what it plays.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace musicgen {
struct Clip;
struct Family;
}  // namespace musicgen

namespace artgen {

// One hit or note of a verse, in seconds from the cycle's start.
struct VerseEvent {
  double onset = 0;
  double length = 0;
  bool is_note = false;
  double velocity = 1;
};

// The events of every clip and the cycle length of every family.
struct VerseBook {
  std::map<std::string, std::vector<VerseEvent>> clips;  // clip name -> events sorted by onset
  std::map<std::string, double> cycle_seconds;           // family name -> seconds of one clip
  std::map<std::string, std::string> clip_family;        // clip name -> family name
};

// The events of one clip on its family's grid, all tracks merged, sorted by onset.
std::vector<VerseEvent> VerseEventsOf(const musicgen::Clip& clip, const musicgen::Family& family);

// Reads the music content folder (content/music) the way the synthesiser does. Throws the music
// loader's error on bad patterns.
VerseBook LoadVerseBook(const std::string& music_folder);

}  // namespace artgen
