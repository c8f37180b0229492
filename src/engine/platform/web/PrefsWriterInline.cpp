// The single-threaded form of the preference writer, for the browser build (no threads there). The
// store's file lives in the page's memory file system, where a commit takes microseconds, so changes
// queue up as in the threaded form and are committed on the frame loop when the owner waits for them
// (every frame, and before closing). A commit that fails keeps its changes queued, reports once, and is
// tried again at the next wait. The page copies the data folder to the browser's storage after writes.
#include <utility>

#include "engine/platform/PrefsCoalesce.h"
#include "engine/platform/PrefsWriter.h"

namespace engine {

PrefsWriter::PrefsWriter(std::unique_ptr<PrefsFile> file) : file_(std::move(file)) {}

PrefsWriter::~PrefsWriter() { stop_ = true; }

void PrefsWriter::Queue(PrefsChange change) {
  Coalesce(queue_, std::move(change));
  ++queued_count_;
}

bool PrefsWriter::WaitCommitted(std::chrono::steady_clock::duration) {
  if (queue_.empty()) return committed_count_ >= queued_count_;
  std::vector<PrefsChange> batch = std::exchange(queue_, {});
  std::string error;
  in_flight_ = batch.size();
  const PrefsFile::Result result = file_->Commit(batch, error);
  in_flight_ = 0;
  if (result == PrefsFile::Result::Done) {
    committed_count_ = queued_count_;
    stalled_ = failing_ = false;
    return true;
  }
  queue_ = std::move(batch);
  stalled_ = true;
  if (result == PrefsFile::Result::Failed && !failing_)
    reports_.push_back("Preference store: cannot write (" + error + "); changes are kept in memory and retried");
  failing_ = result == PrefsFile::Result::Failed;
  return false;
}

bool PrefsWriter::stalled() const { return stalled_; }

size_t PrefsWriter::pending() const { return queue_.size() + in_flight_; }

std::vector<std::string> PrefsWriter::TakeReports() { return std::exchange(reports_, {}); }

void PrefsWriter::Run() {}

}  // namespace engine
