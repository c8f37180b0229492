// Base of every catalogue asset: read-only designer data found in the data registry by exact type.
#pragma once

#include <string_view>

class GameConfig {
 public:
  virtual ~GameConfig() = default;
  // The asset class's full name; the registry matches it exactly (a subclass does not match).
  virtual std::string_view TypeName() const = 0;
};

// Declares a catalogue asset class's full name. Put it first in the class body.
#define MIXSTAGE_CONFIG(FullName)                                  \
 public:                                                           \
  static constexpr std::string_view kTypeName = FullName;          \
  std::string_view TypeName() const override { return kTypeName; } \
                                                                   \
 private:
