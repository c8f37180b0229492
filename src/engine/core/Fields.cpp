#include "engine/core/Fields.h"

#include <variant>

#include "engine/core/Component.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Node.h"

namespace engine {

void to_json(Json& j, const Vec2& v) { j = Json::array({v.x, v.y}); }
void from_json(const Json& j, Vec2& v) { v = {j.at(0).get<float>(), j.at(1).get<float>()}; }
void to_json(Json& j, const Vec3& v) { j = Json::array({v.x, v.y, v.z}); }
void from_json(const Json& j, Vec3& v) {
  v = {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0.0f};
}
void to_json(Json& j, const Color& c) { j = Json::array({c.r, c.g, c.b, c.a}); }
void from_json(const Json& j, Color& c) {
  c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

namespace {

using Value = std::variant<bool, int, int64_t, float, double, std::string, Vec2, Vec3, Color, Object*,
                           std::vector<Object*>, Json>;

// Reads every field of a component into a flat list, in declaration order.
class Reader final : public FieldVisitor {
 public:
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
    for (size_t i = 0; i < l.Size(); ++i) list.push_back(l.Get(i));
    values.emplace_back(std::move(list));
  }
  void VisitJson(std::string_view, JsonField& f) override { values.emplace_back(f.Get()); }
};

// Writes the list back onto a component of the same class, remapping references.
class Writer final : public FieldVisitor {
 public:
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
    if (Take(o)) r.Set(o ? remap_(o) : nullptr);
  }
  void VisitRefList(std::string_view, RefListField& l) override {
    std::vector<Object*> list;
    if (!Take(list)) return;
    l.Resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) l.Set(i, list[i] ? remap_(list[i]) : nullptr);
  }
  void VisitJson(std::string_view, JsonField& f) override {
    Json j;
    if (Take(j)) f.Set(j);
  }

 private:
  template <class T>
  bool Take(T& out) {
    if (next_ >= values_.size()) return false;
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

Json RefToJson(Object* o) {
  if (!o) return nullptr;
  if (auto* n = dynamic_cast<Node*>(o)) return n->Path();
  if (auto* c = dynamic_cast<Component*>(o))
    return Json{{"node", c->node() ? c->node()->Path() : ""}, {"type", std::string(c->TypeName())}};
  return nullptr;
}

class Dumper final : public FieldVisitor {
 public:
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
};

class Binder final : public FieldVisitor {
 public:
  Binder(const Json& values, const std::function<Object*(std::string_view, const Json&)>& resolve)
      : values_(values), resolve_(resolve) {}
  std::vector<std::string> errors;
  void Visit(std::string_view n, bool& v) override { Read(n, v); }
  void Visit(std::string_view n, int& v) override { Read(n, v); }
  void Visit(std::string_view n, int64_t& v) override { Read(n, v); }
  void Visit(std::string_view n, float& v) override { Read(n, v); }
  void Visit(std::string_view n, double& v) override { Read(n, v); }
  void Visit(std::string_view n, std::string& v) override { Read(n, v); }
  void Visit(std::string_view n, Vec2& v) override { Read(n, v); }
  void Visit(std::string_view n, Vec3& v) override { Read(n, v); }
  void Visit(std::string_view n, Color& v) override { Read(n, v); }
  void VisitRef(std::string_view n, RefField& r) override {
    const Json* j = Member(n);
    if (!j) return;
    if (j->is_null()) {
      r.Set(nullptr);
      return;
    }
    Object* o = Resolve(n, *j);
    if (o && !r.Set(o)) errors.push_back(std::string(n) + ": the referenced object has the wrong type");
  }
  void VisitRefList(std::string_view n, RefListField& l) override {
    const Json* j = Member(n);
    if (!j) return;
    if (!j->is_array()) {
      errors.push_back(std::string(n) + ": expected a list of references");
      return;
    }
    l.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
      const Json& item = (*j)[i];
      if (item.is_null()) continue;
      Object* o = Resolve(n, item);
      if (o && !l.Set(i, o)) errors.push_back(std::string(n) + ": item " + std::to_string(i) + " has the wrong type");
    }
  }
  void VisitJson(std::string_view n, JsonField& f) override {
    const Json* j = Member(n);
    if (!j) return;
    try {
      f.Set(*j);
    } catch (const std::exception& e) {
      errors.push_back(std::string(n) + ": " + e.what());
    }
  }

 private:
  const Json* Member(std::string_view n) const {
    if (!values_.is_object()) return nullptr;
    auto it = values_.find(std::string(n));
    return it == values_.end() ? nullptr : &*it;
  }
  Object* Resolve(std::string_view n, const Json& ref) {
    std::string path;
    if (ref.is_string())
      path = ref.get<std::string>();
    else if (ref.is_object() && ref.contains("node") && ref["node"].is_string())
      path = ref["node"].get<std::string>();
    Object* o = path.empty() ? nullptr : resolve_(path, ref);
    if (!o) errors.push_back(std::string(n) + ": unresolved reference " + ClipForMessage(ref.dump()));
    return o;
  }
  template <class T>
  void Read(std::string_view n, T& v) {
    const Json* j = Member(n);
    if (!j) return;
    try {
      v = j->get<T>();
    } catch (const std::exception& e) {
      errors.push_back(std::string(n) + ": " + e.what());
    }
  }
  const Json& values_;
  const std::function<Object*(std::string_view, const Json&)>& resolve_;
};

}  // namespace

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

std::vector<std::string> BindFields(Component& component, const Json& values,
                                    const std::function<Object*(std::string_view path, const Json& ref)>& resolve) {
  Binder b(values, resolve);
  component.Fields(b);
  return std::move(b.errors);
}

}  // namespace engine
