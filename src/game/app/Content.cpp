// Finding the content folder, reading its files through the engine's resources and the scene
// loader, and loading the catalogue with every problem reported as a line.
#include "game/app/Content.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/audio/ClipLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/NodePlacement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/data/CatalogueCheck.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ClipCheck.h"
#include "game/data/ContentCheck.h"
#include "game/data/DataManager.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItem.h"

#ifndef MIXSTAGE_DEFAULT_CONTENT
#define MIXSTAGE_DEFAULT_CONTENT "content"
#endif

namespace mixstage {
namespace {

namespace fs = std::filesystem;

// Every generated file the catalogue and the stage need, so they can be checked ahead of the loader.
void NeededFiles(const Catalogue& catalogue, std::vector<std::string>& pictures, std::vector<std::string>& skeletons) {
  for (const auto& sound : catalogue.Characters->Characters) {
    if (!sound) continue;
    for (const SpriteRef* ref : {&sound->StandBySprite, &sound->IconActive, &sound->IconDisable})
      if (!ref->empty()) pictures.push_back(ref->Path);
    if (!sound->SkeletonData.empty()) skeletons.push_back(sound->SkeletonData.Path);
  }
  for (const auto& card : catalogue.Thumbs->GetAllData()) {
    if (!card) continue;
    for (const SpriteRef* ref : {&card->Icon, &card->BG})
      if (!ref->empty()) pictures.push_back(ref->Path);
    const std::string theme(NameOf(card->Theme));
    for (std::string_view name : StagePictureNames()) pictures.push_back("art/" + theme + "/" + std::string(name));
    for (const char* name : {"slot_idle", "speaker"}) skeletons.push_back("skeletons/" + theme + "/" + name + ".json");
  }
}

// Runs the checker over `pictures` and `skeletons` ahead, on a few threads (reading a few hundred files
// one after the other is most of the check otherwise); the checker keeps its answers, so the checks
// that follow read nothing again. It may run off the frame loop's thread: it touches no engine state.
// Once `stop` is set, no further file is started.
void CheckAhead(const ContentFileChecker& files, const std::vector<std::string>& pictures,
                const std::vector<std::string>& skeletons, const std::function<void(float)>& progress,
                const std::atomic<bool>* stop) {
  std::atomic<size_t> next{0}, checked{0};
  const size_t total = pictures.size() + skeletons.size();
  auto work = [&] {
    for (size_t i; !(stop && stop->load()) && (i = next.fetch_add(1)) < total;) {
      if (i < pictures.size()) files.PictureProblem(pictures[i]);
      else files.SkeletonAnimations(skeletons[i - pictures.size()]);
      if (progress) progress(float(checked.fetch_add(1) + 1) / float(total));
    }
  };
  // Four threads start about as soon as eight; each thread more costs CPU time of its own (its heap's
  // first pages, mostly) for little gain in time to the first frame.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
}

// The catalogue's part that the stage of `theme` uses: its cards and its sounds (records shared).
Catalogue PartFor(const Catalogue& catalogue, ThemeEnum theme) {
  Catalogue part;
  for (const auto& card : catalogue.Thumbs->Thumbs)
    if (card && card->Theme == theme) part.Thumbs->Thumbs.push_back(card);
  for (const auto& sound : catalogue.Characters->Characters)
    if (sound && sound->Theme == theme) part.Characters->Characters.push_back(sound);
  return part;
}

// The clips the screens play themselves (the click, the menu music), and the verses of `part`'s sounds.
std::vector<std::string> ClipsOpenedWith(const Catalogue& part) {
  std::vector<std::string> names;
  for (size_t i = 1; i < SoundNames().size(); ++i)
    if (RoleOfClip(static_cast<ESound>(i)).empty()) names.emplace_back(SoundNames()[i]);
  for (size_t i = 1; i < MusicNames().size(); ++i) names.emplace_back(MusicNames()[i]);
  for (const auto& sound : part.Characters->Characters)
    for (const std::string& verse : {sound->verse1Sound, sound->verse2Sound})
      if (!verse.empty() && std::find(names.begin(), names.end(), verse) == names.end()) names.push_back(verse);
  return names;
}

}  // namespace

bool CheckContentEntries(const fs::path& folder, std::vector<std::string>& problems) {
  const size_t before = problems.size();
  std::error_code ec;
  // Links to folders are looked at, not walked: where they lead is the question.
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    const fs::file_status own = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(own)) {
      if (std::string why = engine::LeavesFolder(entry, folder); !why.empty())
        problems.push_back(why + "; the content folder's links must stay inside it");
      continue;
    }
    if (!fs::is_regular_file(own) && !fs::is_directory(own))
      problems.push_back(entry.string() + ": is not a regular file or a folder (" +
                         (fs::is_fifo(own)     ? "a FIFO"
                          : fs::is_socket(own) ? "a socket"
                                               : "a device") +
                         "); the content folder holds files only");
  }
  if (ec) problems.push_back("the content folder " + folder.string() + " cannot be walked: " + ec.message());
  return problems.size() == before;
}

