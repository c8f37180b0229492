// The WAV loader behind Resources::Load<AudioClip>.
#include "engine/audio/ClipLoader.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"

namespace engine {

void InstallWavClipLoader(Resources& resources, std::filesystem::path folder) {
  resources.SetLoader<AudioClip>([folder = std::move(folder)](std::string_view path) -> std::shared_ptr<AudioClip> {
    std::filesystem::path file = folder / std::filesystem::path(path);
    if (file.extension() != ".wav") file += ".wav";
    // A clip is a file of the folder: a link that leads elsewhere is refused.
    if (std::string why = LeavesFolder(file, folder); !why.empty()) {
      Log::Error("Audio clip '" + std::string(path) + "': " + why);
      return nullptr;
    }
    std::string error;
    auto clip = AudioClip::OpenWav(file, &error, std::string(path));  // samples read when first played
    if (!clip) Log::Error(error);
    return clip;
  });
}

}  // namespace engine
