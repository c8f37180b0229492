// The skeleton animation component: track time, looping, completion and data swaps.
#include "engine/anim/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Keeps a playback clock for one animation and poses the skeleton from it. Data comes in through
// SetData, either directly or loaded from a path, and SetAnimation picks an animation inside that
// data and rewinds the clock. Update then advances, wraps or clamps the clock and poses again.
// Changes made between updates pose at once through PoseNow, so the mesh does not lag behind them.
std::string SkeletonName(const SkeletonData* data) { return data ? "'" + data->name + "'" : "(none)"; }

}  // namespace

void SkeletonAnimation::Fields(FieldVisitor& visitor) {
  visitor.Resource<SkeletonData>("data_path", data_path);
  visitor.Field("starting_animation", starting_animation);
  visitor.Field("loop", loop);
  visitor.Field("time_scale", time_scale);
}

void SkeletonAnimation::Awake() {
  // Data or an animation set before Awake wins over the designer fields, so an earlier
  // SetAnimation call is not restarted here.
  if (!data() && !data_path.empty()) {
    if (auto loaded = LoadSkeletonAsset(engine().resources(), data_path)) SetData(std::move(loaded));
  }
  if (data() && current_.empty() && !starting_animation.empty()) SetAnimation(starting_animation, loop);
}

bool SkeletonAnimation::SetDataPath(const std::string& path) {
  std::shared_ptr<const SkeletonData> loaded = LoadSkeletonAsset(engine().resources(), path);
  if (!loaded) {
    Log::Error("SkeletonAnimation: no skeleton data at '" + path + "'; keeping " + SkeletonName(data().get()));
    return false;
  }
  // Stored only once the load has succeeded, so data_path keeps naming the data in use.
  data_path = path;
  SetData(std::move(loaded));
  return true;
}

void SkeletonAnimation::SetData(std::shared_ptr<const SkeletonData> new_data) {
  std::string keep = std::move(current_);
  current_.clear();
  // animation_ points into the old data, which Reset may free, so it is dropped first and looked
  // up again by name in the new data.
  animation_ = nullptr;
  pose_.Reset(std::move(new_data));
  const SkeletonData* d = data().get();
  if (!keep.empty() && d) animation_ = d->FindAnimation(keep);
  if (animation_) {
    current_ = std::move(keep);
    // A one-shot at 1.8 s moving to a version 1.2 s long is held at 1.2. completed_ is left alone,
    // so an animation that has already finished does not raise on_complete again. A loop is
    // wrapped by the next Update.
    if (!playing_loop_ && elapsed_ > animation_->duration) elapsed_ = animation_->duration;
  } else {
    if (!keep.empty())
      Log::Warning("SkeletonAnimation: skeleton " + SkeletonName(d) + " has no animation '" + keep +
                   "'; showing the setup pose");
    elapsed_ = 0;
    completed_ = false;
  }
  PoseNow();
}

bool SkeletonAnimation::SetAnimation(std::string_view name, bool loop_it) {
  // A parent's creation handler may ask for an animation before this component's own Awake ran.
  if (!data() && !data_path.empty()) {
    if (auto loaded = LoadSkeletonAsset(engine().resources(), data_path)) SetData(std::move(loaded));
  }
  const SkeletonData* d = data().get();
  if (!d) {
    Log::Error("SkeletonAnimation: no skeleton data; cannot play '" + std::string(name) + "'");
    return false;
  }
  // Looked up before any state changes, so an unknown name leaves the current animation running
  // untouched.
  const AnimationData* found = d->FindAnimation(name);
  if (!found) {
    Log::Error("SkeletonAnimation: unknown animation '" + std::string(name) + "' in skeleton " + SkeletonName(d) +
               "; keeping '" + current_ + "'");
    return false;
  }
  animation_ = found;
  current_ = found->name;
  playing_loop_ = loop_it;
  elapsed_ = 0;
  completed_ = false;
  PoseNow();
  return true;
}

void SkeletonAnimation::ClearAnimation() {
  animation_ = nullptr;
  current_.clear();
  elapsed_ = 0;
  completed_ = false;
  PoseNow();
}

float SkeletonAnimation::Duration(std::string_view name) const {
  const SkeletonData* d = data().get();
  const AnimationData* found = d ? d->FindAnimation(name) : nullptr;
  if (!found) {
    Log::Error("SkeletonAnimation: unknown animation '" + std::string(name) + "' in skeleton " + SkeletonName(d));
    return 0;
  }
  return found->duration;
}

void SkeletonAnimation::Update() {
  if (!data()) return;
  if (!animation_) return;  // the setup pose was posed when the track was cleared
  double duration = animation_->duration;
  elapsed_ += engine().time().delta_time * time_scale;
  if (playing_loop_) {
    // Keep the clock inside one cycle so a long-running loop loses no precision.
    elapsed_ = duration > 0 ? std::fmod(elapsed_, duration) : 0;
    if (elapsed_ < 0) elapsed_ += duration;
    PoseNow();
    return;
  }
  elapsed_ = std::clamp(elapsed_, 0.0, duration);
  PoseNow();
  // Completion is judged at the end of the duration only, within a small tolerance for rounding. A
  // one-shot played backwards is held at 0 without completing, unless its duration is within that
  // tolerance.
  if (completed_ || elapsed_ < duration - kTimeTolerance) return;
  // Set before raising, and the name is copied, because a listener may call SetAnimation, which
  // resets this flag and overwrites current_ while the event is still being delivered.
  completed_ = true;
  std::string finished = current_;
  on_complete.Raise(finished);
}

void SkeletonAnimation::PoseNow() { pose_.Pose(animation_, static_cast<float>(elapsed_)); }

std::span<const MeshBatch> SkeletonAnimation::Mesh() const { return pose_.mesh(); }

}  // namespace engine
