// The scramble of save files: each byte XOR the key's byte at the same position modulo the key length.
// Applying it twice restores the data, so the same routine unscrambles.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Scrambles (or unscrambles) the bytes in place with the key's UTF-8 bytes. An empty key leaves the
// data unchanged; callers make sure they never pass one (see DataManager::ScrambleKey).
void XorWithKey(std::span<uint8_t> data, std::string_view key);
