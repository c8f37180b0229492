// The in-code skeleton builder.
#include "engine/anim/SkeletonBuilder.h"

#include <sstream>

namespace engine {

namespace {

// Assembles a skeleton step by step through chained calls, turning each name into an index as it
// arrives. Bones, slots, attachments and keys all go into one data object, and names are looked up
// only among what is already there, so anything referred to must be added first. Key calls act on
// the animation added last: they find or create the timeline, check the key's time, then append. A
// failed call records a message and still returns the builder, so a chain runs on to Build, which
// hands out a copy of the data or null.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string Seconds(float t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

}  // namespace

SkeletonBuilder::SkeletonBuilder(std::string name) { data_.name = std::move(name); }

// Later failures are dropped because they often follow from the first. The error is never cleared,
// so once one is recorded every later Build returns null.
void SkeletonBuilder::Fail(std::string message) {
  if (error_.empty()) error_ = data_.name + ": " + std::move(message);
}

SkeletonBuilder& SkeletonBuilder::Bone(const std::string& name, const std::string& parent, BoneSetup setup) {
  if (name.empty()) return Fail("a bone needs a name"), *this;
  if (data_.FindBone(name) >= 0) return Fail("duplicate bone " + Quote(name)), *this;
  int parent_index = -1;
  if (!parent.empty()) {
    // Searching only the bones added so far keeps each parent's index below its child's. A bone
    // that names itself as parent fails here too, since it is not in the list yet.
    parent_index = data_.FindBone(parent);
    if (parent_index < 0) return Fail("bone " + Quote(name) + ": unknown parent " + Quote(parent)), *this;
  }
  data_.bones.push_back(
      {name, parent_index, setup.x, setup.y, setup.rotation, setup.scale_x, setup.scale_y, setup.length});
  return *this;
}

SkeletonBuilder& SkeletonBuilder::Slot(const std::string& name, const std::string& bone, Color color) {
  if (name.empty()) return Fail("a slot needs a name"), *this;
  if (data_.FindSlot(name) >= 0) return Fail("duplicate slot " + Quote(name)), *this;
  int bone_index = data_.FindBone(bone);
  if (bone_index < 0) return Fail("slot " + Quote(name) + ": unknown bone " + Quote(bone)), *this;
  SlotData slot;
  slot.name = name;
  slot.bone = bone_index;
  slot.color = color;
  data_.slots.push_back(std::move(slot));
  return *this;
}

SkeletonBuilder& SkeletonBuilder::Attach(const std::string& slot, AttachmentData attachment, bool show) {
  int index = data_.FindSlot(slot);
  if (index < 0) return Fail("attachment " + Quote(attachment.name) + ": unknown slot " + Quote(slot)), *this;
  SlotData& s = data_.slots[index];
  if (s.FindAttachment(attachment.name) >= 0)
    return Fail("slot " + Quote(slot) + ": duplicate attachment " + Quote(attachment.name)), *this;
  // Every vertex needs its own uv, so unequal counts are refused along with an empty shape.
  if (attachment.vertices.empty() || attachment.uvs.size() != attachment.vertices.size())
    return Fail("attachment " + Quote(attachment.name) + " has no usable geometry"), *this;
  s.attachments.push_back(std::move(attachment));
  // Runs after the push, so size minus one is the new attachment's index. The last one added with
  // `show` wins: two calls with the default leave the second showing.
  if (show) s.attachment = static_cast<int>(s.attachments.size()) - 1;
  return *this;
}

SkeletonBuilder& SkeletonBuilder::Animation(const std::string& name, float duration) {
  if (name.empty()) return Fail("an animation needs a name"), *this;
  if (data_.FindAnimation(name)) return Fail("duplicate animation " + Quote(name)), *this;
  // A duration of zero is accepted; such an animation can then hold keys at time 0 only.
  if (duration < 0) return Fail("animation " + Quote(name) + ": negative duration"), *this;
  data_.animations.push_back({name, duration, {}, {}});
  return *this;
}

// The pointer goes into the animations vector, so it must not be kept across another Animation
// call, which may move the elements.
AnimationData* SkeletonBuilder::CurrentAnimation(const char* what) {
  if (data_.animations.empty()) {
    Fail(std::string(what) + " key before any animation");
    return nullptr;
  }
  return &data_.animations.back();
}

// Gives the bone's single timeline entry in the current animation, creating it on the first key,
// so rotate, translate and scale keys of one bone share an entry. The pointer holds only until
// another entry is added.
BoneTimelines* SkeletonBuilder::BoneTimelinesFor(const std::string& bone, const char* what) {
  AnimationData* anim = CurrentAnimation(what);
  if (!anim) return nullptr;
  int index = data_.FindBone(bone);
  if (index < 0) {
    Fail("animation " + Quote(anim->name) + ": " + what + " key of unknown bone " + Quote(bone));
    return nullptr;
  }
  for (BoneTimelines& t : anim->bones)
    if (t.bone == index) return &t;
  anim->bones.push_back({index, {}, {}, {}});
  return &anim->bones.back();
}

// Works as BoneTimelinesFor does, with colour and attachment keys sharing one entry per slot.
SlotTimelines* SkeletonBuilder::SlotTimelinesFor(const std::string& slot, const char* what) {
  AnimationData* anim = CurrentAnimation(what);
  if (!anim) return nullptr;
  int index = data_.FindSlot(slot);
  if (index < 0) {
    Fail("animation " + Quote(anim->name) + ": " + what + " key of unknown slot " + Quote(slot));
    return nullptr;
  }
  for (SlotTimelines& t : anim->slots)
    if (t.slot == index) return &t;
  anim->slots.push_back({index, {}, {}});
  return &anim->slots.back();
}

// Needs an animation to exist, which callers ensure by fetching the timeline first. With a
// duration of 2, keys at 0, 1 and 2 pass, while 2.5 is refused; after a key at 1, both another at
// 1 and one at 0.5 are refused. `previous` is ignored unless `has_previous` is set.
bool SkeletonBuilder::CheckKeyTime(float previous, bool has_previous, float time, const std::string& where) {
  const AnimationData& anim = data_.animations.back();
  std::string prefix = "animation " + Quote(anim.name) + ": " + where + ": ";
  if (time < 0) return Fail(prefix + "negative key time"), false;
  if (time > anim.duration)
    return Fail(prefix + "key at " + Seconds(time) + " s lies past the duration of " + Seconds(anim.duration) + " s"),
           false;
  if (has_previous && time == previous) return Fail(prefix + "two keys at " + Seconds(time) + " s"), false;
  if (has_previous && time < previous)
    return Fail(prefix + "keys out of order: " + Seconds(time) + " s comes after " + Seconds(previous) + " s"), false;
  return true;
}

SkeletonBuilder& SkeletonBuilder::Rotate(const std::string& bone, float time, float degrees, Curve curve) {
  BoneTimelines* t = BoneTimelinesFor(bone, "rotate");
  if (!t) return *this;
  // An empty timeline has no last key to read, so the 0 passed in its place is only a filler.
  bool has = !t->rotate.empty();
  if (CheckKeyTime(has ? t->rotate.back().time : 0, has, time, bone + " rotate"))
    t->rotate.push_back({time, degrees, curve});
  return *this;
}

SkeletonBuilder& SkeletonBuilder::Translate(const std::string& bone, float time, Vec2 offset, Curve curve) {
  BoneTimelines* t = BoneTimelinesFor(bone, "translate");
  if (!t) return *this;
  bool has = !t->translate.empty();
  if (CheckKeyTime(has ? t->translate.back().time : 0, has, time, bone + " translate"))
    t->translate.push_back({time, offset, curve});
  return *this;
}

SkeletonBuilder& SkeletonBuilder::Scale(const std::string& bone, float time, Vec2 factor, Curve curve) {
  BoneTimelines* t = BoneTimelinesFor(bone, "scale");
  if (!t) return *this;
  bool has = !t->scale.empty();
  if (CheckKeyTime(has ? t->scale.back().time : 0, has, time, bone + " scale"))
    t->scale.push_back({time, factor, curve});
  return *this;
}

SkeletonBuilder& SkeletonBuilder::SlotColor(const std::string& slot, float time, Color color, Curve curve) {
  SlotTimelines* t = SlotTimelinesFor(slot, "colour");
  if (!t) return *this;
  bool has = !t->color.empty();
  if (CheckKeyTime(has ? t->color.back().time : 0, has, time, slot + " colour"))
    t->color.push_back({time, color, curve});
  return *this;
}

SkeletonBuilder& SkeletonBuilder::SlotAttachment(const std::string& slot, float time, const std::string& attachment) {
  SlotTimelines* t = SlotTimelinesFor(slot, "attachment");
  if (!t) return *this;
  // Stays -1 for an empty attachment name, which is the stored form of "hide the slot".
  int index = -1;
  if (!attachment.empty()) {
    // The name is sought in the keyed slot alone, so the attachment must have been added to that
    // same slot before this call.
    index = data_.slots[t->slot].FindAttachment(attachment);
    if (index < 0) return Fail("slot " + Quote(slot) + ": unknown attachment " + Quote(attachment)), *this;
  }
  bool has = !t->attachment.empty();
  if (CheckKeyTime(has ? t->attachment.back().time : 0, has, time, slot + " attachment"))
    t->attachment.push_back({time, index});
  return *this;
}

// The result is a copy, so adding more to the builder afterwards leaves skeletons already handed
// out unchanged.
std::shared_ptr<const SkeletonData> SkeletonBuilder::Build() {
  if (data_.bones.empty()) Fail("a skeleton needs at least one bone");
  if (!error_.empty()) return nullptr;
  return std::make_shared<const SkeletonData>(data_);
}

}  // namespace engine
