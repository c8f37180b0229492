// The XOR scramble of save files.
#include "game/data/SimpleEncrypt.h"

void XorWithKey(std::span<uint8_t> data, std::string_view key) {
  if (key.empty()) return;  // a key of length zero cannot be applied; never divide by it
  size_t k = 0;
  for (uint8_t& byte : data) {
    byte ^= static_cast<uint8_t>(key[k]);
    if (++k == key.size()) k = 0;
  }
}
