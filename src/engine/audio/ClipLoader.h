// Loading clips into the engine's resources from WAV files, so AudioSource's "clip" field (a resource
// path) and game code can name clips by path.
#pragma once

#include <filesystem>

namespace engine {

class Resources;

// Installs the loader for AudioClip: the resource path "audio/beat" is the file
// <folder>/audio/beat.wav (a path that already ends in ".wav" is used as it is). The clip is named
// by its resource path. A missing or malformed file, or one that a link leads out of the folder,
// logs one error line and loads as null.
void InstallWavClipLoader(Resources& resources, std::filesystem::path folder);

}  // namespace engine
