// Reads the designer's catalogue file (content/catalogue.json) into the catalogue assets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Catalogue.h"

// Reads a catalogue file. Every problem (malformed JSON, missing or mistyped field, unknown field,
// unknown theme or sound name, duplicate Index, and with a checker the generated files) is logged as
// an error and appended to errors as "<file>: <entry>: <problem>". Any problem gives nothing, so the
// program refuses to start with a broken catalogue.
std::optional<Catalogue> LoadCatalogue(const std::filesystem::path& file, std::vector<std::string>* errors = nullptr,
                                       const ContentFileChecker* files = nullptr);

// The same for text already in memory; source is the file name used in messages.
std::optional<Catalogue> ParseCatalogue(std::string_view text, std::string_view source,
                                        std::vector<std::string>* errors = nullptr,
                                        const ContentFileChecker* files = nullptr);
