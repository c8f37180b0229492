// Reading JSON from outside the program (content, saves, scripts, settings, network answers) with a
// bound on nesting: a document nested deeper than any of ours is refused before the parser's
// recursion can exhaust the stack. Every reader of outside JSON goes through ParseJsonBounded.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deepest nesting (arrays and objects) any document of ours needs, with a wide margin.
inline constexpr int kMaxJsonDepth = 64;

// Longest piece of outside input an error line quotes.
inline constexpr size_t kMaxQuotedInput = 80;

// `text` cut to at most `limit` characters, with "..." when cut; for error lines that quote input.
std::string ClipForMessage(std::string_view text, size_t limit = kMaxQuotedInput);

// Reason a document failed to parse, as one short line: the parser's message clipped, or the depth.
struct JsonReadError {
  std::string message;
};

namespace detail {
struct JsonTooDeep {};
std::string DescribeParseError(const std::exception& error);
std::string TooDeepMessage(int max_depth);
}  // namespace detail

// Parses `text` as one JSON document nested at most `max_depth` deep. On failure returns nothing and
// sets `error` to one line (malformed text, or too deep). Works for nlohmann::json and ordered_json.
template <class J>
std::optional<J> ParseJsonBounded(std::string_view text, std::string& error, int max_depth = kMaxJsonDepth) {
  typename J::parser_callback_t guard = [max_depth](int depth, typename J::parse_event_t, J&) {
    // The callback counts the outermost value as depth 0.
    if (depth >= max_depth) throw detail::JsonTooDeep{};
    return true;
  };
  try {
    return J::parse(text.begin(), text.end(), guard);
  } catch (const detail::JsonTooDeep&) {
    error = detail::TooDeepMessage(max_depth);
  } catch (const std::exception& e) {
    error = detail::DescribeParseError(e);
  }
  return std::nullopt;
}

}  // namespace engine
