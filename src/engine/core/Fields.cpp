/*
 * Copies, dumps and binds a component's fields by passing different visitors to its Fields method.
 * Copying is positional: Reader flattens the values into a list and Writer takes them back in the
 * same order, so both components must list their fields alike. Dumping and binding go by field
 * name, through a JSON object. Binder leaves a field alone when its name is absent, and gathers
 * problems instead of stopping at the first, so one bad value does not keep the other fields from
 * being bound.
 */
#include "engine/core/Fields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Node.h"
#include "engine/core/NodeActions.h"

namespace engine {

// The type is tested first because get<double>() throws on a non-number. The limit is about
// 3.4e38, so 1e39 is refused although a double holds it.
bool FitsFloat(const Json& j) {
  return j.is_number() && std::isfinite(j.get<double>()) &&
         std::fabs(j.get<double>()) <= std::numeric_limits<float>::max();
}

// Both bounds are inclusive: with low 2 and high 3, lists of two or three numbers pass. One item
// that is no number or does not fit fails the whole list.
bool FloatList(const Json& j, size_t low, size_t high) {
  if (!j.is_array() || j.size() < low || j.size() > high) return false;
  return std::all_of(j.begin(), j.end(), [](const Json& item) { return FitsFloat(item); });
}

// These pairs are what lets the JSON library assign a vector or colour to a Json and read one back
// with get<T>(). The readers use at(), which throws on a list that is too short; Binder checks the
// length before it gets here.
void to_json(Json& j, const Vec2& v) { j = Json::array({v.x, v.y}); }
void from_json(const Json& j, Vec2& v) { v = {j.at(0).get<float>(), j.at(1).get<float>()}; }
void to_json(Json& j, const Vec3& v) { j = Json::array({v.x, v.y, v.z}); }
void from_json(const Json& j, Vec3& v) {
  // A third number is optional: [1, 2] reads as (1, 2, 0).
  v = {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0.0f};
}
void to_json(Json& j, const Color& c) { j = Json::array({c.r, c.g, c.b, c.a}); }
void from_json(const Json& j, Color& c) {
  // Alpha is optional and defaults to opaque: [1, 0, 0] reads as (1, 0, 0, 1).
  c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

namespace {

// The number of records in a list; the records' own fields follow it in the flat list.
struct RecordCount {
  size_t n = 0;
};

using Value = std::variant<bool, int, int64_t, float, double, std::string, Vec2, Vec3, Color, Object*,
                           std::vector<Object*>, Json, std::vector<NodeAction>, RecordCount>;

// Reads every field of a component into a flat list, in declaration order.
class Reader final : public FieldVisitor {
 public:
  // Holds no names, only positions, so each entry must be taken by the matching Visit of Writer.
  // References are kept as plain pointers, which is enough only while the objects live; CopyFields
  // uses the list up at once.
  std::vector<Value> values;
  void Visit(std::string_view, bool& v) override { values.emplace_back(v); }
  void Visit(std::string_view, int& v) override { values.emplace_back(v); }
  void Visit(std::string_view, int64_t& v) override { values.emplace_back(v); }
  void Visit(std::string_view, float& v) override { values.emplace_back(v); }
  void Visit(std::string_view, double& v) override { values.emplace_back(v); }
  void Visit(std::string_view, std::string& v) override { values.emplace_back(v); }
  void Visit(std::string_view, Vec2& v) override { values.emplace_back(v); }
  void Visit(std::string_view, Vec3& v) override { values.emplace_back(v); }
  void Visit(std::string_view, Color& v) override { values.emplace_back(v); }
  void VisitRef(std::string_view, RefField& r) override { values.emplace_back(r.Get()); }
  void VisitRefList(std::string_view, RefListField& l) override {
    std::vector<Object*> list;
    // Null entries are kept, so the copy has the same length and indices as the source.
    for (size_t i = 0; i < l.Size(); ++i) list.push_back(l.Get(i));
    values.emplace_back(std::move(list));
  }
  void VisitJson(std::string_view, JsonField& f) override { values.emplace_back(f.Get()); }
  void VisitActions(std::string_view, NodeActions& a) override { values.emplace_back(a.calls); }
  void VisitRecords(std::string_view, RecordListField& l) override {
    // The count goes ahead of the items so that Writer knows how many to read. Two records of
    // three plain fields each take seven entries: the count, then six values.
    values.emplace_back(RecordCount{l.Size()});
    for (size_t i = 0; i < l.Size(); ++i) l.VisitItem(i, *this);
  }
};

// Writes the list back onto a component of the same class, remapping references.
class Writer final : public FieldVisitor {
 public:
  // Keeps references to both arguments, which must outlive it. Values are moved out of the list as
  // they are taken, so one list serves one Writer.
  Writer(std::vector<Value>& values, const std::function<Object*(Object*)>& remap) : values_(values), remap_(remap) {}
  void Visit(std::string_view, bool& v) override { Take(v); }
  void Visit(std::string_view, int& v) override { Take(v); }
  void Visit(std::string_view, int64_t& v) override { Take(v); }
  void Visit(std::string_view, float& v) override { Take(v); }
  void Visit(std::string_view, double& v) override { Take(v); }
  void Visit(std::string_view, std::string& v) override { Take(v); }
  void Visit(std::string_view, Vec2& v) override { Take(v); }
  void Visit(std::string_view, Vec3& v) override { Take(v); }
  void Visit(std::string_view, Color& v) override { Take(v); }
  void VisitRef(std::string_view, RefField& r) override {
    Object* o = nullptr;
    // A null source clears the target's reference without asking remap_, which is called with real
    // objects only.
    if (Take(o)) r.Set(o ? remap_(o) : nullptr);
  }
  void VisitRefList(std::string_view, RefListField& l) override {
    std::vector<Object*> list;
    if (!Take(list)) return;
    // The target takes the source's length first, so that every index set below exists.
    l.Resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) l.Set(i, list[i] ? remap_(list[i]) : nullptr);
  }
  void VisitJson(std::string_view, JsonField& f) override {
    Json j;
    if (Take(j)) f.Set(j);
  }
  void VisitActions(std::string_view, NodeActions& a) override {
    std::vector<NodeAction> calls;
    if (!Take(calls)) return;
    for (NodeAction& call : calls)
      if (Node* n = call.node.get()) call.node = dynamic_cast<Node*>(remap_(n));
    a.calls = std::move(calls);
  }
  void VisitRecords(std::string_view, RecordListField& l) override {
    RecordCount count;
    if (!Take(count)) return;
    // Sized before the items are visited; each item then takes its own fields from the same list,
    // with next_ running on through the records.
    l.Resize(count.n);
    for (size_t i = 0; i < count.n; ++i) l.VisitItem(i, *this);
  }

 private:
  template <class T>
  bool Take(T& out) {
    if (next_ >= values_.size()) return false;
    // The position moves on even when the type does not match, so one mismatch loses that field
    // alone and the later ones still line up. The field keeps its value then, as it does when the
    // list has run out.
    if (auto* v = std::get_if<T>(&values_[next_++])) {
      out = std::move(*v);
      return true;
    }
    return false;
  }
  std::vector<Value>& values_;
  const std::function<Object*(Object*)>& remap_;
  size_t next_ = 0;
};

// Writes a node as its path and a component as its node's path plus its class name, the two shapes
// Binder::Resolve accepts. A component without a node gets an empty path; an object of another
// kind becomes null.
Json RefToJson(Object* o) {
  if (!o) return nullptr;
  if (auto* n = dynamic_cast<Node*>(o)) return n->Path();
  if (auto* c = dynamic_cast<Component*>(o))
    return Json{{"node", c->node() ? c->node()->Path() : ""}, {"type", std::string(c->TypeName())}};
  return nullptr;
}

class Dumper final : public FieldVisitor {
 public:
  // Starts as an object, so a component without fields dumps as {} and not as null.
  Json out = Json::object();
  void Visit(std::string_view n, bool& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, int& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, int64_t& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, float& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, double& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, std::string& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, Vec2& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, Vec3& v) override { out[std::string(n)] = v; }
  void Visit(std::string_view n, Color& v) override { out[std::string(n)] = v; }
  void VisitRef(std::string_view n, RefField& r) override { out[std::string(n)] = RefToJson(r.Get()); }
  void VisitRefList(std::string_view n, RefListField& l) override {
    Json list = Json::array();
    for (size_t i = 0; i < l.Size(); ++i) list.push_back(RefToJson(l.Get(i)));
    out[std::string(n)] = std::move(list);
  }
  void VisitJson(std::string_view n, JsonField& f) override { out[std::string(n)] = f.Get(); }
  void VisitActions(std::string_view n, NodeActions& a) override {
    Json list = Json::array();
    for (const NodeAction& call : a.calls) {
      Json entry{{"node", RefToJson(call.node.get())}, {"action", call.action}};
      // Left out when null; ReadCall reads a missing argument as null, so nothing is lost.
      if (!call.argument.is_null()) entry["argument"] = call.argument;
      list.push_back(std::move(entry));
    }
    out[std::string(n)] = std::move(list);
  }
  void VisitRecords(std::string_view n, RecordListField& l) override {
    Json list = Json::array();
    for (size_t i = 0; i < l.Size(); ++i) {
      // Each record gets a Dumper of its own, because records repeat the same field names and
      // would overwrite each other in one object.
      Dumper item;
      l.VisitItem(i, item);
      list.push_back(std::move(item.out));
    }
    out[std::string(n)] = std::move(list);
  }
};

// The part of an exception's message worth showing: nlohmann's "[json.exception.type_error.302] "
// prefix is dropped.
std::string Reason(const std::exception& e) {
  // A view into the exception's own text, so the result is copied out before returning. A message
  // without the prefix, or without its closing bracket, comes back whole.
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

std::string Got(const Json& j) { return ", got " + ClipForMessage(j.dump()); }

bool NumbersOf(const Json& j, size_t low, size_t high) { return FloatList(j, low, high); }

// The first number with a fraction or exponent anywhere in `j` that no float holds, or null.
const Json* FloatBeyondRange(const Json& j) {
  // Whole numbers are passed over: even the largest 64-bit one, about 1.8e19, is far inside a
  // float's range. The pointer returned leads into `j` and is good only as long as `j` is.
  if (j.is_number_float()) return FitsFloat(j) ? nullptr : &j;
  if (j.is_structured())
    for (const Json& item : j)
      if (const Json* big = FloatBeyondRange(item)) return big;
  return nullptr;
}

// Why `j` does not fit a field of type T, or "" when it does.
template <class T>
std::string Misfit(const Json& j) {
  if constexpr (std::is_same_v<T, bool>) {
    return j.is_boolean() ? "" : "expected true or false" + Got(j);
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t>) {
    // The JSON type decides, not the value: 3.0 is stored as a floating-point number and is
    // refused here.
    if (!j.is_number_integer()) return "expected a whole number" + Got(j);
    // Unsigned and signed numbers are compared apart, since a large unsigned one would turn
    // negative as int64_t. For an int field 3000000000 is above 2147483647 and is out of range.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<T>::max()))
      return "out of range" + Got(j);
    if (!j.is_number_unsigned() && (j.get<int64_t>() < int64_t(std::numeric_limits<T>::min()) ||
                                    j.get<int64_t>() > int64_t(std::numeric_limits<T>::max())))
      return "out of range" + Got(j);
    return "";
  } else if constexpr (std::is_same_v<T, float>) {
    if (!j.is_number()) return "expected a number" + Got(j);
    return FitsFloat(j) ? "" : "out of range" + Got(j);
  } else if constexpr (std::is_same_v<T, double>) {
    // No range check, unlike float: the library's numbers are at most doubles themselves.
    return j.is_number() ? "" : "expected a number" + Got(j);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return j.is_string() ? "" : "expected a text" + Got(j);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return NumbersOf(j, 2, 2) ? "" : "expected [x, y]" + Got(j);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return NumbersOf(j, 2, 3) ? "" : "expected [x, y] or [x, y, z]" + Got(j);
  } else {
    // Stops the build when a new field type is added without a branch of its own, instead of
    // checking it as a colour.
    static_assert(std::is_same_v<T, Color>);
    return NumbersOf(j, 3, 4) ? "" : "expected [r, g, b] or [r, g, b, a]" + Got(j);
  }
}

class Binder final : public FieldVisitor {
 public:
  // Both arguments are kept by reference and must outlive the Binder.
  Binder(const Json& values, const BindOptions& options) : values_(values), options_(options) {}
  std::vector<FieldProblem> problems;
  std::vector<std::string> seen;  // every field name the component listed

  void Visit(std::string_view n, bool& v) override { Read(n, v); }
  void Visit(std::string_view n, int& v) override { Read(n, v); }
  void Visit(std::string_view n, int64_t& v) override { Read(n, v); }
  void Visit(std::string_view n, float& v) override { Read(n, v); }
  void Visit(std::string_view n, double& v) override { Read(n, v); }
  void Visit(std::string_view n, std::string& v) override { Read(n, v); }
  void Visit(std::string_view n, Vec2& v) override { Read(n, v); }
  void Visit(std::string_view n, Vec3& v) override { Read(n, v); }
  void Visit(std::string_view n, Color& v) override { Read(n, v); }
  void VisitResource(std::string_view n, std::string& path, std::type_index type) override {
    // An empty path means no resource and is not checked. The path is stored before the check, so
    // a path that fails it is reported but stays in the field.
    if (!Read(n, path) || path.empty() || !options_.check_resource) return;
    if (std::string why = options_.check_resource(path, type); !why.empty()) Problem(n, why);
  }
  void VisitRef(std::string_view n, RefField& r) override {
    const Json* j = Member(n);
    if (!j) return;
    // Set answers whether the object suits the field, and Bind relies on that to try candidates in
    // turn.
    std::string why = Bind(*j, r.TargetName(), [&r](Object* o) { return r.Set(o); });
    if (!why.empty()) Problem(n, why);
  }
  void VisitRefList(std::string_view n, RefListField& l) override {
    const Json* j = Member(n);
    if (!j) return;
    if (!j->is_array()) return Problem(n, "expected a list of references" + Got(*j));
    // The list takes the length of the JSON list, bad items included, so indices agree. A third
    // item that fails is reported as "<list>/2" and the others are still bound.
    l.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      std::string why = Bind((*j)[i], l.TargetName(), [&l, i](Object* o) { return l.Set(i, o); });
      if (!why.empty()) Problem(std::string(n) + "/" + std::to_string(i), why);
    }
  }
  void VisitJson(std::string_view n, JsonField& f) override {
    const Json* j = Member(n);
    if (!j) return;
    // Lists and records of the value types hold floats; no designer value needs a larger number.
    if (const Json* big = FloatBeyondRange(*j)) return Problem(n, "out of range" + Got(*big));
    // A value type's own reader may throw; that becomes a problem of this field, and the visit
    // goes on to the next.
    try {
      f.Set(*j);
    } catch (const std::exception& e) {
      Problem(n, Reason(e));
    }
  }
  void VisitActions(std::string_view n, NodeActions& actions) override {
    const Json* j = Member(n);
    if (!j) return;
    if (!j->is_array()) return Problem(n, "expected a list of calls" + Got(*j));
    std::vector<NodeAction> calls;
    for (size_t i = 0; i < j->size(); ++i) {
      const std::string where = std::string(n) + "/" + std::to_string(i);
      std::string why = ReadCall((*j)[i], calls);
      if (!why.empty()) Problem(where, why);
    }
    // Replaces the old calls even if some items failed. Bad calls are left out, so of three items
    // with a bad second one, two calls remain and the problem is named "<list>/1".
    actions.calls = std::move(calls);
  }
  // Each record binds like a component: its problems are named "<list>/<i>/<field>".
  void VisitRecords(std::string_view n, RecordListField& l) override {
    const Json* j = Member(n);
    if (!j) return;
    if (!j->is_array()) return Problem(n, "expected a list of records" + Got(*j));
    l.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      const std::string where = std::string(n) + "/" + std::to_string(i);
      const Json& item = (*j)[i];
      if (!item.is_object()) {
        Problem(where, "expected a record (an object of fields)" + Got(item));
        // The record keeps its place in the list, with no field of it bound.
        continue;
      }
      // A Binder of its own looks names up in this record and keeps its own `seen`, so a field of
      // the component does not pass as a known field of the record.
      Binder nested(item, options_);
      l.VisitItem(i, nested);
      for (FieldProblem& p : nested.problems) problems.push_back({where + "/" + p.field, std::move(p.reason)});
      if (options_.reject_unknown)
        for (const auto& member : item.items())
          if (std::find(nested.seen.begin(), nested.seen.end(), member.key()) == nested.seen.end())
            Problem(where + "/" + member.key(), "unknown field of the record");
    }
  }

 private:
  const Json* Member(std::string_view n) {
    // Noted even when the JSON lacks the field: `seen` is the set of names the component knows,
    // which the unknown-field check compares against. A null result tells the caller to leave the
    // field alone.
    seen.emplace_back(n);
    if (!values_.is_object()) return nullptr;
    auto it = values_.find(std::string(n));
    return it == values_.end() ? nullptr : &*it;
  }
  void Problem(std::string_view field, std::string reason) {
    problems.push_back({std::string(field), std::move(reason)});
  }

  // The object `ref` names, or null with the reason; `type` is the class named by an object ref.
  Object* Resolve(const Json& ref, std::string& why, std::string& type) {
    std::string path;
    // Takes a text path, or an object with "node" and at most a "type", both texts. The size test
    // refuses further keys, so a misspelled "type" is reported and not ignored.
    if (ref.is_string()) {
      path = ref.get<std::string>();
    } else if (ref.is_object() && ref.contains("node") && ref["node"].is_string() &&
               (ref.size() == 1 || (ref.size() == 2 && ref.contains("type") && ref["type"].is_string()))) {
      path = ref["node"].get<std::string>();
      if (ref.contains("type")) type = ref["type"].get<std::string>();
    } else {
      why = "expected a node path or {\"node\": path, \"type\": class}" + Got(ref);
      return nullptr;
    }
    // An empty path, or options without a resolver, ends in the same "no node" reason as a path
    // that leads nowhere.
    Object* o = path.empty() || !options_.resolve ? nullptr : options_.resolve(path, ref);
    if (!o) why = "no node '" + ClipForMessage(path) + "'";
    return o;
  }

  // Points a reference at what `ref` names through `set`; the reason when it cannot.
  template <class Set>
  std::string Bind(const Json& ref, std::string_view target, Set set) {
    // An explicit null clears the reference and counts as success, while a missing field leaves it
    // unchanged.
    if (ref.is_null()) return set(nullptr), "";
    std::string why, type;
    Object* o = Resolve(ref, why, type);
    if (!o) return why;
    auto* node = dynamic_cast<Node*>(o);
    const std::string where =
        "'" + ClipForMessage(node ? node->Path() : std::string(ref.is_string() ? ref.get<std::string>() : "")) + "'";
    // With a class given, the first live component of exactly that name is the only candidate: if
    // the field refuses it, the reason says so and no other component is tried.
    if (!type.empty()) {
      if (node)
        for (auto& c : node->components())
          if (c->IsAlive() && c->TypeName() == type)
            return set(c.get()) ? "" : type + " at " + where + " is not a " + std::string(target);
      return where + " has no " + ClipForMessage(type);
    }
    // Without a class, the object itself is offered first, then the node's live components in
    // order. The first one accepted is stored, so a node with two suitable components gives the
    // earlier one; naming the class picks by class instead.
    if (set(o)) return "";
    if (node)
      for (auto& c : node->components())
        if (c->IsAlive() && set(c.get())) return "";
    return where + " has no " + std::string(target);
  }

  // Reads one call {"node": path, "action": name, "argument": value} into `calls`; the reason when it cannot.
  std::string ReadCall(const Json& call, std::vector<NodeAction>& calls) {
    if (!call.is_object() || !call.contains("node") || !call.contains("action") || !call["action"].is_string())
      return "expected {\"node\": path, \"action\": name, \"argument\": value}" + Got(call);
    // Extra keys are refused so that a misspelled "argument" is reported, not silently read as a
    // call without one.
    for (const auto& item : call.items())
      if (item.key() != "node" && item.key() != "action" && item.key() != "argument")
        return "unknown key '" + ClipForMessage(item.key()) + "' in a call";
    std::string why, type;
    auto* node = dynamic_cast<Node*>(Resolve(call["node"], why, type));
    // An empty `why` means the path did resolve, but to something that is not a node.
    if (!node) return why.empty() ? "a call names a node, not a component" : why;
    NodeAction action{node, call["action"].get<std::string>(), call.value("argument", Json())};
    // The action is checked against the classes registered in the current engine; with no engine
    // there is nothing to check against, and the call is taken as written.
    if (Engine* e = Engine::TryCurrent()) {
      std::string unfit = CheckNodeAction(e->classes(), *node, action.action, action.argument);
      if (!unfit.empty()) return unfit;
      // A path argument must name a resource that exists, as a resource field's must.
      const std::type_index* resource = ActionResourceType(e->classes(), action.action);
      if (resource && options_.check_resource) {
        std::string missing = options_.check_resource(action.argument.get<std::string>(), *resource);
        if (!missing.empty()) return missing;
      }
    }
    // Reached only after the checks above pass, so a refused call leaves `calls` untouched.
    calls.push_back(std::move(action));
    return "";
  }

  template <class T>
  bool Read(std::string_view n, T& v) {
    const Json* j = Member(n);
    if (!j) return false;
    // Checked before get<T>(), which would convert quietly: 2.7 read as an int would become 2. On
    // a misfit the field keeps its old value.
    std::string why = Misfit<T>(*j);
    if (!why.empty()) {
      Problem(std::string(n), why);
      return false;
    }
    v = j->get<T>();
    return true;
  }

  const Json& values_;
  const BindOptions& options_;
};

}  // namespace

