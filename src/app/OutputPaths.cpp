/*
 * Paths are compared part by part as text, which is meaningful only because both were first made
 * absolute and resolved.
 */
#include "app/OutputPaths.h"

namespace mixstage {
namespace {

std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // When resolving fails, the absolute path with its dots folded is used instead.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(ec ? path : absolute, ec);
  return ec ? absolute.lexically_normal() : resolved;
}

bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  // The folder itself gives ".", which counts as inside; /data/x against /data/save gives "../x",
  // outside. An empty result means no relative path exists, such as between different roots.
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string RefuseInsideDataFolder(std::string_view option, const std::string& path,
                                   const std::filesystem::path& data_folder) {
  if (path.empty() || !Within(Resolved(path), Resolved(data_folder))) return "";
  return std::string(option) + " " + path + " is inside the data folder " + data_folder.string() +
         ", where it could overwrite saved records; write it elsewhere";
}

}  // namespace mixstage
