// The stored forms of a record: compact JSON text (UTF-8, no byte-order mark), its Base64 for the
// preference store, and its scrambled bytes for a save file; with the way back from each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/RecordJson.h"

// One object, members in declaration order, no spaces; text that is not valid UTF-8 is replaced.
std::string CompactJson(const RecordJson& json);

// The preference-store form: Base64 of the JSON text.
std::string ToPreferenceForm(std::string_view json_text);
// The file form: the JSON text's bytes scrambled with the key.
std::vector<uint8_t> ToFileForm(std::string_view json_text, std::string_view scramble_key);

// The JSON object in a preference value; nothing, with `error` saying why, when it is empty, not
// Base64, not UTF-8 JSON or not an object.
std::optional<RecordJson> FromPreferenceForm(std::string_view stored, std::string& error);
// The JSON object in a file's bytes; nothing, with `error` saying why, when they are empty or do not
// unscramble to UTF-8 JSON of an object (a damaged file, or one scrambled on another device).
std::optional<RecordJson> FromFileForm(std::vector<uint8_t> bytes, std::string_view scramble_key, std::string& error);
// The JSON object in UTF-8 text; nothing, with `error` saying why, otherwise.
std::optional<RecordJson> ParseRecordText(std::span<const uint8_t> utf8, std::string& error);

// The record of type T in a JSON object; nothing, with `error` set, when it does not fit.
template <class T>
std::optional<T> RecordFromJson(const RecordJson& json, std::string& error) {
  T record{};
  if (!ReadRecord(json, record, error)) return std::nullopt;
  return record;
}
