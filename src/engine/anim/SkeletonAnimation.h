// Plays skeleton animations on a node: one track (track 0), looping or not, with its own time scale on
// top of the engine's scaled time. Posed in Update; draws its triangles as a MeshProvider.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonMesh.h"
#include "engine/anim/SkeletonPose.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

// The skeleton player component; see the file comment and src/engine/anim/README.md.
class SkeletonAnimation : public MeshProvider {
  MIXSTAGE_COMPONENT(SkeletonAnimation, "SkeletonAnimation")

 public:
  // Designer fields. data_path is loaded (through Resources, else as a file) in Awake when no data was
  // set; starting_animation then plays with `loop`. Changing them later has no effect: use SetData and
  // SetAnimation. A copy of a template gets its data through data_path only, so a template built in code
  // registers its data with AddSkeletonAsset and names that path here.
  std::string data_path;
  std::string starting_animation;
  bool loop = true;
  // Multiplies the engine's scaled frame time: 2 plays twice as fast, 0 freezes, below 0 plays backwards.
  float time_scale = 1;

  // data_path, starting_animation, loop, time_scale.
  void Fields(FieldVisitor& visitor) override;

  // Swaps the data (null clears it) and rebuilds the pose. The same animation keeps playing, from the
  // same time, when the new data has one of that name; otherwise the setup pose shows.
  void SetData(std::shared_ptr<const SkeletonData> data);
  // Swaps to the data at `path`, loaded as data_path is, which then names it; the same rules as
  // SetData. A path that loads nothing logs an error, changes nothing and returns false.
  bool SetDataPath(const std::string& path);
  // The data being played; null when none.
  const std::shared_ptr<const SkeletonData>& data() const { return pose_.data(); }

  // Plays an animation from its start on track 0 and poses it at once. An unknown name (or no data)
  // logs an error, keeps the current animation and returns false. Playing the current one restarts it.
  bool SetAnimation(std::string_view name, bool loop);
  // Stops the track; the setup pose shows.
  void ClearAnimation();
  // The playing animation's name; "" when none.
  const std::string& current_animation() const { return current_; }
  // Whether the current animation loops.
  bool looping() const { return playing_loop_; }
  // Seconds into the current animation (wrapped for a looping one, held at the end for a finished one).
  double track_time() const { return elapsed_; }
  // Whether a non-looping animation has reached its end (its last pose holds).
  bool complete() const { return completed_; }
  // Duration in seconds of any animation in the data; an unknown name (or no data) logs an error, gives 0.
  float Duration(std::string_view name) const;

  // Raised once, in Update, with the animation's name when a non-looping animation reaches its end.
  Event<const std::string&> on_complete;

  // The pose of this frame (bone values, world transforms, batches).
  const SkeletonPose& pose() const { return pose_; }
  // Appends the pose of this frame in the node's local space (world units).
  std::span<const MeshBatch> Mesh() const override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void PoseNow();

  SkeletonPose pose_;
  const AnimationData* animation_ = nullptr;  // points into pose_.data()
  std::string current_;
  bool playing_loop_ = true;
  double elapsed_ = 0;
  bool completed_ = false;
};

}  // namespace engine
