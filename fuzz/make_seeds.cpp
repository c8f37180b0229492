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

  UserSaveData user;
  user.IsVibrationOn = user.IsMusicOn = user.IsSoundOn = true;
  user.StartTimeString = "12/23/2026 6:35:54 AM";
  user.UnlockedThumbSoundList = {{ThemeEnum::Theme1, {3, 1, 2}}, {ThemeEnum::Theme4, {}}};
  std::vector<std::string> texts = {CompactJson(WriteRecord(UserSaveData{})), CompactJson(WriteRecord(user)),
                                    CompactJson(WriteRecord(LevelSaveData(3, 2))), "{}"};
  const std::string key = "fuzz-device-0123";  // the file target's key at full length
  for (size_t i = 0; i < texts.size(); ++i) {
    Write(root / "fuzz_preference_form" / ("seed" + std::to_string(i)), ToPreferenceForm(texts[i]));
    std::vector<uint8_t> scrambled = ToFileForm(texts[i], key);
    std::string file(1, char(key.size()));
    file.append(scrambled.begin(), scrambled.end());
    Write(root / "fuzz_file_form" / ("seed" + std::to_string(i)), file);
    Write(root / "fuzz_file_form" / ("plain" + std::to_string(i)), std::string(1, '\0') + texts[i]);
  }
  return 0;
}
