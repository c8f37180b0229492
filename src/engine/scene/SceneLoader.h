// Scenes and node templates from JSON files (the format is in README.md beside this file). The loader
// builds a file's whole tree detached from any scene, binds every designer field through the
// reflection, and hands the tree over only when nothing was wrong: a broken file gives every problem
// as a line "<file>: <JSON pointer>: <reason>" and no tree. Frame-loop thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class ComponentRegistry;
class Resources;
class Scene;

// The text of a file by its path inside the content folder ("scenes/Home.json"), or nothing when it
// cannot be read.
using ReadContentFile = std::function<std::optional<std::string>(const std::string& file)>;

// Reads files under `folder`; any file larger than `max_bytes`, not a regular file, or leading out of
// the folder through a link is refused.
ReadContentFile ReadFromFolder(std::filesystem::path folder, size_t max_bytes = 8 << 20);

class SceneLoader {
 public:
  // Classes are created by name from `classes`; resource fields are checked against `resources`.
  SceneLoader(const ComponentRegistry& classes, Resources& resources, ReadContentFile read);
  ~SceneLoader();
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  // The file of scene `name` ("Home" -> "scenes/Home.json") and of a template's resource path
  // ("Prefabs/Slot" -> "prefabs/Slot.json"); "" when the name is not a plain file name.
  static std::string SceneFile(std::string_view name);
  static std::string TemplateFile(std::string_view path);

  // Builds scene `name` into a detached holder whose children are the scene's roots, in file order.
  // Null, with every problem appended, when its file or a template it uses is broken.
  std::unique_ptr<Node> BuildScene(std::string_view name, std::vector<std::string>& problems);
  // The same for scene text; `file` names it in the problems.
  std::unique_ptr<Node> BuildSceneText(std::string_view text, std::string_view file,
                                       std::vector<std::string>& problems);
  // Builds scene `name` and moves its roots into `scene` (which must not be activated yet). False,
  // with the problems appended and `scene` left empty, when the file is broken.
  bool BuildInto(Scene& scene, std::string_view name, std::vector<std::string>& problems);

  // The template at `path`, built on first use and kept (never live). Null, with problems appended,
  // when it is missing or broken; a broken template's own problems are reported the first time only.
  Node* Template(std::string_view path, std::vector<std::string>& problems);

 private:
  struct Build;
  std::unique_ptr<Node> BuildFile(std::string_view text, const std::string& file, bool is_template,
                                  std::vector<std::string>& problems);
  Node* BuildNode(const Json& desc, const Json::json_pointer& at, Node* parent, Build& build);
  Node* Instance(const Json& desc, const Json::json_pointer& at, Node* parent, Build& build);
  void ApplyNodeFields(const Json& desc, const Json::json_pointer& at, Node* node, Build& build);
  void BindAll(Build& build);

  struct TemplateEntry {
    std::unique_ptr<Node> holder;  // null when broken
  };
  const ComponentRegistry& classes_;
  Resources& resources_;
  ReadContentFile read_;
  std::map<std::string, TemplateEntry, std::less<>> templates_;
  std::vector<std::string> building_;  // template paths being built, outermost first
};

}  // namespace engine
