// The loaded content catalogue as one value, and the hooks that check the generated files it names.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/CharacterConfigSO.h"
#include "game/data/LevelConfigSO.h"
#include "game/data/ThumbConfigSO.h"

namespace engine {
class SkeletonData;
}

// The three catalogue assets. Shared pointers, so the data registry and the resource store can hold
// them for the whole run without copying; never null.
struct Catalogue {
  // Every sound of every theme.
  std::shared_ptr<CharacterConfigSO> Characters = std::make_shared<CharacterConfigSO>();
  // The theme cards.
  std::shared_ptr<ThumbConfigSO> Thumbs = std::make_shared<ThumbConfigSO>();
  // The level templates (none are designed; the game has no per-level content).
  std::shared_ptr<LevelConfigSO> Levels = std::make_shared<LevelConfigSO>();
};

// Access to the generated content (pictures and skeletons are made by a separate tool), so the rules
// that need those files can run against the real folder or against a fake in tests. An empty
// callback skips its checks.
struct ContentFileChecker {
  // What is wrong with the picture at this resource path, to follow "<path>: " ("no such file", "the
  // file is empty", ...); "" when it is usable.
  std::function<std::string(const std::string& path)> PictureProblem;
  // The animation names of the skeleton at this resource path; nothing when it is missing or unreadable.
  std::function<std::optional<std::vector<std::string>>(const std::string& path)> SkeletonAnimations;
  // The pictures the skeleton at this resource path draws (its atlas and any sprite attachments), each
  // then checked with PictureProblem; empty when it is missing or unreadable.
  std::function<std::vector<std::string>(const std::string& path)> SkeletonPictures;
  // The data read for the skeleton at this resource path while checking it, so the game need not read
  // the file again; null when it is missing or unreadable.
  std::function<std::shared_ptr<const engine::SkeletonData>(const std::string& path)> SkeletonLoaded;
};

// "Characters[12] (Index 13)": how problems name a list entry.
std::string EntryLabel(std::string_view list, size_t position, std::optional<int> index);

// Checks every picture and skeleton the catalogue names: pictures exist, skeletons exist and have the
// "Sound_1" and "Sound_2" animations. Appends one line per problem; true when there was none.
bool CheckContentFiles(const Catalogue& catalogue, const ContentFileChecker& files, std::vector<std::string>& problems);

// Appends one line per picture the skeleton at `path` draws that PictureProblem refuses; `label` names
// what uses the skeleton.
void CheckSkeletonPictures(const ContentFileChecker& files, const std::string& label, const std::string& path,
                           std::vector<std::string>& problems);
