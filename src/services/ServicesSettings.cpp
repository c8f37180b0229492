// services.json: one table of fields, each with where it lives in the document, where it goes in the
// settings and what form it must have, so reading, overriding and checking share one list.
#include "services/ServicesSettings.h"

#include <cctype>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/JsonRead.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

namespace services {
namespace {

using Json = nlohmann::json;

// Returns "" when the text has the form, else why not (never quoting the value of a secret).
using TextRule = std::string (*)(std::string_view);

// Reports just the length found, because the message ends up in the log and the key is a secret.
// The cast to unsigned char is needed: std::isalnum is undefined for negative char values.
std::string SdkKeyRule(std::string_view v) {
  bool chars = true;
  for (char c : v) chars = chars && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
  if (v.size() == 86 && chars) return "";
  return "must be 86 letters, digits, '-' or '_' (found " + std::to_string(v.size()) + " characters)";
}

// Starts from the length test, so an empty or 15-character text fails even if its characters are
// right. Upper-case A to F is refused. Unit identifiers are not secrets, so the message may quote
// a clipped value.
std::string HexUnitRule(std::string_view v) {
  bool hex = v.size() == 16;
  for (char c : v) hex = hex && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
  return hex ? "" : "must be 16 lower-case hexadecimal digits, not \"" + engine::ClipForMessage(v, 40) + "\"";
}

// Accepts 1 to 200 characters; std::isgraph rejects spaces and control characters. The two address
// rules below reuse it for their own no-spaces check.
std::string UnitRule(std::string_view v) {
  bool printable = !v.empty() && v.size() <= 200;
  for (char c : v) printable = printable && std::isgraph(static_cast<unsigned char>(c));
  return printable ? "" : "must be printable text without spaces";
}

bool IsHttpAddress(std::string_view v) { return v.starts_with("http://") || v.starts_with("https://"); }

std::string OptionalAddressRule(std::string_view v) {
  if (v.empty() || (IsHttpAddress(v) && UnitRule(v).empty())) return "";
  return "must be empty or an http:// or https:// address without spaces";
}

std::string StorePageRule(std::string_view v) {
  if (UnitRule(v).empty() && v.find("://") != std::string_view::npos) return "";
  return "must be an address (scheme://...) without spaces";
}

// A text field of one section, reached through two member pointers.
template <auto Section, auto Field>
std::string& Member(ServicesSettings& s) {
  // The member pointers are template arguments, so each pair yields an ordinary function whose
  // address fits TextField::get; a capturing lambda would not convert to that pointer.
  return (s.*Section).*Field;
}

std::string& StorePage(ServicesSettings& s) { return s.store_page; }

// One row drives reading, override name checks and validation alike, so a new text field in an
// existing section needs a row here and a member in the settings struct. A new section must also
// be added to the section lists in ReadSection.
struct TextField {
  const char* section;  // "" for a field at the top of the document
  const char* name;
  // Returns a mutable reference: ReadSection writes through it, ValidateServicesSettings reads
  // through it.
  std::string& (*get)(ServicesSettings&);
  TextRule rule;
};

const std::vector<TextField>& TextFields() {
  using S = ServicesSettings;
  using M = MediationSettings;
  using A = AdManagerSettings;
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<TextField> fields = {
      {"mediation", "sdk_key", Member<&S::mediation, &M::sdk_key>, SdkKeyRule},
      {"mediation", "interstitial_unit", Member<&S::mediation, &M::interstitial_unit>, HexUnitRule},
      {"mediation", "rewarded_unit", Member<&S::mediation, &M::rewarded_unit>, HexUnitRule},
      {"mediation", "banner_unit", Member<&S::mediation, &M::banner_unit>, HexUnitRule},
      {"mediation", "mrec_unit", Member<&S::mediation, &M::mrec_unit>, HexUnitRule},
      {"admanager", "app_open_unit", Member<&S::admanager, &A::app_open_unit>, UnitRule},
      {"admanager", "interstitial_unit", Member<&S::admanager, &A::interstitial_unit>, UnitRule},
      {"admanager", "banner_unit", Member<&S::admanager, &A::banner_unit>, UnitRule},
      {"admanager", "native_unit", Member<&S::admanager, &A::native_unit>, UnitRule},
      {"remote_config", "address", Member<&S::remote_config, &RemoteConfigSettings::address>, OptionalAddressRule},
      {"", "store_page", StorePage, StorePageRule},
  };
  return fields;
}

// The two numbers of the remote configuration, each with its bounds.
struct NumberField {
  const char* name;
  double min, max;
};
// ReadSection tells the two numbers apart by address, taking whatever is not kTimeout as
// max_bytes. A third number would need its own branch there.
const NumberField kTimeout{"timeout_seconds", 0.1, 120};
const NumberField kMaxBytes{"max_bytes", 2, 16 * 1024 * 1024};

// Gives "mediation.sdk_key" for a sectioned field and plain "store_page" for a top-level one, the
// same spelling overrides use after their prefix.
std::string FieldName(const char* section, const char* name) {
  return *section ? std::string(section) + "." + name : std::string(name);
}

// Applies one "Services.a.b=value" override onto the document; a value that reads as a number is taken
// as one (and true or false as such in the "ads" section, whose switches are booleans), anything else
// as text.
std::string ApplyOverride(Json& doc, std::string_view path, const std::string& value) {
  const bool ads = path.starts_with("ads.");
  // Choosing the networks for a run replaces what the file says of them.
  if (path == "ads.networks" && doc.contains("ads") && doc["ads"].is_object())
    for (const char* key : {"mediation", "admanager", "resume_seconds"}) doc["ads"].erase(key);
  Json* at = &doc;
  size_t start = 0;
  while (true) {
    size_t dot = path.find('.', start);
    std::string part(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (part.empty()) return "an empty part in the setting name";
    if (!at->is_object()) *at = Json::object();
    if (dot == std::string_view::npos) {
      std::string error;
      std::optional<Json> parsed = engine::ParseJsonBounded<Json>(value, error);
      (*at)[part] = parsed && (parsed->is_number() || (ads && parsed->is_boolean())) ? *parsed : Json(value);
      return "";
    }
    at = &(*at)[part];
    start = dot + 1;
  }
}

// `overridden`: the fields a "--set Services.<field>" gave, whose problems are the setting's, not the file's.
void ReadSection(const Json& doc, ServicesSettingsRead& out, const std::string& source,
                 const std::set<std::string>& overridden) {
  auto error = [&](const std::string& field, const std::string& why) {
    if (overridden.contains(field))
      out.errors.push_back("--set " + std::string(kServicesSettingPrefix) + field + ": " + why);
    else out.errors.push_back(source + ": " + field + ": " + why);
  };
  // Unknown members are errors, so a misspelt field never goes unnoticed.
  for (auto& [key, value] : doc.items()) {
    if (key == "ads") continue;  // read below, by its own rules
    bool known = key == "remote_config";
    for (const TextField& f : TextFields()) known = known || key == (*f.section ? f.section : f.name);
    if (!known) error(key, "unknown field");
    if (known && key != "store_page" && !value.is_object()) error(key, "must be an object");
  }
  for (const char* section : {"mediation", "admanager", "remote_config"}) {
    if (!doc.contains(section) || !doc[section].is_object()) continue;
    for (auto& [key, value] : doc[section].items()) {
      bool known = std::string_view(section) == "remote_config" && (key == kTimeout.name || key == kMaxBytes.name);
      for (const TextField& f : TextFields())
        known = known || (f.section == std::string_view(section) && key == f.name);
      if (!known) error(std::string(section) + "." + key, "unknown field");
    }
  }
  // A section that is absent or not an object is one line, not one per field.
  for (const char* section : {"mediation", "admanager", "remote_config"})
    if (!doc.contains(section)) error(section, "missing");
  for (const TextField& f : TextFields()) {
    const std::string name = FieldName(f.section, f.name);
    const Json& holder = *f.section ? doc.value(f.section, Json()) : doc;
    if (!holder.is_object()) continue;
    if (!holder.contains(f.name)) {
      error(name, "missing");
      continue;
    }
    const Json& value = holder[f.name];
    if (!value.is_string()) {
      error(name, "must be text");
      continue;
    }
    f.get(out.settings) = value.get<std::string>();
    if (std::string why = f.rule(value.get<std::string>()); !why.empty()) error(name, why);
  }
  if (doc.contains("ads"))
    if (std::string why = ApplyAdsChange(doc["ads"], out.settings.ads); !why.empty()) error("ads", why);
  const Json remote = doc.value("remote_config", Json::object());
  for (const NumberField* f : {&kTimeout, &kMaxBytes}) {
    if (!remote.is_object() || !remote.contains(f->name)) continue;  // optional, with defaults
    const Json& v = remote[f->name];
    const double n = v.is_number() ? v.get<double>() : NAN;
    if (!(n >= f->min && n <= f->max)) {
      std::ostringstream why;
      why << "must be a number from " << f->min << " to " << f->max;
      error(std::string("remote_config.") + f->name, why.str());
      continue;
    }
    if (f == &kTimeout) out.settings.remote_config.timeout_seconds = n;
    else out.settings.remote_config.max_bytes = size_t(n);
  }
}

}  // namespace

// An 86-character key starting with "AbCd" becomes "AbCd... (86 characters)".
std::string MaskSecret(std::string_view secret) {
  return std::string(secret.substr(0, 4)) + "... (" + std::to_string(secret.size()) + " characters)";
}

std::vector<std::string> ValidateServicesSettings(const ServicesSettings& settings, std::string_view source) {
  std::vector<std::string> errors;
  // The getters take a mutable reference, so the rules run over a copy of the const settings.
  ServicesSettings copy = settings;
  for (const TextField& f : TextFields())
    if (std::string why = f.rule(f.get(copy)); !why.empty())
      errors.push_back(std::string(source) + ": " + FieldName(f.section, f.name) + ": " + why);
  return errors;
}

bool IsServicesField(std::string_view name) {
  if (name.starts_with("ads.")) return IsAdsField(name.substr(4));
  for (const TextField& f : TextFields())
    if (name == FieldName(f.section, f.name)) return true;
  for (const NumberField* f : {&kTimeout, &kMaxBytes})
    if (name == FieldName("remote_config", f->name)) return true;
  return false;
}

ServicesSettingsRead ReadServicesSettings(const std::filesystem::path& file, const engine::Settings& overrides) {
  ServicesSettingsRead out;
  const std::string source = file.string();
  // A settings file is a few kilobytes; one that is endless, huge or not a file is refused by name.
  const engine::FileRead read = engine::ReadFileBounded(file, engine::kLargestSettings);
  out.found = !read.missing();
  if (!read.ok()) {
    out.errors.push_back(read.missing() ? source + ": cannot be read" : read.error);
    return out;
  }
  std::string parse_error;
  std::optional<Json> doc = engine::ParseJsonBounded<Json>(read.bytes, parse_error);
  if (!doc) {
    out.errors.push_back(source + ": " + parse_error);
    return out;
  }
  if (!doc->is_object()) {
    out.errors.push_back(source + ": must be a JSON object");
    return out;
  }
  // The choice of networks first: the run's other overrides refine what it chose.
  std::set<std::string> overridden;
  for (const bool choice : {true, false})
    for (auto& [key, value] : overrides.values()) {
      if (!std::string_view(key).starts_with(kServicesSettingPrefix)) continue;
      const std::string field = key.substr(kServicesSettingPrefix.size());
      if ((field == "ads.networks") != choice) continue;
      if (std::string why = ApplyOverride(*doc, field, value); !why.empty())
        out.errors.push_back("--set " + key + ": " + why);
      else overridden.insert(field);
    }
  ReadSection(*doc, out, source, overridden);
  return out;
}

}  // namespace services
