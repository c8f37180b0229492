// Building scene and template files: nodes first (templates copied in with their overrides), then
// every designer field bound once the whole tree exists, so references may point anywhere in it.
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {

using Pointer = Json::json_pointer;

// The prefix is matched with its capital letter, while TemplateFile looks in the lower-case folder
// "prefabs/".
constexpr std::string_view kTemplatePrefix = "Prefabs/";

std::string Quoted(std::string_view text) { return "'" + ClipForMessage(text) + "'"; }
std::string Got(const Json& j) { return ", got " + ClipForMessage(j.dump()); }

// A name that can stand alone as a file name: letters, digits, '_', '-' and '.', not starting with '.'.
bool PlainName(std::string_view name) {
  // Refusing a leading dot rules out "." and ".." too. A slash fails the character test below, so
  // a plain name is a single path part.
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

// A path inside the content folder: relative, forward slashes, no empty, "." or ".." part.
bool InsideContent(std::string_view path) {
  // A slash at either end would mean an absolute path or an empty last part.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  // Each turn checks one part. For "a//b" the first is "a", then start is 2 and the part there is
  // empty, so the path is refused.
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// The first member of `object` whose key is not among `known`, or nothing.
std::optional<std::string> UnknownKey(const Json& object, std::initializer_list<std::string_view> known) {
  // One key is returned per call, so an object with two unknown keys has just the first reported.
  for (const auto& item : object.items())
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) return item.key();
  return std::nullopt;
}

}  // namespace

// The returned function owns its folder path and may outlive the caller's. Whatever stopped a read
// comes back as nothing, so the loader can say only that the file cannot be read.
ReadContentFile ReadFromFolder(std::filesystem::path folder, size_t max_bytes) {
  return [folder = std::move(folder), max_bytes](const std::string& file) -> std::optional<std::string> {
    // Plain files of the folder only: a FIFO would hold the read, a link could lead anywhere.
    FileRead read = ReadFileBounded(folder / file, max_bytes, folder);
    if (!read.ok()) return std::nullopt;
    return std::move(read.bytes);
  };
}

// One file being built: where its problems go and the fields waiting for the whole tree.
struct SceneLoader::Build {
  std::string file;
  bool is_template = false;
  std::unique_ptr<Node> holder;
  // The caller's list, which may already hold lines from earlier builds. first_problem is its
  // length when this build began, so failed() looks only at lines added since.
  std::vector<std::string>& problems;
  size_t first_problem;
  struct Pending {
    Handle<Component> component;
    // Points into the parsed document that BuildFile keeps as a local, so binding must finish
    // before BuildFile returns.
    const Json* values;
    Pointer at;
  };
  std::vector<Pending> pending;
  // The names of each parent's children so far (those an instance brought with it included).
  std::unordered_map<const Node*, std::unordered_set<std::string>> sibling_names;

  // Whether `child`, just added as `parent`'s last child, has a name none of its siblings has.
  bool NewSiblingName(const Node* parent, const Node* child) {
    // The set is filled on the first question about a parent, with every child but the last, which
    // is `child` itself. For an instance that brought two children, adding a third seeds the set
    // with those two names and then tries the third. Later calls only insert, so a node must have
    // its final name before it is checked.
    auto [names, first] = sibling_names.try_emplace(parent);
    if (first)
      for (size_t i = 0; i + 1 < parent->child_count(); ++i) names->second.insert(parent->child(i)->name());
    return names->second.insert(child->name()).second;
  }

  void Problem(const Pointer& at, const std::string& reason) {
    // An empty pointer means the whole document and leaves the place out; otherwise a line reads
    // like "scenes/Main.json: /nodes/0/name: reason".
    problems.push_back(file + ": " + (at.empty() ? "" : at.to_string() + ": ") + reason);
  }
  bool failed() const { return problems.size() > first_problem; }

  // The node a path in this file names: from the scene's roots, or below a template's root ("." is
  // the root itself).
  Node* Resolve(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (!is_template) return holder->Find(path);
    // A template's holder has the root as its first child. Paths start below that root, so they do
    // not include its name.
    Node* root = holder->child(0);
    if (!root) return nullptr;
    return path == "." ? root : root->Find(path);
  }
};

SceneLoader::SceneLoader(const ComponentRegistry& classes, Resources& resources, ReadContentFile read)
    : classes_(classes), resources_(resources), read_(std::move(read)) {}

SceneLoader::~SceneLoader() = default;

// "Main" gives "scenes/Main.json". A name such as "a/b" gives an empty text, which BuildScene
// reports as a bad name.
std::string SceneLoader::SceneFile(std::string_view name) {
  return PlainName(name) ? "scenes/" + std::string(name) + ".json" : "";
}

// "Prefabs/Coin" gives "prefabs/Coin.json". "Prefabs/ui/Coin" gives an empty text, because what
// follows the prefix must be a plain name without a slash.
std::string SceneLoader::TemplateFile(std::string_view path) {
  if (!path.starts_with(kTemplatePrefix)) return "";
  std::string_view name = path.substr(kTemplatePrefix.size());
  return PlainName(name) ? "prefabs/" + std::string(name) + ".json" : "";
}

std::unique_ptr<Node> SceneLoader::BuildScene(std::string_view name, std::vector<std::string>& problems) {
  const std::string file = SceneFile(name);
  if (file.empty()) {
    problems.push_back("the scene name " + Quoted(name) + " is not a plain file name");
    return nullptr;
  }
  std::optional<std::string> text = read_(file);
  if (!text) {
    problems.push_back(file + ": cannot be read");
    return nullptr;
  }
  return BuildFile(*text, file, false, problems);
}

// Nothing is read here: `file` labels the problem lines and is handed to the holder, so it need
// not name an existing file.
std::unique_ptr<Node> SceneLoader::BuildSceneText(std::string_view text, std::string_view file,
                                                  std::vector<std::string>& problems) {
  return BuildFile(text, std::string(file), false, problems);
}

bool SceneLoader::BuildInto(Scene& scene, std::string_view name, std::vector<std::string>& problems) {
  // The scene is touched only after the whole file has been built without a problem; a failed
  // build leaves it as it was.
  std::unique_ptr<Node> holder = BuildScene(name, problems);
  if (!holder) return false;
  scene.AdoptRoots(*holder);
  return true;
}

// Returns the root of a template, built on first use and kept in templates_, which goes on owning
// it. Callers copy the node rather than attach it. Null means the reason was added to `problems`.
Node* SceneLoader::Template(std::string_view path, std::vector<std::string>& problems) {
  // An entry with a null holder is a template that failed before. Its details were reported then,
  // so later uses get one short line and no second build.
  if (auto it = templates_.find(path); it != templates_.end()) {
    if (!it->second.holder) problems.push_back("the template " + Quoted(path) + " is broken");
    return it->second.holder ? it->second.holder->child(0) : nullptr;
  }
  const std::string file = TemplateFile(path);
  if (file.empty()) {
    problems.push_back(Quoted(path) + " is not a template path (Prefabs/<Name>)");
    return nullptr;
  }
  // building_ lists the templates under construction, outermost first. If A uses B and B uses A,
  // the list is A, B when A is asked for again, and the message reads "A -> B -> A". Without this
  // check the two would build each other without end.
  if (std::find(building_.begin(), building_.end(), path) != building_.end()) {
    std::string cycle;
    for (auto it = std::find(building_.begin(), building_.end(), path); it != building_.end(); ++it)
      cycle += *it + " -> ";
    problems.push_back("a cycle of template instances: " + cycle + std::string(path));
    return nullptr;
  }
  std::optional<std::string> text = read_(file);
  // Unlike a broken template, an unreadable one gets no entry, so the next use tries the read
  // again.
  if (!text) {
    problems.push_back(file + ": cannot be read (the template " + Quoted(path) + ")");
    return nullptr;
  }
  // The path must stay listed for the whole build, since BuildFile comes back here through
  // BuildNode and Instance for nested templates.
  building_.emplace_back(path);
  std::unique_ptr<Node> holder = BuildFile(*text, file, true, problems);
  building_.pop_back();
  // The entry is made only after the build, so a template still under construction is caught by
  // the cycle check and not mistaken for a broken one. A null holder is stored too, marking the
  // failure.
  TemplateEntry& entry = templates_[std::string(path)];
  entry.holder = std::move(holder);
  return entry.holder ? entry.holder->child(0) : nullptr;
}

// Parses the text, builds the nodes under a fresh holder, then binds the component fields.
// Problems that leave the rest readable are collected and the work goes on, so one run reports as
// many as it can; a single one still makes the result null.
std::unique_ptr<Node> SceneLoader::BuildFile(std::string_view text, const std::string& file, bool is_template,
                                             std::vector<std::string>& problems) {
  Build build{file, is_template, MakeTemplateHolder(file), problems, problems.size(), {}, {}};
  std::string error;
  std::optional<Json> doc = ParseJsonBounded<Json>(text, error);
  if (!doc) {
    build.Problem(Pointer(), error);
    return nullptr;
  }
  if (!doc->is_object()) {
    build.Problem(Pointer(), "expected an object" + Got(*doc));
    return nullptr;
  }
  // A template has exactly one node under "root", a scene a list under "nodes"; the other kind's
  // key is reported as unknown.
  const char* body = is_template ? "root" : "nodes";
  if (std::optional<std::string> key = UnknownKey(*doc, {"about", body}))
    build.Problem(Pointer() / *key, "unknown key");
  if (auto about = doc->find("about"); about != doc->end() && !about->is_string())
    build.Problem(Pointer("/about"), "expected a text" + Got(*about));
  auto nodes = doc->find(body);
  if (nodes == doc->end()) {
    build.Problem(Pointer(), std::string("missing \"") + body + "\"");
    return nullptr;
  }
  if (is_template) {
    BuildNode(*nodes, Pointer("/root"), build.holder.get(), build);
  } else if (!nodes->is_array()) {
    build.Problem(Pointer("/nodes"), "expected a list of nodes" + Got(*nodes));
  } else {
    for (size_t i = 0; i < nodes->size(); ++i) BuildNode((*nodes)[i], Pointer("/nodes") / i, build.holder.get(), build);
  }
  // Fields are bound only onto a complete tree: a reference may name any node of the file.
  BindAll(build);
  // The holder goes down with `build` here, taking the partly built tree with it.
  if (build.failed()) return nullptr;
  return std::move(build.holder);
}

// Adds the described node to `parent`, then its fields, then its children, depth first. Null means
// no usable node came of it, and its children are then not looked at; smaller problems are
// recorded and the node is kept.
Node* SceneLoader::BuildNode(const Json& desc, const Pointer& at, Node* parent, Build& build) {
  if (!desc.is_object()) {
    build.Problem(at, "expected a node" + Got(desc));
    return nullptr;
  }
  if (std::optional<std::string> key = UnknownKey(
          desc, {"name", "active", "position", "rotation", "scale", "components", "children", "template", "set"}))
    build.Problem(at / *key, "unknown key");
  Node* node = nullptr;
  if (desc.contains("template")) {
    node = Instance(desc, at, parent, build);
  } else {
    auto name = desc.find("name");
    if (name == desc.end()) {
      build.Problem(at, "missing \"name\"");
      return nullptr;
    }
    // A slash separates the parts of a node path, so a name holding one could not be found by
    // path.
    if (!name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find('/') != std::string::npos) {
      build.Problem(at / "name", "expected a name without '/'" + Got(*name));
      return nullptr;
    }
    if (desc.contains("set")) build.Problem(at / "set", "only an instance of a template takes \"set\"");
    node = parent->AddChild(name->get<std::string>());
  }
  if (!node) return nullptr;
  // Checked after Instance has applied any new name. Two equal names would make a path to them
  // ambiguous.
  if (!build.NewSiblingName(parent, node))
    build.Problem(at / "name", "a second node named " + Quoted(node->name()) + " among its siblings");
  ApplyNodeFields(desc, at, node, build);
  if (auto children = desc.find("children"); children != desc.end()) {
    if (!children->is_array()) {
      build.Problem(at / "children", "expected a list of nodes" + Got(*children));
    } else {
      // On an instance these are added beside the children the template brought, and their names
      // must differ from those as well.
      for (size_t i = 0; i < children->size(); ++i) BuildNode((*children)[i], at / "children" / i, node, build);
    }
  }
  return node;
}

Node* SceneLoader::Instance(const Json& desc, const Pointer& at, Node* parent, Build& build) {
  const Json& path = desc["template"];
  if (!path.is_string()) {
    build.Problem(at / "template", "expected a template path" + Got(path));
    return nullptr;
  }
  // Takes the template's problems apart from this file's. It stays empty when the template is
  // usable.
  std::vector<std::string> inner;
  Node* original = Template(path.get<std::string>(), inner);
  if (!original) {
    // The template's own lines first (its file and place), then where this file uses it.
    for (std::string& line : inner) build.problems.push_back(std::move(line));
    build.Problem(at / "template", "the template " + Quoted(path.get<std::string>()) + " cannot be used");
    return nullptr;
  }
  // The kept original is copied, so the overrides below change this instance and no other.
  Node* node = Instantiate(*original, parent);
  // The name is optional here: without one, the instance keeps the name of the template's root.
  if (auto name = desc.find("name"); name != desc.end()) {
    if (!name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find('/') != std::string::npos)
      build.Problem(at / "name", "expected a name without '/'" + Got(*name));
    else node->set_name(name->get<std::string>());
  }
  auto set = desc.find("set");
  if (set == desc.end()) return node;
  if (!set->is_object()) {
    build.Problem(at / "set", "expected an object of node paths" + Got(*set));
    return node;
  }
  // Paths start below the instance's root, whose own fields stand beside "template" in the
  // description. This runs before BuildNode adds the description's "children", so only nodes from
  // the template can be named.
  for (const auto& item : set->items()) {
    const Pointer where = at / "set" / item.key();
    Node* target = item.key().empty() ? nullptr : node->Find(item.key());
    if (!target) {
      build.Problem(where, "the template " + Quoted(path.get<std::string>()) + " has no node " + Quoted(item.key()));
      continue;
    }
    if (!item.value().is_object()) {
      build.Problem(where, "expected an object of node fields" + Got(item.value()));
      continue;
    }
    // "name" and "children" are not taken here, so an override cannot rename a node or add one.
    if (std::optional<std::string> key =
            UnknownKey(item.value(), {"active", "position", "rotation", "scale", "components"}))
      build.Problem(where / *key, "unknown key");
    ApplyNodeFields(item.value(), where, target, build);
  }
  return node;
}

// Used for new nodes, instances and "set" entries alike. A key that is absent leaves its value
// alone, which is how an instance keeps what its template gave it.
void SceneLoader::ApplyNodeFields(const Json& desc, const Pointer& at, Node* node, Build& build) {
  if (auto active = desc.find("active"); active != desc.end()) {
    if (active->is_boolean()) node->SetActive(active->get<bool>());
    else build.Problem(at / "active", "expected true or false" + Got(*active));
  }
  if (auto position = desc.find("position"); position != desc.end()) {
    if (FloatList(*position, 2, 3))
      node->local_position = {(*position)[0].get<float>(), (*position)[1].get<float>(),
                              position->size() > 2 ? (*position)[2].get<float>() : 0.0f};
    else build.Problem(at / "position", "expected [x, y] or [x, y, z]" + Got(*position));
  }
  if (auto rotation = desc.find("rotation"); rotation != desc.end()) {
    // Only the turn about z is written; x and y keep their values.
    if (FitsFloat(*rotation)) node->local_euler.z = rotation->get<float>();
    else build.Problem(at / "rotation", "expected degrees about z" + Got(*rotation));
  }
  if (auto scale = desc.find("scale"); scale != desc.end()) {
    if (FloatList(*scale, 2, 3))
      node->local_scale = {(*scale)[0].get<float>(), (*scale)[1].get<float>(),
                           scale->size() > 2 ? (*scale)[2].get<float>() : 1.0f};
    else build.Problem(at / "scale", "expected [x, y] or [x, y, z]" + Got(*scale));
  }
  auto components = desc.find("components");
  if (components == desc.end()) return;
  if (!components->is_object()) {
    build.Problem(at / "components", "expected an object of classes" + Got(*components));
    return;
  }
  for (const auto& item : components->items()) {
    const Pointer where = at / "components" / item.key();
    // An instance's component of that class takes the fields; otherwise the class is added.
    Component* component = nullptr;
    for (auto& c : node->components())
      if (c->TypeName() == item.key()) {
        component = c.get();
        break;
      }
    if (!component) {
      std::unique_ptr<Component> made = classes_.Create(item.key());
      if (!made) {
        build.Problem(where, "unknown class " + Quoted(item.key()));
        continue;
      }
      // The component joins the node at once, but its fields wait in `pending`, since they may
      // refer to nodes not built yet.
      component = node->AddComponent(std::move(made));
    }
    if (!item.value().is_object()) {
      build.Problem(where, "expected an object of fields" + Got(item.value()));
      continue;
    }
    build.pending.push_back({component, &item.value(), where});
  }
}

// Binds the waiting fields in the order they were met, so an instance's "set" entries come before
// its own components. A template's fields were bound when it was built; its instances bind only
// their overrides here.
void SceneLoader::BindAll(Build& build) {
  BindOptions options;
  options.reject_unknown = true;
  // References written in this file are looked up in this file's tree, even when the field belongs
  // to a node that came from a template.
  options.resolve = [&build](std::string_view path, const Json&) -> Object* { return build.Resolve(path); };
  options.check_resource = [this](std::string_view path, std::type_index type) -> std::string {
    // The shape of the path is tested before the resources are asked, so a path with ".." never
    // reaches them. An empty answer means no problem.
    if (!InsideContent(path)) return "not a resource path inside the content folder " + Quoted(path);
    return resources_.Has(path, type) ? "" : "missing resource " + Quoted(path);
  };
  for (Build::Pending& p : build.pending) {
    Component* component = p.component.get();
    if (!component) continue;
    // One component can yield several problems; each line adds the field's name to the place, as
    // in "/nodes/0/components/SpriteRenderer/sprite".
    for (FieldProblem& problem : BindFieldsChecked(*component, *p.values, options))
      build.problems.push_back(build.file + ": " + p.at.to_string() + "/" + problem.field + ": " + problem.reason);
  }
}

}  // namespace engine
