// The WAV loader behind Resources::Load<AudioClip>.
#include "engine/audio/ClipLoader.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {

// Registers a callback that opens a resource path as a WAV file under the folder and names the
// clip by that path, which AudioSource::clip() compares with its own.
void InstallWavClipLoader(Resources& resources, std::filesystem::path folder) {
  resources.SetLoader<AudioClip>([folder = std::move(folder)](std::string_view path) -> std::shared_ptr<AudioClip> {
    std::filesystem::path file = folder / std::filesystem::path(path);
    // Appending keeps other dots: "beat.v2" becomes "beat.v2.wav", where replacing the extension
    // would lose ".v2".
    if (file.extension() != ".wav") file += ".wav";
    std::string error;
    auto clip = AudioClip::OpenWav(file, &error, std::string(path));  // samples read when first played
    if (!clip) Log::Error(error);
    return clip;
  });
}

}  // namespace engine
