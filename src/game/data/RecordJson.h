// Reading and writing the JSON members of saved records. The reader takes what the writer produces and
// tolerates missing members (they keep their defaults) and extra members (ignored); a member with the
// wrong kind of value is an error, so a damaged record is never half-read silently.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Saved records keep their members in declaration order.
using RecordJson = nlohmann::ordered_json;

// Reads the member `name` of `object` into `out` when it is there. A missing member leaves `out` as it
// was; a member of the wrong kind returns false with `error` naming it.
bool ReadMember(const RecordJson& object, const char* name, bool& out, std::string& error);
// As above for a whole number within the 32-bit range.
bool ReadMember(const RecordJson& object, const char* name, int32_t& out, std::string& error);
bool ReadMember(const RecordJson& object, const char* name, std::string& out, std::string& error);
// As above for an array of whole numbers within the 32-bit range.
bool ReadMember(const RecordJson& object, const char* name, std::vector<int32_t>& out, std::string& error);

// False, with `error` set, unless the value is a JSON object; `what` names it in the message.
bool ExpectObject(const RecordJson& value, const std::string& what, std::string& error);
