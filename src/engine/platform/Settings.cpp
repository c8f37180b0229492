// Parsing and binding of designer setting overrides.
#include "engine/platform/Settings.h"

#include <set>

#include "engine/core/Component.h"
#include "engine/core/JsonRead.h"

namespace engine {
namespace {

// Collects the names of a component's designer fields, so a mistyped override is reported.
class FieldNames final : public FieldVisitor {
 public:
  std::set<std::string, std::less<>> names;
  void Visit(std::string_view n, bool&) override { Add(n); }
  void Visit(std::string_view n, int&) override { Add(n); }
  void Visit(std::string_view n, int64_t&) override { Add(n); }
  void Visit(std::string_view n, float&) override { Add(n); }
  void Visit(std::string_view n, double&) override { Add(n); }
  void Visit(std::string_view n, std::string&) override { Add(n); }
  void Visit(std::string_view n, Vec2&) override { Add(n); }
  void Visit(std::string_view n, Vec3&) override { Add(n); }
  void Visit(std::string_view n, Color&) override { Add(n); }
  void VisitRef(std::string_view n, RefField&) override { Add(n); }
  void VisitRefList(std::string_view n, RefListField&) override { Add(n); }
  void VisitJson(std::string_view n, JsonField&) override { Add(n); }
  void VisitRecords(std::string_view n, RecordListField&) override { Add(n); }

 private:
  void Add(std::string_view n) { names.emplace(n); }
};

// Lookup handed to BindFields for reference fields. It answers null whatever is asked, so no
// override value resolves to an object.
Object* NoReferences(std::string_view, const Json&) { return nullptr; }

// Binds one field; a value that reads as JSON but does not fit is tried once more as plain text, so
// "Class.title=123" still sets a text field.
std::vector<std::string> BindOne(Component& component, const std::string& field, const std::string& value) {
  std::string unused;
  std::optional<Json> read = ParseJsonBounded<Json>(value, unused);
  // Text that is not JSON, such as File in "DataManager.SaveType=File", is wrapped as a JSON
  // string. Failing to parse is no error here, so the parser's message is dropped.
  if (!read) return BindFields(component, Json{{field, value}}, NoReferences);
  const Json& parsed = *read;
  std::vector<std::string> errors = BindFields(component, Json{{field, parsed}}, NoReferences);
  // A JSON string is not retried: its raw text still has the quotes, which would end up in the
  // field.
  if (errors.empty() || parsed.is_string()) return errors;
  // When the retry fails too, the caller gets the errors of the first attempt, which saw the value
  // as JSON.
  if (BindFields(component, Json{{field, value}}, NoReferences).empty()) return {};
  return errors;
}

}  // namespace

bool Settings::Parse(std::string_view assignment) {
  // The first '=' splits, so "A.b=x=y" stores "x=y" under "A.b". An empty value is accepted, and a
  // repeated key replaces the earlier value.
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  Set(std::string(assignment.substr(0, eq)), std::string(assignment.substr(eq + 1)));
  return true;
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

std::vector<std::string> Settings::ApplyTo(Component& component) const {
  std::vector<std::string> errors;
  if (values_.empty()) return errors;
  std::string_view full = component.TypeName();
  // "Framework.AudioManager" gives "AudioManager"; a name without a '.' gives itself.
  std::string_view shortname = full.substr(full.rfind('.') == std::string_view::npos ? 0 : full.rfind('.') + 1);
  FieldNames fields;
  bool listed = false;
  // Runs in key order. If the short and the full class name both set one field, both are bound and
  // the later key wins.
  for (auto& [key, value] : values_) {
    // The last '.' splits, because class names may contain dots themselves:
    // "Framework.AudioManager.volume" is field "volume" of "Framework.AudioManager".
    size_t dot = key.rfind('.');
    if (dot == std::string::npos) continue;
    std::string_view cls = std::string_view(key).substr(0, dot);
    if (cls != full && cls != shortname) continue;
    // The field names are gathered at the first matching override and reused for the rest.
    if (!listed) {
      component.Fields(fields);
      listed = true;
    }
    std::string field = key.substr(dot + 1);
    if (!fields.names.contains(field)) {
      errors.push_back(std::string(full) + "." + field + ": no such field");
      continue;
    }
    for (auto& e : BindOne(component, field, value)) errors.push_back(std::string(full) + "." + e);
  }
  return errors;
}

}  // namespace engine