// Both components must be of the same class, since values are matched by position. `remap` gets
// every non-null reference and its result is stored, so to keep a reference it must return the
// object it was given.
void CopyFields(Component& from, Component& to, const std::function<Object*(Object*)>& remap) {
  Reader reader;
  from.Fields(reader);
  Writer writer(reader.values, remap);
  to.Fields(writer);
}

Json DumpFields(Component& component) {
  Dumper d;
  component.Fields(d);
  return std::move(d.out);
}

std::vector<FieldProblem> BindFieldsChecked(Component& component, const Json& values, const BindOptions& options) {
  Binder b(values, options);
  // Fields has not been called yet, so nothing on the component has changed; the empty field name
  // marks a problem of the whole value.
  if (!values.is_object()) return {{"", "expected an object of fields" + Got(values)}};
  component.Fields(b);
  // Field problems come first, in the order the fields were visited, then the unknown names. That
  // check needs `seen` complete, so it has to follow the visit.
  std::vector<FieldProblem> problems = std::move(b.problems);
  if (options.reject_unknown)
    for (const auto& item : values.items())
      if (std::find(b.seen.begin(), b.seen.end(), item.key()) == b.seen.end())
        problems.push_back({item.key(), "unknown field of " + std::string(component.TypeName())});
  return problems;
}

// The plain-text form: only the resolver is set and the other options keep their defaults. Each
// problem becomes one "field: reason" line, and an empty result means that none was found.
std::vector<std::string> BindFields(Component& component, const Json& values, const ResolveReference& resolve) {
  BindOptions options;
  options.resolve = resolve;
  std::vector<std::string> lines;
  for (FieldProblem& p : BindFieldsChecked(component, values, options)) lines.push_back(p.field + ": " + p.reason);
  return lines;
}

}  // namespace engine
