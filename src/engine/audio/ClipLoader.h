// Loading clips into the engine's resources from clip files (Ogg Vorbis or WAV), so AudioSource's
// "clip" field (a resource path) and game code can name clips by path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

// The file a clip resource path names: a path with an extension is that file; "audio/beat" is
// <folder>/audio/beat.ogg, or beat.wav where there is no .ogg (what the content ships is Ogg).
std::filesystem::path ClipFile(const std::filesystem::path& folder, std::string_view path);

// Whether a clip file is to be read as Ogg Vorbis: by its extension (".ogg" or ".wav"), or for any
// other name by its first bytes.
bool IsOggClipFile(const std::filesystem::path& file);

// What a clip file holds, read from its headers (and, for Ogg, its last page) without its samples.
struct ClipFileInfo {
  int channels = 0;
  int sample_rate = 0;  // the file's own rate
  int64_t frames = 0;
};

// The whole of an Ogg Vorbis clip file (a regular file of at most kMaxOggClipBytes); false with why in
// `error` ("cannot open the file" when there is none, else why it is refused or unread).
bool ReadOggClipFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& error);

// Checks a clip file of either kind (IsOggClipFile tells which) as opening it does:
// false with why in `error` ("cannot open the file" when it cannot be opened), never reading samples.
bool InspectClipFile(const std::filesystem::path& file, ClipFileInfo& info, std::string& error);

// Installs the loader for AudioClip: the clip of ClipFile(folder, path), opened so that its samples
// are read or decoded when first played, and named by its resource path. A missing or malformed file,
// or one that a link leads out of the folder, logs one error line (naming it) and loads as null.
void InstallClipLoader(Resources& resources, std::filesystem::path folder);

}  // namespace engine
