// Fuzzes reading a record back from the preference store: the stored string is Base64 of JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view stored(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<RecordJson> json = FromPreferenceForm(stored, error);
  if (!json) {
    if (error.empty()) fuzz::Fail();
    return 0;
  }
  fuzz::CheckRecords(*json);
  return 0;
}
