// Commits preference changes on a thread of its own, so a store that another process keeps locked
// never stalls the frame loop: changes queue up (only the latest per key is kept, so the queue stays
// as small as the set of keys) and are retried until they land. Queue and wait from the owner's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/PrefsFile.h"

namespace engine {

class PrefsWriter {
 public:
  // Takes a file opened read-write.
  explicit PrefsWriter(std::unique_ptr<PrefsFile> file);
  // Stops the thread; changes not committed by then are dropped (Flush first to keep them).
  ~PrefsWriter();
  PrefsWriter(const PrefsWriter&) = delete;
  PrefsWriter& operator=(const PrefsWriter&) = delete;

  void Queue(PrefsChange change);
  // Waits until every change queued so far is committed, at most `limit`; true when they all are.
  bool WaitCommitted(std::chrono::steady_clock::duration limit);
  // Whether the last attempt could not commit (the store locked by another process, or an error);
  // the owner then does not wait for the queue while it lasts.
  bool stalled() const;
  // Changes (one per key, after the latest replaced earlier ones) not committed yet.
  size_t pending() const;
  // What went wrong since the last call, one line per outage ("cannot write ...: disk is full"), for
  // the owner to log on its own thread.
  std::vector<std::string> TakeReports();

 private:
  void Run();

  std::unique_ptr<PrefsFile> file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;       // a change was queued, or stop
  std::condition_variable committed_;  // an attempt ended
  std::vector<PrefsChange> queue_;
  uint64_t queued_count_ = 0;     // changes ever queued
  uint64_t committed_count_ = 0;  // of those, committed (or replaced by a committed later change)
  size_t in_flight_ = 0;          // changes of the batch being committed
  bool stalled_ = false;
  bool failing_ = false;  // an error other than a lock is being retried
  bool stop_ = false;
  std::vector<std::string> reports_;
  std::thread thread_;
};

}  // namespace engine
