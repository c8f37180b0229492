// The whole art run: reads the catalogue, the art data and the music patterns, and writes every
// skeleton and picture the catalogue names (plus the stage art) and the manifest of what it wrote.
#pragma once

#include <string>
#include <vector>

namespace artgen {

// Where the inputs are and where the generated content goes.
struct GenerateOptions {
  std::string catalogue_file;  // content/catalogue.json
  std::string art_folder;      // content/art
  std::string music_folder;    // content/music
  std::string out_folder;      // the build tree's content folder
  int threads = 2;             // themes drawn at once
};

// Paths written, relative to the output folder, sorted (the manifest's list).
struct GenerateResult {
  std::vector<std::string> files;
};

// Runs everything; throws std::runtime_error (ArtError, the music loader's errors) with a clear
// message on bad input or when a file cannot be written.
GenerateResult GenerateContent(const GenerateOptions& options);

}  // namespace artgen
