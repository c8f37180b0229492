// Finding the content folder, reading its files through the engine's resources, and loading the
// catalogue and the stage layout with every problem reported as a line.
#include "game/app/Content.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/audio/ClipLoader.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Sprite.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ClipCheck.h"
#include "game/data/ContentCheck.h"

#ifndef MIXSTAGE_DEFAULT_CONTENT
#define MIXSTAGE_DEFAULT_CONTENT "content"
#endif

namespace mixstage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Layout numbers are canvas units (the canvas is 1080 x 1920) or scales; anything larger is a typo,
// and it could not even be held as a float or a count.
constexpr double kLargestLayoutNumber = 100000;
constexpr int kMostPaletteColumns = 100;

float InRange(const Json& value, const std::string& what) {
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > kLargestLayoutNumber)
    throw std::invalid_argument(what + " is " + engine::ClipForMessage(value.dump()) + ", outside -100000 .. 100000");
  return static_cast<float>(number);
}

LayoutPoint Point(const Json& value) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
    throw std::invalid_argument("expected [x, y], got " + engine::ClipForMessage(value.dump()));
  return {InRange(value[0], "x"), InRange(value[1], "y")};
}

// The member `key` of `object`, which must be there.
const Json& Member(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) throw std::invalid_argument(std::string("missing \"") + key + "\"");
  return object.at(key);
}

float Number(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  if (!value.is_number()) throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
  return InRange(value, std::string("\"") + key + "\"");
}

// Runs one section's reader; a problem becomes "<source>: <section>: <problem>".
template <class Read>
bool Section(const Json& root, const char* name, std::string_view source, std::vector<std::string>& errors, Read read) {
  if (!root.contains(name)) {
    errors.push_back(std::string(source) + ": missing section \"" + name + "\"");
    return false;
  }
  try {
    read(root.at(name));
    return true;
  } catch (const std::exception& e) {
    errors.push_back(std::string(source) + ": " + name + ": " + e.what());
    return false;
  }
}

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

// The folder's real checker, run ahead over `pictures` and `skeletons` on a few threads (decoding a
// few hundred pictures one after the other is most of the start-up otherwise), then answered from
// those results; a path not run ahead goes to the real checker. The frame loop is not running yet.
ContentFileChecker CheckedAhead(const ContentFileChecker& real, const std::vector<std::string>& pictures,
                                const std::vector<std::string>& skeletons) {
  using Names = std::optional<std::vector<std::string>>;
  auto picture_ok = std::make_shared<std::map<std::string, bool>>();
  auto animations = std::make_shared<std::map<std::string, Names>>();
  std::vector<char> picture_results(pictures.size());
  std::vector<Names> skeleton_results(skeletons.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < pictures.size() + skeletons.size();) {
      if (i < pictures.size())
        picture_results[i] = real.PictureExists(pictures[i]);
      else
        skeleton_results[i - pictures.size()] = real.SkeletonAnimations(skeletons[i - pictures.size()]);
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < pictures.size(); ++i) (*picture_ok)[pictures[i]] = picture_results[i] != 0;
  for (size_t i = 0; i < skeletons.size(); ++i) (*animations)[skeletons[i]] = skeleton_results[i];

  ContentFileChecker ahead;
  ahead.PictureExists = [real, picture_ok](const std::string& path) {
    auto it = picture_ok->find(path);
    return it != picture_ok->end() ? it->second : real.PictureExists(path);
  };
  ahead.SkeletonAnimations = [real, animations](const std::string& path) {
    auto it = animations->find(path);
    return it != animations->end() ? it->second : real.SkeletonAnimations(path);
  };
  return ahead;
}

}  // namespace

fs::path FindContentFolder(const engine::Settings& settings) {
  if (settings.Has(kContentFolderSetting)) return settings.Get(kContentFolderSetting);
  if (const char* variable = std::getenv(kContentFolderVariable); variable && *variable) return variable;
  return MIXSTAGE_DEFAULT_CONTENT;
}

void InstallContentLoaders(engine::Resources& resources, const fs::path& folder) {
  engine::InstallWavClipLoader(resources, folder);
  // The sprite keeps the file's full path: the renderer reads the pixels from it.
  resources.SetLoader<engine::Sprite>([folder](std::string_view path) -> std::shared_ptr<engine::Sprite> {
    return engine::ReadPngSprite((folder / path).string());
  });
  resources.SetLoader<engine::SkeletonData>([folder](std::string_view path) -> std::shared_ptr<engine::SkeletonData> {
    engine::SkeletonLoadResult result = engine::LoadSkeletonFile(folder / path);
    if (!result.ok()) {
      engine::Log::Error("Skeleton data not loaded: " + result.error);
      return nullptr;
    }
    return std::const_pointer_cast<engine::SkeletonData>(result.data);
  });
}

