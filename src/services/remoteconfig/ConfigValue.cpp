// Reading remote values in every form a server may send them.
#include "services/remoteconfig/ConfigValue.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace services {
namespace {

// Moves two indexes inward past whitespace, then lowers the case of what is left; text of only
// spaces gives "". The casts matter because the C character functions are undefined for negative
// char values, which non-ASCII bytes can be.
std::string LowerTrimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string out = text.substr(b, e - b);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<double> TextToNumber(const std::string& text) {
  const std::string t = LowerTrimmed(text);
  // Without this test, strtod would stop at the start of "", which is also its end, and empty text
  // would pass as the number 0.
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(t.c_str(), &end);
  // Comparing with the full size also rejects text with a zero byte inside. "12.9" ends at its
  // fourth character and is taken; "12abc" stops after "12" and is not.
  if (end != t.c_str() + t.size()) return std::nullopt;  // trailing text: not a number
  return v;                                              // out-of-range text gives +-inf, as a double conversion would
}

}  // namespace

double ConfigValue::AsNumber() const {
  if (value_.is_number()) return value_.get<double>();
  if (value_.is_boolean()) return value_.get<bool>() ? 1 : 0;
  if (value_.is_string()) return TextToNumber(value_.get<std::string>()).value_or(0);
  return 0;
}

bool ConfigValue::AsBool() const {
  if (value_.is_boolean()) return value_.get<bool>();
  if (value_.is_number()) return value_.get<double>() != 0;
  if (value_.is_string()) {
    const std::string t = LowerTrimmed(value_.get<std::string>());
    return t == "true" || t == "yes" || t == "on" || t == "1";
  }
  return false;
}

std::optional<double> ConfigValue::Number() const {
  if (value_.is_number()) return value_.get<double>();
  if (value_.is_string()) return TextToNumber(value_.get<std::string>());
  return std::nullopt;
}

std::optional<bool> ConfigValue::Bool() const {
  if (value_.is_boolean()) return value_.get<bool>();
  if (value_.is_number()) {
    const double v = value_.get<double>();
    if (v == 1 || v == 0) return v == 1;
    // Stricter than AsBool: 2 is true there but nothing here.
    return std::nullopt;
  }
  if (value_.is_string()) {
    const std::string t = LowerTrimmed(value_.get<std::string>());
    if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
    if (t == "false" || t == "no" || t == "off" || t == "0") return false;
  }
  return std::nullopt;
}

std::string ConfigValue::AsString() const {
  if (value_.is_string()) return value_.get<std::string>();
  // Caught before dump, which would give the text "null" for a default-constructed value.
  if (value_.is_null()) return "";
  return value_.dump();
}

}  // namespace services
