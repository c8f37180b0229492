// Checks the generated content folder (the art generator's output) against the catalogue: every
// skeleton loads with the animations the game plays, every picture it and the catalogue name exists and
// decodes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Catalogue.h"

namespace engine {
class GlyphCoverage;
}

// How far a picture is read to count: all its pixels decoded, or only its header (what start-up
// checks, so a missing or broken file stops the start while the pixels wait until first drawn).
enum class PictureCheck { Decode, Header };

// A checker over a generated content folder, where resource paths are relative to the folder: a
// picture counts only when it passes `pictures`, a skeleton only when it loads. Safe from several
// threads at once.
ContentFileChecker MakeContentFileChecker(const std::filesystem::path& content_folder,
                                          PictureCheck pictures = PictureCheck::Decode);

// The stage pictures every theme has in art/<Theme>/ besides the ones the catalogue names.
const std::vector<std::string_view>& StagePictureNames();

// The catalogue's own files (as CheckContentFiles with the folder's checker), then per theme card the
// slot creature skeletons/<Theme>/slot_idle.json ("idle", "idle_1" ... "idle_8"), the speaker
// skeletons/<Theme>/speaker.json ("Idle", "Play") and the stage pictures. Appends one line per
// problem; true when there was none.
bool CheckGeneratedContent(const Catalogue& catalogue, const std::filesystem::path& content_folder,
                           std::vector<std::string>& problems);
// The same through a given checker (one that answers from files already checked, for one).
bool CheckGeneratedContent(const Catalogue& catalogue, const ContentFileChecker& files,
                           std::vector<std::string>& problems);

// A text the program draws in the UI font, and where it comes from ("prefabs/X.json: node \"A/B\"").
struct DrawnText {
  std::string place;
  std::string text;
};

// The catalogue's texts that are drawn: the theme cards' names.
std::vector<DrawnText> CatalogueTexts(const Catalogue& catalogue);

// One line per distinct text with characters `font` lacks (each named), at the first place it comes
// from; one line when the font itself cannot be read. True when there was no problem.
bool CheckTextsAgainstFont(const std::vector<DrawnText>& texts, const engine::GlyphCoverage& font,
                           std::vector<std::string>& problems);
