// Encoding and decoding of the stored forms. Decoding never throws: every failure becomes an error text
// that the data manager logs under the record's key.
#include "game/data/SaveForms.h"

#include "engine/core/JsonRead.h"
#include "game/data/Base64.h"
#include "game/data/SimpleEncrypt.h"

std::string CompactJson(const RecordJson& json) {
  return json.dump(-1, ' ', false, RecordJson::error_handler_t::replace);
}

std::string ToPreferenceForm(std::string_view json_text) { return Base64Encode(json_text); }

std::vector<uint8_t> ToFileForm(std::string_view json_text, std::string_view scramble_key) {
  std::vector<uint8_t> bytes(json_text.begin(), json_text.end());
  XorWithKey(bytes, scramble_key);
  return bytes;
}

std::optional<RecordJson> ParseRecordText(std::span<const uint8_t> utf8, std::string& error) {
  if (utf8.empty()) {
    error = "the stored value is empty";
    return std::nullopt;
  }
  // Malformed text, bad UTF-8 and nesting deeper than any record are all "not valid JSON".
  std::string why;
  std::optional<RecordJson> json = engine::ParseJsonBounded<RecordJson>(
      std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), why);
  if (!json) {
    error = "the stored text is not valid JSON";
    return std::nullopt;
  }
  if (!json->is_object()) {
    error = "the stored JSON is not an object";
    return std::nullopt;
  }
  return json;
}

std::optional<RecordJson> FromPreferenceForm(std::string_view stored, std::string& error) {
  if (stored.empty()) {
    error = "the stored value is empty";
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = Base64Decode(stored);
  if (!bytes) {
    error = "the stored value is not valid Base64";
    return std::nullopt;
  }
  return ParseRecordText(*bytes, error);
}

std::optional<RecordJson> FromFileForm(std::vector<uint8_t> bytes, std::string_view scramble_key, std::string& error) {
  XorWithKey(bytes, scramble_key);
  return ParseRecordText(bytes, error);
}
