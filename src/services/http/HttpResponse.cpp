// The parts of an answer every platform's client shares.
#include <cctype>

#include "services/http/HttpClient.h"

namespace services {

std::string_view HttpFailureName(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::None: return "none";
    case HttpFailure::BadRequest: return "bad request";
    case HttpFailure::ConnectFailed: return "connect failed";
    case HttpFailure::Timeout: return "timeout";
    case HttpFailure::TooLarge: return "too large";
    case HttpFailure::Other: return "transport error";
  }
  // Reached only by a value outside the enumerators.
  return "transport error";
}

// Only the wanted name is lowered, since the stored keys are expected in lower case already:
// "Content-Type" is looked up as "content-type". When a name repeats, the earliest one wins; an
// empty value still counts as found.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  std::string wanted(name);
  for (char& c : wanted) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [key, value] : headers)
    if (key == wanted) return value;
  return std::nullopt;
}

}  // namespace services
