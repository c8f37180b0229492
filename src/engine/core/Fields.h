// Reflection of designer fields. Each component lists its fields once in Fields(visitor); the same
// list serves cloning a template (with reference remapping), state dumps and binding from JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::ordered_json;

class Node;
class Component;
class NodeActions;
class FieldVisitor;

// Type-erased access to one reference field (a Handle to a node or a component, or an InterfaceHandle).
class RefField {
 public:
  virtual ~RefField() = default;
  virtual Object* Get() const = 0;
  // Points the field at target; false (and unchanged) when target is not of the field's type.
  virtual bool Set(Object* target) = 0;
  // What the field points at, for messages: a component class's design name, or "node".
  virtual std::string_view TargetName() const = 0;
};

// Type-erased access to a list of references.
class RefListField {
 public:
  virtual ~RefListField() = default;
  virtual size_t Size() const = 0;
  virtual Object* Get(size_t i) const = 0;
  virtual void Resize(size_t n) = 0;
  virtual bool Set(size_t i, Object* target) = 0;
  virtual std::string_view TargetName() const = 0;
};

// Any other field, carried as JSON (lists of values, records, enumerations by number).
class JsonField {
 public:
  virtual ~JsonField() = default;
  virtual Json Get() const = 0;
  // Throws nlohmann::json::exception when the JSON does not fit the field.
  virtual void Set(const Json& value) = 0;
};

// Type-erased access to a list of records: plain structs that list their own fields with a member
// `void Fields(FieldVisitor&)`, as components do (a theme's art, an event per theme). Their fields are
// bound, copied with reference remapping and dumped like a component's.
class RecordListField {
 public:
  virtual ~RecordListField() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  // Lists record i's fields to `visitor`.
  virtual void VisitItem(size_t i, FieldVisitor& visitor) = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(std::string_view name, bool& value) = 0;
  virtual void Visit(std::string_view name, int& value) = 0;
  virtual void Visit(std::string_view name, int64_t& value) = 0;
  virtual void Visit(std::string_view name, float& value) = 0;
  virtual void Visit(std::string_view name, double& value) = 0;
  virtual void Visit(std::string_view name, std::string& value) = 0;
  virtual void Visit(std::string_view name, Vec2& value) = 0;
  virtual void Visit(std::string_view name, Vec3& value) = 0;
  virtual void Visit(std::string_view name, Color& value) = 0;
  virtual void VisitRef(std::string_view name, RefField& ref) = 0;
  virtual void VisitRefList(std::string_view name, RefListField& list) = 0;
  virtual void VisitJson(std::string_view name, JsonField& field) = 0;
  // A text field that names a resource of `type` (a picture, a skeleton, a clip). Visitors that do
  // not care see a plain text field; the scene loader checks that the resource exists.
  virtual void VisitResource(std::string_view name, std::string& path, std::type_index type) { Visit(name, path); }
  // A designer-wired event (NodeActions.h). Visitors that do not handle events skip it.
  virtual void VisitActions(std::string_view name, NodeActions& actions) {}
  // A list of records (RecordListField). Visitors that do not handle records skip it.
  virtual void VisitRecords(std::string_view name, RecordListField& list) {}

  // The one entry point components call: picks the right visit for the field's type.
  template <class T>
  void Field(std::string_view name, T& value);
  // A text field holding the resource path of a T.
  template <class T>
  void Resource(std::string_view name, std::string& path) {
    VisitResource(name, path, typeid(T));
  }
  // Run-time state with no designer value of its own (a task handle, a borrowed channel, a shared
  // record), listed as a field whose dump is whatever `read` gives; copies and bindings leave it be.
  void ReadOnly(std::string_view name, std::function<Json()> read);
};

// The field FieldVisitor::ReadOnly lists: Get is `read`, Set does nothing.
class ReadOnlyField final : public JsonField {
 public:
  explicit ReadOnlyField(std::function<Json()> read) : read_(std::move(read)) {}
  Json Get() const override { return read_(); }
  void Set(const Json&) override {}

 private:
  std::function<Json()> read_;
};

inline void FieldVisitor::ReadOnly(std::string_view name, std::function<Json()> read) {
  ReadOnlyField field(std::move(read));
  VisitJson(name, field);
}

namespace fields_detail {

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsHandleList : std::false_type {};
template <class T>
struct IsHandleList<std::vector<Handle<T>>> : std::true_type {
  using Target = T;
};

// The design name of a reference's target class, for messages.
template <class T>
std::string_view TargetNameOf() {
  if constexpr (std::is_same_v<T, Node>) return "node";
  else if constexpr (requires { T::kTypeName; }) return T::kTypeName;
  else return "component of the field's type";
}

template <class T>
struct IsInterfaceHandle : std::false_type {};
template <class I>
struct IsInterfaceHandle<InterfaceHandle<I>> : std::true_type {
  using Interface = I;
};

// An object known by an interface: takes only objects that implement it.
template <class I>
class InterfaceRef final : public RefField {
 public:
  explicit InterfaceRef(InterfaceHandle<I>& h) : h_(h) {}
  Object* Get() const override { return h_.object(); }
  bool Set(Object* target) override {
    if (!target) return h_.reset(), true;
    auto* i = dynamic_cast<I*>(target);
    if (!i) return false;
    h_ = InterfaceHandle<I>(i);
    return true;
  }
  std::string_view TargetName() const override { return TargetNameOf<I>(); }

