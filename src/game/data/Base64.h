// Standard Base64 (RFC 4648 alphabet with "=" padding): the preference-store form of a saved record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Base64 text of the bytes, padded with "=" to a multiple of four characters.
std::string Base64Encode(std::span<const uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);

// The bytes of a padded Base64 text; nothing when the text has a character outside the alphabet, a
// length that is not a multiple of four, or padding anywhere but at the end.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
