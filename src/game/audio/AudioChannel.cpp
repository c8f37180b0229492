// Play keys, event names and clip key names shared by both kinds of channel.
#include "game/audio/AudioChannel.h"

#include <charconv>

#include "engine/core/Random.h"

namespace Framework {

std::string NewPlayKey() {
  // The upper bound is exclusive: 0 .. 2147483646.
  const int value = engine::Random::Shared().Range(0, 2147483647);
  char digits[16];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value, 16);
  return std::string(digits, written.ptr);
}

std::string_view AudioChannelEventKindName(AudioChannelEventKind kind) {
  switch (kind) {
    case AudioChannelEventKind::Play: return "play";
    case AudioChannelEventKind::Stop: return "stop";
    case AudioChannelEventKind::Cut: return "cut";
  }
  return "play";
}

std::string_view ClipKeyName(const engine::AudioClip& clip) {
  std::string_view name = clip.name();
  if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.ends_with(".wav") || name.ends_with(".ogg")) name.remove_suffix(4);
  return name;
}

}  // namespace Framework
