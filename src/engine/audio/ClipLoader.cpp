// The clip file loader behind Resources::Load<AudioClip>.
#include "engine/audio/ClipLoader.h"

#include <string>
#include <system_error>

#include <fstream>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbis.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {

std::filesystem::path ClipFile(const std::filesystem::path& folder, std::string_view path) {
  std::filesystem::path file = folder / std::filesystem::path(path);
  if (file.has_extension()) return file;
  std::filesystem::path ogg = file;
  ogg += ".ogg";
  std::error_code error;
  if (std::filesystem::exists(ogg, error)) return ogg;
  std::filesystem::path wav = file;
  wav += ".wav";
  return std::filesystem::exists(wav, error) ? wav : ogg;
}

bool IsOggClipFile(const std::filesystem::path& file) {
  if (file.extension() == ".ogg") return true;
  if (file.extension() == ".wav") return false;
  uint8_t head[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(reinterpret_cast<char*>(head), sizeof head) && LooksLikeOgg(head);
}

bool InspectClipFile(const std::filesystem::path& file, ClipFileInfo& info, std::string& error) {
  if (!IsOggClipFile(file)) {
    WavLayout layout;
    if (!LocateWavFile(file, layout, error)) return false;
    info = {layout.channels, layout.sample_rate, layout.frames};
    return true;
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  const std::streamoff size = in.tellg();
  if (static_cast<uint64_t>(size) > kMaxOggClipBytes) {
    error = std::to_string(size) + " bytes, more than the " + std::to_string(kMaxOggClipBytes) + " a clip file may have";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read the file";
    return false;
  }
  OggVorbisInfo ogg;
  if (!InspectOggVorbis(bytes, ogg, error)) return false;
  info = {ogg.channels, ogg.sample_rate, ogg.frames};
  return true;
}

void InstallClipLoader(Resources& resources, std::filesystem::path folder) {
  resources.SetLoader<AudioClip>([folder = std::move(folder)](std::string_view path) -> std::shared_ptr<AudioClip> {
    std::string error;
    auto clip = AudioClip::Open(ClipFile(folder, path), &error, std::string(path));  // samples read when first played
    if (!clip) Log::Error(error);
    return clip;
  });
}

}  // namespace engine
