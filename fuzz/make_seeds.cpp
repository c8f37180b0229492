// Writes seed inputs for the fuzz targets: records in the forms the game stores them, so fuzzing
// starts from valid values and mutates them into every kind of damage.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/data/LevelSaveData.h"
#include "game/data/SaveForms.h"
#include "game/data/UserSaveData.h"

namespace {

// Replaces whatever the file held, byte for byte. The folder must exist already, since an ofstream
// creates a file but no folders; main therefore makes each corpus folder before writing into it.
void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds <corpus folder>\n";
    return 2;
  }
  std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "fuzz_preference_form");
  std::filesystem::create_directories(root / "fuzz_file_form");

  // A record away from its defaults: one theme has an unsorted list and another an empty one, so
  // both shapes are in the corpus.
  UserSaveData user;
  user.IsVibrationOn = user.IsMusicOn = user.IsSoundOn = true;
  user.StartTimeString = "12/23/2026 6:35:54 AM";
  user.UnlockedThumbSoundList = {{ThemeEnum::Theme1, {3, 1, 2}}, {ThemeEnum::Theme4, {}}};
  // Four starting points: a default user record, the filled one, a level record, and an object
  // with no fields at all.
  std::vector<std::string> texts = {CompactJson(WriteRecord(UserSaveData{})), CompactJson(WriteRecord(user)),
                                    CompactJson(WriteRecord(LevelSaveData(3, 2))), "{}"};
  const std::string key = "fuzz-device-0123";  // the file target's key at full length
  for (size_t i = 0; i < texts.size(); ++i) {
    Write(root / "fuzz_preference_form" / ("seed" + std::to_string(i)), ToPreferenceForm(texts[i]));
    std::vector<uint8_t> scrambled = ToFileForm(texts[i], key);
    // The target takes the key length from this byte modulo 17, so 16 selects the whole key, the
    // one the text was scrambled with.
    std::string file(1, char(key.size()));
    file.append(scrambled.begin(), scrambled.end());
    Write(root / "fuzz_file_form" / ("seed" + std::to_string(i)), file);
    // A first byte of 0 selects the empty key, and the JSON follows as it is.
    Write(root / "fuzz_file_form" / ("plain" + std::to_string(i)), std::string(1, '\0') + texts[i]);
  }

  // Scene files: the scene, then after each NUL the templates Prefabs/A, B and C.
  std::filesystem::create_directories(root / "fuzz_scene_loader");
  // Built from a count and a character: a string made from the literal would end at its first byte
  // and be empty.
  const std::string nul(1, '\0');
  // Served as Prefabs/A. Its references name a child ("Icon") and the node itself ("."), so they
  // must be resolved anew in each instance.
  const std::string slot = R"({"root": {"name": "Slot", "components": {"RectTransform": {"size_delta": [250, 380]},
    "Fuzz.Probe": {"node": "Icon", "image": "Icon", "list": [".", {"node": "Icon", "type": "Image"}],
    "event": [{"node": "Icon", "action": "SetActive", "argument": false}, {"node": ".", "action": "Fuzz.Probe.Count", "argument": 2}]}},
    "children": [{"name": "Icon", "position": [0, -150], "scale": [80, 80], "components": {"Image": {"sprite": "art/a.png"}}}]}})";
  // The first scene instantiates A twice, the second time with overrides; the others only enter
  // through B, which nests A, and C.
  const std::string scenes[] = {
      R"({"about": "two roots", "nodes": [{"name": "Canvas", "components": {"Canvas": {}}, "children": [
        {"name": "Panel", "active": false, "components": {"RectTransform": {"anchor_min": [0, 0], "anchor_max": [1, 1]},
          "CanvasGroup": {"alpha": 0.5}, "Fuzz.Probe": {"flag": true, "count": 3, "big": 9000000000, "level": 4.8,
          "text": "Idle", "picture": "art/bg.png", "at": [1, 2, 3], "tint": [1, 0, 0], "values": [1, 2],
          "node": "Canvas", "image": "Canvas/Panel/Slots/0/Icon", "list": ["Canvas", null]}},
          "children": [{"name": "Slots", "children": [{"template": "Prefabs/A", "name": "0"},
            {"template": "Prefabs/A", "name": "1", "components": {"Fuzz.Probe": {"count": 7}},
             "set": {"Icon": {"active": false, "components": {"Button": {}}}}}]}]}]},
        {"name": "Other", "rotation": 90}]})",
      R"({"nodes": [{"template": "Prefabs/B"}]})",
      R"({"nodes": [{"template": "Prefabs/C"}]})",
  };
  const std::string b =
      R"({"root": {"name": "B", "children": [{"template": "Prefabs/A"}, {"template": "Prefabs/A", "name": "Second"}]}})";
  // C holds itself as a child, so the third scene leads into a template cycle.
  const std::string c = R"({"root": {"name": "C", "children": [{"template": "Prefabs/C"}]}})";
  // The order matters: the target splits at the first three NULs and hands the parts out as scene,
  // A, B and C.
  for (size_t i = 0; i < std::size(scenes); ++i)
    Write(root / "fuzz_scene_loader" / ("seed" + std::to_string(i)), scenes[i] + nul + slot + nul + b + nul + c);
  return 0;
}