fs::path FindContentFolder(const engine::Settings& settings) {
  if (settings.Has(kContentFolderSetting)) return settings.Get(kContentFolderSetting);
  if (const char* variable = std::getenv(kContentFolderVariable); variable && *variable) return variable;
  return MIXSTAGE_DEFAULT_CONTENT;
}

void InstallContentLoaders(engine::Resources& resources, const fs::path& folder) {
  engine::InstallClipLoader(resources, folder);
  // The sprite keeps the file's full path: the renderer reads the pixels from it. A link that leads
  // out of the folder is no content.
  resources.SetLoader<engine::Sprite>([folder](std::string_view path) -> std::shared_ptr<engine::Sprite> {
    const fs::path file = folder / path;
    if (std::string why = engine::LeavesFolder(file, folder); !why.empty()) {
      engine::Log::Error("Sprite not loaded: " + why);
      return nullptr;
    }
    return engine::ReadPngSprite(file.string());
  });
  resources.SetLoader<engine::SkeletonData>([folder](std::string_view path) -> std::shared_ptr<engine::SkeletonData> {
    engine::SkeletonLoadResult result = engine::LoadSkeletonFile(folder / path, folder);
    if (!result.ok()) {
      engine::Log::Error("Skeleton data not loaded: " + result.error);
      return nullptr;
    }
    return std::const_pointer_cast<engine::SkeletonData>(result.data);
  });
}

void AddCheckedSkeletons(engine::Resources& resources, const Content& content) {
  for (const auto& [path, data] : content.skeletons) engine::AddSkeletonAsset(resources, path, data);
}

void AddCatalogueAssets(engine::Resources& resources, const Catalogue& catalogue) {
  const std::shared_ptr<GameConfig> configs[] = {catalogue.Characters, catalogue.Thumbs, catalogue.Levels};
  for (const auto& config : configs)
    if (config)
      resources.AddAsset<GameConfig>(std::string(kConfigPathPrefix) + std::string(config->TypeName()), config);
}

std::shared_ptr<engine::SceneLoader> InstallSceneLoader(engine::Engine& engine, const fs::path& folder) {
  auto loader =
      std::make_shared<engine::SceneLoader>(engine.classes(), engine.resources(), engine::ReadFromFolder(folder));
  // The resources keep the loader, which their templates come from, for as long as they live.
  engine.resources().SetTemplateLoader([loader](std::string_view path) {
    std::vector<std::string> problems;
    engine::Node* root = loader->Template(path, problems);
    for (const std::string& line : problems) engine::Log::Error(line);
    return root;
  });
  return loader;
}

ContentFileChecker MakeStartChecker(const fs::path& folder) {
  ContentFileChecker files = MakeContentFileChecker(folder, PictureCheck::Header);
  // The skeletons' facts are kept by the folder's checker itself; the pictures' answers are kept here.
  struct Kept {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> problems;
  };
  auto kept = std::make_shared<Kept>();
  files.PictureProblem = [read = files.PictureProblem, kept](const std::string& path) {
    {
      std::lock_guard lock(kept->mutex);
      if (auto it = kept->problems.find(path); it != kept->problems.end()) return it->second;
    }
    std::string problem = read(path);
    std::lock_guard lock(kept->mutex);
    return kept->problems.try_emplace(path, std::move(problem)).first->second;
  };
  return files;
}

std::optional<Content> LoadContent(const fs::path& folder, std::vector<std::string>& errors,
                                   const std::function<void(float)>& progress) {
  return CheckAllContent(folder, MakeStartChecker(folder), errors, progress);
}

