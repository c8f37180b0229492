// Checks the generated clips and verse timing against the catalogue: every clip is there at 48 kHz, a
// verse lasts exactly its theme's cycle (clip frames and both verse animations), and the loudest seven
// performers of a theme playing one verse together do not clip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/Catalogue.h"

// Every clip the game plays (the sound and music members, every performer's verses) decodes as a
// 48 kHz WAV holding samples: what start-up checks. Appends one line per clip that does not, naming
// its file; true when all do.
bool CheckClipsDecode(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                      std::vector<std::string>& problems);

// Appends one line per problem; true when there was none. `content_folder` holds audio/<name>.wav and
// the skeletons the catalogue names.
bool CheckClips(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                std::vector<std::string>& problems);

// The peak (full scale 1.0) of the loudest seven verse clips of a theme summed, for verse 1 or 2;
// loudness is RMS. 0 when the theme has no readable clips.
float LoudestSevenPeak(const Catalogue& catalogue, ThemeEnum theme, int verse,
                       const std::filesystem::path& content_folder);
