// Member readers for saved records: every check is explicit so no malformed value reaches a conversion
// that could throw or overflow.
#include "game/data/RecordJson.h"

#include <limits>

namespace {

// The pointer refers into the object, so it is valid only while that object lives unchanged; null
// means the member is absent, which the readers treat as success.
const RecordJson* Find(const RecordJson& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool Fail(std::string& error, const char* name, const char* expected) {
  error = std::string("member ") + name + " is not " + expected;
  return false;
}

// A JSON number that is a whole number within the 32-bit range.
bool ToInt32(const RecordJson& value, int32_t& out) {
  // Unsigned must be tested first, because the library also reports unsigned numbers as integers:
  // 18446744073709551615 read as int64_t would wrap to -1 and pass the range check below.
  if (value.is_number_unsigned()) {
    auto v = value.get<uint64_t>();
    if (v > uint64_t(std::numeric_limits<int32_t>::max())) return false;
    out = int32_t(v);
    return true;
  }
  if (value.is_number_integer()) {
    auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = int32_t(v);
    return true;
  }
  // Floating-point values are refused even when whole, so 3.0 fails where 3 succeeds.
  return false;
}

}  // namespace

bool ReadMember(const RecordJson& object, const char* name, bool& out, std::string& error) {
  const RecordJson* v = Find(object, name);
  if (!v) return true;
  if (!v->is_boolean()) return Fail(error, name, "true or false");
  out = v->get<bool>();
  return true;
}

bool ReadMember(const RecordJson& object, const char* name, int32_t& out, std::string& error) {
  const RecordJson* v = Find(object, name);
  if (!v) return true;
  // ToInt32 assigns only after its range check, so a failed read leaves the caller's value as it
  // was.
  if (!ToInt32(*v, out)) return Fail(error, name, "a 32-bit whole number");
  return true;
}

bool ReadMember(const RecordJson& object, const char* name, std::string& out, std::string& error) {
  const RecordJson* v = Find(object, name);
  if (!v) return true;
  if (!v->is_string()) return Fail(error, name, "a string");
  out = v->get<std::string>();
  return true;
}

bool ReadMember(const RecordJson& object, const char* name, std::vector<int32_t>& out, std::string& error) {
  const RecordJson* v = Find(object, name);
  if (!v) return true;
  if (!v->is_array()) return Fail(error, name, "an array of 32-bit whole numbers");
  // Items are gathered in a local list, so one bad item fails the whole member and leaves the
  // caller's list unchanged; on success the list is replaced, not appended to.
  std::vector<int32_t> list;
  list.reserve(v->size());
  for (const RecordJson& item : *v) {
    int32_t n = 0;
    if (!ToInt32(item, n)) return Fail(error, name, "an array of 32-bit whole numbers");
    list.push_back(n);
  }
  out = std::move(list);
  return true;
}

bool ExpectObject(const RecordJson& value, const std::string& what, std::string& error) {
  if (value.is_object()) return true;
  error = what + " is not a JSON object";
  return false;
}
