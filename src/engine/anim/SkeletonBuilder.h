// Making skeleton data in code (tests, tools) with the same checks as the JSON reader: names are
// resolved as things are added, and the first problem is kept and reported by Build.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/SkeletonData.h"

namespace engine {

// A bone's setup values in its parent's space.
struct BoneSetup {
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1, length = 0;
};

// Collects bones, slots, attachments and keys in order; each call checks its names and key times at once.
class SkeletonBuilder {
 public:
  // `name` is the skeleton's name and starts every error message.
  explicit SkeletonBuilder(std::string name = "skeleton");

  // Adds a bone; `parent` must have been added before ("" for a root bone).
  SkeletonBuilder& Bone(const std::string& name, const std::string& parent = "", BoneSetup setup = {});
  // Adds a slot on a bone, drawn above the slots added before it.
  SkeletonBuilder& Slot(const std::string& name, const std::string& bone, Color color = {});
  // Adds an attachment to a slot; with `show` it is the one the setup pose shows.
  SkeletonBuilder& Attach(const std::string& slot, AttachmentData attachment, bool show = true);

  // Starts an animation; the keys that follow belong to it. Keys of a timeline go in time order.
  SkeletonBuilder& Animation(const std::string& name, float duration);
  // Keys the current animation: degrees added to the bone's setup rotation.
  SkeletonBuilder& Rotate(const std::string& bone, float time, float degrees, Curve curve = {});
  // Keys the current animation: an offset added to the bone's setup position.
  SkeletonBuilder& Translate(const std::string& bone, float time, Vec2 offset, Curve curve = {});
  // Keys the current animation: factors multiplying the bone's setup scale.
  SkeletonBuilder& Scale(const std::string& bone, float time, Vec2 factor, Curve curve = {});
  // Keys the current animation: the slot's colour, replacing its setup colour.
  SkeletonBuilder& SlotColor(const std::string& slot, float time, Color color, Curve curve = {});
  // Shows another attachment of the slot from `time` on; "" hides the slot.
  SkeletonBuilder& SlotAttachment(const std::string& slot, float time, const std::string& attachment);

  // The data, or null when something added was wrong (see error()).
  std::shared_ptr<const SkeletonData> Build();
  // The first problem, or "" when there is none.
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string message);
  AnimationData* CurrentAnimation(const char* what);
  BoneTimelines* BoneTimelinesFor(const std::string& bone, const char* what);
  SlotTimelines* SlotTimelinesFor(const std::string& slot, const char* what);
  bool CheckKeyTime(float previous, bool has_previous, float time, const std::string& where);

  SkeletonData data_;
  std::string error_;
};

}  // namespace engine
