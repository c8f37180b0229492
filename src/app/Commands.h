// The program's commands; main() parses the command line and calls one of these.
#pragma once

#include <string>
#include <vector>

namespace mixstage {

struct PlayOptions {
  std::string data_dir;
  std::string device_id;
  std::string scene;                  // "" for the game; "test" for the window smoke-test scene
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

// `mixstage ads-report`: the data folder whose analytics are read, and where the page and the figures go.
struct AdsReportOptions {
  std::string data_dir;
  std::string html;  // an HTML page with the table and a chart ("": none)
  std::string json;  // the figures as JSON ("": none)
};

// Where the content commands read from. The folder is found as every command finds it (--set
// Content.Folder, else MIXSTAGE_CONTENT, else the build's); `content` (--content) is another way to
// write the setting. The catalogue is the folder's unless `catalogue` names another file.
struct ContentOptions {
  std::string content;
  std::string catalogue;
  std::vector<std::string> settings;  // key=value overrides
};

int RunPlay(const PlayOptions& options);
// Exit 2 for a bad --set (or --content naming another folder than --set Content.Folder).
int RunCheckContent(ContentOptions options);
int RunPreviewContent(ContentOptions options, const std::string& out_dir);
int RunSim(const SimOptions& options);
// Prints the pending reminders; 0, or 1 when the schedule cannot be read.
int RunReminders(const RemindersOptions& options);
// Prints what the advertisements earned and how often they interrupted play; 0, 1 when there is no
// analytics file or a file cannot be written, 2 for an output path inside the data folder.
int RunAdsReport(const AdsReportOptions& options);

}  // namespace mixstage
