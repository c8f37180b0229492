#include "engine/core/JsonRead.h"

namespace engine {

std::string ClipForMessage(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  return std::string(text.substr(0, limit)) + "...";
}

namespace detail {

std::string DescribeParseError(const std::exception& error) {
  // The parser's messages quote the last token it read, which may be a whole line of the input.
  return "not valid JSON: " + ClipForMessage(error.what(), 2 * kMaxQuotedInput);
}

std::string TooDeepMessage(int max_depth) {
  return "not valid JSON: nested deeper than " + std::to_string(max_depth) + " levels";
}

}  // namespace detail
}  // namespace engine
