// One task per theme (performers, slot creature, speaker, stage art); the manifest is written last,
// after every theme has finished, so a present manifest means a complete run.
#include "artgen/Generate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "artgen/ArtData.h"
#include "artgen/Atlas.h"
#include "artgen/Figures.h"
#include "artgen/HouseAds.h"
#include "artgen/Pictures.h"
#include "artgen/ShellArt.h"
#include "artgen/Verse.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/core/JsonRead.h"

namespace artgen {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One entry of the catalogue's "Characters" list. `name` is not a catalogue field: ReadCatalogue
// takes it from the skeleton path, and the art data is looked up by it. The last four strings are
// output paths that the generator writes to as they stand. ReadCatalogue fills the struct by
// position, so a new or moved field must change there too.
struct SoundEntry {
  std::string theme, role, verse1, verse2, name;
  std::string skeleton, standby, icon, icon_used;
};

// One card with the performers that belong to it, in catalogue order. `family` selects the cycle
// length in the verse book. A card without performers still gets its slot creature, speaker and
// stage pictures.
struct ThemeEntry {
  std::string theme, family;
  std::vector<SoundEntry> sounds;
};

// Opens in binary mode, so line endings reach the parser unchanged. An empty file gives an empty
// string, not an error.
std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ArtError(file + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `where` names the place in the catalogue, such as "Characters[3]", so that the error leads
// straight to the faulty entry. An empty string passes, because only the presence and the type are
// checked.
std::string Text(const json& entry, const char* field, const std::string& where) {
  if (!entry.is_object()) throw ArtError(where + ": must be an object");
  auto it = entry.find(field);
  if (it == entry.end() || !it->is_string()) throw ArtError(where + ": missing text field '" + field + "'");
  return it->get<std::string>();
}

// The art name is the skeleton file's stem: "skeletons/Theme1/blue.json" -> "blue".
std::vector<ThemeEntry> ReadCatalogue(const std::string& file) {
  std::string why;
  std::optional<json> read = engine::ParseJsonBounded<json>(ReadText(file), why);
  if (!read) throw ArtError(file + ": " + why);
  json& document = *read;
  if (!document.is_object() || !document.contains("Thumbs") || !document.contains("Characters") ||
      !document["Thumbs"].is_array() || !document["Characters"].is_array())
    throw ArtError(file + ": needs 'Thumbs' and 'Characters' lists");
  std::vector<ThemeEntry> themes;
  // The cards come first because each character below is attached to a card that already exists.
  for (size_t i = 0; i < document["Thumbs"].size(); ++i) {
    std::string where = file + ": Thumbs[" + std::to_string(i) + "]";
    themes.push_back({Text(document["Thumbs"][i], "Theme", where), Text(document["Thumbs"][i], "Family", where), {}});
  }
  for (size_t i = 0; i < document["Characters"].size(); ++i) {
    const json& entry = document["Characters"][i];
    std::string where = file + ": Characters[" + std::to_string(i) + "]";
    SoundEntry sound{Text(entry, "Theme", where),
                     Text(entry, "Role", where),
                     Text(entry, "verse1Sound", where),
                     Text(entry, "verse2Sound", where),
                     "",
                     Text(entry, "SkeletonData", where),
                     Text(entry, "StandBySprite", where),
                     Text(entry, "IconActive", where),
                     Text(entry, "IconDisable", where)};
    sound.name = fs::path(sound.skeleton).stem().string();
    // Themes match by exact text and the first match wins, so if two cards shared a theme, the
    // first would receive all the performers. A character without a card stops the run.
    auto theme =
        std::find_if(themes.begin(), themes.end(), [&](const ThemeEntry& t) { return t.theme == sound.theme; });
    if (theme == themes.end()) throw ArtError(where + ": theme '" + sound.theme + "' has no card");
    theme->sounds.push_back(sound);
  }
  return themes;
}

// Collects written paths; thread-safe.
class Output {
 public:
  // Nothing touches the disk here: folders are created by Prepare when a file is about to be
  // written.
  explicit Output(std::string root) : root_(std::move(root)) {}

  void WriteText(const std::string& path, const std::string& text) {
    fs::path file = Prepare(path);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw ArtError(file.string() + ": cannot write");
    // Recorded only after the write check, so a path whose write was reported as failed never
    // enters the manifest.
    Record(path);
  }
  void WritePicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    fs::path file = Prepare(path);
    std::string error = WritePng(file.string(), width, height, rgba);
    if (!error.empty()) throw ArtError(error);
    Record(path);
  }
  // Returns a sorted copy. Themes finish in a varying order, and sorting keeps the list the same
  // from one run to the next.
  std::vector<std::string> Files() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> files = files_;
    std::sort(files.begin(), files.end());
    return files;
  }
  const std::string& root() const { return root_; }

