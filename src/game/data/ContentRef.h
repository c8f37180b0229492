// Typed references to generated content files. A reference is a resource path relative to the
// generated content folder ("art/Theme1/blue_icon.png"); the art and skeleton loaders resolve it.
#pragma once

#include <string>

// A picture. Empty when the record has none.
struct SpriteRef {
  std::string Path;

  bool empty() const { return Path.empty(); }
  bool operator==(const SpriteRef&) const = default;
};

// Skeleton-animation data (a skeleton JSON file). Empty when the record has none.
struct SkeletonDataRef {
  std::string Path;

  bool empty() const { return Path.empty(); }
  bool operator==(const SkeletonDataRef&) const = default;
};
