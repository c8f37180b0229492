// One remote-configuration value as the service reports it, readable as a number, a boolean or text
// whatever form the server or the defaults gave it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace services {

// Where a value came from.
enum class ConfigSource {
  Static,   // neither fetched nor given as a default: 0, false, ""
  Default,  // the defaults the game set
  Remote,   // the activated fetched values
};

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(nlohmann::json value, ConfigSource source) : value_(std::move(value)), source_(source) {}

  // A number as is; true / false as 1 / 0; text read as a decimal number ("12.9", "-3.5", "inf",
  // "nan"), 0 when it is not one; anything else 0.
  double AsNumber() const;
  // A boolean as is; a number: not 0; text: "true", "yes", "on", "1" (any case) are true, the rest
  // false; anything else false.
  bool AsBool() const;
  // Text as is; any other value as its JSON form; "" for a static value.
  std::string AsString() const;
  ConfigSource source() const { return source_; }
  const nlohmann::json& json() const { return value_; }

 private:
  nlohmann::json value_;
  ConfigSource source_ = ConfigSource::Static;
};

}  // namespace services