 private:
  // `path` must be relative, since joining an absolute path would replace the root. A folder that
  // already exists is no error, which matters because every theme writes several files into the
  // same folders.
  fs::path Prepare(const std::string& path) {
    fs::path file = fs::path(root_) / path;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) throw ArtError(file.parent_path().string() + ": cannot create folder: " + error.message());
    return file;
  }
  void Record(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.push_back(path);
  }

  std::string root_;
  // Guards `files_` only. The files themselves are written outside the lock, so threads don't wait
  // for each other's output, and two tasks must not write the same path at once.
  std::mutex mutex_;
  std::vector<std::string> files_;
};

// Runs a generated document through the engine's own reader, so a skeleton it rejects stops the
// run here. The loaded data is also what the icon and figure drawing work from; callers that need
// only the validation ignore the result.
std::shared_ptr<const engine::SkeletonData> Check(const json& document, const std::string& source) {
  engine::SkeletonLoadResult loaded = engine::ReadSkeletonJson(document, source);
  if (!loaded.ok()) throw ArtError("generated skeleton is invalid: " + loaded.error);
  return loaded.data;
}

// "skeletons/Theme1/blue.json" paints into "art/Theme1/blue_atlas.png".
std::string AtlasPathFor(const std::string& skeleton, const std::string& pictures) {
  return pictures + fs::path(skeleton).stem().string() + "_atlas.png";
}

// The stage draws the painted version: the skeleton with region attachments and its atlas picture.
// Pictures of the figure (icons, the muted figure) are drawn from the shapes themselves.
void WritePainted(const json& shapes, const std::string& skeleton_path, const std::string& atlas_path,
                  const Sizes& sizes, Output& out) {
  // The same `atlas_path` goes to the painter and to the picture written below, and the two must
  // stay equal.
  PaintedSkeleton painted = PaintSkeleton(shapes, atlas_path, float(sizes.atlas_scale));
  // Checked before either file is written, so a rejected painted skeleton leaves neither its atlas
  // nor its JSON behind.
  Check(painted.skeleton, skeleton_path);
  out.WritePicture(atlas_path, painted.width, painted.height, painted.pixels);
  out.WriteText(skeleton_path, painted.skeleton.dump() + "\n");
}

// The reference points into `book`, which must outlive its use. GenerateContent keeps the book
// until all workers have joined. `where` only serves the error message.
const std::vector<VerseEvent>& EventsOf(const VerseBook& book, const std::string& clip, const std::string& where) {
  auto it = book.clips.find(clip);
  if (it == book.clips.end()) throw ArtError(where + ": no pattern for clip '" + clip + "' in the music content");
  return it->second;
}

// Draws everything for one theme and may run beside other themes: the art data and the verse book
// are shared as const, and `out` locks its own list. It throws at the first problem, which can
// leave the theme's earlier files on disk.
void GenerateTheme(const ThemeEntry& theme, const ArtData& art, const VerseBook& book, Output& out) {
  const ThemeArt& look = art.Theme(theme.theme);
  auto cycle_it = book.cycle_seconds.find(theme.family);
  if (cycle_it == book.cycle_seconds.end())
    throw ArtError(theme.theme + ": the music content has no family '" + theme.family + "'");
  double cycle = cycle_it->second;
  // The stage plays the speakers' beats at speaker_bpm, so that many beats must fill the family's cycle.
  if (std::fabs(kSpeakerBeats * 60.0 / look.speaker_bpm - cycle) > 1e-3)
    throw ArtError("content/art/themes.json: " + theme.theme + ": speaker_bpm " + std::to_string(look.speaker_bpm) +
                   " does not fit " + std::to_string(kSpeakerBeats) + " beats into the " + theme.family + " cycle of " +
                   std::to_string(cycle) + " s");
  std::string skeletons = "skeletons/" + theme.theme + "/", pictures = "art/" + theme.theme + "/";

  for (const SoundEntry& sound : theme.sounds) {
    std::string where = theme.theme + "/" + sound.name;
    // Filled by position, so the order must follow PerformerLook's fields. The `false` is
    // `standby` and the later `true` is `dressed`, which makes the costume count.
    PerformerLook performer{sound.name,
                            sound.role,
                            art.ColorOf(sound.name),
                            art.PropOf(sound.name),
                            art.ShapeOf(sound.name, sound.role),
                            false,
                            art.standby_grey,
                            art.FeatureOf(sound.name, theme.theme),
                            true,
                            art.CostumeOf(theme.theme)};
    json document =
        PerformerSkeleton(performer, EventsOf(book, sound.verse1, where), EventsOf(book, sound.verse2, where), cycle);
    // Loads the plain shapes, not the painted version, because the icon below is drawn from this
    // data.
    auto data = Check(document, sound.skeleton);
    WritePainted(document, sound.skeleton, AtlasPathFor(sound.skeleton, pictures), art.sizes, out);

    Canvas icon = PerformerIcon(*data, look.accent, art.sizes.icon);
    std::vector<uint8_t> icon_pixels = icon.ToRgba8();
    out.WritePicture(sound.icon, icon.width(), icon.height(), icon_pixels);
    // Made from the same pixels as the active icon, so both pictures share one size and one
    // outline.
    out.WritePicture(sound.icon_used, icon.width(), icon.height(), UsedIcon(icon_pixels));

    // The muted figure is the same performer with `standby` set and empty verse lists. Its
    // skeleton is built and checked only to draw the standby picture and is not written out.
    PerformerLook muted = performer;
    muted.standby = true;
    auto muted_data = Check(PerformerSkeleton(muted, {}, {}, cycle), sound.standby);
    Canvas standby = StandbyFigure(*muted_data, art.sizes);
    out.WritePicture(sound.standby, standby.width(), standby.height(), standby.ToRgba8());
  }

  json creature = SlotIdleSkeleton(look);
  // Kept because StagePictures at the end draws with this creature too.
  auto creature_data = Check(creature, skeletons + "slot_idle.json");
  WritePainted(creature, skeletons + "slot_idle.json", pictures + "slot_idle_atlas.png", art.sizes, out);
  json speaker = SpeakerSkeleton(look);
  Check(speaker, skeletons + "speaker.json");
  WritePainted(speaker, skeletons + "speaker.json", pictures + "speaker_atlas.png", art.sizes, out);

  for (const Picture& picture : StagePictures(look, art.sizes, *creature_data))
    out.WritePicture(pictures + picture.file, picture.canvas.width(), picture.canvas.height(),
                     picture.canvas.ToRgba8());
}

}  // namespace

