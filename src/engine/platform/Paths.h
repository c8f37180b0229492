// Where the program keeps its persistent data.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Paths {
 public:
  // An empty override picks $MIXSTAGE_DATA_DIR, else $XDG_DATA_HOME/mixstage, else
  // ~/.local/share/mixstage.
  explicit Paths(std::string data_dir_override);
  // The persistent data folder; created on first use.
  const std::filesystem::path& persistent_data() const;
  // The same folder, without creating it.
  const std::filesystem::path& folder() const { return dir_; }

 private:
  std::filesystem::path dir_;
  mutable bool created_ = false;
};

}  // namespace engine
