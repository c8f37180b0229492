// The clip file loader behind Resources::Load<AudioClip>.
#include "engine/audio/ClipLoader.h"

#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbis.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"

namespace engine {

std::filesystem::path ClipFile(const std::filesystem::path& folder, std::string_view path) {
  std::filesystem::path file = folder / std::filesystem::path(path);
  // Any extension counts, so "audio/beat.v2" is taken as it stands and no ".ogg" is tried.
  if (file.has_extension()) return file;
  std::filesystem::path ogg = file;
  ogg += ".ogg";
  std::error_code error;
  // With an error code passed in, a failed lookup counts as absent instead of throwing.
  if (std::filesystem::exists(ogg, error)) return ogg;
  std::filesystem::path wav = file;
  wav += ".wav";
  // With neither file present the .ogg name is returned, so the failure to open it is what gets
  // reported.
  return std::filesystem::exists(wav, error) ? wav : ogg;
}

bool IsOggClipFile(const std::filesystem::path& file) {
  // The comparison is case-sensitive: "beat.OGG" is settled by its first four bytes below.
  if (file.extension() == ".ogg") return true;
  if (file.extension() == ".wav") return false;
  uint8_t head[4] = {};
  std::string why;
  // The kind is not yet known, so the larger of the two size limits applies. A file whose first
  // bytes cannot be read counts as not Ogg.
  const RegularFile opened =
      RegularFile::Open(file, kMaxOggClipBytes > kLargestClip ? kMaxOggClipBytes : kLargestClip, why);
  return opened.ReadAt(0, head, sizeof head) && LooksLikeOgg(head);
}

bool ReadOggClipFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& error) {
  std::string why;
  ReadStatus status = ReadStatus::Failed;
  // Not a stream read: a FIFO put in a clip's place must not hold the frame loop.
  RegularFile opened = RegularFile::Open(file, kMaxOggClipBytes, why, {}, &status);
  if (!opened.is_open()) {
    // A refusal carries its own reason; other failures to open get the fixed text.
    error = status == ReadStatus::Refused ? why : "cannot open the file";
    return false;
  }
  bytes.resize(size_t(opened.size()));
  // An empty file succeeds with no bytes, leaving its contents for the caller to judge.
  if (!bytes.empty() && !opened.ReadAt(0, bytes.data(), bytes.size())) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

// `info` is assigned only after a check succeeds, so it is unchanged on false. The Ogg branch
// holds the whole compressed file in memory while inspecting it.
bool InspectClipFile(const std::filesystem::path& file, ClipFileInfo& info, std::string& error) {
  if (!IsOggClipFile(file)) {
    WavLayout layout;
    if (!LocateWavFile(file, layout, error)) return false;
    info = {layout.channels, layout.sample_rate, layout.frames};
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!ReadOggClipFile(file, bytes, error)) return false;
  OggVorbisInfo ogg;
  if (!InspectOggVorbis(bytes, ogg, error)) return false;
  info = {ogg.channels, ogg.sample_rate, ogg.frames};
  return true;
}

void InstallClipLoader(Resources& resources, std::filesystem::path folder) {
  // The loader owns its copy of the folder, because it runs after this function has returned.
  resources.SetLoader<AudioClip>([folder = std::move(folder)](std::string_view path) -> std::shared_ptr<AudioClip> {
    const std::filesystem::path file = ClipFile(folder, path);
    // A clip is a file of the folder: a link that leads elsewhere is refused.
    if (std::string why = LeavesFolder(file, folder); !why.empty()) {
      Log::Error("Audio clip '" + std::string(path) + "': " + why);
      return nullptr;
    }
    std::string error;
    // AudioSource::clip() compares a clip's name with its path field, so a name other than the
    // resource path would look stale at every call.
    auto clip = AudioClip::Open(file, &error, std::string(path));  // samples read when first played
    if (!clip) Log::Error(error);
    return clip;
  });
}

}  // namespace engine