 private:
  InterfaceHandle<I>& h_;
};

template <class T>
class HandleRef final : public RefField {
 public:
  explicit HandleRef(Handle<T>& h) : h_(h) {}
  Object* Get() const override { return h_.get(); }
  bool Set(Object* target) override {
    if (!target) return h_ = Handle<T>(), true;
    auto* t = dynamic_cast<T*>(target);
    if (!t) return false;
    h_ = Handle<T>(t);
    return true;
  }
  std::string_view TargetName() const override { return TargetNameOf<T>(); }

 private:
  Handle<T>& h_;
};

template <class T>
class HandleListRef final : public RefListField {
 public:
  explicit HandleListRef(std::vector<Handle<T>>& l) : l_(l) {}
  size_t Size() const override { return l_.size(); }
  Object* Get(size_t i) const override { return l_[i].get(); }
  void Resize(size_t n) override { l_.resize(n); }
  bool Set(size_t i, Object* target) override {
    if (!target) return l_[i] = Handle<T>(), true;
    auto* t = dynamic_cast<T*>(target);
    if (!t) return false;
    l_[i] = Handle<T>(t);
    return true;
  }
  std::string_view TargetName() const override { return TargetNameOf<T>(); }

 private:
  std::vector<Handle<T>>& l_;
};

// A vector of structs that list their own fields.
template <class T>
struct IsRecordList : std::false_type {};
template <class R>
requires requires(R& r, FieldVisitor& v) { r.Fields(v); }
struct IsRecordList<std::vector<R>> : std::true_type {};

template <class R>
class RecordList final : public RecordListField {
 public:
  explicit RecordList(std::vector<R>& l) : l_(l) {}
  size_t Size() const override { return l_.size(); }
  void Resize(size_t n) override { l_.resize(n); }
  void VisitItem(size_t i, FieldVisitor& visitor) override { l_[i].Fields(visitor); }

 private:
  std::vector<R>& l_;
};

template <class T>
class ValueJson final : public JsonField {
 public:
  explicit ValueJson(T& v) : v_(v) {}
  Json Get() const override {
    if constexpr (std::is_enum_v<T>) return static_cast<int64_t>(v_);
    else return Json(v_);
  }
  void Set(const Json& value) override {
    if constexpr (std::is_enum_v<T>) v_ = static_cast<T>(value.get<int64_t>());
    else v_ = value.get<T>();
  }

 private:
  T& v_;
};

}  // namespace fields_detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
  using fields_detail::IsHandle;
  using fields_detail::IsHandleList;
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Color>) {
    Visit(name, value);
  } else if constexpr (IsHandle<T>::value) {
    fields_detail::HandleRef<typename IsHandle<T>::Target> ref(value);
    VisitRef(name, ref);
  } else if constexpr (IsHandleList<T>::value) {
    fields_detail::HandleListRef<typename IsHandleList<T>::Target> list(value);
    VisitRefList(name, list);
  } else if constexpr (fields_detail::IsInterfaceHandle<T>::value) {
    fields_detail::InterfaceRef<typename fields_detail::IsInterfaceHandle<T>::Interface> ref(value);
    VisitRef(name, ref);
  } else if constexpr (std::is_same_v<T, NodeActions>) {
    VisitActions(name, value);
  } else if constexpr (fields_detail::IsRecordList<T>::value) {
    fields_detail::RecordList<typename T::value_type> list(value);
    VisitRecords(name, list);
  } else {
    fields_detail::ValueJson<T> json(value);
    VisitJson(name, json);
  }
}

// Whether a float holds `j`: a number, finite and no larger than the largest float (converting a
// larger one is undefined). FloatList: an array of `low` to `high` such numbers.
bool FitsFloat(const Json& j);
bool FloatList(const Json& j, size_t low, size_t high);

// JSON conversions of the value types, for dumps and designer data.
void to_json(Json& j, const Vec2& v);
void from_json(const Json& j, Vec2& v);
void to_json(Json& j, const Vec3& v);
void from_json(const Json& j, Vec3& v);
void to_json(Json& j, const Color& c);
void from_json(const Json& j, Color& c);

// Copies every field of `from` onto `to` (same dynamic type). References to objects inside the copied
// tree are remapped through `remap` (original -> copy); references outside it are kept as they are.
void CopyFields(Component& from, Component& to, const std::function<Object*(Object*)>& remap);

// Every field of a component as JSON; references as the referenced node's path (or null).
Json DumpFields(Component& component);

// Finds the object a reference names: `path` is the node path it gives and `ref` the whole reference
// (a path, or {"node": path, "type": class}). Returns the node or component, or null.
using ResolveReference = std::function<Object*(std::string_view path, const Json& ref)>;

// How BindFieldsChecked treats what it reads.
struct BindOptions {
  ResolveReference resolve;
  // Why a resource field's path cannot be used for a resource of that type ("" when it can); null:
  // paths are not checked.
  std::function<std::string(std::string_view path, std::type_index type)> check_resource;
  // Whether a member the component has no field for is a problem (else it is ignored).
  bool reject_unknown = false;
};

// One thing that could not be bound: the member ("_list/2" for an item of a list) and why.
struct FieldProblem {
  std::string field;
  std::string reason;
};

// Sets fields from a JSON object; missing members keep their values. A reference given as a node
// path points the field at the node, or at the first component of the node that fits the field; an
// object {"node": path, "type": class} names the component's class. Every problem is returned; the
// fields that could be bound are bound.
std::vector<FieldProblem> BindFieldsChecked(Component& component, const Json& values, const BindOptions& options);

// BindFieldsChecked that ignores unknown members and checks no resources, with each problem as one
// line ("field: reason"); an empty list means all was bound.
std::vector<std::string> BindFields(Component& component, const Json& values, const ResolveReference& resolve);

}  // namespace engine
