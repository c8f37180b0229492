// Error lines raised on an ad network's own thread, where the engine log may not be written: they
// wait here until their owner's next frame writes them to the log. Add on any thread, Flush on the
// frame loop.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class SdkThreadErrors {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  void Flush() {
    std::vector<std::string> lines;
    {
      std::lock_guard lock(mutex_);
      if (lines_.empty()) return;
      lines.swap(lines_);
    }
    for (const std::string& line : lines) engine::Log::Error(line);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};
