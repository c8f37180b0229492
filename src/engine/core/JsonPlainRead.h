// A quick reader for the JSON our own tools write: ASCII text, no \u escapes, numbers that fit. It
// feeds the same events to the same document builder as the library's parser, several times faster
// than the library's reader (which keeps every character it reads for its error messages), and gives
// up at the first thing it does not handle or finds wrong. The caller then parses the text again with
// the library, which builds the document or says what is wrong exactly as it always has.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::detail {

// Reads `text` into `out` (a SAX handler). False when the text is not one plain document, after
// which `out` holds a partial document and must be thrown away.
template <class Sax>
class PlainJsonReader {
 public:
  PlainJsonReader(std::string_view text, Sax& out) : at_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool Read() {
    SkipSpace();
    if (!Value()) return false;
    SkipSpace();
    return at_ == end_;
  }

 private:
  // Most significant digits a whole number may have here: any 18 digits fit in 64 bits.
  static constexpr size_t kMostDigits = 18;

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Value() {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return Object();
      case '[': return Array();
      case '"': return String() && out_.string(buffer_);
      case 't': return Literal("true") && out_.boolean(true);
      case 'f': return Literal("false") && out_.boolean(false);
      case 'n': return Literal("null") && out_.null();
      default: return Number();
    }
  }

  bool Object() {
    ++at_;
    if (!out_.start_object(static_cast<std::size_t>(-1))) return false;
    SkipSpace();
    if (at_ != end_ && *at_ == '}') return ++at_, out_.end_object();
    for (;;) {
      if (at_ == end_ || *at_ != '"' || !String() || !out_.key(buffer_)) return false;
      SkipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      SkipSpace();
      if (!Value()) return false;
      SkipSpace();
      if (at_ == end_) return false;
      if (*at_ == '}') return ++at_, out_.end_object();
      if (*at_ != ',') return false;
      ++at_;
      SkipSpace();
    }
  }

  bool Array() {
    ++at_;
    if (!out_.start_array(static_cast<std::size_t>(-1))) return false;
    SkipSpace();
    if (at_ != end_ && *at_ == ']') return ++at_, out_.end_array();
    for (;;) {
      if (!Value()) return false;
      SkipSpace();
      if (at_ == end_) return false;
      if (*at_ == ']') return ++at_, out_.end_array();
      if (*at_ != ',') return false;
      ++at_;
      SkipSpace();
    }
  }

  // A string into buffer_: printable ASCII and the short escapes; anything else is left to the library
  // (\u escapes, other bytes, whose UTF-8 it checks, and control characters, which it refuses).
  bool String() {
    ++at_;
    buffer_.clear();
    for (;;) {
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 &&
             static_cast<unsigned char>(*at_) < 0x80)
        ++at_;
      buffer_.append(run, size_t(at_ - run));
      if (at_ == end_) return false;
      if (*at_ == '"') return ++at_, true;
      if (*at_ != '\\' || end_ - at_ < 2) return false;
      char escaped;
      switch (at_[1]) {
        case '"': escaped = '"'; break;
        case '\\': escaped = '\\'; break;
        case '/': escaped = '/'; break;
        case 'b': escaped = '\b'; break;
        case 'f': escaped = '\f'; break;
        case 'n': escaped = '\n'; break;
        case 'r': escaped = '\r'; break;
        case 't': escaped = '\t'; break;
        default: return false;
      }
      buffer_.push_back(escaped);
      at_ += 2;
    }
  }

  bool Literal(std::string_view word) {
    if (size_t(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A number as the library reads it: without a fraction or an exponent a whole number (unsigned when
  // not negative), else a double rounded from the text.
  bool Number() {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !IsDigit(*at_)) return false;
    if (*at_ == '0') ++at_;
    else
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    const char* whole_end = at_;
    bool fraction_or_exponent = false;
    if (at_ != end_ && *at_ == '.') {
      fraction_or_exponent = true;
      ++at_;
      if (at_ == end_ || !IsDigit(*at_)) return false;
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      fraction_or_exponent = true;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !IsDigit(*at_)) return false;
      while (at_ != end_ && IsDigit(*at_)) ++at_;
    }
    if (!fraction_or_exponent) {
      const char* digits = start + (negative ? 1 : 0);
      if (size_t(whole_end - digits) > kMostDigits) return false;
      int64_t value = 0;
      for (const char* d = digits; d != whole_end; ++d) value = value * 10 + (*d - '0');
      return negative ? out_.number_integer(-value) : out_.number_unsigned(static_cast<uint64_t>(value));
    }
    double value = 0;
    const auto [stop, failed] = std::from_chars(start, at_, value);
    if (failed != std::errc() || stop != at_ || !std::isfinite(value)) return false;
    buffer_.assign(start, at_);
    return out_.number_float(value, buffer_);
  }

  const char* at_;
  const char* end_;
  Sax& out_;
  std::string buffer_;
};

}  // namespace engine::detail