std::optional<Content> CheckAllContent(const fs::path& folder, const ContentFileChecker& files,
                                       std::vector<std::string>& errors, const std::function<void(float)>& progress,
                                       const std::atomic<bool>* stop) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    errors.push_back("the content folder " + folder.string() + " does not exist (build the content, or set " +
                     kContentFolderVariable + " or --set " + kContentFolderSetting + "=<folder>)");
    return std::nullopt;
  }
  for (const char* part : {"audio", "art", "skeletons"})
    if (!fs::is_directory(folder / part, ec))
      errors.push_back("the content folder " + folder.string() + " has no " + part +
                       "/ folder (is the content built?)");
  if (!errors.empty()) return std::nullopt;
  auto stopped = [stop] { return stop && stop->load(); };
  if (stopped() || !CheckContentEntries(folder, errors) || stopped()) return std::nullopt;

  Content content;
  content.folder = folder;
  // A first read names the files to check; the loader then reads the catalogue again with the checks.
  const fs::path catalogue_file = folder / "catalogue.json";
  std::optional<Catalogue> catalogue = LoadCatalogue(catalogue_file, &errors);
  if (catalogue) {
    // Pictures by their headers only: each is decoded when first drawn.
    std::vector<std::string> pictures, skeletons;
    NeededFiles(*catalogue, pictures, skeletons);
    CheckAhead(files, pictures, skeletons, progress, stop);
    if (stopped()) return std::nullopt;
    catalogue = LoadCatalogue(catalogue_file, &errors, &files);
    std::vector<std::string> stage_problems;
    if (catalogue && !CheckGeneratedContent(*catalogue, files, stage_problems)) {
      errors.insert(errors.end(), stage_problems.begin(), stage_problems.end());
      catalogue.reset();
    }
    // A clip that does not decode would leave its performer silent for the whole run.
    if (catalogue && !CheckClipsDecode(*catalogue, folder, errors)) catalogue.reset();
    if (files.SkeletonLoaded)
      for (const std::string& path : skeletons)
        if (auto data = files.SkeletonLoaded(path)) content.skeletons.try_emplace(path, std::move(data));
  }

  if (!catalogue) return std::nullopt;
  content.catalogue = std::move(*catalogue);
  return content;
}

std::optional<Content> LoadOpeningContent(const fs::path& folder, std::optional<ThemeEnum> stage,
                                          const ContentFileChecker& files, std::vector<std::string>& errors,
                                          const std::function<void(float)>& progress) {
  // Any problem, and the whole check runs at once: its lines, in its order, are what the start says.
  auto whole = [&] { return CheckAllContent(folder, files, errors, progress); };
  std::error_code ec;
  for (const fs::path& part : {folder, folder / "audio", folder / "art", folder / "skeletons"})
    if (!fs::is_directory(part, ec)) return whole();
  std::optional<Catalogue> catalogue;
  {
    std::vector<engine::LogLine> unsaid;  // the whole check's read says them
    engine::LogDiversion diversion(unsaid);
    std::vector<std::string> problems;
    catalogue = LoadCatalogue(folder / "catalogue.json", &problems);
  }
  if (!catalogue) return whole();
  if (progress) progress(0.25f);

  const Catalogue part = stage ? PartFor(*catalogue, *stage) : Catalogue{};
  std::vector<std::string> problems;
  // The stage's own files, and every card's picture for the theme selection screen.
  CheckGeneratedContent(part, files, problems);
  for (const auto& card : catalogue->Thumbs->Thumbs)
    if (card && !card->Icon.empty() && !files.PictureProblem(card->Icon.Path).empty())
      problems.push_back(card->Icon.Path);
  if (progress) progress(0.75f);
  CheckClipsDecode(ClipsOpenedWith(part), folder, problems);
  if (!problems.empty()) return whole();

  Content content;
  content.folder = folder;
  if (files.SkeletonLoaded) {
    std::vector<std::string> pictures, skeletons;
    NeededFiles(part, pictures, skeletons);
    for (const std::string& path : skeletons)
      if (auto data = files.SkeletonLoaded(path)) content.skeletons.try_emplace(path, std::move(data));
  }
  content.catalogue = std::move(*catalogue);
  if (progress) progress(1);
  return content;
}