GenerateResult GenerateContent(const GenerateOptions& options) {
  ArtData art = LoadArtData(options.art_folder);
  std::vector<ThemeEntry> themes = ReadCatalogue(options.catalogue_file);
  VerseBook book = LoadVerseBook(options.music_folder);
  // Every theme and performer must have its look before anything is written.
  for (const ThemeEntry& theme : themes) {
    art.Theme(theme.theme);
    for (const SoundEntry& sound : theme.sounds) {
      art.ColorOf(sound.name);
      art.Role(sound.role);
      art.CostumeOf(theme.theme);
    }
  }
  Output out(options.out_folder);
  std::atomic<size_t> next{0};
  std::mutex error_mutex;
  std::string first_error;
  // Each worker takes the next free index until none is left. The atomic increment hands every
  // theme to exactly one worker, and a slow theme holds up only its own worker.
  auto worker = [&] {
    for (size_t i = next++; i < themes.size(); i = next++) {
      try {
        GenerateTheme(themes[i], art, book, out);
      } catch (const std::exception& error) {
        // An exception leaving a thread would end the program, so it is caught and its text kept.
        // Only the first message survives, and the remaining themes are still drawn.
        std::lock_guard lock(error_mutex);
        if (first_error.empty()) first_error = error.what();
      }
    }
  };
  std::vector<std::thread> workers;
  // The calling thread works too, so the loop starts at 1: `threads` = 4 starts three extra
  // threads, while 1, 0 or a negative number starts none.
  for (int i = 1; i < std::max(1, options.threads); ++i) workers.emplace_back(worker);
  worker();
  for (std::thread& thread : workers) thread.join();
  // Thrown after the joins, since destroying a running std::thread would end the program. It also
  // comes before the advertisements and the manifest, so neither is written after a failed theme.
  if (!first_error.empty()) throw ArtError(first_error);

  // The house advertisements of the simulated ad networks, one per theme.
  HouseAds ads = DrawHouseAds(art, ReadHouseAdThemes(ReadText(options.catalogue_file), options.catalogue_file));
  for (const auto& [path, canvas] : ads.pictures)
    out.WritePicture(path, canvas.width(), canvas.height(), canvas.ToRgba8());
  out.WriteText("ads/creatives.json", ads.list_json);
  // The shell's screens and popups.
  for (const Picture& picture : ShellPictures())
    out.WritePicture(picture.file, picture.canvas.width(), picture.canvas.height(), picture.canvas.ToRgba8());

  GenerateResult result;
  // Taken after the last picture and before the manifest is written, so the manifest does not list
  // itself.
  result.files = out.Files();
  json manifest = {{"about", "Every file the art generator wrote, relative to this folder."}, {"files", result.files}};
  out.WriteText("art_manifest.json", manifest.dump(1) + "\n");
  return result;
}

}  // namespace artgen
