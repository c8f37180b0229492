// One remote-configuration value as the service reports it, readable as a number, a boolean or text
// whatever form the server or the defaults gave it.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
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
  // The strict reads, for callers that must tell a value of the wrong kind from a real one:
  // a JSON number, or text that reads wholly as a decimal number ("12.9", " 7 "; "inf" and "1e999"
  // read as infinities, which the caller judges); nothing for booleans, null, lists, objects and any
  // other text.
  std::optional<double> Number() const;
  // true / false, the numbers 1 / 0, or the texts "true" / "false", "yes" / "no", "on" / "off",
  // "1" / "0" (any case, spaces around ignored); nothing for anything else.
  std::optional<bool> Bool() const;
  // Text as is; any other value as its JSON form; "" for a static value.
  std::string AsString() const;
  ConfigSource source() const { return source_; }
  const nlohmann::json& json() const { return value_; }

 private:
  nlohmann::json value_;
  ConfigSource source_ = ConfigSource::Static;
};

}  // namespace services
