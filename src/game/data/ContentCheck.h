// Checks the generated content folder (the art generator's output) against the catalogue: every
// skeleton loads with the animations the game plays, every picture exists and decodes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Catalogue.h"

// A checker over a generated content folder, where resource paths are relative to the folder: a
// picture counts only when it decodes, a skeleton only when it loads.
ContentFileChecker MakeContentFileChecker(const std::filesystem::path& content_folder);

// The stage pictures every theme has in art/<Theme>/ besides the ones the catalogue names.
const std::vector<std::string_view>& StagePictureNames();

// The catalogue's own files (as CheckContentFiles with the folder's checker), then per theme card the
// slot creature skeletons/<Theme>/slot_idle.json ("idle", "idle_1" ... "idle_8"), the speaker
// skeletons/<Theme>/speaker.json ("Idle", "Play") and the stage pictures. Appends one line per
// problem; true when there was none.
bool CheckGeneratedContent(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                           std::vector<std::string>& problems);
// The same through a given checker (one that answers from files already checked, for one).
bool CheckGeneratedContent(const Catalogue& catalogue, const ContentFileChecker& files, std::vector<std::string>& problems);
