// artgen: writes the performers' skeletons and every picture of the six themes into the build tree.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <exception>

#include "artgen/Generate.h"

// Turns the command line into GenerateOptions, hands them to one GenerateContent call and maps the
// outcome to an exit code. CLI11_PARSE returns from main by itself on a bad argument or a help
// request, so generation starts only once all four required paths are given. Any std::exception
// thrown during generation ends here as one line on stderr and exit code 1, which lets a build
// step stop.
int main(int argc, char** argv) {
  CLI::App app{"Generates skeletons and pictures from content/catalogue.json, content/art and content/music"};
  artgen::GenerateOptions options;
  bool quiet = false;
  app.add_option("--catalogue", options.catalogue_file, "content catalogue file")->required();
  app.add_option("--art", options.art_folder, "folder of the art data (themes.json, performers.json)")->required();
  app.add_option("--music", options.music_folder, "folder of the music patterns")->required();
  app.add_option("--out", options.out_folder, "output folder (the build tree's content folder)")->required();
  app.add_option("--threads", options.threads, "themes drawn at once")->check(CLI::Range(1, 16));
  app.add_flag("--quiet", quiet, "print nothing on success");
  CLI11_PARSE(app, argc, argv);
  // A steady clock keeps the measured time right even if the system time is changed during the
  // run.
  auto start = std::chrono::steady_clock::now();
  try {
    artgen::GenerateResult result = artgen::GenerateContent(options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet) std::printf("artgen: wrote %zu files in %.2f s\n", result.files.size(), seconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "artgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
