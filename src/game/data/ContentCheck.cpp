// Pictures are decoded with libpng (no display needed, and safe on worker threads); skeletons go through the skeleton loader,
// so a file that passes here is one the game can use.
#include "game/data/ContentCheck.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "engine/anim/SkeletonJson.h"
#include "engine/platform/Files.h"
#include "engine/render/FontCache.h"
#include "engine/render/PngDecode.h"

namespace {

namespace fs = std::filesystem;

// Runs on the start-up's worker threads too, hence libpng rather than SDL_image.
// What is wrong with the picture, "" when nothing is.
std::string PictureDecodes(const fs::path& file) {
  std::string why;
  return engine::PngDecodes(file.string(), why) ? "" : why;
}

// The lighter of the two picture checks: no pixels are decoded, so a picture damaged after its
// header still passes here and fails only in PictureDecodes().
std::string PictureHeaderReads(const fs::path& file) {
  std::string why;
  return engine::PngHeaderReads(file.string(), why) ? "" : why;
}

// What the checks need of one skeleton file, read once.
struct SkeletonFacts {
  std::optional<std::vector<std::string>> animations;  // nothing when the file is missing or unreadable
  std::vector<std::string> pictures;                   // its atlas and sprite attachments, once each
  std::shared_ptr<const engine::SkeletonData> data;    // null when the file is missing or unreadable
};

// A failed load returns the facts as they were made: no animation list, no pictures, null data.
// Callers tell that from a good skeleton by the optional, not by an empty list.
SkeletonFacts ReadSkeletonFacts(const fs::path& file, const fs::path& folder) {
  SkeletonFacts facts;
  engine::SkeletonLoadResult loaded = engine::LoadSkeletonFile(file, folder);
  if (!loaded.ok()) return facts;
  facts.data = loaded.data;
  // Engages the optional before the loop, so a skeleton that loads but has no animations gives an
  // empty list; left unset, RequireAnimations() would report it as unreadable.
  facts.animations.emplace();
  for (const engine::AnimationData& animation : loaded.data->animations) facts.animations->push_back(animation.name);
  // Keeps the order in which paths are first met and drops empty ones: an atlas "a.png" with
  // attachments "b.png", "" and "a.png" gives {"a.png", "b.png"}.
  auto add = [&facts](const std::string& path) {
    if (!path.empty() && std::find(facts.pictures.begin(), facts.pictures.end(), path) == facts.pictures.end())
      facts.pictures.push_back(path);
  };
  add(loaded.data->atlas.path);
  for (const engine::SlotData& slot : loaded.data->slots)
    for (const engine::AttachmentData& attachment : slot.attachments) add(attachment.sprite);
  return facts;
}

// Skeleton files read so far, shared by a checker's copies and threads: the animations and the
// pictures of one skeleton are asked for separately, and the file is read once.
class SkeletonFactsCache {
 public:
  explicit SkeletonFactsCache(fs::path folder) : folder_(std::move(folder)) {}
  // The lock covers only the lookup and the insertion, not the file read between them, so threads
  // asking for different skeletons do not wait for each other's loading. Returns a copy, so no
  // caller holds a reference into the map after the lock is gone. A failed read is remembered too:
  // a file mended later still counts as unreadable for this cache.
  SkeletonFacts Get(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = facts_.find(path); it != facts_.end()) return it->second;
    }
    SkeletonFacts facts = ReadSkeletonFacts(folder_ / path, folder_);
    std::lock_guard lock(mutex_);
    // Two threads that both missed the same path each arrive here with their own facts;
    // try_emplace keeps the first and both return that one, so their answers agree.
    return facts_.try_emplace(path, std::move(facts)).first->second;
  }

 private:
  fs::path folder_;
  // Guards facts_. It also makes the cache impossible to copy, which is why the checker's
  // callbacks share it through a pointer.
  std::mutex mutex_;
  std::map<std::string, SkeletonFacts> facts_;
};

// An unreadable skeleton gives one line and ends the check, since neither its animations nor its
// pictures are known; otherwise there is one line per absent animation.
void RequireAnimations(const ContentFileChecker& files, const std::string& label, const std::string& path,
                       const std::vector<std::string>& wanted, std::vector<std::string>& problems) {
  auto names = files.SkeletonAnimations(path);
  if (!names) {
    problems.push_back(label + ": skeleton '" + path + "' not found or unreadable");
    return;
  }
  for (const std::string& name : wanted)
    if (std::find(names->begin(), names->end(), name) == names->end())
      problems.push_back(label + ": skeleton '" + path + "' has no animation '" + name + "'");
  // Reached even when animations are absent, so one run reports both kinds of problem.
  CheckSkeletonPictures(files, label, path, problems);
}

}  // namespace

