// Posing: timeline sampling, bone world transforms and attachment vertices.
#include "engine/anim/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Index of the last key at or before `time`; 0 when time is before the first key.
template <class Key>
size_t KeyBefore(const std::vector<Key>& keys, float time) {
  // Keys must be sorted by time. upper_bound finds the first key strictly later, so a key exactly
  // at `time` counts as reached: with keys at 0, 1 and 2, time 1 finds index 2 and returns 1. An
  // empty list also returns 0, so callers check for emptiness first.
  auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  return after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
}

// Eased progress from key i to key i+1 at `time`; 0 before the first key.
template <class Key>
float Progress(const std::vector<Key>& keys, size_t i, float time) {
  const Key& k0 = keys[i];
  const Key& k1 = keys[i + 1];
  float span = k1.time - k0.time;
  // Two keys at the same time count as full progress, which avoids dividing by zero.
  float t = span > 0 ? std::clamp((time - k0.time) / span, 0.0f, 1.0f) : 1.0f;
  return k0.curve.Apply(t);
}

// The keyed value at `time`: held before the first key and after the last, eased in between.
template <class Key>
auto Sample(const std::vector<Key>& keys, float time) {
  size_t i = KeyBefore(keys, time);
  // The first test also covers a single key, and keeps keys[i + 1] below in range.
  if (i + 1 >= keys.size() || time <= keys[0].time) return keys[i].value;
  return Lerp(keys[i].value, keys[i + 1].value, Progress(keys, i, time));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

BoneTransform LocalTransform(const BoneLocal& l) {
  float c = std::cos(l.rotation * kDegToRad), s = std::sin(l.rotation * kDegToRad);
  // The columns are the bone's scaled axes. At 90 degrees with scale_x 2, a is about 0 and c is 2,
  // so local point (1, 0) lands 2 units up from (x, y).
  return {c * l.scale_x, -s * l.scale_y, s * l.scale_x, c * l.scale_y, l.x, l.y};
}

BoneTransform Combine(const BoneTransform& p, const BoneTransform& l) {
  // Applies the child first and then the parent; swapping the arguments gives a different
  // transform.
  return {p.a * l.a + p.b * l.c, p.a * l.b + p.b * l.d,       p.c * l.a + p.d * l.c,
          p.c * l.b + p.d * l.d, p.a * l.x + p.b * l.y + p.x, p.c * l.x + p.d * l.y + p.y};
}

}  // namespace

// Only the x axis is read, so a bone mirrored by a negative scale_x reports a half turn.
float BoneTransform::rotation() const { return std::atan2(c, a) / kDegToRad; }

// Lengths have no sign, so mirroring can't be recovered from this.
Vec2 BoneTransform::scale() const { return {std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)}; }

void SkeletonPose::Reset(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  size_t bones = data_ ? data_->bones.size() : 0;
  size_t slots = data_ ? data_->slots.size() : 0;
  locals_.assign(bones, {});
  worlds_.assign(bones, {});
  slot_colors_.assign(slots, {});
  slot_attachments_.assign(slots, -1);
  // The batches themselves stay, so their vertex and index storage is reused by the next mesh.
  used_batches_ = 0;
  Pose(nullptr, 0);
}

void SkeletonPose::Pose(const AnimationData* animation, float time) {
  SetToSetupPose();
  // Timelines change the values already in place, so without the setup step before it each frame
  // would add to the last.
  if (animation) ApplyAnimation(*animation, time);
  UpdateWorldTransforms();
  UpdateMesh();
}

void SkeletonPose::SetToSetupPose() {
  if (!data_) return;
  for (size_t i = 0; i < locals_.size(); ++i) {
    const BoneData& b = data_->bones[i];
    locals_[i] = {b.x, b.y, b.rotation, b.scale_x, b.scale_y};
  }
  for (size_t i = 0; i < slot_colors_.size(); ++i) {
    slot_colors_[i] = data_->slots[i].color;
    slot_attachments_[i] = data_->slots[i].attachment;
  }
}

void SkeletonPose::ApplyAnimation(const AnimationData& animation, float time) {
  if (!data_) return;
  for (const BoneTimelines& t : animation.bones) {
    BoneLocal& l = locals_[t.bone];
    // Rotation and translation add to the current value and scale multiplies it: a setup rotation
    // of 30 with a key of 15 gives 45. Colour and attachment below replace the setup value
    // instead.
    if (!t.rotate.empty()) l.rotation += Sample(t.rotate, time);
    if (!t.translate.empty()) {
      Vec2 offset = Sample(t.translate, time);
      l.x += offset.x;
      l.y += offset.y;
    }
    if (!t.scale.empty()) {
      Vec2 factor = Sample(t.scale, time);
      l.scale_x *= factor.x;
      l.scale_y *= factor.y;
    }
  }
  for (const SlotTimelines& t : animation.slots) {
    if (!t.color.empty()) slot_colors_[t.slot] = Sample(t.color, time);
    // Attachments switch at their key with no blending; before the first key, the first key's
    // attachment already shows.
    if (!t.attachment.empty()) slot_attachments_[t.slot] = t.attachment[KeyBefore(t.attachment, time)].attachment;
  }
}

void SkeletonPose::UpdateWorldTransforms() {
  if (!data_) return;
  for (size_t i = 0; i < locals_.size(); ++i) {
    BoneTransform local = LocalTransform(locals_[i]);
    int parent = data_->bones[i].parent;
    // Bones must be listed parents first: a parent with a higher index would still hold its
    // transform from the previous update.
    worlds_[i] = parent < 0 ? local : Combine(worlds_[parent], local);
  }
}

void SkeletonPose::UpdateMesh() {
  used_batches_ = 0;
  if (!data_) return;
  for (size_t s = 0; s < slot_attachments_.size(); ++s) {
    int index = slot_attachments_[s];
    if (index < 0) continue;
    const SlotData& slot = data_->slots[s];
    const AttachmentData& a = slot.attachments[index];
    // Only the latest batch is compared, because joining an earlier one would change draw order:
    // pictures A, A, B, A make three batches.
    if (used_batches_ == 0 || batches_[used_batches_ - 1].sprite != a.sprite) {
      if (used_batches_ == static_cast<int>(batches_.size())) batches_.emplace_back();
      MeshBatch& fresh = batches_[used_batches_++];
      fresh.sprite.assign(a.sprite);
      fresh.vertices.clear();
      fresh.indices.clear();
    }
    MeshBatch& batch = batches_[used_batches_ - 1];
    const BoneTransform& bone = worlds_[slot.bone];
    Color color = Multiply(a.color, slot_colors_[s]);
    // Attachment indices start at 0, so they are moved past the vertices already in the batch:
    // after a four-vertex attachment, the next one's index 2 becomes 6.
    int base = static_cast<int>(batch.vertices.size());
    for (size_t v = 0; v < a.vertices.size(); ++v)
      batch.vertices.push_back({bone.Apply(a.vertices[v]) * kWorldUnitsPerSkeletonUnit, color, a.uvs[v]});
    for (int i : a.indices) batch.indices.push_back(base + i);
  }
}

void SkeletonPose::AppendMesh(std::vector<MeshBatch>& out) const {
  for (int i = 0; i < used_batches_; ++i) out.push_back(batches_[i]);
}

}  // namespace engine
