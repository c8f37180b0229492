// Checks of the generated files a catalogue references, shared by the loader and the content check.
#include "game/data/Catalogue.h"

#include <algorithm>

namespace {

// Matched exactly, case included. A name added here becomes required of every character skeleton.
constexpr std::string_view kVerseAnimations[] = {"Sound_1", "Sound_2"};

void CheckPicture(const ContentFileChecker& files, const std::string& label, std::string_view field,
                  const SpriteRef& picture, std::vector<std::string>& problems) {
  // An empty std::function throws when called, so an unset hook has to be tested for first.
  if (!files.PictureProblem) return;
  if (std::string why = files.PictureProblem(picture.Path); !why.empty())
    problems.push_back(label + ": " + std::string(field) + " picture '" + picture.Path + "': " + why);
}

void CheckSkeleton(const ContentFileChecker& files, const std::string& label, const SkeletonDataRef& skeleton,
                   std::vector<std::string>& problems) {
  if (!files.SkeletonAnimations) return;
  auto animations = files.SkeletonAnimations(skeleton.Path);
  // An unreadable skeleton gives one line and stops here, since its animations and pictures cannot
  // be judged. A readable one with no animations gets one line for each missing name instead.
  if (!animations) {
    problems.push_back(label + ": skeleton '" + skeleton.Path + "' not found or unreadable");
    return;
  }
  for (std::string_view wanted : kVerseAnimations)
    if (std::find(animations->begin(), animations->end(), wanted) == animations->end())
      problems.push_back(label + ": skeleton '" + skeleton.Path + "' has no animation '" + std::string(wanted) + "'");
  CheckSkeletonPictures(files, label, skeleton.Path, problems);
}

}  // namespace

void CheckSkeletonPictures(const ContentFileChecker& files, const std::string& label, const std::string& path,
                           std::vector<std::string>& problems) {
  // Needs both hooks, one to list the pictures and one to judge them. An unreadable skeleton lists
  // no pictures, so it adds nothing here; CheckSkeleton reports it from the animation hook.
  if (!files.SkeletonPictures || !files.PictureProblem) return;
  for (const std::string& picture : files.SkeletonPictures(path))
    if (std::string why = files.PictureProblem(picture); !why.empty())
      problems.push_back(label + ": skeleton '" + path + "' draws the picture '" + picture + "': " + why);
}

// The position counts from 0 and includes empty entries. Without an index the label stops at the
// bracket, as in "Thumbs[4]", which suits an entry that has no data to read an Index from.
std::string EntryLabel(std::string_view list, size_t position, std::optional<int> index) {
  std::string label = std::string(list) + "[" + std::to_string(position) + "]";
  if (index) label += " (Index " + std::to_string(*index) + ")";
  return label;
}

bool CheckContentFiles(const Catalogue& catalogue, const ContentFileChecker& files,
                       std::vector<std::string>& problems) {
  // The caller's list may already hold problems, so the result compares sizes: starting with 3
  // lines and ending with 5 gives false, while staying at 3 gives true.
  size_t before = problems.size();
  const auto& thumbs = catalogue.Thumbs->Thumbs;
  for (size_t i = 0; i < thumbs.size(); ++i) {
    // Null entries are passed over silently because the content rules in CheckCatalogue report
    // them as "empty entry". Skipping does not shift the positions in later labels.
    if (!thumbs[i]) continue;
    std::string label = EntryLabel("Thumbs", i, thumbs[i]->Index);
    CheckPicture(files, label, "Icon", thumbs[i]->Icon, problems);
    CheckPicture(files, label, "BG", thumbs[i]->BG, problems);
  }
  const auto& characters = catalogue.Characters->Characters;
  for (size_t i = 0; i < characters.size(); ++i) {
    if (!characters[i]) continue;
    const CharacterSoundData& sound = *characters[i];
    std::string label = EntryLabel("Characters", i, sound.Index);
    CheckSkeleton(files, label, sound.SkeletonData, problems);
    CheckPicture(files, label, "StandBySprite", sound.StandBySprite, problems);
    CheckPicture(files, label, "IconActive", sound.IconActive, problems);
    CheckPicture(files, label, "IconDisable", sound.IconDisable, problems);
  }
  return problems.size() == before;
}