// The callbacks own what they need, the folder by value and the cache by shared pointer, so the
// checker may be copied and outlive this call.
ContentFileChecker MakeContentFileChecker(const fs::path& content_folder, PictureCheck pictures) {
  ContentFileChecker checker;
  checker.PictureProblem = [content_folder, pictures](const std::string& path) -> std::string {
    // A picture counts only as a file of the folder: a link leading elsewhere is no content.
    const fs::path file = content_folder / path;
    // Asked before either picture check, so a file outside the folder is turned down without being
    // read as a picture.
    std::string outside = engine::WhyOutside(file, content_folder);
    if (!outside.empty()) return outside;
    return pictures == PictureCheck::Header ? PictureHeaderReads(file) : PictureDecodes(file);
  };
  // One cache for the three skeleton callbacks and for every copy of the checker; it lives as long
  // as the last of them.
  auto skeletons = std::make_shared<SkeletonFactsCache>(content_folder);
  checker.SkeletonAnimations = [skeletons](const std::string& path) { return skeletons->Get(path).animations; };
  checker.SkeletonPictures = [skeletons](const std::string& path) { return skeletons->Get(path).pictures; };
  checker.SkeletonLoaded = [skeletons](const std::string& path) { return skeletons->Get(path).data; };
  return checker;
}

// The views point at string literals, so they stay valid for the whole run; the list is built on
// the first call, which the language makes safe from several threads.
const std::vector<std::string_view>& StagePictureNames() {
  static const std::vector<std::string_view> kNames = {
      "btn_home.png",   "btn_tutorial.png", "btn_setting.png", "btn_reset.png",      "table.png",
      "stage1.png",     "stage2.png",       "light.png",       "slot_highlight.png", "btn_mute.png",
      "btn_unmute.png", "btn_solo.png",     "btn_remove.png",  "marker_mute.png",    "marker_solo.png",
      "cycle.png",      "cycle_track.png",  "lock_dim.png",    "badge_locked.png"};
  return kNames;
}

bool CheckGeneratedContent(const Catalogue& catalogue, const fs::path& content_folder,
                           std::vector<std::string>& problems) {
  return CheckGeneratedContent(catalogue, MakeContentFileChecker(content_folder), problems);
}

bool CheckGeneratedContent(const Catalogue& catalogue, const ContentFileChecker& files,
                           std::vector<std::string>& problems) {
  // The caller's list may already hold lines from other checks, so success means that it has not
  // grown, not that it is empty.
  size_t before = problems.size();
  CheckContentFiles(catalogue, files, problems);
  // Nine names in all: "idle", then "idle_1" to "idle_8".
  std::vector<std::string> idles = {"idle"};
  for (int i = 1; i <= 8; ++i) idles.push_back("idle_" + std::to_string(i));
  const auto& thumbs = catalogue.Thumbs->Thumbs;
  for (size_t i = 0; i < thumbs.size(); ++i) {
    if (!thumbs[i]) continue;
    std::string theme(NameOf(thumbs[i]->Theme));
    // Without a theme name the paths below would lack their folder ("art//table.png"), and each
    // would be reported as a problem of its own.
    if (theme.empty()) continue;
    std::string label = EntryLabel("Thumbs", i, thumbs[i]->Index);
    RequireAnimations(files, label, "skeletons/" + theme + "/slot_idle.json", idles, problems);
    RequireAnimations(files, label, "skeletons/" + theme + "/speaker.json", {"Idle", "Play"}, problems);
    for (std::string_view picture : StagePictureNames()) {
      std::string path = "art/" + theme + "/" + std::string(picture);
      if (std::string why = files.PictureProblem(path); !why.empty())
        problems.push_back(label + ": stage picture '" + path + "': " + why);
    }
  }
  return problems.size() == before;
}

std::vector<DrawnText> CatalogueTexts(const Catalogue& catalogue) {
  std::vector<DrawnText> texts;
  const auto& thumbs = catalogue.Thumbs->Thumbs;
  // The label takes the position in the full list, null entries counted, so it points at the right
  // card even after a gap.
  for (size_t i = 0; i < thumbs.size(); ++i)
    if (thumbs[i] && !thumbs[i]->Name.empty())
      texts.push_back({"catalogue.json: " + EntryLabel("Thumbs", i, thumbs[i]->Index) + ": Name", thumbs[i]->Name});
  return texts;
}

bool CheckTextsAgainstFont(const std::vector<DrawnText>& texts, const engine::GlyphCoverage& font,
                           std::vector<std::string>& problems) {
  if (!font.ok()) {
    problems.push_back("the texts cannot be checked: " + font.error());
    return false;
  }
  const size_t before = problems.size();
  const std::string font_name = fs::path(font.path()).filename().string();
  std::set<std::string> reported;
  for (const DrawnText& drawn : texts) {
    const std::u32string missing = font.Missing(drawn.text);
    // The order of the two tests matters: only a text with missing characters enters the set, and
    // insert() fails when it is already there. The same faulty text at places A and B therefore
    // gives one line, naming A.
    if (missing.empty() || !reported.insert(drawn.text).second) continue;
    std::string names;
    for (char32_t cp : missing) names += (names.empty() ? "" : ", ") + engine::DescribeCodePoint(cp);
    problems.push_back(drawn.place + ": the text \"" + drawn.text + "\" has characters the UI font " + font_name +
                       " lacks: " + names);
  }
  return problems.size() == before;
}
