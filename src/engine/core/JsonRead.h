// Reading JSON from outside the program (content, saves, scripts, settings, network answers) with a
// bound on nesting: a document nested deeper than any of ours is refused before the parser's
// recursion can exhaust the stack. Every reader of outside JSON goes through ParseJsonBounded.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/JsonPlainRead.h"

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

// Builds the document as the library's own parser does, refusing as it reads any value, key or
// container that would sit inside `max_depth` open containers. Building from events this way costs
// about three quarters of the library's filtering parse, which calls back through a function object
// and copies every value on the way (most of the start-up's skeleton checks went to it).
template <class J>
class BoundedDocumentBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
  using Builder = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  BoundedDocumentBuilder(J& result, int max_depth) : Builder(result, true), max_depth_(max_depth) {}

  bool null() { return Check(), Builder::null(); }
  bool boolean(bool value) { return Check(), Builder::boolean(value); }
  bool number_integer(typename J::number_integer_t value) { return Check(), Builder::number_integer(value); }
  bool number_unsigned(typename J::number_unsigned_t value) { return Check(), Builder::number_unsigned(value); }
  bool number_float(typename J::number_float_t value, const typename J::string_t& text) {
    return Check(), Builder::number_float(value, text);
  }
  bool string(typename J::string_t& value) { return Check(), Builder::string(value); }
  bool binary(typename J::binary_t& value) { return Check(), Builder::binary(value); }
  bool key(typename J::string_t& value) { return Check(), Builder::key(value); }
  bool start_object(std::size_t size) { return Check(), ++open_, Builder::start_object(size); }
  bool start_array(std::size_t size) { return Check(), ++open_, Builder::start_array(size); }
  bool end_object() { return --open_, Builder::end_object(); }
  bool end_array() { return --open_, Builder::end_array(); }

 private:
  void Check() const {
    if (open_ >= max_depth_) throw JsonTooDeep{};
  }
  int max_depth_;
  int open_ = 0;  // objects and arrays begun and not yet ended
};
}  // namespace detail

// Parses `text` as one JSON document nested at most `max_depth` deep. On failure returns nothing and
// sets `error` to one line (malformed text, or too deep). Works for nlohmann::json and ordered_json.
template <class J>
std::optional<J> ParseJsonBounded(std::string_view text, std::string& error, int max_depth = kMaxJsonDepth) {
  try {
    // Our own files take the quick reader; whatever it gives up on, the library reads from the start.
    J document;
    try {
      detail::BoundedDocumentBuilder<J> builder(document, max_depth);
      if (detail::PlainJsonReader(text, builder).Read()) return document;
    } catch (const detail::JsonTooDeep&) {
    }
    document = J();
    detail::BoundedDocumentBuilder<J> builder(document, max_depth);
    J::sax_parse(text.begin(), text.end(), &builder);
    return document;
  } catch (const detail::JsonTooDeep&) {
    error = detail::TooDeepMessage(max_depth);
  } catch (const std::exception& e) {
    error = detail::DescribeParseError(e);
  }
  return std::nullopt;
}

}  // namespace engine
