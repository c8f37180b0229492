// Files a run writes (trace, mix, pictures, snapshot) never go into the data folder, where they could
// overwrite the player's records.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mixstage {

// "" when `path` lies outside `data_folder` (both resolved through symbolic links, neither needing to
// exist yet); otherwise the message naming the option. The folder itself counts as inside.
std::string RefuseInsideDataFolder(std::string_view option, const std::string& path,
                                   const std::filesystem::path& data_folder);

}  // namespace mixstage