size_t PaletteCellsNeeded(const Catalogue& catalogue) {
  size_t most = 0;
  for (auto& card : catalogue.Thumbs->GetAllData())
    most = std::max(most, catalogue.Characters->GetAllDataTheme(card->Theme).size());
  return most;
}

bool CheckPaletteFits(const engine::Node& stage, size_t cells, std::vector<std::string>& problems) {
  constexpr float kHalfWidth = engine::kCanvasReferenceWidth / 2, kHalfHeight = engine::kCanvasReferenceHeight / 2;
  const size_t before = problems.size();
  auto* screen = stage.GetComponent<ScreenInGame>();
  if (!screen) {
    problems.push_back("the stage " + stage.name() + " has no ScreenInGame");
    return false;
  }
  const auto& list = screen->_soundUIItemList;
  if (list.size() < cells)
    problems.push_back("the stage's palette has " + std::to_string(list.size()) + " cells; the largest theme needs " +
                       std::to_string(cells));
  for (size_t i = 0; i < list.size() && i < cells; ++i) {
    const auto* rect = list[i] ? list[i]->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
      problems.push_back("the stage's palette cell " + std::to_string(i) + " has no rect");
      continue;
    }
    const engine::Vec2 at = rect->anchored_position, half = rect->size_delta * 0.5f;
    if (at.x - half.x < -kHalfWidth || at.x + half.x > kHalfWidth || at.y - half.y < -kHalfHeight ||
        at.y + half.y > kHalfHeight)
      problems.push_back("the stage's palette cell " + std::to_string(i) + " at (" + std::to_string(int(at.x)) + ", " +
                         std::to_string(int(at.y)) + ") does not fit on the screen; the largest theme needs " +
                         std::to_string(cells) + " cells");
  }
  return problems.size() == before;
}

namespace {

// A hit box as the stage would place it: in the holder's space, from its corners.
struct Box {
  engine::Vec2 min, max;
  bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};

// The hit box of a slot made from `slot` (a template) and put at local zero under `anchor`.
Box PlacedHitBox(const MidiController& slot, engine::Node& anchor) {
  engine::Node* root = slot.node();
  engine::LaidOutPosition(&anchor);
  Box box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const engine::Vec3& world : slot.Hitbox->GetWorldCorners()) {
    const engine::Vec3 in_slot = root->WorldToLocal(world);
    const engine::Vec3 scaled{in_slot.x * root->local_scale.x, in_slot.y * root->local_scale.y, 0};
    const engine::Vec3 at = anchor.LocalToWorld(scaled);
    box.min = {std::min(box.min.x, at.x), std::min(box.min.y, at.y)};
    box.max = {std::max(box.max.x, at.x), std::max(box.max.y, at.y)};
  }
  return box;
}

}  // namespace

bool CheckSlotHitBoxes(const engine::Node& stage, std::vector<std::string>& problems) {
  const size_t before = problems.size();
  auto* screen = stage.GetComponent<ScreenInGame>();
  if (!screen) {
    problems.push_back("the stage " + stage.name() + " has no ScreenInGame");
    return false;
  }
  const auto& anchors = screen->_midiPositions;
  size_t placed = 0;
  while (placed < anchors.size() && placed < size_t(ScreenInGame::kSlotCount) && anchors[placed]) ++placed;
  if (placed < size_t(ScreenInGame::kSlotCount)) {
    problems.push_back("the stage has " + std::to_string(placed) +
                       " slot anchors before the first missing one; it needs " +
                       std::to_string(ScreenInGame::kSlotCount));
    return false;
  }
  for (const auto& handle : screen->_midiControllerTemplates) {
    const MidiController* slot = handle.get();
    if (!slot) continue;
    const std::string theme(NameOf(slot->Theme));
    if (!slot->Hitbox) {
      problems.push_back("the stage's " + theme + " slot has no hit box");
      continue;
    }
    std::vector<Box> boxes;
    for (size_t i = 0; i < placed; ++i) boxes.push_back(PlacedHitBox(*slot, *anchors[i]));
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        if (boxes[i].Overlaps(boxes[j]))
          problems.push_back("the stage's " + theme + " slots " + std::to_string(i) + " and " + std::to_string(j) +
                             " have overlapping hit boxes");
  }
  return problems.size() == before;
}

}  // namespace mixstage
