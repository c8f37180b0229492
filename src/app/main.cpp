// MixStage: the desktop program (`mixstage`) and the headless simulator (`mixstage sim`).
#include <malloc.h>

#include <CLI/CLI.hpp>

#include "app/Commands.h"

namespace {

// The heap keeps what the program frees instead of handing it back to the system at once: a start
// decodes pictures and reads files into large buffers that are freed a moment later, and each fresh
// buffer mapped from the system costs a page fault a page (a third of the start's page faults, and
// about a sixth of its CPU time, otherwise). What is freed is reused by the next buffer; only blocks
// of 32 MiB or more are mapped on their own, and the heap gives back its free top once it passes
// 128 MiB. The threads share at most four heaps: each heap of its own keeps its own freed blocks,
// and with one a thread (the default on a large machine) the memory kept would outgrow what the
// mapped blocks cost at their peak.
void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_ARENA_MAX, 4);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();
  CLI::App app{"MixStage: a music-mixing game"};
  app.require_subcommand(0, 1);

  mixstage::PlayOptions play;
  app.add_option("--data-dir", play.data_dir, "Folder for saved data");
  app.add_option("--device-id", play.device_id, "Device identifier override");
  app.add_option("--scene", play.scene, "Scene to run instead of the game (test)");
  app.add_option("--set", play.settings, "Designer setting override, key=value");
  app.add_flag("--headless", play.headless, "Run without a window");
  app.add_option("--seconds", play.seconds, "Quit after this many seconds");
  app.add_option("--snapshot", play.snapshot, "Write a PNG of the last frame");
  app.add_option("--trace", play.trace, "Write a JSON-lines trace of the run, flushed every frame");
  app.add_option("--from-reminder", play.from_reminder, "Opened from the reminder with this number")
      ->check(CLI::PositiveNumber);

  mixstage::SimOptions sim;
  CLI::App* sim_cmd = app.add_subcommand("sim", "Run a script headless with a simulated clock");
  sim_cmd->add_option("--script", sim.script, "JSON array of steps")->required();
  sim_cmd->add_option("--trace", sim.trace, "JSON-lines trace to write")->required();
  sim_cmd->add_option("--data-dir", sim.data_dir, "Folder for saved data");
  sim_cmd->add_option("--device-id", sim.device_id, "Device identifier override");
  sim_cmd->add_option("--seed", sim.seed, "Random seed");
  sim_cmd->add_option("--wav", sim.wav, "Write the mixed audio here");
  sim_cmd->add_option("--shots", sim.shots, "Folder for screenshots");
  sim_cmd->add_option("--set", sim.settings, "Designer setting override, key=value");

  mixstage::RemindersOptions reminders;
  CLI::App* reminders_cmd = app.add_subcommand("reminders", "Print the pending reminder notifications");
  reminders_cmd->add_option("--data-dir", reminders.data_dir, "Folder for saved data");

  mixstage::AdsReportOptions ads_report;
  CLI::App* ads_report_cmd =
      app.add_subcommand("ads-report", "What the advertisements earned and how often they interrupted play");
  ads_report_cmd->add_option("--data-dir", ads_report.data_dir, "Folder for saved data");
  ads_report_cmd->add_option("--html", ads_report.html, "Write the report as an HTML page with a chart");
  ads_report_cmd->add_option("--json", ads_report.json, "Write the figures as JSON");

  mixstage::ContentOptions content;
  CLI::App* check_cmd = app.add_subcommand("check-content", "Check the generated content against the catalogue");
  CLI::App* preview_cmd = app.add_subcommand("preview-content", "Draw one contact sheet per theme as PNG");
  std::string preview_dir;
  preview_cmd->add_option("dir", preview_dir, "Folder for the sheets")->required();
  for (CLI::App* cmd : {check_cmd, preview_cmd}) {
    cmd->add_option("--content", content.content, "Generated content folder (as --set Content.Folder=DIR)");
    cmd->add_option("--catalogue", content.catalogue, "Catalogue file (default: the content folder's)");
    cmd->add_option("--set", content.settings, "Setting override, key=value (Content.Folder)");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (*sim_cmd) return mixstage::RunSim(sim);
  if (*reminders_cmd) return mixstage::RunReminders(reminders);
  if (*ads_report_cmd) return mixstage::RunAdsReport(ads_report);
  if (*check_cmd) return mixstage::RunCheckContent(content);
  if (*preview_cmd) return mixstage::RunPreviewContent(content, preview_dir);
  return mixstage::RunPlay(play);
}
