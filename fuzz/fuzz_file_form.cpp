// Fuzzes reading a record back from a save file: the bytes are JSON scrambled with the device key.
// The first input byte picks the key's length (0..16, zero being the empty-identifier case).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzChecks.h"

namespace {
constexpr std::string_view kKey = "fuzz-device-0123";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view key = kKey.substr(0, data[0] % (kKey.size() + 1));
  std::vector<uint8_t> bytes(data + 1, data + size);
  std::string error;
  std::optional<RecordJson> json = FromFileForm(bytes, key, error);
  if (!json) {
    if (error.empty()) fuzz::Fail();
    return 0;
  }
  fuzz::CheckRecords(*json);
  return 0;
}
