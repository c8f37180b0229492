// musicgen: renders the designer's music patterns (content/music/*.json) into the game's WAV clips and
// event lists. Run by the build; exits non-zero with a message naming the fault when the data is bad.
#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "musicgen/Generate.h"
#include "musicgen/Pattern.h"

int main(int argc, char** argv) {
  CLI::App app{"Renders MixStage's music clips from pattern files"};
  std::string content_folder;
  std::string out_folder;
  bool quiet = false;
  bool no_mix_check = false;
  app.add_option("--content", content_folder, "Folder of pattern .json files")->required();
  app.add_option("--out", out_folder, "Folder to write the .wav clips and events/ into")->required();
  app.add_flag("--quiet", quiet, "Print only errors");
  app.add_flag("--no-mix-check", no_mix_check,
               "Write the clips even when a family's loudest clips sum past full scale");
  // On a parse failure or --help this macro returns from main with CLI11's own exit code, so
  // nothing below runs.
  CLI11_PARSE(app, argc, argv);

  try {
    const musicgen::Content content = musicgen::LoadContent(content_folder);
    // The flag is negative but the argument is positive, so the mix check is on unless
    // --no-mix-check was given.
    const musicgen::Report report = musicgen::Generate(content, out_folder, !no_mix_check);
    if (!quiet) {
      for (const musicgen::RenderedClip& clip : report.clips) {
        // The temporary string behind the lowered note lives until the printf call ends, so its
        // c_str() stays valid. Dividing by 1e3 makes the size a double, as %6.1f requires: 45300
        // bytes print as 45.3 kB.
        std::printf("%-10s %-6s %-8s rms %6.1f dBFS  peak %6.1f dBFS  quality %.1f%s  %6.1f kB\n",
                    clip.clip->name.c_str(), clip.family->name.c_str(), clip.clip->role.c_str(), clip.loudness.rms_dbfs,
                    clip.loudness.peak_dbfs, clip.quality,
                    clip.lowered_db > 0 ? (" lowered " + std::to_string(clip.lowered_db) + " dB").c_str() : "",
                    clip.ogg.size() / 1e3);
      }
      for (const musicgen::FamilyMix& mix : report.mixes) {
        std::string names;
        // Each name brings its own leading space, which pairs with the space before the closing
        // bracket in the format: two names print as ( a b ).
        for (const std::string& name : mix.loudest) names += " " + name;
        std::printf("family %s: the loudest %zu (%s ) sum to a peak of %.3f full scale\n", mix.family.c_str(),
                    mix.loudest.size(), names.c_str(), mix.peak_of_sum);
      }
      std::printf("musicgen: %zu clips, %.1f MB in %s\n", report.clips.size(), report.bytes_written / 1e6,
                  out_folder.c_str());
    }
  } catch (const std::exception& error) {
    // Errors go to stderr even under --quiet, and the non-zero return is what lets the build stop.
    // Clips are listed only after Generate returns, so a throw from it prints this message alone.
    std::fprintf(stderr, "musicgen: error: %s\n", error.what());
    return 1;
  }
  return 0;
}
