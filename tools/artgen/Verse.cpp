// Converting the synthesiser's grid events into seconds, with the same rounding to whole frames.
#include "artgen/Verse.h"

#include <algorithm>
#include <cmath>

#include "musicgen/Pattern.h"

namespace artgen {

namespace {

constexpr double kSampleRate = 48000.0;

// The frame a grid step starts on, rounded as the synthesiser rounds it.
double StepSeconds(const musicgen::Family& family, int step) {
  // Rounds the distance from step 0 rather than adding up rounded steps, so errors don't build up.
  // With 5512.5 frames a step, step 3 is 16537.5 and becomes frame 16538.
  return double(std::llround(family.StepFrames() * step)) / kSampleRate;
}

}  // namespace

std::vector<VerseEvent> VerseEventsOf(const musicgen::Clip& clip, const musicgen::Family& family) {
  std::vector<VerseEvent> events;
  for (const musicgen::Track& track : clip.tracks) {
    for (const musicgen::Event& source : track.events) {
      VerseEvent event;
      event.onset = StepSeconds(family, source.step);
      // The difference of two rounded step times, so an event ends on the same frame an event at
      // the next step starts on.
      event.length = StepSeconds(family, source.step + source.length) - event.onset;
      event.is_note = source.is_note;
      event.velocity = source.velocity;
      events.push_back(event);
    }
  }
  // Tracks were appended one after another, so the list needs sorting by time. Stability keeps
  // track order for events with equal onsets.
  std::stable_sort(events.begin(), events.end(),
                   [](const VerseEvent& a, const VerseEvent& b) { return a.onset < b.onset; });
  return events;
}

VerseBook LoadVerseBook(const std::string& music_folder) {
  musicgen::Content content = musicgen::LoadContent(music_folder);
  VerseBook book;
  for (const musicgen::Family& family : content.families)
    book.cycle_seconds[family.name] = double(family.cycle_frames) / kSampleRate;
  for (const musicgen::Clip& clip : content.clips) {
    const musicgen::Family* family = content.FindFamily(clip.family);
    // A clip whose family isn't found is left out of both clip maps.
    if (!family) continue;
    book.clips[clip.name] = VerseEventsOf(clip, *family);
    book.clip_family[clip.name] = clip.family;
  }
  return book;
}

}  // namespace artgen
