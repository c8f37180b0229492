// Loading skeleton data from our JSON format (described in src/engine/anim/README.md). Every problem
// is reported as one clear line naming the file, the place in the JSON and what is wrong.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonData.h"

namespace engine {

class Resources;

// Either the loaded data or the reason it could not be loaded.
struct SkeletonLoadResult {
  std::shared_ptr<const SkeletonData> data;
  // "<source>: <JSON pointer>: <what is wrong>", e.g. "dj.json: /bones/2/parent: unknown bone 'hips'".
  std::string error;
  bool ok() const { return data != nullptr; }
};

// A parsed skeleton document. The reader looks members up by name and never depends on their order,
// so it takes the plain form: parsing into the order-keeping one costs about twice as long (objects
// are copied as they grow), most of the start-up's skeleton checks. Order-keeping documents convert.
using SkeletonDocument = nlohmann::json;

// Validates and converts an already parsed document; `source` names it in errors.
SkeletonLoadResult ReadSkeletonJson(const SkeletonDocument& document, std::string_view source);
// Parses JSON text, then as ReadSkeletonJson.
SkeletonLoadResult ParseSkeletonJson(std::string_view text, std::string_view source);
// Reads a file (a regular one within kLargestContentJson; with `within`, one that stays inside that
// folder), then as ParseSkeletonJson (the file's path is the source).
SkeletonLoadResult LoadSkeletonFile(const std::filesystem::path& file, const std::filesystem::path& within = {});

// The shared data for a resource path: an asset already added to `resources` under that path, else the
// file at that path (kept in `resources` for the next caller). Logs the error and returns null when
// it cannot be loaded.
std::shared_ptr<const SkeletonData> LoadSkeletonAsset(Resources& resources, std::string_view path);
// Makes data built in code (or loaded elsewhere) the asset for a resource path.
void AddSkeletonAsset(Resources& resources, std::string path, std::shared_ptr<const SkeletonData> data);

}  // namespace engine