std::optional<StageLayout> ParseStageLayout(std::string_view text, std::string_view source,
                                            std::vector<std::string>& errors) {
  std::string why;
  std::optional<Json> read = engine::ParseJsonBounded<Json>(text, why);
  if (!read || !read->is_object()) {
    errors.push_back(std::string(source) + ": " + (read ? "not a JSON object" : why));
    return std::nullopt;
  }
  const Json& root = *read;
  StageLayout out;
  bool ok = true;
  ok &= Section(root, "slots", source, errors, [&](const Json& s) {
    const Json& anchors = Member(s, "anchors");
    if (!anchors.is_array() || anchors.size() != 7) throw std::invalid_argument("\"anchors\" must list seven points");
    for (const Json& a : anchors) out.anchors.push_back(Point(a));
    out.slot_size = Point(Member(s, "size"));
    out.performer_at = Point(Member(s, "performer_at"));
    out.skeleton_scale = Number(s, "skeleton_scale");
    out.standby_size = Point(Member(s, "standby_size"));
    out.standby_floor = Number(s, "standby_floor");
    out.controls_at = Point(Member(s, "controls_at"));
    out.control_size = Point(Member(s, "control_size"));
    out.control_step = Number(s, "control_step");
    out.remove_big_at = Point(Member(s, "remove_big_at"));
    out.remove_big_size = Point(Member(s, "remove_big_size"));
    out.marker_size = Point(Member(s, "marker_size"));
  });
  ok &= Section(root, "palette", source, errors, [&](const Json& p) {
    out.palette_at = Point(Member(p, "first_cell_at"));
    out.cell_size = Point(Member(p, "cell_size"));
    out.cell_step = Point(Member(p, "cell_step"));
    const float columns = Number(p, "columns");
    if (columns < 1 || columns > kMostPaletteColumns || columns != std::floor(columns))
      throw std::invalid_argument("\"columns\" must be a whole number from 1 to " + std::to_string(kMostPaletteColumns));
    out.palette_columns = static_cast<int>(columns);
  });
  ok &= Section(root, "cycle", source, errors, [&](const Json& c) {
    out.cycle_at = Point(Member(c, "at"));
    out.cycle_size = Point(Member(c, "size"));
  });
  ok &= Section(root, "speakers", source, errors, [&](const Json& s) {
    const Json& at = Member(s, "at");
    if (!at.is_array() || at.size() != 2) throw std::invalid_argument("\"at\" must list two points");
    out.speakers = {Point(at[0]), Point(at[1])};
    out.speaker_scale = Number(s, "skeleton_scale");
  });
  ok &= Section(root, "native", source, errors, [&](const Json& n) {
    out.native_at = Point(Member(n, "at"));
    out.native_size = Point(Member(n, "size"));
  });
  ok &= Section(root, "buttons", source, errors, [&](const Json& b) {
    out.button_size = Point(Member(b, "size"));
    for (const char* name : {"_btnHome", "_btnTutorial", "_btnSetting", "_btnReset"}) out.buttons[name] = Point(Member(b, name));
  });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<Content> LoadContent(const fs::path& folder, std::vector<std::string>& errors) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    errors.push_back("the content folder " + folder.string() + " does not exist (build the content, or set " +
                     kContentFolderVariable + " or --set " + kContentFolderSetting + "=<folder>)");
    return std::nullopt;
  }
  for (const char* part : {"audio", "art", "skeletons"})
    if (!fs::is_directory(folder / part, ec))
      errors.push_back("the content folder " + folder.string() + " has no " + part + "/ folder (is the content built?)");
  if (!errors.empty()) return std::nullopt;

  Content content;
  content.folder = folder;
  // A first read names the files to check; the loader then reads the catalogue again with the checks.
  const fs::path catalogue_file = folder / "catalogue.json";
  std::optional<Catalogue> catalogue = LoadCatalogue(catalogue_file, &errors);
  if (catalogue) {
    std::vector<std::string> pictures, skeletons;
    NeededFiles(*catalogue, pictures, skeletons);
    const ContentFileChecker files = CheckedAhead(MakeContentFileChecker(folder), pictures, skeletons);
    catalogue = LoadCatalogue(catalogue_file, &errors, &files);
    std::vector<std::string> stage_problems;
    if (catalogue && !CheckGeneratedContent(*catalogue, files, stage_problems)) {
      errors.insert(errors.end(), stage_problems.begin(), stage_problems.end());
      catalogue.reset();
    }
    // A clip that does not decode would leave its performer silent for the whole run.
    if (catalogue && !CheckClipsDecode(*catalogue, folder, errors)) catalogue.reset();
  }

  const fs::path layout_file = folder / "layout.json";
  std::ifstream in(layout_file, std::ios::binary);
  std::optional<StageLayout> layout;
  if (!in) {
    errors.push_back(layout_file.string() + ": cannot be read");
  } else {
    std::stringstream text;
    text << in.rdbuf();
    layout = ParseStageLayout(text.str(), layout_file.string(), errors);
  }
  if (!catalogue || !layout) return std::nullopt;
  content.catalogue = std::move(*catalogue);
  content.layout = std::move(*layout);
  return content;
}

size_t PaletteCellsNeeded(const Catalogue& catalogue) {
  size_t most = 0;
  for (auto& card : catalogue.Thumbs->GetAllData())
    most = std::max(most, catalogue.Characters->GetAllDataTheme(card->Theme).size());
  return most;
}

bool CheckPaletteFits(const StageLayout& layout, size_t cells, std::vector<std::string>& problems) {
  constexpr float kHalfWidth = 1080 / 2.0f, kHalfHeight = 1920 / 2.0f;
  const size_t before = problems.size();
  const int columns = std::max(1, layout.palette_columns);
  for (size_t i = 0; i < cells; ++i) {
    const float x = layout.palette_at[0] + float(int(i) % columns) * layout.cell_step[0];
    const float y = layout.palette_at[1] + float(int(i) / columns) * layout.cell_step[1];
    const float hw = layout.cell_size[0] / 2, hh = layout.cell_size[1] / 2;
    if (x - hw < -kHalfWidth || x + hw > kHalfWidth || y - hh < -kHalfHeight || y + hh > kHalfHeight)
      problems.push_back("layout.json: palette cell " + std::to_string(i) + " at (" + std::to_string(int(x)) + ", " +
                         std::to_string(int(y)) + ") does not fit on the screen; the largest theme needs " +
                         std::to_string(cells) + " cells");
  }
  return problems.size() == before;
}

}  // namespace mixstage
