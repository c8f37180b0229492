// The posed state of one skeleton: local bone values after an animation, world transforms, slot colours
// and attachments, and the triangles ready for the renderer. Buffers are sized once per data, so
// posing allocates nothing per frame once the mesh has reached its largest size.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/anim/SkeletonMesh.h"

namespace engine {

// One skeleton unit is this many world units (a 100 pixels-per-unit picture).
constexpr float kWorldUnitsPerSkeletonUnit = 0.01f;

// A 2D affine transform: x' = a*x + b*y + x0, y' = c*x + d*y + y0.
struct BoneTransform {
  float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + x, c * p.x + d * p.y + y}; }
  Vec2 position() const { return {x, y}; }
  // The direction of the bone's x axis, degrees counter-clockwise.
  float rotation() const;
  // Lengths of the bone's x and y axes.
  Vec2 scale() const;
};

// A bone's local values after the animation has been applied.
struct BoneLocal {
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
};

// One skeleton's pose, owned by whoever plays it (a SkeletonAnimation, a benchmark, a tool).
class SkeletonPose {
 public:
  // Without data: nothing to pose, an empty mesh.
  SkeletonPose() = default;
  // Sized for `data` and showing its setup pose.
  explicit SkeletonPose(std::shared_ptr<const SkeletonData> data) { Reset(std::move(data)); }

  // Switches to other data (or none) and sizes every buffer for it; the pose is the setup pose.
  void Reset(std::shared_ptr<const SkeletonData> data);
  // The data being posed; null when none.
  const std::shared_ptr<const SkeletonData>& data() const { return data_; }

  // The whole pose for one frame: setup pose, then `animation` (may be null) at `time` seconds, then
  // world transforms and the mesh.
  void Pose(const AnimationData* animation, float time);

  // The steps of Pose, for callers that mix their own changes in between.
  void SetToSetupPose();
  void ApplyAnimation(const AnimationData& animation, float time);
  void UpdateWorldTransforms();
  void UpdateMesh();

  // A bone's local values after the animation (writable between the steps of Pose).
  const BoneLocal& local(int bone) const { return locals_[bone]; }
  BoneLocal& local(int bone) { return locals_[bone]; }
  // A bone's transform in skeleton space (skeleton units).
  const BoneTransform& world(int bone) const { return worlds_[bone]; }
  // A slot's colour after the animation.
  Color slot_color(int slot) const { return slot_colors_[slot]; }
  // Index into the slot's attachments, or -1 when it shows nothing.
  int slot_attachment(int slot) const { return slot_attachments_[slot]; }

  // Appends the triangles of the last UpdateMesh, in world units, one batch per run of slots that
  // share a picture (draw order kept).
  void AppendMesh(std::vector<MeshBatch>& out) const;
  // The batches of the last UpdateMesh, read in place (world units).
  std::span<const MeshBatch> mesh() const { return {batches_.data(), static_cast<size_t>(used_batches_)}; }
  int batch_count() const { return used_batches_; }
  const MeshBatch& batch(int i) const { return batches_[i]; }

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<BoneLocal> locals_;
  std::vector<BoneTransform> worlds_;
  std::vector<Color> slot_colors_;
  std::vector<int> slot_attachments_;
  std::vector<MeshBatch> batches_;
  int used_batches_ = 0;
};

}  // namespace engine
