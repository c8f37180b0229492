// The content rules of the designed catalogue, for `mixstage check-content` and the content tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/data/Catalogue.h"

// The musical role of a verse clip ("beats", "bass", "harmony", "melody", "voices", "effects"); the
// same performer has the same role in both families. "" for None and click.
std::string_view RoleOfClip(ESound clip);

// Whether a verse clip belongs to the night family (the H_ names) rather than the day family.
bool IsNightClip(ESound clip);

// Checks every content rule: exact clip names of the right family, unique indices, one card per
// theme with its family's cycle length, 8 to 12 sounds per theme with the minimum band, 2 or 3 locks
// that never cover all of one role or are all of one role, every verse clip used, recorded roles that
// match the clips, resource paths on the naming scheme, and with a checker the generated files.
// Appends one line per violation to problems; true when there was none.
bool CheckCatalogue(const Catalogue& catalogue, std::vector<std::string>& problems,
                    const ContentFileChecker* files = nullptr);
