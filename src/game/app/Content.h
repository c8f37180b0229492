// The program's content folder (generated clips, pictures and skeletons, and a copy of the designer
// files) and everything read from it at start-up: the loaders, the catalogue, the scene files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/Catalogue.h"
#include "game/data/Enums.h"

namespace engine {
class Engine;
class Node;
class Resources;
class SceneLoader;
class Settings;
}  // namespace engine

namespace mixstage {

// The setting that names the content folder for one run ("--set Content.Folder=/path").
inline constexpr const char* kContentFolderSetting = "Content.Folder";
// The environment variable read when the setting is absent.
inline constexpr const char* kContentFolderVariable = "MIXSTAGE_CONTENT";

// What the scenes need from the content folder besides their own files.
struct Content {
  std::filesystem::path folder;
  Catalogue catalogue;
  // Every skeleton the catalogue and the stage use, by resource path, as the checks read them.
  std::map<std::string, std::shared_ptr<const engine::SkeletonData>> skeletons;
};

// The content folder: the Content.Folder setting, else MIXSTAGE_CONTENT, else the build's folder.
std::filesystem::path FindContentFolder(const engine::Settings& settings);

// Makes resource paths ("audio/click", "art/Theme1/bg.png", "skeletons/Theme1/blue.json") read the
// files of that name under `folder`.
void InstallContentLoaders(engine::Resources& resources, const std::filesystem::path& folder);

// Adds the catalogue's assets (shared) to the resources as "Configs/<class>", where the data
// manager's scene field finds them.
void AddCatalogueAssets(engine::Resources& resources, const Catalogue& catalogue);

// Adds the skeletons the content checks read to the resources under their paths, so the stage takes
// them from there instead of reading each file a second time.
void AddCheckedSkeletons(engine::Resources& resources, const Content& content);

// A scene loader reading the scene and template files of `folder` (scenes/, prefabs/) with the
// engine's classes, installed as the source of the resources' templates ("Prefabs/<Name>"); a
// template that cannot be built at run time is logged with its problems.
std::shared_ptr<engine::SceneLoader> InstallSceneLoader(engine::Engine& engine, const std::filesystem::path& folder);

// The number of palette cells the stage needs: the most sounds any theme has.
size_t PaletteCellsNeeded(const Catalogue& catalogue);

// Whether the stage screen's palette (its ScreenInGame's cells, placed by anchored position on a
// palette that fills the 1080 x 1920 reference canvas) has `cells` cells that all lie on the canvas;
// one line per shortfall or cell that does not fit. True when they all fit.
bool CheckPaletteFits(const engine::Node& stage, size_t cells, std::vector<std::string>& problems);

// Whether every theme's slots, their template placed on each of the stage's seven anchors as the stage
// places them, have hit boxes that never overlap (a drop on an overlap would fill both slots); one
// line per missing anchor or hit box and per overlapping pair. True when nothing overlaps.
bool CheckSlotHitBoxes(const engine::Node& stage, std::vector<std::string>& problems);

// Whether everything in the content folder is a regular file or a folder, or a link that stays inside
// it: a FIFO (a read of it never ends), a device, or a link leading elsewhere is one line each in
// `problems`. Looks at the entries only; no file is read.
bool CheckContentEntries(const std::filesystem::path& folder, std::vector<std::string>& problems);

// Reads the folder's catalogue (checked against the generated files). A missing folder, one that
// fails CheckContentEntries, or a broken catalogue gives nothing, with one line per problem in errors. `progress`, when given, hears the
// share of the files checked so far (0 to 1), from the checking threads.
std::optional<Content> LoadContent(const std::filesystem::path& folder, std::vector<std::string>& errors,
                                   const std::function<void(float)>& progress = nullptr);

// A checker of the folder's files as the start checks them (pictures by their headers, skeletons
// loaded) that keeps its answers: a file checked once, on any thread, is not read again. Copies share
// what is kept; safe from several threads at once.
ContentFileChecker MakeStartChecker(const std::filesystem::path& folder);

// LoadContent through `files` (a MakeStartChecker of the folder): what was checked with it before is
// not read again. Once `stop` is set, the check ends early and gives nothing, with nothing added to
// errors (the caller knows it stopped it).
std::optional<Content> CheckAllContent(const std::filesystem::path& folder, const ContentFileChecker& files,
                                       std::vector<std::string>& errors,
                                       const std::function<void(float)>& progress = nullptr,
                                       const std::atomic<bool>* stop = nullptr);

// What the first screen needs, read and checked through `files` as CheckAllContent checks it: the
// catalogue, every card's picture, the clips the screens play themselves (the click, the menu music)
// and, with `stage`, everything that theme's stage uses (its card's pictures, its sounds' skeletons,
// pictures and verses, its stage pictures, slot and speaker skeletons); the content's skeletons are
// that theme's. The rest waits for CheckAllContent. When anything is wrong, CheckAllContent runs at
// once instead, so a broken folder gives the lines, and the verdict, of the whole check.
std::optional<Content> LoadOpeningContent(const std::filesystem::path& folder, std::optional<ThemeEnum> stage,
                                          const ContentFileChecker& files, std::vector<std::string>& errors,
                                          const std::function<void(float)>& progress = nullptr);

}  // namespace mixstage
