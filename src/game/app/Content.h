// The program's content folder (generated clips, pictures and skeletons, and a copy of the designer
// files) and everything read from it at start-up: the loaders, the catalogue and the stage layout.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/Catalogue.h"
#include "game/notifications/NotificationConfig.h"

namespace engine {
class Resources;
class Settings;
}  // namespace engine

namespace mixstage {

// The setting that names the content folder for one run ("--set Content.Folder=/path").
inline constexpr const char* kContentFolderSetting = "Content.Folder";
// The environment variable read when the setting is absent.
inline constexpr const char* kContentFolderVariable = "MIXSTAGE_CONTENT";

// A position or size in canvas units (1080 x 1920 reference, origin at the centre).
using LayoutPoint = std::array<float, 2>;

// The stage's layout numbers, from layout.json. Sizes and positions are canvas units.
struct StageLayout {
  // Slot anchors in slot order; exactly seven.
  std::vector<LayoutPoint> anchors;
  LayoutPoint slot_size{};       // the slot and its hit box
  LayoutPoint performer_at{};    // performer and idle creature, inside the slot
  float skeleton_scale = 1;      // the skeleton nodes' scale (100: a skeleton unit is a canvas unit)
  LayoutPoint standby_size{};    // the muted performer's picture in pixels, one per skeleton unit
  float standby_floor = 0;       // pixels from the picture's bottom to the performer's feet
  LayoutPoint controls_at{};     // the controls row, inside the slot
  LayoutPoint control_size{};    // one control button
  float control_step = 0;        // between the mute, solo and remove buttons
  LayoutPoint remove_big_at{};   // the big remove button, inside the slot
  LayoutPoint remove_big_size{};
  LayoutPoint marker_size{};
  LayoutPoint palette_at{};      // the centre of the palette's first cell
  LayoutPoint cell_size{};
  LayoutPoint cell_step{};       // to the next column (x) and the next row (y)
  int palette_columns = 1;
  LayoutPoint cycle_at{};
  LayoutPoint cycle_size{};
  std::array<LayoutPoint, 2> speakers{};
  float speaker_scale = 1;
  LayoutPoint native_at{};
  LayoutPoint native_size{};
  // The four stage buttons by field name ("_btnHome", ...).
  std::map<std::string, LayoutPoint> buttons;
  LayoutPoint button_size{};
};

// Everything the home scene is built from.
struct Content {
  std::filesystem::path folder;
  Catalogue catalogue;
  StageLayout layout;
  NotificationContent notifications;  // notifications.json: the reminder kinds and texts
};

// The content folder: the Content.Folder setting, else MIXSTAGE_CONTENT, else the build's folder.
std::filesystem::path FindContentFolder(const engine::Settings& settings);

// Makes resource paths ("audio/click", "art/Theme1/bg.png", "skeletons/Theme1/blue.json") read the
// files of that name under `folder`.
void InstallContentLoaders(engine::Resources& resources, const std::filesystem::path& folder);

// Reads layout.json text; every problem is appended to errors as "<source>: <problem>".
std::optional<StageLayout> ParseStageLayout(std::string_view text, std::string_view source,
                                            std::vector<std::string>& errors);

// The number of palette cells the stage needs: the most sounds any theme has.
size_t PaletteCellsNeeded(const Catalogue& catalogue);

// Whether `cells` palette cells laid out by the layout all lie inside the 1080 x 1920 reference
// canvas; one line per cell that does not. True when they all fit.
bool CheckPaletteFits(const StageLayout& layout, size_t cells, std::vector<std::string>& problems);

// Reads the folder's catalogue (checked against the generated files) and layout. A missing folder, a
// broken catalogue or layout gives nothing, with one line per problem in errors.
std::optional<Content> LoadContent(const std::filesystem::path& folder, std::vector<std::string>& errors);

}  // namespace mixstage
