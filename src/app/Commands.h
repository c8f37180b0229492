// The program's commands; main() parses the command line and calls one of these.
#pragma once

#include <string>
#include <vector>

namespace mixstage {

struct PlayOptions {
  std::string data_dir;
  std::string device_id;
  std::string scene;  // "" for the game; "test" for the window smoke-test scene
  std::vector<std::string> settings;  // key=value overrides
  bool headless = false;              // no window even when a display is there
  double seconds = 0;                 // stop after this long (0: run until closed)
  std::string snapshot;               // write a PNG of the last frame here
  std::string trace;                  // write a JSON-lines trace of the run here
  int from_reminder = 0;              // the reminder whose activation opened the program (0: none)
};

struct SimOptions {
  std::string script;
  std::string trace;
  std::string data_dir;
  std::string device_id;
  unsigned long long seed = 1;
  std::string wav;
  std::string shots;
  std::vector<std::string> settings;  // key=value overrides
};

// `mixstage reminders`: the data folder whose reminder schedule is printed.
struct RemindersOptions {
  std::string data_dir;
};

// Where the content commands read from: the generated content folder and the catalogue file.
struct ContentOptions {
  std::string content;
  std::string catalogue;
};

int RunPlay(const PlayOptions& options);
int RunCheckContent(const ContentOptions& options);
int RunPreviewContent(const ContentOptions& options, const std::string& out_dir);
int RunSim(const SimOptions& options);
// Prints the pending reminders; 0, or 1 when the schedule cannot be read.
int RunReminders(const RemindersOptions& options);

}  // namespace mixstage
